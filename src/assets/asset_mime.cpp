// MIME types of the interface's files, by extension.

#include <array>
#include <string_view>
#include <utility>

#include "assets/embedded_assets.hpp"

namespace velmora::assets {

namespace {

// Keys hold the dot and must be lower-case, because only the requested extension is folded. Keep
// the size equal to the number of rows. Order does not matter, since whole extensions are
// compared.
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kMimeTypes{{
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},
    {".map", "application/json"},
    {".txt", "text/plain; charset=utf-8"},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".ico", "image/x-icon"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".webp", "image/webp"},
    {".woff", "font/woff"},
    {".woff2", "font/woff2"},
    {".wasm", "application/wasm"},
}};

// ASCII lower-casing of an extension; file names of the build output are ASCII.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        // Folds `a` only; `b` has to be lower-case already, so ".PNG" matches ".png" but not the
        // other way round.
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != b[i]) return false;
    }
    return true;
}

}  // namespace

std::string_view mime_type_for_path(std::string_view path) {
    // The directory part is cut off first, so the dot in "/v1.2/readme" is not taken for an
    // extension.
    const auto slash = path.rfind('/');
    const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return "application/octet-stream";
    // Starts at the last dot and keeps it: "app.min.js" gives ".js".
    const auto extension = name.substr(dot);
    for (const auto& [known, type] : kMimeTypes) {
        if (equals_ignoring_ascii_case(extension, known)) return type;
    }
    return "application/octet-stream";
}

}  // namespace velmora::assets
