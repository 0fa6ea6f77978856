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

}  // namespace velmora::catalog
