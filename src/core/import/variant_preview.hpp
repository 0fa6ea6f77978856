#pragma once
// The variant node path inferred from the mappings, the preview form of a product node,
// its image list and the option counts of the catalogue-match analysis.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/import/catalog_text.hpp"
#include "core/import/feed_values.hpp"
#include "core/import/mapping_vocabulary.hpp"
#include "core/import/product_node.hpp"
#include "core/import/variant_options.hpp"
#include "records/record.hpp"

namespace velmora::import {

//! One product node as the preview shows it; `variants` is never empty.
struct XmlPreviewProduct {
    std::optional<std::string> name;
    std::optional<std::string> brand;
    std::optional<std::string> category_path;
    std::optional<std::string> external_product_code;
    std::optional<std::string> group_code;
    std::optional<std::string> description;
    std::vector<std::string> images;
    std::vector<XmlPreviewVariant> variants;
    std::vector<std::string> warnings;
};
VELMORA_RECORD(XmlPreviewProduct, name, brand, category_path, external_product_code, group_code, description,
               images, variants, warnings)

//! The element path that opens a variant: the common parent path of the variant-level
//! mappings below the product path, else the fallback.
std::optional<std::string> infer_variant_node_path(std::span<const FieldMappingRule> mappings,
                                                   std::string_view product_node_path);

//! The path up to the first variant-like segment ("varyant", "options", ...) of the first
//! mapping below the product path that has one.
std::optional<std::string> fallback_variant_node_path(std::span<const FieldMappingRule> mappings,
                                                      std::string_view product_node_path);

//! The preview of one product node read at `product_node_path`, its figures as written.
XmlPreviewProduct build_xml_preview_product(XmlNode node, std::span<const FieldMappingRule> mappings,
                                            std::string_view product_node_path);

//! The preview of a product row and its variant rows (the product row itself when none),
//! as extracted or as an import settled them.
XmlPreviewProduct preview_of_rows(const MappedRow& row, std::span<const MappedRow> variant_rows);

//! The distinct image URLs of the row's image list, in order.
std::vector<std::string> product_image_urls(const MappedRow& row);

//! Counts each option of the row that has a value: its name in `names`, its value in the
//! name's map of `values`.
void collect_option_pairs(const MappedRow& row, TextCounts& names,
                          std::map<std::string, TextCounts, std::less<>>& values);

}  // namespace velmora::import
