/*
 * Defines which product and variant fields can serve as a source of values, and loads them for one
 * product. A constant table gives each field its key, label, level and SQL expression. The loader
 * builds one query for the product and one for its variants from that table, and the reader walks
 * the same table to match columns to keys. Lookups then work on the loaded maps without touching
 * the database.
 */
#include "core/catalog/source_fields.hpp"

#include <algorithm>
#include <array>

#include "core/catalog/catalog_matching.hpp"
#include "core/text_utils.hpp"

namespace velmora::catalog {

namespace {

using enum SourceLevel;

// A product's first image: its own rows first, then its variants'.
constexpr std::string_view kProductImage = R"sql((SELECT TRIM(i.image_url) FROM product_images i
    WHERE i.product_id = p.id AND TRIM(i.image_url) <> '' ORDER BY i.variant_id IS NOT NULL, i.sort_order, i.id
    LIMIT 1))sql";
// A variant's first image: its own rows first, then the product's.
constexpr std::string_view kVariantImage = R"sql((SELECT TRIM(i.image_url) FROM product_images i
    WHERE i.product_id = v.product_id AND (i.variant_id = v.id OR i.variant_id IS NULL)
    AND TRIM(i.image_url) <> '' ORDER BY i.variant_id IS NULL, i.sort_order, i.id LIMIT 1))sql";

// The expressions rely on the aliases of the loading queries. A product field may use only `p`,
// because its query has no variant table; a variant field may use `v` and `p`, which are joined.
// The trailing `true` marks a column that is read as a number. Keys must be unique, since a lookup
// takes the first match.
constexpr std::array kFields = {
    SourceField{"barcode", "Barkod", variant, "v.barcode"},
    SourceField{"sku", "SKU", variant, "v.sku"},
    SourceField{"name", "Ürün adı", product, "p.name"},
    SourceField{"brand", "Marka", product, "p.brand"},
    SourceField{"category_path", "Kategori", product, "p.category_path"},
    SourceField{"description", "Açıklama", product, "p.description"},
    SourceField{"image_url", "Görsel URL", product, kProductImage},
    SourceField{"variant_image_url", "Varyant görsel URL", variant, kVariantImage},
    SourceField{"tax_rate", "KDV oranı", variant, "v.tax_rate", true},
    SourceField{"desi", "Desi", variant, "v.desi", true},
    SourceField{"weight", "Ağırlık", variant, "v.weight", true},
    SourceField{"origin_country", "Menşei ülke", product, "p.origin_country"},
    SourceField{"gtin", "GTIN / EAN", product, "p.gtin"},
    // A variant without its own option name carries the product's.
    SourceField{"option_1_name", "Seçenek 1 adı", variant,
                "COALESCE(NULLIF(TRIM(v.option_1_name), ''), p.option_1_name)"},
    SourceField{"option_1_value", "Seçenek 1", variant, "v.option_1_value"},
    SourceField{"option_2_name", "Seçenek 2 adı", variant,
                "COALESCE(NULLIF(TRIM(v.option_2_name), ''), p.option_2_name)"},
    SourceField{"option_2_value", "Seçenek 2", variant, "v.option_2_value"},
    SourceField{"option_3_name", "Seçenek 3 adı", variant,
                "COALESCE(NULLIF(TRIM(v.option_3_name), ''), p.option_3_name)"},
    SourceField{"option_3_value", "Seçenek 3", variant, "v.option_3_value"},
};

// The SELECT list of one level's fields, in table order (the expressions are this file's own).
std::string select_list(SourceLevel level) {
    std::string list;
    for (const SourceField& field : kFields) {
        if (field.level != level) continue;
        // The leading comma lets the list follow the id column that the caller selects first.
        list += ", ";
        list += field.expression;
    }
    return list;
}

// The row's values of one level's fields, starting at column `first`.
SourceValues::Values read_values(const db::Statement& stmt, SourceLevel level, int first) {
    SourceValues::Values values;
    int column = first;
    for (const SourceField& field : kFields) {
        if (field.level != level) continue;
        // The column number moves on before the NULL check, otherwise every later field would read
        // its neighbour's value. With `first` = 1 the variant columns are 1 barcode, 2 sku, 3
        // variant_image_url, 4 tax_rate and so on.
        const int index = column++;
        if (stmt.is_null(index)) continue;
        std::optional<std::string> value =
            field.number ? std::optional<std::string>(attribute_number_text(stmt.column_double(index)))
                         : non_empty_trimmed_text(stmt.column_optional_text(index));
        // NULL and blank texts leave no entry, so a missing key means "no value" and readers need
        // no test for empty strings.
        if (value) values.emplace(std::string(field.key), std::move(*value));
    }
    return values;
}

std::optional<std::string> value_in(const SourceValues::Values& values, std::string_view key) {
    const auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

}  // namespace

std::span<const SourceField> source_fields() { return kFields; }

const SourceField* find_source_field(std::string_view key) {
    const auto found =
        std::find_if(kFields.begin(), kFields.end(), [&](const auto& f) { return f.key == key; });
    // The pointer leads into the constant table, so it stays valid for the whole run and the
    // caller must not free it.
    return found == kFields.end() ? nullptr : &*found;
}

// An unknown key gives false, just like a product field; use `find_source_field` to tell the two
// apart.
bool is_variant_attribute_field(std::string_view key) {
    const SourceField* field = find_source_field(key);
    return field && field->level == SourceLevel::variant;
}

std::optional<std::string> SourceValues::product_value(std::string_view key) const {
    // Inside the class `product` is the member map, which hides the enumerator of the same name.
    return value_in(product, key);
}

// An unknown variant and a variant without the field both give nullopt. There is no fallback to
// the product's values here; where one exists, it is part of the field's SQL expression.
std::optional<std::string> SourceValues::variant_value(std::string_view key, std::int64_t variant_id) const {
    const auto found = variants.find(variant_id);
    if (found == variants.end()) return std::nullopt;
    return value_in(found->second, key);
}

SourceValues load_source_values(db::Connection& connection, std::int64_t product_id) {
    SourceValues out;
    {
        db::Statement stmt =
            connection.prepare("SELECT p.id" + select_list(product) + " FROM products p WHERE p.id = ?");
        stmt.bind_all(product_id);
        // Reading starts at column 1 because column 0 is the id. For an unknown product the map
        // stays empty and no error is raised.
        if (stmt.step()) out.product = read_values(stmt, product, 1);
    }
    // The join supplies the product columns that the option name expressions fall back to. Each
    // variant gets an entry by its id, even when all its fields are blank.
    db::Statement stmt = connection.prepare("SELECT v.id" + select_list(variant) +
                                            " FROM product_variants v JOIN products p ON p.id = v.product_id"
                                            " WHERE v.product_id = ? ORDER BY v.id");
    stmt.bind_all(product_id);
    while (stmt.step()) out.variants.emplace(stmt.column_int64(0), read_values(stmt, variant, 1));
    return out;
}

}  // namespace velmora::catalog
