#pragma once
// The interface files built into the program: lookup by request path, MIME type,
// Brotli decoding, and the Content-Security-Policy served with the start page.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora::assets {

//! One embedded file: its path (with the leading "/"), MIME type and Brotli bytes.
struct EmbeddedAsset {
    std::string_view path;
    std::string_view mime_type;
    const unsigned char* data;
    std::size_t size;
};

//! The table generated from the interface's build output (empty when none was built).
std::span<const EmbeddedAsset> embedded_asset_table();

//! The table key a request path names before any fallback: the query and fragment
//! dropped, one trailing "/" dropped, percent-escapes decoded, one leading "/" dropped,
//! an empty path taken as "index.html", and "/" put back in front.
std::string asset_key_for_request(std::string_view request_path);

//! Finds the file a request path serves: the exact path, then the path with ".html",
//! then with "/index.html", then "/index.html". Null when none of them is in `table`.
const EmbeddedAsset* find_asset(std::span<const EmbeddedAsset> table, std::string_view request_path);

//! `find_asset` over the embedded table.
const EmbeddedAsset* find_asset(std::string_view request_path);

//! The MIME type of a file by its name's extension ("application/octet-stream" when unknown).
std::string_view mime_type_for_path(std::string_view path);

//! The decoded bytes of an asset; none when its stored bytes are not valid Brotli.
std::optional<std::string> decode_asset(const EmbeddedAsset& asset);

//! True for the start page, the one answer that carries the Content-Security-Policy.
bool is_start_page(const EmbeddedAsset& asset);

//! The Content-Security-Policy header value served with the start page. Scripts and
//! styles only from the page's own origin; images also from http(s) and data: URLs;
//! calls to the command bridge on the page's own origin (the test server) or on the
//! velmora: scheme (the window).
std::string_view content_security_policy();

//! A file ready to answer: path, MIME type and decoded body.
struct ServedAsset {
    std::string path;
    std::string mime_type;
    std::string body;
    bool start_page = false;
};

//! Result of serving a request path.
enum class ServeStatus { Found, NotFound, Undecodable };

//! Looks a request path up with the fallback order and decodes the hit.
ServeStatus serve_asset(std::span<const EmbeddedAsset> table, std::string_view request_path,
                        ServedAsset& out);

//! `serve_asset` over the embedded table.
ServeStatus serve_asset(std::string_view request_path, ServedAsset& out);

}  // namespace velmora::assets
