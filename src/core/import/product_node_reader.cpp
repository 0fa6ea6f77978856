#include "core/import/product_node_reader.hpp"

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

bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Adds `value` at `path`: a new value, or a continuation of the last one.
void add_value(XmlProductNode& node, std::string_view path, std::string_view value, bool continuation) {
    auto list = node.repeated.find(path);
    if (continuation && list != node.repeated.end() && !list->second.empty()) {
        std::string& last = list->second.back();
        last.append(value);
        node.values.find(path)->second = last;
        return;
    }
    if (list == node.repeated.end())
        list = node.repeated.emplace(std::string(path), std::vector<std::string>{}).first;
    list->second.emplace_back(value);
    auto entry = node.values.find(path);
    if (entry == node.values.end()) {
        node.values.emplace(std::string(path), std::string(value));
    } else {
        entry->second.assign(value);
    }
}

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

void ProductNodeReader::record_attributes(std::string_view path, std::string_view raw) {
    if (!product_ && !variant_) return;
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
        if (product_) add_value(*product_, attribute_path_, value, false);
        if (variant_) add_value(*variant_, attribute_path_, value, false);
    }
}

void ProductNodeReader::record_text(std::string_view path, std::string_view piece) {
    if (!is_inside_product(path)) return;
    if (is_blank_text(piece)) return;
    const bool continuation = has_last_text_path_ && last_text_path_ == path;
    if (product_) add_value(*product_, path, piece, continuation);
    if (variant_) add_value(*variant_, path, piece, continuation);
    if (!continuation) {
        last_text_path_.assign(path);
        has_last_text_path_ = true;
    }
}

std::optional<XmlProductNode> ProductNodeReader::next() {
    XmlEvent event;
    while (reader_.next(event)) {
        const std::string_view path = reader_.path();
        switch (event.kind) {
            case XmlEventKind::StartTag:
                has_last_text_path_ = false;
                if (path == product_node_path_) product_.emplace();
                if (variant_node_path_ && path == *variant_node_path_) variant_.emplace();
                record_attributes(path, event.text);
                break;
            case XmlEventKind::EmptyTag:
                has_last_text_path_ = false;
                record_attributes(path, event.text);
                break;
            case XmlEventKind::EndTag: {
                std::optional<XmlProductNode> result;
                if (variant_node_path_ && path == *variant_node_path_ && variant_) {
                    if (product_) product_->variants.push_back(std::move(*variant_));
                    variant_.reset();
                }
                if (path == product_node_path_ && product_) {
                    result = std::move(product_);
                    product_.reset();
                }
                has_last_text_path_ = false;
                if (result) return result;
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
    product_.reset();
    variant_.reset();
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
