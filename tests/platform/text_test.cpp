#include "platform/text.hpp"

#include <gtest/gtest.h>

using namespace velmora;

TEST(Text, TrimsUnicodeWhiteSpaceOnly) {
    EXPECT_EQ(text::trim("\t\n \xC2\xA0"
                         "abc \xE3\x80\x80"),
              "abc");
    EXPECT_EQ(text::trim("\xE2\x80\x8B"
                         "a"),
              "\xE2\x80\x8B"
              "a");  // ZWSP is not White_Space
    EXPECT_EQ(text::trim("   "), "");
    EXPECT_EQ(text::trim("a\xC2\x85"), "a");
    EXPECT_EQ(text::trim("\v\f\r a b \xE3\x80\x80\t"), "a b");
    EXPECT_EQ(text::trim("\x1F"
                         "a\x7F"),
              "\x1F"
              "a\x7F");  // control characters that are not White_Space
}

TEST(Text, ValidatesUtf8AcrossAsciiRuns) {
    const std::string ascii(15, 'a');
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {
        {ascii, true},
        {ascii + "\xC4\x9F", true},
        {ascii.substr(0, 7) + "\xFF" + ascii, false},
        {ascii.substr(0, 8) + "\xFF" + ascii, false},
        {ascii + "\xC4", false},  // truncated at the end
        {"\xF0\x9F\x98\x80" + ascii + "\xED\xA0\x80", false},
        {"\xF0\x9F\x98\x80" + ascii + "\xE2\x82\xAC", true},
    };
    for (const auto& c : cases) EXPECT_EQ(text::is_valid_utf8(c.bytes), c.valid) << c.bytes.size();
}

TEST(Text, LowerCasesFullyWithRootLocale) {
    EXPECT_EQ(text::to_lower("IŞIK"), "işik");
    EXPECT_EQ(text::to_lower("İ"), "i\xCC\x87");
    EXPECT_EQ(text::to_lower("ABC"), "abc");
}

TEST(Text, FoldsTurkishLetters) {
    EXPECT_EQ(text::fold_turkish("Çiğ Köfte ŞÜÖ ıı"), "cig kofte suo ii");
    EXPECT_EQ(text::fold_turkish("İSTANBUL Iğdır"), "istanbul igdir");
}

TEST(Text, WritesTheDigitsOfEveryScriptInAscii) {
    // Full-width, Arabic-Indic, Extended Arabic-Indic and Devanagari digits; other letters,
    // superscripts and fractions stay as they are.
    EXPECT_EQ(text::ascii_digits("\uFF11\uFF12 \u0663\u0660 \u06F5 \u0967"), "12 30 5 1");
    EXPECT_EQ(text::ascii_digits("Beden 42, \u00B2 \u00BD \u0130"), "Beden 42, \u00B2 \u00BD \u0130");
}

TEST(Text, LossyUtf8ReplacesMaximalSubparts) {
    EXPECT_EQ(text::lossy_utf8("a\xFF"
                               "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(text::lossy_utf8("\xE2\x82"), "\xEF\xBF\xBD");  // truncated sequence: one replacement
    EXPECT_EQ(text::lossy_utf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
    EXPECT_EQ(text::lossy_utf8("ğ"), "ğ");
    EXPECT_FALSE(text::is_valid_utf8("\xC0\xAF"));
}
