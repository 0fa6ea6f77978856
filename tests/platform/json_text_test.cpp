#include "platform/json_text.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace velmora;

namespace {

// One byte as the writer must give it inside the quotes.
std::string escaped(char c) {
    switch (c) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            break;
    }
    if (static_cast<unsigned char>(c) < 0x20) {
        static constexpr char kHex[] = "0123456789abcdef";
        return std::string("\\u00") + kHex[(c >> 4) & 0xF] + kHex[c & 0xF];
    }
    return std::string(1, c);
}

}  // namespace

// The writer scans eight bytes at a time: each byte that needs escaping, at each place in
// and across those words, among ASCII and UTF-8 text that does not.
TEST(JsonText, EscapesEveryByteThatNeedsItWhereverItStands) {
    const std::string plain =
        "Ürün ab~c\x7F"
        "defghıjklmnop";
    for (const char special : {'"', '\\', '\b', '\f', '\n', '\r', '\t', '\x01', '\x1F', '\0'}) {
        for (std::size_t at = 0; at <= plain.size(); ++at) {
            // Between characters only: inside one the text would be invalid UTF-8.
            if (at < plain.size() && (static_cast<unsigned char>(plain[at]) & 0xC0) == 0x80) continue;
            std::string input = plain;
            input.insert(at, 1, special);
            input += special;
            std::string expected = "\"";
            for (const char c : input) expected += escaped(c);
            expected += '"';
            std::string out;
            json_text::append_string(out, input);
            EXPECT_EQ(out, expected) << "byte " << static_cast<int>(special) << " at " << at;
        }
    }
    std::string out;
    json_text::append_string(out, "");
    json_text::append_string(out,
                             "\xFF"
                             "abcdefghij");
    EXPECT_EQ(out,
              "\"\"\"\xEF\xBF\xBD"
              "abcdefghij\"");
}
