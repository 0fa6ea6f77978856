#pragma once
// One product (or variant) element of a feed, flattened into path-keyed texts.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::import {

//! A product element (or one variant element inside it) as a flat record.
//!
//! Paths are absolute element paths from the document root ("/catalog/product/name");
//! an attribute is its element's path + "/@" + name ("/catalog/product/@id"). Names keep
//! their namespace prefix as written ("g:price"). All texts are valid UTF-8.
//!
//! - `values`: the last value recorded at each path inside the node. Element text is kept
//!   untrimmed; attribute values are trimmed. A path that never got a non-blank value has
//!   no entry here nor in `repeated`.
//! - `repeated`: every value recorded at each path, in document order (one entry per path
//!   that has a value, also when it holds a single value).
//! - `variants`: one node per variant element inside the product, in document order;
//!   always empty in a variant node. Values inside a variant are recorded both in the
//!   variant's node and in the product node.
//!
//! Both maps are ordered by path in byte order and accept `std::string_view` look-ups.
struct XmlProductNode {
    std::map<std::string, std::string, std::less<>> values;
    std::map<std::string, std::vector<std::string>, std::less<>> repeated;
    std::vector<XmlProductNode> variants;
};

//! All values of every path whose ASCII-lower-cased form ends with the ASCII-lower-cased
//! `suffix` (callers pass "/" + element name). Values of one path stay in document order;
//! paths follow each other in byte order.
std::vector<std::string> node_values_by_name(const XmlProductNode& node, std::string_view suffix);

//! The last value of a path ending (ASCII case-insensitively) with `suffix`, skipping paths
//! that contain "/" + container + "/" for any of `containers`. Only the part of a path below
//! `product_node_path` is tested, so a product element that is itself named like a container
//! (/rss/channel/item) does not hide its own fields; paths outside it are tested whole. The
//! first qualifying path in byte order wins; absent when none qualifies. The view borrows
//! from `node.values`.
std::optional<std::string_view> find_value_outside_containers(const XmlProductNode& node,
                                                              std::string_view suffix,
                                                              std::span<const std::string_view> containers,
                                                              std::string_view product_node_path = {});

//! The container names product-level field look-ups skip (variant, option and item lists).
inline constexpr std::string_view kProductFieldContainers[] = {"variants", "variant", "varyantlar", "varyant",
                                                               "options",  "option",  "secenekler", "secenek",
                                                               "items",    "item"};

//! Appends the node as compact JSON: {"values":{..},"repeated":{..},"variants":[..]}.
void write_node_values_json(const XmlProductNode& node, std::string& out);

//! The node as compact JSON text (the raw payload stored per imported item).
std::string node_values_json(const XmlProductNode& node);

}  // namespace velmora::import
