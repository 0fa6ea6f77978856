#include "core/import/product_node.hpp"

#include <algorithm>
#include <cstdio>

#include "platform/json_text.hpp"
#include "platform/text.hpp"

namespace velmora::import {
namespace {

using text::ascii_lower;
using text::ends_with_ascii_ci;

// True when `text` contains "/" + `name` + "/", comparing ASCII letters case-insensitively.
bool contains_segment_ci(std::string_view text, std::string_view name) {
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

}  // namespace

std::vector<std::string> node_values_by_name(const XmlProductNode& node, std::string_view suffix) {
    std::vector<std::string> result;
    for (const auto& [path, list] : node.repeated) {
        if (ends_with_ascii_ci(path, suffix)) result.insert(result.end(), list.begin(), list.end());
    }
    return result;
}

std::optional<std::string_view> find_value_outside_containers(const XmlProductNode& node,
                                                              std::string_view suffix,
                                                              std::span<const std::string_view> containers,
                                                              std::string_view product_node_path) {
    for (const auto& [path, value] : node.values) {
        if (!ends_with_ascii_ci(path, suffix)) continue;
        std::string_view below = path;
        if (!product_node_path.empty() && below.size() > product_node_path.size() &&
            below.starts_with(product_node_path) && below[product_node_path.size()] == '/') {
            below.remove_prefix(product_node_path.size());
        }
        const bool excluded =
            std::any_of(containers.begin(), containers.end(),
                        [&](std::string_view container) { return contains_segment_ci(below, container); });
        if (!excluded) return std::string_view(value);
    }
    return std::nullopt;
}

void write_node_values_json(const XmlProductNode& node, std::string& out) {
    out += "{\"values\":{";
    bool first = true;
    for (const auto& [path, value] : node.values) {
        if (!first) out.push_back(',');
        first = false;
        json_text::append_string(out, path);
        out.push_back(':');
        json_text::append_string(out, value);
    }
    out += "},\"repeated\":{";
    first = true;
    for (const auto& [path, list] : node.repeated) {
        if (!first) out.push_back(',');
        first = false;
        json_text::append_string(out, path);
        out += ":[";
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i) out.push_back(',');
            json_text::append_string(out, list[i]);
        }
        out.push_back(']');
    }
    out += "},\"variants\":[";
    for (std::size_t i = 0; i < node.variants.size(); ++i) {
        if (i) out.push_back(',');
        write_node_values_json(node.variants[i], out);
    }
    out += "]}";
}

std::string node_values_json(const XmlProductNode& node) {
    std::string out;
    write_node_values_json(node, out);
    return out;
}

}  // namespace velmora::import
