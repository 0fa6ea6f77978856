/*
 * Makes arbitrary text fit a LIKE pattern or HTML, copying it byte by byte; the special characters
 * are all ASCII, so multi-byte UTF-8 passes through unchanged.
 */
#include "platform/text_escapes.hpp"

namespace velmora::text {

std::string like_contains_pattern(std::string_view text) {
    std::string pattern = "%";
    for (const char c : text) {
        // The backslash is escaped too, or one ending the text would swallow the closing "%".
        if (c == '%' || c == '_' || c == '\\') pattern.push_back('\\');
        pattern.push_back(c);
    }
    pattern.push_back('%');
    return pattern;
}

std::string escape_html(std::string_view text, bool hex_apostrophe) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                // Replacements go to `out` and are not scanned again.
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += hex_apostrophe ? "&#x27;" : "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace velmora::text
