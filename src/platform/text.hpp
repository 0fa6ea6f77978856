#pragma once
// Unicode text helpers: White_Space trimming, full lower-casing, Turkish folding and
// lossy UTF-8. Never the C locale functions.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::text {

//! True for a code point with the Unicode White_Space property.
bool is_white_space(char32_t code_point);

//! The view without leading and trailing White_Space code points.
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

//! Full lower-casing with the root locale ("İ" becomes "i̇", "ẞ" becomes "ß").
std::string to_lower(std::string_view text);
//! Full upper-casing with the root locale.
std::string to_upper(std::string_view text);

//! Turkish folding: "İ" and "I" become "i", then lower case, then ı ğ ü ş ö ç become
//! i g u s o c. Nothing else changes.
std::string fold_turkish(std::string_view text);

//! Valid UTF-8 of the bytes: each maximal invalid subsequence becomes U+FFFD.
std::string lossy_utf8(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);

//! Number of code points of valid UTF-8 text.
std::size_t code_point_count(std::string_view text);

//! Decodes the code point at `pos` of valid UTF-8 and advances `pos`; U+FFFD and one
//! byte on an invalid sequence.
char32_t next_code_point(std::string_view text, std::size_t& pos);
void append_utf8(std::string& out, char32_t code_point);

//! ASCII-only case helpers, for names that the system compares without Unicode rules.
constexpr char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }
bool equals_ascii_ci(std::string_view a, std::string_view b);
bool ends_with_ascii_ci(std::string_view text, std::string_view suffix);

//! The text with every decimal digit of another script (full-width, Arabic-Indic, …: the
//! Unicode Nd characters) written as its ASCII digit; everything else unchanged.
std::string ascii_digits(std::string_view text);

//! Replaces every occurrence of `needle` by `with`, left to right, non-overlapping.
void replace_all(std::string& text, std::string_view needle, std::string_view with);

}  // namespace velmora::text
