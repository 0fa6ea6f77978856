#pragma once
// Readers that pick values out of marketplace answers through ordered alias lists of keys
// or dotted paths: the first alternative that is present and converts wins, a present
// value of the wrong kind is passed over, and an absent value is no error. Only the
// required values of categories, brands and order lines fail, with a text that names
// their alias list. Pure functions over a parsed answer.

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/marketplaces/marketplace_records.hpp"

namespace velmora::marketplace {

using Json = nlohmann::json;
using Keys = std::initializer_list<std::string_view>;

// ---- conversions of one value ----

//! A text as stored, or a signed 64-bit integer in decimal; else none.
std::optional<std::string> json_text_value(const Json& value);
//! A signed 64-bit integer, or a text holding an optional sign and digits; else none.
std::optional<std::int64_t> json_integer_value(const Json& value);
//! Any number, or a text in plain decimal notation ("." as the point); else none.
std::optional<double> json_decimal_value(const Json& value);
//! A boolean, or a text 1/yes/true or 0/no/false in any ASCII case; else none.
std::optional<bool> json_boolean_value(const Json& value);

//! The member `key` of an object; null for anything else or a missing key.
const Json* json_member(const Json& value, std::string_view key);

// ---- dotted paths ----

//! The array at a dotted path (empty segments skipped, arrays never indexed). Throws
//! "JSON array path bulunamadi: {path}" or "JSON array path liste degil: {path}".
const Json& json_array_at_single_path(const Json& root, std::string_view path);
//! The first array among the paths; else the error of the first path.
const Json& json_array_at_path(const Json& root, const std::vector<std::string>& paths);
//! The non-blank text value at a dotted path, untrimmed; none otherwise.
std::optional<std::string> json_text_at_path(const Json& root, std::string_view path);

// ---- alias readers over the keys of one object ----

//! The first non-blank text value, untrimmed.
std::optional<std::string> json_first_text(const Json& value, Keys keys);
std::optional<std::int64_t> json_first_integer(const Json& value, Keys keys);
std::optional<bool> json_first_boolean(const Json& value, Keys keys);
std::optional<double> json_first_decimal(const Json& value, Keys keys);

//! The list form of an alias list: ["id", "categoryId", "category_id"].
std::string alias_list_text(Keys keys);

// ---- records ----

//! Appends the node and all its descendants in pre-order. Walks iteratively, so a deep
//! tree cannot exhaust the stack.
void parse_category_tree(const Json& node, const std::optional<std::string>& parent_id,
                         const std::optional<std::string>& parent_path,
                         std::vector<MarketplaceCatalogCategory>& out);
std::vector<MarketplaceCatalogCategory> parse_categories_at_path(const Json& answer, std::string_view path);
MarketplaceCatalogBrand parse_marketplace_brand(const Json& element);
//! Every element of a brand array, in order; the first failing element fails the list.
std::vector<MarketplaceCatalogBrand> parse_marketplace_brands(const Json& array);
//! One line of an order (order_lines.cpp).
NormalizedMarketplaceOrderLine parse_marketplace_order_line(const Json& line);
//! The first usable address among the keys: a non-blank text, or an object composed of
//! its recipient, lines, district, city and postal code.
std::optional<std::string> parse_marketplace_address(const Json& order, Keys keys);

}  // namespace velmora::marketplace
