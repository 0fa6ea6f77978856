/*
 * Reads one product element of a feed as path-indexed views, without copying its texts. A node's
 * values sit in document order over one text arena; its path groups point into an index array, so
 * the map views find a path by binary search and turn indices into texts on demand. Slice 0 is the
 * product and later slices are its variants. Suffix look-ups test a path once per pass and
 * remember the answer by path id in the shared path table, under that table's lock. Views borrow
 * from the node and end when it is cleared or refilled.
 */
#include "core/import/product_node.hpp"

#include <algorithm>
#include <limits>

#include "platform/json_text.hpp"
#include "platform/text.hpp"

namespace velmora::import {
namespace {

using text::ascii_lower;
using text::ends_with_ascii_ci;

// True when `text` contains "/" + `name` + "/", comparing ASCII letters case-insensitively.
bool contains_segment_ci(std::string_view text, std::string_view name) {
    // The two extra characters are the slashes around the name. In "/a/Item/b" with "item" the
    // needle is 6 long and matches at index 2, with its closing slash at index 7. A last segment
    // has no closing slash, so "/a/item" does not match.
    const std::size_t needle = name.size() + 2;
    if (text.size() < needle) return false;
    for (std::size_t i = 0; i + needle <= text.size(); ++i) {
        if (text[i] != '/' || text[i + needle - 1] != '/') continue;
        bool same = true;
        for (std::size_t k = 0; k < name.size() && same; ++k) {
            same = ascii_lower(text[i + 1 + k]) == ascii_lower(name[k]);
        }
        if (same) return true;
    }
    return false;
}

// The length prefix keeps joined parts unambiguous: "ab" then "c" gives "2:ab1:c", while "a" then
// "bc" gives "1:a2:bc".
void append_key_part(std::string& key, std::string_view part) {
    key += std::to_string(part.size());
    key += ':';
    key += part;
}

}  // namespace

// Relaxed loading is enough because a single thread adds. The size is stored last, with release
// order, so whoever loads the new size also sees the finished text; if an allocation throws before
// that, the size is unchanged and the next call reuses the id. Blocks double in size: id 200 goes
// to block 2, offset 8, since blocks 0 and 1 hold ids 0 to 191.
std::uint32_t XmlPathTable::add(std::string_view path) {
    const std::uint32_t id = size_.load(std::memory_order_relaxed);
    if (id == std::numeric_limits<std::uint32_t>::max()) throw std::length_error("XML path table is full");
    const Place place = place_of(id);
    std::unique_ptr<std::string[]>& block = blocks_[place.block];
    if (!block) block = std::make_unique<std::string[]>(std::size_t{kFirstBlock} << place.block);
    block[place.offset].assign(path);
    size_.store(id + 1, std::memory_order_release);
    return id;
}

XmlPathTable::Answers XmlPathTable::answers(std::string_view key) const { return answers(test_number(key)); }

// The lock moves into the result and is held as long as that lives. Growing the outer vector may
// move the inner ones, so the pointer handed out is valid only under this lock. The mutex is not
// recursive: a thread must drop one result before asking the same table for another.
XmlPathTable::Answers XmlPathTable::answers(std::uint32_t test) const {
    std::unique_lock<std::mutex> lock(mutex_);
    if (test >= answers_.size()) answers_.resize(test + 1);
    return Answers(std::move(lock), &answers_[test]);
}

// Numbers are process-wide and never released, and each table's answer list grows up to the
// highest number used on it, so keys should come from a small, recurring set.
std::uint32_t XmlPathTable::test_number(std::string_view key) {
    struct KeyHash {
        using is_transparent = void;
        // Hashing a view, together with the transparent equality, lets a known key be found
        // without building a string.
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    static std::mutex mutex;
    static std::unordered_map<std::string, std::uint32_t, KeyHash, std::equal_to<>> numbers;
    const std::lock_guard<std::mutex> lock(mutex);
    if (const auto found = numbers.find(key); found != numbers.end()) return found->second;
    const auto number = static_cast<std::uint32_t>(numbers.size());
    numbers.emplace(std::string(key), number);
    return number;
}

namespace detail {

std::pair<std::string_view, std::string_view> MakeLastValue::operator()(const XmlProductNode* node,
                                                                        const XmlPathGroup& group) const {
    // Needs a count of at least 1. Indices within a group follow document order, so the final one
    // is the last value: first 4 and count 3 reads `order_[6]`.
    return {group.path, node->text_of(node->order_[group.first + group.count - 1])};
}

std::pair<std::string_view, XmlValueList> MakeValueList::operator()(const XmlProductNode* node,
                                                                    const XmlPathGroup& group) const {
    return {group.path, XmlValueList(node, node->order_.data() + group.first, group.count)};
}

}  // namespace detail

XmlNode::XmlNode(const XmlProductNode& product) : node_(&product), slice_(0) {}

std::span<const detail::XmlPathGroup> XmlNode::groups() const {
    // A node that was cleared or never filled has no slices, not even the product's, so slice 0
    // must not be read.
    if (node_->slices_.empty()) return {};
    const XmlProductNode::Slice& slice = node_->slices_[slice_];
    return std::span<const detail::XmlPathGroup>(node_->groups_)
        .subspan(slice.group_begin, slice.group_end - slice.group_begin);
}

XmlNodeValues XmlNode::values() const { return XmlNodeValues(node_, groups()); }

XmlNodeRepeated XmlNode::repeated() const { return XmlNodeRepeated(node_, groups()); }

XmlNodeVariants XmlNode::variants() const {
    // The product's own slice is not a variant: three slices mean two variants. A variant node
    // reports none, which also ends the recursion when writing JSON.
    const std::size_t count = slice_ == 0 && !node_->slices_.empty() ? node_->slices_.size() - 1 : 0;
    return XmlNodeVariants(node_, count);
}

std::optional<std::string_view> XmlNode::value_at(std::string_view path) const {
    const XmlNodeValues map = values();
    const auto found = map.find(path);
    if (found == map.end()) return std::nullopt;
    return found->second;
}

std::size_t XmlNode::size() const {
    if (node_->slices_.empty()) return 0;
    const XmlProductNode::Slice& slice = node_->slices_[slice_];
    return slice.value_end - slice.value_begin;
}

// No bounds check: `i` must be below `size()`. The index counts from the slice's start, so in a
// variant 0 is the variant's first value, not the product's.
const XmlNodeValue& XmlNode::value(std::size_t i) const {
    return node_->values_[node_->slices_[slice_].value_begin + i];
}

std::string_view XmlNode::text(const XmlNodeValue& value) const {
    return std::string_view(node_->arena_).substr(value.offset, value.length);
}

std::string_view XmlNode::path(std::uint32_t id) const { return node_->paths_->path(id); }

const XmlPathTable& XmlNode::paths() const {
    // Stands in for a node that has no table yet, so callers always get a valid reference.
    static const XmlPathTable kEmpty;
    return node_->paths_ ? *node_->paths_ : kEmpty;
}

// The path table stays attached, so path ids keep their meaning for the next product of the pass.
void XmlProductNode::clear() {
    arena_.clear();
    values_.clear();
    groups_.clear();
    order_.clear();
    slices_.clear();
    cut_paths_.clear();
    dropped_nul_bytes_ = 0;
}

std::size_t XmlProductNode::held_bytes() const {
    return arena_.capacity() + values_.capacity() * sizeof(XmlNodeValue) +
           groups_.capacity() * sizeof(detail::XmlPathGroup) + order_.capacity() * sizeof(std::uint32_t) +
           slices_.capacity() * sizeof(Slice);
}

std::uint32_t name_suffix_test(std::string_view suffix) {
    // The prefix keeps these keys apart from the "outside " keys, which share the same numbering.
    std::string key = "name-suffix ";
    key += suffix;
    return XmlPathTable::test_number(key);
}

std::vector<std::string_view> node_values_by_name(XmlNode node, std::string_view suffix) {
    // Returning early for an empty node avoids the process-wide lock taken to number the test.
    if (node.repeated().empty()) return {};
    return node_values_by_name(node, suffix, name_suffix_test(suffix));
}

// `test` must be the number of this same `suffix`: remembered answers are not checked against the
// suffix, so a mismatch would return values for another one.
std::vector<std::string_view> node_values_by_name(XmlNode node, std::string_view suffix, std::uint32_t test) {
    std::vector<std::string_view> result;
    const XmlNodeRepeated repeated = node.repeated();
    if (repeated.empty()) return result;
    XmlPathTable::Answers answers = node.paths().answers(test);
    for (auto it = repeated.begin(); it != repeated.end(); ++it) {
        const detail::XmlPathGroup& group = it.group();
        if (!answers.get(group.id, [&] { return ends_with_ascii_ci(group.path, suffix); })) continue;
        const XmlValueList list = it->second;
        result.insert(result.end(), list.begin(), list.end());
    }
    return result;
}

std::vector<XmlNamedElement> named_elements(XmlNode node, std::span<const std::string_view> name_suffixes,
                                            std::uint32_t test) {
    std::vector<XmlNamedElement> found;
    std::vector<std::uint32_t> elements;  // the element of each entry of `found`
    const std::size_t count = node.size();
    if (count == 0 || name_suffixes.empty()) return found;
    XmlPathTable::Answers answers = node.paths().answers(test);
    // Bits 0 to 61 stand for suffixes, bit 62 marks element text, and bit 63 is taken by `Answers`
    // to tell a remembered zero from an untested path.
    constexpr std::uint64_t kText = std::uint64_t{1} << 62;  // an element path, not an attribute
    for (std::size_t i = 0; i < count; ++i) {
        const XmlNodeValue& value = node.value(i);
        const std::uint64_t mask = answers.mask(value.path, [&] {
            const std::string_view path = node.path(value.path);
            const std::size_t slash = path.rfind('/');
            if (slash == std::string_view::npos || path.substr(slash + 1).starts_with('@')) {
                std::uint64_t forms = 0;
                for (std::size_t k = 0; k < name_suffixes.size() && k < 62; ++k) {
                    if (ends_with_ascii_ci(path, name_suffixes[k])) forms |= std::uint64_t{1} << k;
                }
                return forms;
            }
            return kText;
        });
        // Every entry of the same element is visited, since one element may have several matching
        // attributes. The first text wins; later pieces of the element's text are ignored.
        if (mask == kText) {
            // The text of an element named earlier: its attributes come before its text.
            for (std::size_t k = found.size(); k-- > 0;) {
                if (elements[k] != value.element) continue;
                if (!found[k].text) found[k].text = node.text(value);
            }
        } else if (mask != 0) {
            found.push_back({node.text(value), std::nullopt, mask});
            elements.push_back(value.element);
        }
    }
    return found;
}

std::optional<std::string_view> find_value_outside_containers(XmlNode node, std::string_view suffix,
                                                              std::span<const std::string_view> containers,
                                                              std::string_view product_node_path) {
    const auto groups = node.groups();
    if (groups.empty()) return std::nullopt;
    // The key spells out everything the answer depends on besides the path: suffix, product path
    // and containers. Leaving one out would let calls with different arguments share answers.
    std::string key = "outside ";
    append_key_part(key, suffix);
    append_key_part(key, product_node_path);
    for (const std::string_view container : containers) append_key_part(key, container);
    XmlPathTable::Answers answers = node.paths().answers(key);
    const XmlNodeValues values = node.values();
    for (auto it = values.begin(); it != values.end(); ++it) {
        const std::string_view path = it.group().path;
        const bool qualifies = answers.get(it.group().id, [&] {
            if (!ends_with_ascii_ci(path, suffix)) return false;
            std::string_view below = path;
            // The slash check stops "/a/items" from counting as below "/a/item". The remainder
            // keeps its leading slash so its first segment can match: below "/rss/channel/item",
            // "/rss/channel/item/variants/variant/code" becomes "/variants/variant/code" and is
            // skipped for "variants", while "/rss/channel/item/code" becomes "/code" and
            // qualifies.
            if (!product_node_path.empty() && below.size() > product_node_path.size() &&
                below.starts_with(product_node_path) && below[product_node_path.size()] == '/') {
                below.remove_prefix(product_node_path.size());
            }
            return std::none_of(containers.begin(), containers.end(), [&](std::string_view container) {
                return contains_segment_ci(below, container);
            });
        });
        if (qualifies) return it->second;
    }
    return std::nullopt;
}

// Appends to `out` without clearing it, which lets variants be written in place by recursion, one
// level deep. An empty node still gives all three keys, with empty contents.
void write_node_values_json(XmlNode node, std::string& out) {
    out += "{\"values\":{";
    bool first = true;
    for (const auto& [path, value] : node.values()) {
        if (!first) out.push_back(',');
        first = false;
        json_text::append_string(out, path);
        out.push_back(':');
        json_text::append_string(out, value);
    }
    out += "},\"repeated\":{";
    first = true;
    for (const auto& [path, list] : node.repeated()) {
        if (!first) out.push_back(',');
        first = false;
        json_text::append_string(out, path);
        out += ":[";
        bool first_value = true;
        for (const std::string_view value : list) {
            if (!first_value) out.push_back(',');
            first_value = false;
            json_text::append_string(out, value);
        }
        out.push_back(']');
    }
    out += "},\"variants\":[";
    bool first_variant = true;
    for (const XmlNode variant : node.variants()) {
        if (!first_variant) out.push_back(',');
        first_variant = false;
        write_node_values_json(variant, out);
    }
    out += "]}";
}

std::string node_values_json(XmlNode node) {
    std::string out;
    write_node_values_json(node, out);
    return out;
}

}  // namespace velmora::import
