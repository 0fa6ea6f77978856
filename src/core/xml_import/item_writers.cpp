#include "core/xml_import/item_writers.hpp"

#include "core/xml_import/import_batches.hpp"
#include "platform/json_text.hpp"
#include "records/json_writer.hpp"

// What the writers of an import share: the content hash of a mapped row, a side of a
// price/stock change as JSON, and the filter of the keys a new source's run wrote. The
// writers themselves: product_writer.cpp, variant_writer.cpp and image_writers.cpp.

namespace velmora::xml_import {

namespace {

// Appends `text` as a JSON string, as json_text::append_string does; printable ASCII with
// nothing to escape (every key, most values) is copied whole.
void append_json_string(std::string& out, std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x80 || byte == '"' || byte == '\\') {
            json_text::append_string(out, text);
            return;
        }
    }
    out.push_back('"');
    out.append(text);
    out.push_back('"');
}

}  // namespace

std::string mapped_row_hash(const MappedRow& row) {
    thread_local std::string json;  // its buffer reused from row to row
    json.clear();
    json.push_back('{');
    bool first = true;
    for (const auto& [key, value] : row) {
        if (!first) json.push_back(',');
        first = false;
        append_json_string(json, key);
        json.push_back(':');
        append_json_string(json, value);
    }
    json.push_back('}');
    return sha256_digest(json);
}

std::string price_stock_value_json(std::string_view currency, std::optional<double> sale_price,
                                   std::int64_t stock_quantity) {
    std::string json = "{\"currency\":";
    json_text::append_string(json, currency);
    json += ",\"sale_price\":";
    if (sale_price) {
        append_json(json, *sale_price);
    } else {
        json += "null";
    }
    json += ",\"stock_quantity\":";
    json += std::to_string(stock_quantity);
    json.push_back('}');
    return json;
}

namespace {

// Two independent indexes per key from one 64-bit hash (SplitMix64's finaliser).
std::uint64_t mixed_hash(NewSourceProducts::Key kind, std::string_view key) {
    std::uint64_t h = std::hash<std::string_view>{}(key) ^ (static_cast<std::uint64_t>(kind) << 56);
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBULL;
    return h ^ (h >> 31);
}

}  // namespace

void NewSourceProducts::add(Key kind, std::string_view key) {
    const std::uint64_t h = mixed_hash(kind, key);
    const std::uint64_t step = (h >> 32) | 1;
    for (int i = 0; i < kProbes; ++i) {
        const std::uint64_t bit = (h + static_cast<std::uint64_t>(i) * step) % kBits;
        bits_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
}

bool NewSourceProducts::may_hold(Key kind, std::string_view key) const {
    const std::uint64_t h = mixed_hash(kind, key);
    const std::uint64_t step = (h >> 32) | 1;
    for (int i = 0; i < kProbes; ++i) {
        const std::uint64_t bit = (h + static_cast<std::uint64_t>(i) * step) % kBits;
        if ((bits_[bit / 64] & (std::uint64_t{1} << (bit % 64))) == 0) return false;
    }
    return true;
}
}  // namespace velmora::xml_import
