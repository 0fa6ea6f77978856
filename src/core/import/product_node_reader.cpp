#include "core/import/product_node_reader.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/text.hpp"

namespace velmora::import {
namespace {

bool all_ascii(std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    while (n >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ULL) return false;
        p += 8;
        n -= 8;
    }
    while (n > 0) {
        if (static_cast<unsigned char>(*p) >= 0x80) return false;
        ++p;
        --n;
    }
    return true;
}

constexpr std::size_t kMaxInternedPaths = 1 << 16;
constexpr std::size_t kMaxRankedPaths = 4096;

bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

void append_lossy_utf8(std::string& out, std::string_view bytes) {
    if (all_ascii(bytes) || text::is_valid_utf8(bytes)) {
        out.append(bytes);
    } else {
        out.append(text::lossy_utf8(bytes));
    }
}

bool is_blank_text(std::string_view text) {
    bool ascii = true;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
        if (!is_ascii_space(c)) return false;
    }
    if (ascii) return true;
    return text::trim(text).empty();
}

std::optional<std::string> resolve_reference(std::string_view name) {
    if (!text::is_valid_utf8(name)) return std::nullopt;
    if (name.size() > 1 && name[0] == '#') {
        std::string_view digits = name.substr(1);
        int base = 10;
        if (digits[0] == 'x') {
            digits.remove_prefix(1);
            base = 16;
        }
        std::uint32_t code = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, base);
        const bool valid = !digits.empty() && error == std::errc() && end == digits.data() + digits.size() &&
                           code != 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (valid) {
            std::string out;
            text::append_utf8(out, static_cast<char32_t>(code));
            return out;
        }
    } else if (name == "lt") {
        return "<";
    } else if (name == "gt") {
        return ">";
    } else if (name == "amp") {
        return "&";
    } else if (name == "quot") {
        return "\"";
    } else if (name == "apos") {
        return "'";
    }
    return "&" + std::string(name) + ";";
}

ProductNodeReader::ProductNodeReader(std::unique_ptr<ByteSource> source, std::string product_node_path,
                                     std::optional<std::string> variant_node_path)
    : reader_(std::move(source)),
      product_node_path_(std::move(product_node_path)),
      variant_node_path_(std::move(variant_node_path)) {}

ProductNodeReader::ProductNodeReader(std::string_view text, std::string product_node_path,
                                     std::optional<std::string> variant_node_path)
    : reader_(text),
      product_node_path_(std::move(product_node_path)),
      variant_node_path_(std::move(variant_node_path)) {}

bool ProductNodeReader::is_inside_product(std::string_view path) const {
    const std::size_t n = product_node_path_.size();
    return path.size() > n && path[n] == '/' && path.starts_with(product_node_path_);
}

std::uint32_t ProductNodeReader::intern(std::string_view path) {
    const auto found = path_ids_.find(path);
    if (found != path_ids_.end()) return found->second;
    const auto id = static_cast<std::uint32_t>(paths_.size());
    paths_.emplace_back(path);
    path_ids_.emplace(std::string(path), id);
    return id;
}

void ProductNodeReader::begin(NodeBuilder& builder) {
    // A feed whose paths never repeat must not grow the table without end: start afresh
    // when no node refers to it.
    if (paths_.size() > kMaxInternedPaths && !product_.open && !variant_.open) {
        path_ids_.clear();
        paths_.clear();
        rank_.clear();
        ranked_ = 0;
        product_.slot.clear();
        product_.stamp.clear();
        variant_.slot.clear();
        variant_.stamp.clear();
        element_path_known_ = false;
        has_last_text_path_ = false;
    }
    builder.entries.clear();
    builder.variants.clear();
    ++builder.generation;
    builder.open = true;
}

void ProductNodeReader::add_value(NodeBuilder& builder, std::uint32_t path, std::string_view value,
                                  bool continuation) {
    if (builder.slot.size() <= path) {
        builder.slot.resize(paths_.size());
        builder.stamp.resize(paths_.size(), 0);
    }
    if (builder.stamp[path] == builder.generation) {
        std::vector<std::string>& values = builder.entries[builder.slot[path]].values;
        if (continuation && !values.empty()) {
            values.back().append(value);
        } else {
            values.emplace_back(value);
        }
        return;
    }
    builder.stamp[path] = builder.generation;
    builder.slot[path] = static_cast<std::uint32_t>(builder.entries.size());
    builder.entries.push_back({path, {std::string(value)}});
}

void ProductNodeReader::sort_entries(NodeBuilder& builder) {
    // Sorted by path, every insertion lands at the end of the maps. Paths rarely change
    // from one product to the next, so their order is computed once and reused.
    using Entry = NodeBuilder::Entry;
    const bool all_ranked = std::all_of(builder.entries.begin(), builder.entries.end(),
                                        [this](const Entry& entry) { return entry.path < ranked_; });
    if (!all_ranked && paths_.size() <= kMaxRankedPaths) {
        std::vector<std::uint32_t> order(paths_.size());
        for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(),
                  [this](std::uint32_t a, std::uint32_t b) { return paths_[a] < paths_[b]; });
        rank_.assign(paths_.size(), 0);
        for (std::uint32_t i = 0; i < order.size(); ++i) rank_[order[i]] = i;
        ranked_ = paths_.size();
    } else if (!all_ranked) {
        std::sort(builder.entries.begin(), builder.entries.end(),
                  [this](const Entry& a, const Entry& b) { return paths_[a.path] < paths_[b.path]; });
        return;
    }
    std::sort(builder.entries.begin(), builder.entries.end(),
              [this](const Entry& a, const Entry& b) { return rank_[a.path] < rank_[b.path]; });
}

XmlProductNode ProductNodeReader::build(NodeBuilder& builder) {
    sort_entries(builder);
    XmlProductNode node;
    for (NodeBuilder::Entry& entry : builder.entries) {
        const std::string& path = paths_[entry.path];
        node.values.emplace_hint(node.values.end(), path, entry.values.back());
        node.repeated.emplace_hint(node.repeated.end(), path, std::move(entry.values));
    }
    node.variants = std::move(builder.variants);
    builder.entries.clear();
    builder.variants.clear();
    builder.open = false;
    return node;
}

void ProductNodeReader::record_attributes(std::string_view path, std::string_view raw) {
    if (!product_.open && !variant_.open) return;
    if (raw.empty()) return;
    if (path != product_node_path_ && !is_inside_product(path)) return;
    XmlAttributeIterator attributes(raw);
    XmlAttribute attribute;
    while (attributes.next(attribute)) {
        scratch_.clear();
        append_lossy_utf8(scratch_, attribute.value);
        const std::string_view value = text::trim(scratch_);
        if (value.empty()) continue;
        attribute_path_.assign(path);
        attribute_path_ += "/@";
        append_lossy_utf8(attribute_path_, attribute.name);
        const std::uint32_t id = intern(attribute_path_);
        if (product_.open) add_value(product_, id, value, false);
        if (variant_.open) add_value(variant_, id, value, false);
    }
}

void ProductNodeReader::record_text(std::string_view path, std::string_view piece) {
    if (!is_inside_product(path)) return;
    if (is_blank_text(piece)) return;
    if (!element_path_known_) {
        element_path_id_ = intern(path);
        element_path_known_ = true;
    }
    const bool continuation = has_last_text_path_ && last_text_path_ == element_path_id_;
    if (product_.open) add_value(product_, element_path_id_, piece, continuation);
    if (variant_.open) add_value(variant_, element_path_id_, piece, continuation);
    last_text_path_ = element_path_id_;
    has_last_text_path_ = true;
}

std::optional<XmlProductNode> ProductNodeReader::next() {
    XmlEvent event;
    while (reader_.next(event)) {
        const std::string_view path = reader_.path();
        switch (event.kind) {
            case XmlEventKind::StartTag:
                has_last_text_path_ = false;
                element_path_known_ = false;
                if (path == product_node_path_) begin(product_);
                if (variant_node_path_ && path == *variant_node_path_) begin(variant_);
                record_attributes(path, event.text);
                break;
            case XmlEventKind::EmptyTag:
                has_last_text_path_ = false;
                element_path_known_ = false;
                record_attributes(path, event.text);
                break;
            case XmlEventKind::EndTag: {
                has_last_text_path_ = false;
                element_path_known_ = false;
                if (variant_node_path_ && path == *variant_node_path_ && variant_.open) {
                    XmlProductNode variant = build(variant_);
                    if (product_.open) product_.variants.push_back(std::move(variant));
                }
                if (path == product_node_path_ && product_.open) return build(product_);
                break;
            }
            case XmlEventKind::Text:
            case XmlEventKind::CData:
                if (!is_inside_product(path)) break;
                scratch_.clear();
                append_lossy_utf8(scratch_, event.text);
                record_text(path, scratch_);
                break;
            case XmlEventKind::Reference: {
                if (!is_inside_product(path)) break;
                const std::optional<std::string> resolved = resolve_reference(event.name);
                if (resolved) record_text(path, *resolved);
                break;
            }
            default:
                break;  // comments, declarations, instructions, document type
        }
    }
    product_.open = false;
    variant_.open = false;
    return std::nullopt;
}

ProductNodeReader open_product_node_reader(std::unique_ptr<ByteSource> source,
                                           std::string_view product_node_path,
                                           std::optional<std::string_view> variant_node_path) {
    return ProductNodeReader(
        std::move(source), std::string(product_node_path),
        variant_node_path ? std::optional<std::string>(std::string(*variant_node_path)) : std::nullopt);
}

}  // namespace velmora::import
