// Lookup and decoding of the embedded interface files.

#include "assets/embedded_assets.hpp"

#include <brotli/decode.h>

#include <cstdint>
#include <utility>

namespace velmora::assets {

namespace {

// Carries the leading slash, like the table's paths it is compared with.
constexpr std::string_view kStartPage = "/index.html";

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes %XX escapes; a "%" that starts no valid escape stays as it is.
std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a trailing "%4" is copied unchanged.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_value(text[i + 1]);
            const int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                // "%41" gives 4 * 16 + 1 = 65, the letter A. The output is not decoded again, so
                // "%2541" becomes "%41".
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// Scans in table order and returns a pointer into the table, so the result lives no longer than
// the table's storage.
const EmbeddedAsset* find_exact(std::span<const EmbeddedAsset> table, std::string_view key) {
    for (const auto& asset : table) {
        if (asset.path == key) return &asset;
    }
    return nullptr;
}

}  // namespace

std::string asset_key_for_request(std::string_view request_path) {
    std::string_view path = request_path;
    // Cut before decoding, so an escaped "%3F" stays part of the name instead of starting a query.
    if (const auto cut = path.find_first_of("?#"); cut != std::string_view::npos) path = path.substr(0, cut);
    // "/docs/" and "/docs" thus share the key "/docs".
    if (!path.empty() && path.back() == '/') path.remove_suffix(1);
    std::string decoded = percent_decode(path);
    if (!decoded.empty() && decoded.front() == '/') decoded.erase(0, 1);
    if (decoded.empty()) decoded = "index.html";
    return "/" + decoded;
}

const EmbeddedAsset* find_asset(std::span<const EmbeddedAsset> table, std::string_view request_path) {
    const std::string key = asset_key_for_request(request_path);
    // For "/docs" this tries "/docs", "/docs.html", "/docs/index.html" and then the start page.
    // Because of the last one, an unknown path answers with the start page, and null is returned
    // only when the table lacks that page too.
    for (const std::string& candidate : {key, key + ".html", key + "/index.html", std::string(kStartPage)}) {
        if (const auto* asset = find_exact(table, candidate)) return asset;
    }
    return nullptr;
}

const EmbeddedAsset* find_asset(std::string_view request_path) {
    return find_asset(embedded_asset_table(), request_path);
}

std::optional<std::string> decode_asset(const EmbeddedAsset& asset) {
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (state == nullptr) return std::nullopt;
    std::string out;
    std::size_t available_in = asset.size;
    const std::uint8_t* next_in = asset.data;
    // Only lets the loop start; the first call replaces it.
    BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
    while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
        std::uint8_t buffer[65536];
        // Each pass offers an empty buffer, while `next_in` and `available_in` carry the input
        // position over from the last call.
        std::size_t available_out = sizeof(buffer);
        std::uint8_t* next_out = buffer;
        result =
            BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
        // `available_out` is what the decoder left unused, so the difference is the number of
        // bytes it wrote.
        out.append(reinterpret_cast<const char*>(buffer), sizeof(buffer) - available_out);
    }
    // All input is offered at once, so a request for more means the data is cut short. Bytes left
    // over after the end of the stream also count as a failure.
    const bool complete = result == BROTLI_DECODER_RESULT_SUCCESS && available_in == 0;
    BrotliDecoderDestroyInstance(state);
    if (!complete) return std::nullopt;
    return out;
}

bool is_start_page(const EmbeddedAsset& asset) { return asset.path == kStartPage; }

std::string_view content_security_policy() {
    // The literals join into one header value, so each directive but the last needs its own "; ".
    return "default-src 'self' velmora:; "
           "script-src 'self' velmora:; "
           "style-src 'self' velmora:; "
           "img-src 'self' velmora: http: https: data:; "
           "font-src 'self' velmora:; "
           "connect-src 'self' velmora:; "
           "object-src 'none'; "
           "base-uri 'none'; "
           "form-action 'none'; "
           "frame-ancestors 'none'";
}

ServeStatus serve_asset(std::span<const EmbeddedAsset> table, std::string_view request_path,
                        ServedAsset& out) {
    const EmbeddedAsset* asset = find_asset(table, request_path);
    if (asset == nullptr) return ServeStatus::NotFound;
    // Decoded before `out` is touched, so `out` keeps its old content unless the status is Found.
    auto body = decode_asset(*asset);
    if (!body) return ServeStatus::Undecodable;
    out.path = std::string(asset->path);
    out.mime_type = std::string(asset->mime_type);
    out.body = std::move(*body);
    // Judged by the file found, not the path asked for, so a fallback to the start page is marked
    // as well.
    out.start_page = is_start_page(*asset);
    return ServeStatus::Found;
}

ServeStatus serve_asset(std::string_view request_path, ServedAsset& out) {
    return serve_asset(embedded_asset_table(), request_path, out);
}

}  // namespace velmora::assets
