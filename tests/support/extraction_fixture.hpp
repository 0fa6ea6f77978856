#pragma once
// Product nodes and mapping lists for the extraction tests, read from small XML texts.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/import/mapping_vocabulary.hpp"
#include "core/import/product_node_reader.hpp"

namespace velmora::import::testing {

//! Every product node of `xml` at `product_path`, with variants at `variant_path`.
inline std::vector<XmlProductNode> read_nodes(std::string_view xml, const std::string& product_path,
                                              std::optional<std::string> variant_path = std::nullopt) {
    ProductNodeReader reader(xml, product_path, std::move(variant_path));
    std::vector<XmlProductNode> nodes;
    while (auto node = next_product_node(reader)) nodes.push_back(std::move(*node));
    EXPECT_FALSE(reader.error().has_value()) << xml;
    return nodes;
}

//! The single product node of `xml`.
inline XmlProductNode read_node(std::string_view xml, const std::string& product_path,
                                std::optional<std::string> variant_path = std::nullopt) {
    auto nodes = read_nodes(xml, product_path, std::move(variant_path));
    EXPECT_EQ(nodes.size(), 1u) << xml;
    return nodes.empty() ? XmlProductNode{} : std::move(nodes.front());
}

inline FieldMappingRule rule(std::string path, std::string target,
                             std::optional<std::string> fallback = std::nullopt) {
    return FieldMappingRule{std::move(path), std::move(target), std::move(fallback)};
}

}  // namespace velmora::import::testing
