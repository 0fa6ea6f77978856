#pragma once
// The one way a product's catalogue texts meet the marketplace mappings: the key of a
// brand, a category path or an attribute value is its trimmed text, compared with the
// stored mapping exactly. The readiness rules and the publish payload builder both match
// through these functions, so a product shown ready finds the same rows when it is sent.
//
//   auto category = find_category_mapping(connection, marketplace_id, *catalog_match_key(path));

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/connection.hpp"
#include "core/text_utils.hpp"
#include "records/number_format.hpp"

namespace velmora::catalog {

//! The matching key of a brand, path or value: the trimmed text; none when blank.
inline std::optional<std::string> catalog_match_key(const std::optional<std::string>& value) {
    return non_empty_trimmed_text(value);
}

//! The marketplace category id of the first active mapping of the path (lowest id).
std::optional<std::string> find_category_mapping(db::Connection& connection, std::int64_t marketplace_id,
                                                 std::string_view path_key);

//! The marketplace brand id of the first approved mapping of the brand (lowest id).
std::optional<std::string> find_brand_mapping(db::Connection& connection, std::int64_t marketplace_id,
                                              std::string_view brand_key);

//! The marketplace value an active value mapping assigns to a source value.
struct AttributeValueTarget {
    std::optional<std::string> marketplace_value_id;
    std::string marketplace_value_name;
};
std::optional<AttributeValueTarget> find_attribute_value_mapping(db::Connection& connection,
                                                                 std::int64_t marketplace_id,
                                                                 std::string_view marketplace_category_id,
                                                                 std::string_view marketplace_attribute_id,
                                                                 std::string_view value_key);

//! A tax rate as an attribute value: shortest decimal digits, no trailing ".0".
inline std::string attribute_number_text(double value) {
    std::string text = detail::format_shortest(value, detail::ExponentSign::WhenNegative);
    if (text.size() > 2 && text.ends_with(".0")) text.resize(text.size() - 2);
    return text;
}

//! The value one product field gives an attribute (exact field names), trimmed.
template <typename Product>
std::optional<std::string> product_attribute_value(std::string_view field, const Product& product) {
    if (field == "name") return catalog_match_key(std::optional<std::string>(product.name));
    if (field == "brand") return catalog_match_key(product.brand);
    if (field == "description") return catalog_match_key(product.description);
    if (field == "category_path") return catalog_match_key(product.category_path);
    return std::nullopt;
}

//! True for a field each variant holds its own value of: an attribute mapped to it takes
//! each variant's value, whether or not the marketplace varies products by it (a colour
//! that makes a product card of its own is still read from each variant's option).
inline bool is_variant_attribute_field(std::string_view field) {
    return field == "sku" || field == "barcode" || field == "option_1_value" || field == "option_2_value" ||
           field == "option_3_value" || field == "tax_rate";
}

//! The value one variant field gives an attribute (exact field names), trimmed.
template <typename Variant>
std::optional<std::string> variant_attribute_value(std::string_view field, const Variant& variant) {
    if (field == "sku") return catalog_match_key(variant.sku);
    if (field == "barcode") return catalog_match_key(variant.barcode);
    if (field == "option_1_value") return catalog_match_key(variant.option_1_value);
    if (field == "option_2_value") return catalog_match_key(variant.option_2_value);
    if (field == "option_3_value") return catalog_match_key(variant.option_3_value);
    if (field == "tax_rate" && variant.tax_rate) return attribute_number_text(*variant.tax_rate);
    return std::nullopt;
}

}  // namespace velmora::catalog
