#include "core/import/product_fields.hpp"

#include <algorithm>
#include <vector>

#include "platform/text.hpp"

namespace velmora::import {
namespace {

using text::ascii_lower;
using text::ends_with_ascii_ci;

constexpr std::string_view kImageKeys[] = {"image_url", "image_url_2", "image_url_3", "image_url_4",
                                           "image_url_5"};

// Stores the distinct pieces of the path's texts as the product images; false when no
// piece is left.
bool store_image_list(MappedRow& row, XmlNode node, std::string_view path) {
    const XmlNodeRepeated repeated = node.repeated();
    const auto found = repeated.find(path);
    if (found == repeated.end()) return false;
    std::vector<std::string_view> pieces;
    constexpr std::size_t kMax = std::size(kImageKeys);
    for (const std::string_view value : found->second) {
        for_each_list_piece(value, [&](std::string_view piece) {
            if (pieces.size() < kMax && std::find(pieces.begin(), pieces.end(), piece) == pieces.end()) {
                pieces.push_back(piece);
            }
        });
        if (pieces.size() == kMax) break;
    }
    if (pieces.empty()) return false;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        row.insert_or_assign(std::string(kImageKeys[i]), std::string(pieces[i]));
    return true;
}

}  // namespace

std::optional<AttributeValuePath> parse_attribute_value_path(std::string_view path) {
    if (path.size() < 7 || path.back() != ']') return std::nullopt;
    const char quote = path[path.size() - 2];
    if (quote != '\'' && quote != '"') return std::nullopt;
    const std::size_t open_quote = path.rfind(quote, path.size() - 3);
    if (open_quote == std::string_view::npos || open_quote < 4 || path[open_quote - 1] != '=')
        return std::nullopt;
    const std::size_t bracket = path.rfind("[@", open_quote);
    if (bracket == std::string_view::npos || bracket == 0) return std::nullopt;
    const std::string_view attribute = path.substr(bracket + 2, open_quote - 1 - bracket - 2);
    const std::string_view element = path.substr(0, bracket);
    if (attribute.empty() || attribute.find_first_of("/[]='\"") != std::string_view::npos ||
        element.back() == '/' || element.find_last_of("[]") != std::string_view::npos) {
        return std::nullopt;
    }
    return AttributeValuePath{element, attribute,
                              path.substr(open_quote + 1, path.size() - 2 - open_quote - 1)};
}

std::optional<std::string_view> mapped_path_value(XmlNode node, std::string_view path) {
    if (path.empty() || path.back() != ']') return node.value_at(path);
    const auto keyed = parse_attribute_value_path(path);
    if (!keyed) return node.value_at(path);
    const XmlNodeValues values = node.values();
    const auto element = values.find(keyed->element);
    std::string attribute_path(keyed->element);
    attribute_path += "/@";
    attribute_path += keyed->attribute;
    const auto attribute = values.find(attribute_path);
    if (element == values.end() || attribute == values.end()) return std::nullopt;
    const std::uint32_t element_id = element.group().id;
    const std::uint32_t attribute_id = attribute.group().id;
    // An element's attributes are recorded before its text, so a text belongs to the
    // attribute value met last; the text closes it.
    std::optional<std::string_view> found;
    bool open = false;
    for (std::size_t i = 0; i < node.size(); ++i) {
        const XmlNodeValue& value = node.value(i);
        if (value.path == attribute_id) {
            open = node.text(value) == keyed->value;
        } else if (value.path == element_id) {
            if (open) found = node.text(value);
            open = false;
        }
    }
    return found;
}

MappedRow apply_field_mappings(XmlNode node, std::span<const FieldMappingRule> mappings) {
    MappedRow row;
    apply_field_mappings_over(row, node, mappings);
    return row;
}

void apply_field_mappings_over(MappedRow& row, XmlNode node, std::span<const FieldMappingRule> mappings) {
    for (const FieldMappingRule& mapping : mappings) {
        const std::string_view path = text::trim(mapping.source_field_path);
        if (mapping.target_field == "image_url" && !path.empty() && store_image_list(row, node, path))
            continue;

        std::string_view value;
        if (!path.empty()) {
            if (const auto found = mapped_path_value(node, path)) value = text::trim(*found);
        }
        if (value.empty() && mapping.default_value) value = text::trim(*mapping.default_value);
        if (!value.empty()) set_row_text(row, mapping.target_field, value);
    }
}

void extract_xml_product(MappedRow& row, XmlNode node, std::string_view product_node_path) {
    if (!row_text(row, "external_product_code")) {
        for (const std::string_view suffix : kProductPathAliases) {
            const auto found =
                find_value_outside_containers(node, suffix, kProductFieldContainers, product_node_path);
            if (!found) continue;
            const std::string_view trimmed = text::trim(*found);
            if (trimmed.empty()) continue;
            set_row_text(row, "external_product_code", trimmed);
            break;
        }
    }
    if (!row_text(row, "group_code")) {
        if (const auto code = row_text(row, "external_product_code"))
            set_row_text(row, "group_code", std::string(*code));
    }
}

XmlImportItemOutcome row_identity_fields(std::string status, const MappedRow& row,
                                         std::optional<std::string> message) {
    return XmlImportItemOutcome{std::move(status),
                                std::nullopt,
                                row_value(row, "name"),
                                row_value(row, "external_product_code"),
                                row_value(row, "external_variant_code"),
                                row_value(row, "group_code"),
                                std::move(message)};
}

}  // namespace velmora::import
