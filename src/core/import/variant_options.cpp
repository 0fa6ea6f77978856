/*
 * Reads and rewrites the option fields of mapped rows, where up to three options each hold a name
 * key and a value key. An option counts as present only when its value is there; a value without a
 * name gets a default name or an empty one, depending on the caller. The same rows feed the
 * preview form of a variant and the check against rejected option names. The functions share no
 * state beyond the key tables, and two of them change the product row passed in.
 */
#include "core/import/variant_options.hpp"

#include "core/import/catalog_text.hpp"
#include "platform/text.hpp"

namespace velmora::import {

void clear_option_fields(MappedRow& row) {
    for (int k = 0; k < 3; ++k) {
        if (const auto found = row.find(kOptionNameKeys[k]); found != row.end()) row.erase(found);
        if (const auto found = row.find(kOptionValueKeys[k]); found != row.end()) row.erase(found);
    }
}

// Here `k` counts from 1, while the loops in the other functions count from 0, hence the `k - 1`;
// a `k` outside 1..3 would read past the key tables. With `k` = 2, value "M" and no name, the
// result is ":M".
std::optional<std::string> option_pair_text(const MappedRow& row, int k) {
    const auto value = row_text(row, kOptionValueKeys[k - 1]);
    if (!value) return std::nullopt;
    std::string pair(row_text(row, kOptionNameKeys[k - 1]).value_or(std::string_view()));
    pair.push_back(':');
    pair.append(*value);
    return pair;
}

bool option_name_equals(const MappedRow& row, std::string_view folded, int k) {
    const auto name = row_text(row, kOptionNameKeys[k - 1]);
    return name && fold_turkish(*name) == folded;
}

// An option that has a name but no value is left out, so the result can be shorter than three and
// its positions are not option numbers.
std::vector<std::string> row_option_names(const MappedRow& row) {
    std::vector<std::string> names;
    for (int k = 0; k < 3; ++k) {
        if (!row_text(row, kOptionValueKeys[k])) continue;
        names.emplace_back(row_text(row, kOptionNameKeys[k]).value_or(kDefaultOptionNames[k]));
    }
    return names;
}

XmlPreviewVariant assign_variant_fields(const MappedRow& row) {
    XmlPreviewVariant variant;
    variant.external_variant_code = row_value(row, "external_variant_code");
    variant.sku = row_value(row, "sku");
    variant.barcode = row_value(row, "barcode");
    variant.option_1_name = row_value_or(row, "option_1_name", "option_1_value", "Renk");
    variant.option_1_value = row_value(row, "option_1_value");
    variant.option_2_name = row_value_or(row, "option_2_name", "option_2_value", "Beden");
    variant.option_2_value = row_value(row, "option_2_value");
    // Option 3 is read without a default name here, whereas `row_option_names` falls back to
    // "Seçenek" for it.
    variant.option_3_name = row_value(row, "option_3_name");
    variant.option_3_value = row_value(row, "option_3_value");
    variant.stock_quantity = parse_stock_text(row_text(row, "stock_quantity"));
    variant.sale_price = parse_xml_price(row_text(row, "sale_price"));
    variant.purchase_price = parse_xml_price(row_text(row, "purchase_price"));
    variant.currency = row_value(row, "currency");
    variant.tax_rate = parse_xml_measure(row_text(row, "tax_rate"));
    variant.desi = parse_xml_measure(row_text(row, "desi"));
    variant.image_url = row_value(row, "variant_image_url");
    // The variant's own image wins; the row's general `image_url` is read only when there is none.
    if (!variant.image_url) variant.image_url = row_value(row, "image_url");
    variant.rival_sale_price = parse_xml_price(row_text(row, kRivalSalePriceKey));
    return variant;
}

void copy_first_variant_option_names(MappedRow& product_row, const MappedRow& first_variant) {
    // Clearing comes first so that no old value or name survives. The two rows must therefore be
    // different objects, or the names to copy would be erased before they are read.
    clear_option_fields(product_row);
    for (int k = 0; k < 3; ++k) {
        if (!row_text(first_variant, kOptionValueKeys[k])) continue;
        if (const auto name = row_text(first_variant, kOptionNameKeys[k])) {
            set_row_text(product_row, kOptionNameKeys[k], *name);
        }
    }
}

bool item_has_rejected_option(const MappedRow& product_row, std::span<const MappedRow> variant_rows,
                              const std::set<std::string, std::less<>>& rejected) {
    if (rejected.empty()) return false;
    // Names are normalised before the lookup, so `rejected` must hold normalised names already.
    // Default names take part too: rejecting the normalised "Beden" also hits a row with a value
    // for option 2 and no name.
    const auto uses_rejected = [&](const MappedRow& row) {
        for (const std::string& name : row_option_names(row)) {
            if (rejected.contains(normalize_category_words(name))) return true;
        }
        return false;
    };
    if (uses_rejected(product_row)) return true;
    for (const MappedRow& row : variant_rows) {
        if (uses_rejected(row)) return true;
    }
    return false;
}

}  // namespace velmora::import
