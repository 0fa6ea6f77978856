#pragma once
// The mapped row of a product node: mapped values first, then the product identity from
// well-known feed tags, and the identity fields of an import item.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/import/feed_values.hpp"
#include "core/import/mapping_vocabulary.hpp"
#include "core/import/product_node.hpp"
#include "platform/text.hpp"
#include "records/record.hpp"

namespace velmora::import {

//! The outcome of one feed item of an import run.
struct XmlImportItemOutcome {
    std::string status;
    std::optional<std::string> outcome;
    std::optional<std::string> product_name;
    std::optional<std::string> external_product_code;
    std::optional<std::string> external_variant_code;
    std::optional<std::string> group_code;
    std::optional<std::string> message;
    //! What the item could not take whole, for an item imported all the same.
    std::optional<std::string> warning;
};
VELMORA_RECORD(XmlImportItemOutcome, status, outcome, product_name, external_product_code,
               external_variant_code, group_code, message, warning)

//! Name suffixes tried, in order, for the product code of a node.
inline constexpr std::string_view kProductPathAliases[] = {
    "/productId",   "/product_id",    "/Product_id",  "/ProductID",    "/urunKartiID",
    "/UrunKartiID", "/urun_karti_id", "/productCode", "/product_code", "/Product_code"};

//! A mapping path that names one value of a distinguishing attribute of a repeated
//! element: "/products/product/attribute[@name='Renk']" reads the text of the `attribute`
//! element whose `name` is "Renk".
struct AttributeValuePath {
    std::string_view element;    // "/products/product/attribute"
    std::string_view attribute;  // "name"
    std::string_view value;      // "Renk"
};

//! The parts of an attribute-value path (the value quoted with ' or "), or absent.
std::optional<AttributeValuePath> parse_attribute_value_path(std::string_view path);

//! The text a mapping path reads in a node: the last value recorded at exactly that path,
//! or for an attribute-value path the last text of an element carrying that value.
std::optional<std::string_view> mapped_path_value(XmlNode node, std::string_view path);

//! Texts each kept once, in first-seen order. The texts are views: what they view must
//! outlive the list.
class DistinctTexts {
public:
    //! Whether `text` was new and is now kept.
    bool add(std::string_view text);
    std::vector<std::string_view> take() { return std::move(texts_); }

private:
    static constexpr std::size_t kLinearLimit = 16;
    std::vector<std::string_view> texts_;
    std::unordered_set<std::string_view> seen_;
};

//! The row key of the image at `index` (from 0) of a row's ordered image list: `image_url`,
//! then `image_url_2`, `image_url_3`, … without end. The first five keys are also the image
//! mapping targets; a repeated element mapped to one of them fills as many places as it has values.
std::string image_row_key(std::size_t index);

//! The place in the image list that a row key names, or absent for any other key.
std::optional<std::size_t> image_row_index(std::string_view key);

//! The mapped row of a node: each mapping's value at its exact path (trimmed, non-blank),
//! otherwise its default. The image mappings (`image_url` .. `image_url_5`) fill the row's
//! image list (`image_row_key`) in order with distinct images, as many as the feed gives:
//! every value of a repeated element at a mapped path in feed order, an `image_url` text
//! split into its list pieces. A later mapping of any other target replaces an earlier one.
MappedRow apply_field_mappings(XmlNode node, std::span<const FieldMappingRule> mappings);

//! The same mapped values written over `row`: each target the mappings give a text
//! replaces the row's, the others keep theirs.
void apply_field_mappings_over(MappedRow& row, XmlNode node, std::span<const FieldMappingRule> mappings);

//! Completes `external_product_code` from the fixed product tags (outside variant, option
//! and item lists) when the mappings left it blank, and `group_code` from it.
void extract_xml_product(MappedRow& row, XmlNode node, std::string_view product_node_path);

//! A new item outcome with the row's trimmed identity fields.
XmlImportItemOutcome row_identity_fields(std::string status, const MappedRow& row,
                                         std::optional<std::string> message);

//! Calls `piece` with each trimmed, non-empty piece of `text` split at "|", "," and ";".
template <typename F>
void for_each_list_piece(std::string_view text, F&& piece) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("|,;", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view trimmed = text::trim(text.substr(start, end - start));
        if (!trimmed.empty()) piece(trimmed);
        start = end + 1;
    }
}

}  // namespace velmora::import
