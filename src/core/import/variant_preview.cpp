/*
 * Works out where variants sit in a feed and turns a product node into the form the preview shows.
 * The variant path comes from the mapped field paths alone, through three attempts that go from
 * strict to loose. For a product, the mappings fill a row, that row is settled and split into
 * variant rows, and `preview_of_rows` builds the result with its warnings; callers that already
 * hold rows can start there. The option counts at the end are gathered row by row into maps owned
 * by the caller.
 */
#include "core/import/variant_preview.hpp"

#include <algorithm>
#include <unordered_set>

#include "core/import/product_fields.hpp"
#include "core/import/variant_extraction.hpp"
#include "platform/text.hpp"

namespace velmora::import {
namespace {

// Compared as whole segments after `fold_turkish`, so entries must be written in folded form; an
// entry with capitals or Turkish letters would not match.
constexpr std::string_view kVariantWords[] = {"item",    "option",     "options", "variant",   "variants",
                                              "varyant", "varyantlar", "secenek", "secenekler"};

// The segments are views into `path`, so the text behind it must outlive them. Empty segments are
// skipped: "/a//b/" gives "a" and "b", and an empty path gives none.
std::vector<std::string_view> segments_of(std::string_view path) {
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) segments.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return segments;
}

// Puts a slash before each segment, so the result starts with one whether or not the source path
// did; no segments give an empty string.
std::string join_segments(std::span<const std::string_view> segments) {
    std::string path;
    for (const std::string_view segment : segments) {
        path.push_back('/');
        path.append(segment);
    }
    return path;
}

bool is_variant_word(std::string_view segment) {
    const std::string folded = fold_turkish(segment);
    return std::find(std::begin(kVariantWords), std::end(kVariantWords), folded) != std::end(kVariantWords);
}

}  // namespace

namespace {

//! The deepest element path shared by the parents of the variant fields (those under a
//! variant-named group only, when `named_only`), if it lies below the product element.
std::optional<std::string> shared_variant_parent(std::span<const FieldMappingRule> mappings,
                                                 std::string_view product_node_path, bool named_only) {
    // Depths are counted in segments, so "/urunler/urun" has depth 2 and a parent must have at
    // least 3 to lie below it.
    const std::size_t product_depth = segments_of(product_node_path).size();
    std::optional<std::vector<std::string_view>> common;
    for (const FieldMappingRule& mapping : mappings) {
        if (!is_variant_target_field(mapping.target_field)) continue;
        const std::string_view path = text::trim(mapping.source_field_path);
        if (!path.starts_with(product_node_path)) continue;
        std::vector<std::string_view> segments = segments_of(path);
        // The last segment is the field itself; what remains is the element that holds it.
        if (!segments.empty()) segments.pop_back();
        if (!segments.empty() && segments.back().starts_with('@')) segments.pop_back();
        // A field directly in the product element says nothing about a variant node. Letting it in
        // would shrink the common path to the product and hide the group that the other fields
        // share.
        if (segments.size() <= product_depth) continue;
        // Only segments below the product are tested, because "item" is itself a variant word:
        // with the product at "/items/item", each field would otherwise pass.
        if (named_only && std::none_of(segments.begin() + static_cast<std::ptrdiff_t>(product_depth),
                                       segments.end(), is_variant_word)) {
            continue;
        }
        if (!common) {
            common = std::move(segments);
            continue;
        }
        // Keeps the leading segments both parents have in common. Parents "/u/urun/Varyant/Stok"
        // and "/u/urun/Varyant" agree on three segments, leaving "/u/urun/Varyant". The common
        // path can only get shorter from one mapping to the next.
        std::size_t shared = 0;
        while (shared < common->size() && shared < segments.size() && (*common)[shared] == segments[shared])
            ++shared;
        common->resize(shared);
    }
    // Parents that part right below the product leave only the product's own depth, which is no
    // variant node. The caller then moves on to its next attempt.
    if (common && common->size() > product_depth) return join_segments(*common);
    return std::nullopt;
}

}  // namespace

// Variant fields beside product fields in groups of their own ("Temel/StokKodu" beside
// "Secenekler/Secenek/Barkod") share no parent below the product: the fields under a
// variant-named group then say where the variants are.
std::optional<std::string> infer_variant_node_path(std::span<const FieldMappingRule> mappings,
                                                   std::string_view product_node_path) {
    // The order matters: the plain attempt uses the variant fields without regard to group names,
    // the second ignores those outside a variant-named group, and the last looks at each mapping,
    // whatever its target field.
    if (auto shared = shared_variant_parent(mappings, product_node_path, false)) return shared;
    if (auto named = shared_variant_parent(mappings, product_node_path, true)) return named;
    return fallback_variant_node_path(mappings, product_node_path);
}

std::optional<std::string> fallback_variant_node_path(std::span<const FieldMappingRule> mappings,
                                                      std::string_view product_node_path) {
    const std::vector<std::string_view> product = segments_of(product_node_path);
    for (const FieldMappingRule& mapping : mappings) {
        const std::vector<std::string_view> segments = segments_of(text::trim(mapping.source_field_path));
        // Compares whole segments, so "/items/item2/x" does not count as below "/items/item".
        if (segments.size() <= product.size() ||
            !std::equal(product.begin(), product.end(), segments.begin())) {
            continue;
        }
        // Stops at the outermost variant word, not the deepest: for product "/u/urun" and field
        // "/u/urun/options/option/renk" the result is "/u/urun/options". The field's own last
        // segment is tested as well.
        for (std::size_t i = product.size(); i < segments.size(); ++i) {
            if (is_variant_word(segments[i])) {
                return join_segments(std::span<const std::string_view>(segments).first(i + 1));
            }
        }
    }
    return std::nullopt;
}

std::vector<std::string> product_image_urls(const MappedRow& row) {
    std::vector<std::pair<std::size_t, std::string_view>> listed;
    for (const auto& [key, value] : row) {
        if (const auto index = image_row_index(key)) listed.emplace_back(*index, value);
    }
    // Puts the images in the order of their index, whatever order the row gives its keys in; equal
    // indexes fall back to the order of their texts.
    std::sort(listed.begin(), listed.end());
    DistinctTexts distinct;
    for (const auto& [index, value] : listed)
        for_each_list_piece(value, [&](std::string_view piece) { distinct.add(piece); });
    const std::vector<std::string_view> pieces = distinct.take();
    // The pieces are views, so they are copied into strings of their own before being returned.
    return {pieces.begin(), pieces.end()};
}

XmlPreviewProduct build_xml_preview_product(XmlNode node, std::span<const FieldMappingRule> mappings,
                                            std::string_view product_node_path) {
    // The steps build on each other: the mappings fill the row, the product step and the sale
    // price step work on it next, and the variant rows are taken last from the settled row.
    MappedRow row = apply_field_mappings(node, mappings);
    extract_xml_product(row, node, product_node_path);
    take_price_of_sale(row, node, mappings);
    const std::vector<MappedRow> variant_rows = extract_xml_variants(row, node, mappings);
    return preview_of_rows(row, variant_rows);
}

XmlPreviewProduct preview_of_rows(const MappedRow& row, std::span<const MappedRow> variant_rows) {
    // Without variant rows the product row stands in as its own single variant, which keeps
    // `variants` from ever being empty. The span points at the caller's row and copies nothing.
    if (variant_rows.empty()) variant_rows = std::span<const MappedRow>(&row, 1);
    XmlPreviewProduct product;
    product.name = row_value(row, "name");
    product.brand = row_value(row, "brand");
    product.category_path = row_value(row, "category_path");
    product.external_product_code = row_value(row, "external_product_code");
    product.group_code = row_value(row, "group_code");
    product.description = row_value(row, "description");
    product.images = product_image_urls(row);
    product.variants.reserve(variant_rows.size());
    for (const MappedRow& variant_row : variant_rows)
        product.variants.push_back(assign_variant_fields(variant_row));

    const auto& variants = product.variants;
    if (!product.name) product.warnings.emplace_back("Ürün adı boş geliyor.");
    if (product.images.empty()) product.warnings.emplace_back("Ürün görseli bulunamadı.");
    // The negated comparison catches zero, negative prices and NaN alike; a missing price counts
    // too.
    if (std::any_of(variants.begin(), variants.end(),
                    [](const XmlPreviewVariant& v) { return !v.sale_price || !(*v.sale_price > 0); })) {
        product.warnings.emplace_back("Bazı varyantlarda satış fiyatı boş veya sıfır.");
    }
    if (std::any_of(variants.begin(), variants.end(),
                    [](const XmlPreviewVariant& v) { return !v.sku && !v.barcode; })) {
        product.warnings.emplace_back("Bazı varyantlarda SKU ve barkod birlikte boş.");
    }
    // A single variant needs no option to tell it apart, so this applies from two on. Option 3
    // alone does not prevent the warning.
    if (variants.size() >= 2 &&
        std::none_of(variants.begin(), variants.end(),
                     [](const XmlPreviewVariant& v) { return v.option_1_value || v.option_2_value; })) {
        product.warnings.emplace_back("Varyant var ama seçenek değerleri tespit edilemedi.");
    }
    // The first identifier present decides, in the order code, SKU, barcode. One repeat is enough
    // for the warning, so the loop stops there.
    std::unordered_set<std::string> identities;
    for (std::size_t i = 0; i < variants.size(); ++i) {
        const XmlPreviewVariant& v = variants[i];
        std::string identity;
        if (v.external_variant_code) {
            identity = *v.external_variant_code;
        } else if (v.sku) {
            identity = *v.sku;
        } else if (v.barcode) {
            identity = *v.barcode;
        } else {
            // With no identifier at all, the position is part of the identity: two such variants
            // with "Kırmızı" and "M" become "Kırmızı|M||0" and "Kırmızı|M||1" and are not reported
            // as repeats.
            identity = v.option_1_value.value_or("") + "|" + v.option_2_value.value_or("") + "|" +
                       v.option_3_value.value_or("") + "|" + std::to_string(i);
        }
        if (!identities.insert(std::move(identity)).second) {
            product.warnings.emplace_back("Aynı ürün içinde tekrar eden varyant kimliği var.");
            break;
        }
    }
    return product;
}

// Adds to the counts already there, so one pair of maps can gather many rows. A row whose option 2
// is "M" without a name adds one to "Beden" in `names` and one to "M" under "Beden" in `values`.
void collect_option_pairs(const MappedRow& row, TextCounts& names,
                          std::map<std::string, TextCounts, std::less<>>& values) {
    for (int k = 0; k < 3; ++k) {
        const auto value = row_text(row, kOptionValueKeys[k]);
        if (!value) continue;
        const std::string_view name = row_text(row, kOptionNameKeys[k]).value_or(kDefaultOptionNames[k]);
        // Looks the name up as a view first and builds a string only for a new entry, which starts
        // at 0 so that the shared increment makes it 1.
        auto count = names.find(name);
        if (count == names.end()) count = names.emplace(std::string(name), 0).first;
        ++count->second;
        auto inner = values.find(name);
        if (inner == values.end()) inner = values.emplace(std::string(name), TextCounts{}).first;
        auto value_count = inner->second.find(*value);
        if (value_count == inner->second.end())
            value_count = inner->second.emplace(std::string(*value), 0).first;
        ++value_count->second;
    }
}

}  // namespace velmora::import
