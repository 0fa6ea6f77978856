/*
 * Writes a JSON string literal by copying whole runs of the input and escaping single characters
 * between them. Text that is not valid UTF-8 is replaced by its lossy form first, so the escaping
 * step sees valid sequences only.
 */
#include "platform/json_text.hpp"

#include <cstdint>
#include <cstring>

#include "platform/text.hpp"

namespace velmora::json_text {
namespace {

// Whether one of the eight bytes is a control character, '"' or '\\'.
bool needs_escape(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    // The subtraction borrows into the high bit of a zero byte, and `& ~x` drops bytes of 0x80 and
    // above, such as UTF-8 ones. A borrow may also flag the byte after a real hit, which does no
    // harm since only "any hit" is asked.
    const auto has_zero = [](std::uint64_t x) { return (x - kOnes) & ~x & kHigh; };
    const std::uint64_t below_space = (word - kOnes * 0x20) & ~word & kHigh;
    return (below_space | has_zero(word ^ (kOnes * '"')) | has_zero(word ^ (kOnes * '\\'))) != 0;
}

void append_escaped(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::size_t run = 0;  // start of the pending unescaped run
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Runs without anything to escape, eight bytes at a time.
        std::uint64_t word;
        while (text.size() - i >= sizeof word) {
            std::memcpy(&word, text.data() + i, sizeof word);
            if (needs_escape(word)) break;
            i += sizeof word;
        }
        if (i == text.size()) break;
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        // Flushes the pending run before the escape, then starts the next run behind the escaped
        // byte.
        out.append(text, run, i - run);
        run = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 0xF]);
        }
    }
    out.append(text, run);
}

}  // namespace

void append_string(std::string& out, std::string_view text) {
    out.push_back('"');
    if (text::is_valid_utf8(text)) {
        append_escaped(out, text);
    } else {
        append_escaped(out, text::lossy_utf8(text));
    }
    out.push_back('"');
}

}  // namespace velmora::json_text
