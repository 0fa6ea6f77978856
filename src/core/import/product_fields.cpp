/*
 * Fills a mapped row from one XML node by following the mapping rules. Plain targets take one text
 * each, from the path or else the default, while the image targets are gathered together into one
 * numbered list without repeats. Both kinds of target accept paths that pick an element by an
 * attribute's value. `extract_xml_product` runs on a row after its mappings, because it fills only
 * the codes they left blank, and `row_identity_fields` copies the identifying texts out for an
 * import outcome.
 */
#include "core/import/product_fields.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

#include "platform/text.hpp"

namespace velmora::import {
namespace {

using text::ascii_lower;
using text::ends_with_ascii_ci;

// The image mapping targets, in the order their images fill the row's list.
constexpr std::string_view kImageTargets[] = {"image_url", "image_url_2", "image_url_3", "image_url_4",
                                              "image_url_5"};

bool is_image_target(std::string_view target) {
    return std::find(std::begin(kImageTargets), std::end(kImageTargets), target) != std::end(kImageTargets);
}

// Adds the images one mapping reads in a node: every value of a repeated element at its
// path in feed order (the pieces of an `image_url` list one by one), else the value of an
// attribute-value path; whether it found any.
bool add_mapped_path_images(DistinctTexts& images, XmlNode node, const XmlNodeRepeated& repeated,
                            std::string_view path, bool first_target) {
    bool found = false;
    if (path.empty()) return false;
    // A path that picks by attribute value yields at most one image, and its text is not split
    // into pieces, even for `image_url`.
    if (path.back() == ']') {
        if (const auto value = mapped_path_value(node, path)) {
            const std::string_view image = text::trim(*value);
            found = !image.empty();
            if (found) images.add(image);
        }
        return found;
    }
    const auto values = repeated.find(path);
    if (values == repeated.end()) return false;
    for (const std::string_view value : values->second) {
        if (first_target) {
            for_each_list_piece(value, [&](std::string_view piece) {
                found = true;
                images.add(piece);
            });
            // Separators only: the text itself is the value.
            if (!found && values->second.size() == 1 && !text::trim(value).empty()) {
                found = true;
                images.add(text::trim(value));
            }
        } else if (const std::string_view image = text::trim(value); !image.empty()) {
            // Set even when `add` turns the image down as a repeat: the path did give a value, so
            // the mapping's default must stay out.
            found = true;
            images.add(image);
        }
    }
    return found;
}

// The distinct images of a node in the order of their targets, each mapped path's values
// in feed order, however many the feed gives; a mapping whose path gives nothing adds its
// default.
std::vector<std::string_view> mapped_images(XmlNode node, std::span<const FieldMappingRule> mappings) {
    // One collection serves all targets, so an image under both `image_url` and `image_url_2` is
    // kept once, at its first place. The outer loop runs over targets, which makes the order
    // independent of how the mappings are listed.
    DistinctTexts images;
    const XmlNodeRepeated repeated = node.repeated();
    for (std::size_t index = 0; index < std::size(kImageTargets); ++index) {
        for (const FieldMappingRule& mapping : mappings) {
            if (mapping.target_field != kImageTargets[index]) continue;
            const bool found = add_mapped_path_images(images, node, repeated,
                                                      text::trim(mapping.source_field_path), index == 0);
            if (!found && mapping.default_value) {
                const std::string_view image = text::trim(*mapping.default_value);
                if (!image.empty()) images.add(image);
            }
        }
    }
    return images.take();
}

}  // namespace

// Appends the text unless it is already held, and returns whether it was new. While `seen_` is
// empty the list is searched directly; the first new text to arrive with `kLinearLimit` texts held
// copies them all into `seen_`, which answers from then on.
bool DistinctTexts::add(std::string_view text) {
    if (seen_.empty()) {
        if (std::find(texts_.begin(), texts_.end(), text) != texts_.end()) return false;
        // Past a few, a look-up by hash: a feed may give thousands.
        if (texts_.size() == kLinearLimit) seen_.insert(texts_.begin(), texts_.end());
    }
    // The insertion is test and record in one. It also takes in the text that triggered the
    // switch, so `seen_` and `texts_` keep the same contents.
    if (!seen_.empty() && !seen_.insert(text).second) return false;
    texts_.push_back(text);
    return true;
}

// Numbering starts at 2 after the bare name: index 0 is "image_url", index 1 is "image_url_2".
// "image_url_1" is never produced.
std::string image_row_key(std::size_t index) {
    if (index == 0) return "image_url";
    return "image_url_" + std::to_string(index + 1);
}

// The inverse of `image_row_key`, accepting only keys that function can produce: "image_url_10"
// gives 9, while "image_url_1", "image_url_02" and "image_url_2x" give nothing. Numbers past the
// five mapping targets are accepted, since a repeated element can fill more places.
std::optional<std::size_t> image_row_index(std::string_view key) {
    constexpr std::string_view kFirst = "image_url";
    if (!key.starts_with(kFirst)) return std::nullopt;
    if (key.size() == kFirst.size()) return 0;
    const std::string_view number = key.substr(kFirst.size());
    if (number.size() < 2 || number[0] != '_' || number[1] < '1' || number[1] > '9') return std::nullopt;
    std::size_t place = 0;
    const auto [end, error] = std::from_chars(number.data() + 1, number.data() + number.size(), place);
    if (error != std::errc() || end != number.data() + number.size() || place < 2) return std::nullopt;
    return place - 1;
}

// Splits a path such as Spec[@name='Color'] from its end. The closing quote is at 17, the search
// back from 16 finds the opening one at 11, and "[@" is at 4, which gives the element "Spec", the
// attribute "name" and the value "Color". The views borrow from `path`.
std::optional<AttributeValuePath> parse_attribute_value_path(std::string_view path) {
    if (path.size() < 7 || path.back() != ']') return std::nullopt;
    const char quote = path[path.size() - 2];
    if (quote != '\'' && quote != '"') return std::nullopt;
    // Starts just before the closing quote. A value holding its own kind of quote fails the "="
    // test below, but the other kind may appear in it, and an empty value is accepted.
    const std::size_t open_quote = path.rfind(quote, path.size() - 3);
    if (open_quote == std::string_view::npos || open_quote < 4 || path[open_quote - 1] != '=')
        return std::nullopt;
    const std::size_t bracket = path.rfind("[@", open_quote);
    if (bracket == std::string_view::npos || bracket == 0) return std::nullopt;
    const std::string_view attribute = path.substr(bracket + 2, open_quote - 1 - bracket - 2);
    const std::string_view element = path.substr(0, bracket);
    // Brackets in the element part are refused, so only one condition, at the very end of the
    // path, is supported.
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
    // A path that ends in "]" without having the expected shape is looked up literally.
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
    // The first text of each element whose attribute holds the value: an element's
    // attributes are recorded before its text, with the same element number.
    std::optional<std::string_view> found;
    // Holds the number of the last element whose attribute matched. While it is empty it equals no
    // element number, so text before the first match is passed over, as is the text of elements
    // that did not match.
    std::optional<std::uint32_t> keyed_element;
    bool taken = false;
    for (std::size_t i = 0; i < node.size(); ++i) {
        const XmlNodeValue& value = node.value(i);
        if (value.path == attribute_id) {
            if (node.text(value) == keyed->value) {
                keyed_element = value.element;
                taken = false;
            }
        } else if (value.path == element_id && keyed_element == value.element && !taken) {
            // A later matching element overwrites `found`: with two "Color" elements reading "Red"
            // and "Blue", the result is "Blue". `taken` keeps further text of the same element
            // from doing so.
            found = node.text(value);
            taken = true;
        }
    }
    return found;
}

MappedRow apply_field_mappings(XmlNode node, std::span<const FieldMappingRule> mappings) {
    MappedRow row;
    apply_field_mappings_over(row, node, mappings);
    return row;
}

// Lays a node's values over a row that may already be filled. A target for which neither path nor
// default gives text keeps what the row had, and when two mappings share a target, the later one
// with a text wins.
void apply_field_mappings_over(MappedRow& row, XmlNode node, std::span<const FieldMappingRule> mappings) {
    for (const FieldMappingRule& mapping : mappings) {
        if (is_image_target(mapping.target_field)) continue;
        const std::string_view path = text::trim(mapping.source_field_path);
        std::string_view value;
        if (!path.empty()) {
            if (const auto found = mapped_path_value(node, path)) value = text::trim(*found);
        }
        if (value.empty() && mapping.default_value) value = text::trim(*mapping.default_value);
        if (!value.empty()) set_row_text(row, mapping.target_field, value);
    }
    // The images fill the row's image list in order, none twice, replacing the list before.
    const std::vector<std::string_view> images = mapped_images(node, mappings);
    // A node without images leaves the row's earlier list in place.
    if (images.empty()) return;
    // Without this, a list of four replaced by one of two would keep the old `image_url_3` and
    // `image_url_4`.
    std::erase_if(row, [](const auto& entry) { return image_row_index(entry.first).has_value(); });
    for (std::size_t i = 0; i < images.size(); ++i) set_row_text(row, image_row_key(i), images[i]);
}

void extract_xml_product(MappedRow& row, XmlNode node, std::string_view product_node_path) {
    if (!row_text(row, "external_product_code")) {
        // The aliases are tried in their listed order, and the first non-blank text wins; a blank
        // one does not end the search.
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
    // Comes after the product code so that a code just found through an alias can also serve as
    // the group code. A group code already in the row is kept.
    if (!row_text(row, "group_code")) {
        if (const auto code = row_text(row, "external_product_code"))
            set_row_text(row, "group_code", std::string(*code));
    }
}

XmlImportItemOutcome row_identity_fields(std::string status, const MappedRow& row,
                                         std::optional<std::string> message) {
    // The values are given by position and must follow the member order of `XmlImportItemOutcome`.
    // Fields missing or blank in the row stay absent.
    return XmlImportItemOutcome{std::move(status),
                                std::nullopt,
                                row_value(row, "name"),
                                row_value(row, "external_product_code"),
                                row_value(row, "external_variant_code"),
                                row_value(row, "group_code"),
                                std::move(message)};
}

}  // namespace velmora::import
