#pragma once
// Structure analysis of a whole feed text: which element repeats once per product, how
// variants are laid out, the fields under the product element and samples of the first one.

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::import {

//! A field under an element path P.
struct XmlFieldCandidate {
    std::string path;
    std::string name;  // the path relative to P ("Fiyat", "Resimler/Resim", "@id")
    std::uint64_t repeat_count = 1;
    //! How often the field occurs over the feed per product element, in percent (at most
    //! 100): a field of most items against one of a few.
    std::uint64_t item_percent = 100;
};

//! A proposed product element path with its score.
struct XmlNodeCandidate {
    std::string path;
    std::uint64_t count = 0;
    std::uint64_t depth = 0;
    std::int64_t score = 0;
    std::vector<std::string> matched_fields;  // labels of the field groups found under it
};

//! One field of the first product element with the values it held.
struct XmlSampleField {
    std::string path;
    std::string name;
    std::string value;
    std::vector<std::string> values;
    std::uint64_t repeat_count = 0;
};

//! The analysis result, members in the order they are shown.
struct XmlStructureAnalysis {
    std::uint64_t sample_bytes = 0;
    std::optional<std::string> suggested_product_node_path;
    std::string suggested_variant_mode = "single";
    std::optional<std::string> suggested_variant_node_path;
    std::int64_t variant_confidence = 0;
    std::int64_t confidence = 0;
    std::vector<XmlNodeCandidate> node_candidates;
    std::vector<XmlFieldCandidate> field_candidates;
    std::vector<XmlSampleField> sample_fields;
    //! Set when the text is not well-formed XML: the result rests only on the part read
    //! before the error, which is named here with its position.
    std::optional<std::string> warning;
};

//! The set of every element and attribute path of a document, in byte order.
using XmlPathSet = std::set<std::string, std::less<>>;

//! Analyses a whole feed text; never fails (malformed XML only shortens the passes).
XmlStructureAnalysis analyze_xml_structure(std::string_view text);

//! Lower case, Turkish letters folded to ASCII, only a-z and 0-9 kept.
std::string normalize_field_name(std::string_view text);

//! The attribute paths and leaf element paths at any depth below `path`, in byte order.
std::vector<XmlFieldCandidate> child_fields_of_path(std::string_view path, const XmlPathSet& all_paths);

//! Whether some field's normalised name or path contains some normalised alias.
bool has_alias_field(std::span<const XmlFieldCandidate> fields, std::span<const std::string_view> aliases);

//! The number of fields whose normalised name contains an option word.
std::size_t count_option_fields(std::span<const XmlFieldCandidate> fields);

}  // namespace velmora::import
