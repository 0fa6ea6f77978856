#pragma once
// The closed vocabulary of mapping target fields, the working form of a field mapping and
// the check of a template preview's mapping list.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::import {

//! One field mapping as the preview, the catalogue-match analysis and the import read it.
struct FieldMappingRule {
    std::string source_field_path;  // may be empty when a default is given
    std::string target_field;
    std::optional<std::string> default_value;
};

//! True for exactly the 35 target field names (byte for byte, no trimming or folding).
bool is_supported_target_field(std::string_view name);

//! True for the 16 names that belong to a variant (used to find variant elements).
bool is_variant_target_field(std::string_view name);

//! One mapping item as the interface sends it, borrowed.
struct MappingItemView {
    std::string_view source_field_path;
    std::string_view target_field;
    std::optional<std::string_view> default_value;
};

//! The rules of a template preview's mappings, in input order: blank targets and later
//! items for a target already seen are dropped, as are items with neither a path nor a
//! default. Throws `velmora::Error` for a target outside the vocabulary and when no rule
//! remains.
std::vector<FieldMappingRule> validate_template_mappings(std::span<const MappingItemView> items);

//! The same over request items with `source_field_path`, `target_field` and
//! `default_value` members (`transform_type` and `is_required` are ignored).
template <typename Item>
std::vector<FieldMappingRule> validate_template_mappings(const std::vector<Item>& items) {
    std::vector<MappingItemView> views;
    views.reserve(items.size());
    for (const Item& item : items) {
        MappingItemView view{item.source_field_path, item.target_field, std::nullopt};
        if (item.default_value) view.default_value = std::string_view(*item.default_value);
        views.push_back(view);
    }
    return validate_template_mappings(std::span<const MappingItemView>(views));
}

}  // namespace velmora::import
