/*
 * Builds the text by which two feed URLs count as the same feed. The trimmed input is split at the
 * first "://" and again at the first "/" after it: the parts before that slash are folded to lower
 * case, while the path is copied with its case, since servers may tell paths apart by it. After
 * the scheme, "SHOP/Feed/" ends as "shop/Feed".
 */
#include "core/import/feed_url.hpp"

#include "platform/text.hpp"

namespace velmora::import {
namespace {

void append_ascii_lower(std::string& out, std::string_view text) {
    for (const char c : text) out.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
}

void strip_trailing_slashes(std::string& text) {
    while (!text.empty() && text.back() == '/') text.pop_back();
}

}  // namespace

std::string normalize_source_url(std::string_view url) {
    const std::string_view trimmed = text::trim(url);
    std::string result;
    const std::size_t marker = trimmed.find("://");
    if (marker == std::string_view::npos) {
        result.assign(trimmed);
    } else {
        result.reserve(trimmed.size());
        append_ascii_lower(result, trimmed.substr(0, marker));
        result += "://";
        const std::string_view rest = trimmed.substr(marker + 3);
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) {
            append_ascii_lower(result, rest);
        } else {
            append_ascii_lower(result, rest.substr(0, slash));
            std::string_view path = rest.substr(slash + 1);
            if (!path.empty()) {
                while (!path.empty() && path.back() == '/') path.remove_suffix(1);
                result.push_back('/');
                result.append(path);
            }
        }
    }
    // Removes the single "/" left when the path held nothing but slashes, and does all the
    // stripping for text without "://".
    strip_trailing_slashes(result);
    return result;
}

}  // namespace velmora::import
