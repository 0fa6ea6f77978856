#pragma once
// Small shared helpers on optional texts used by several command areas.

#include <optional>
#include <string>
#include <string_view>

#include "platform/text.hpp"

namespace velmora {

inline constexpr std::string_view kCategoryPathSeparator = " > ";

//! The full path of a category below `parent_path`; absent for a top-level category.
inline std::optional<std::string> join_category_path(const std::optional<std::string>& parent_path,
                                                     std::string_view name) {
    if (!parent_path) return std::nullopt;
    std::string path = *parent_path;
    path += kCategoryPathSeparator;
    path += name;
    return path;
}

//! The text as it came, or absent when it holds only white space.
inline std::optional<std::string> non_blank(std::optional<std::string> value) {
    if (!value || text::trim(*value).empty()) return std::nullopt;
    return value;
}

//! A copy of the trimmed text, or absent when nothing is left.
inline std::optional<std::string> non_empty_trimmed_text(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    const std::string_view trimmed = text::trim(*value);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

}  // namespace velmora
