#pragma once
// The variant rows of a product node: the product row, overlaid with each variant
// element's mapped values, its options and its fixed-name tags, duplicates merged.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/import/feed_values.hpp"
#include "core/import/mapping_vocabulary.hpp"
#include "core/import/product_node.hpp"
#include "core/import/variant_options.hpp"

namespace velmora::import {

//! The trimmed text of the first path (in path order) that ends with a suffix, suffixes
//! tried in order; a blank text moves on to the next suffix. Which suffixes a path ends
//! with is decided once per path of the pass.
std::optional<std::string_view> first_value_by_aliases(XmlNode node,
                                                       std::span<const std::string_view> suffixes);

//! Stores `first_value_by_aliases` under `target` when it gives a text.
void fill_row_from_aliases(MappedRow& row, XmlNode node, std::string_view target,
                           std::span<const std::string_view> suffixes);

//! The key that identifies a variant within its product: its variant code, SKU, barcode,
//! options, or else its position.
std::string variant_identity_key(const MappedRow& row, std::size_t position);

//! A merchant feed's price pair: where the sale price is mapped to a "price" or "sale_price"
//! element ("g:price"), the item's sale price is the "sale_price" beside it when that holds
//! a positive figure, else its "price" (the price before the sale).
void take_price_of_sale(MappedRow& row, XmlNode node, std::span<const FieldMappingRule> mappings);

//! One row per distinct variant element of the product node, in document order; empty
//! when the node has no variant elements.
std::vector<MappedRow> extract_xml_variants(const MappedRow& product_row, XmlNode node,
                                            std::span<const FieldMappingRule> mappings);

}  // namespace velmora::import
