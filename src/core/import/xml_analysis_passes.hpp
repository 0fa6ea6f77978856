#pragma once
// The two passes of the structure analysis over a feed's text: the first counts every
// element and attribute path, the second samples the first product element. The analysis
// (xml_analysis.cpp) scores candidates from what they found.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/import/xml_analysis.hpp"
#include "core/import/xml_reader.hpp"

namespace velmora::import::analysis {

//! The most fields an analysis proposes.
inline constexpr std::size_t kMaxFields = 80;

//! The last segment of a slash-separated path.
inline std::string_view last_segment(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

//! Whether `path` lies below `parent`.
inline bool is_below(std::string_view path, std::string_view parent) {
    return path.size() > parent.size() && path[parent.size()] == '/' && path.starts_with(parent);
}

struct TransparentHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// The values one attribute path took over the whole feed: a few distinct ones that recur
// (a name such as Renk) or too many to keep (an id).
struct AttributeValues {
    static constexpr std::size_t kMaxDistinct = 64;
    std::uint64_t occurrences = 0;
    std::vector<std::string> distinct;
    bool many = false;
    //! True when the values recur: each distinct value at least twice on average.
    bool recurs() const { return !many && occurrences >= 2 * distinct.size(); }
};

// Statistics of the first pass.
struct PathStatistics {
    std::unordered_map<std::string, std::uint64_t, TransparentHash, std::equal_to<>> counts;
    XmlPathSet all_paths;
    XmlPathSet text_paths;  // element paths that held a non-blank text somewhere
    std::unordered_map<std::string, AttributeValues, TransparentHash, std::equal_to<>> attribute_values;
    std::optional<XmlReadError> error;
};

//! Counts every element and attribute path of the document.
PathStatistics first_pass(std::string_view text);

using AttributeList = std::vector<std::pair<std::string, std::string>>;  // name, trimmed value

// One occurrence, in the first product, of an element that carries attributes.
struct AttributedElement {
    std::string path;
    std::uint64_t parent = 0;  // the instance number of its parent element
    AttributeList attributes;
    std::optional<std::string> text;
};

struct FirstProduct {
    std::vector<XmlSampleField> samples;
    std::vector<AttributedElement> attributed;
};

//! Samples the first element at `product_path`, and the elements in it that carry
//! attributes.
FirstProduct second_pass(std::string_view text, std::string_view product_path);

}  // namespace velmora::import::analysis
