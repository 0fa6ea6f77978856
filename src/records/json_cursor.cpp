/*
 * Walks JSON text with a single forward position, either decoding values or only checking them,
 * and throws JsonReadError at the first fault. Callers look at the next byte, then call the
 * matching parse step, which takes that first byte on trust. Arrays and objects are read as a
 * protocol: next_element or next_key until it reports the end, then end_array or end_object to
 * consume the bracket. Skipping a value applies the same string and number scanners as reading it,
 * without keeping the result. The read mode decides whether a refusal carries a line and column.
 */
#include "records/json_cursor.hpp"

#include <fmt/format.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/text.hpp"
#include "records/number_format.hpp"

namespace velmora {

// These English texts become the message of JsonReadError. Code that words a refusal differently
// works from the JsonSyntax value instead.
std::string_view json_syntax_text(JsonSyntax syntax) {
    switch (syntax) {
        case JsonSyntax::EofValue:
            return "EOF while parsing a value";
        case JsonSyntax::EofString:
            return "EOF while parsing a string";
        case JsonSyntax::EofList:
            return "EOF while parsing a list";
        case JsonSyntax::EofObject:
            return "EOF while parsing an object";
        case JsonSyntax::ExpectedIdent:
            return "expected ident";
        case JsonSyntax::ExpectedValue:
            return "expected value";
        case JsonSyntax::ExpectedColon:
            return "expected `:`";
        case JsonSyntax::ExpectedCommaOrBracket:
            return "expected `,` or `]`";
        case JsonSyntax::ExpectedCommaOrBrace:
            return "expected `,` or `}`";
        case JsonSyntax::KeyMustBeString:
            return "key must be a string";
        case JsonSyntax::InvalidNumber:
            return "invalid number";
        case JsonSyntax::NumberOutOfRange:
            return "number out of range";
        case JsonSyntax::InvalidEscape:
            return "invalid escape";
        case JsonSyntax::InvalidCodePoint:
            return "invalid unicode code point";
        case JsonSyntax::ControlCharacter:
            return "control character (\\u0000-\\u001F) found while parsing a string";
        case JsonSyntax::LoneSurrogate:
            return "lone leading surrogate in hex escape";
        case JsonSyntax::UnexpectedEndOfHexEscape:
            return "unexpected end of hex escape";
        case JsonSyntax::RecursionLimit:
            return "recursion limit exceeded";
        case JsonSyntax::TrailingComma:
            return "trailing comma";
        case JsonSyntax::TrailingCharacters:
            return "trailing characters";
    }
    return "invalid JSON";
}

}  // namespace velmora

namespace velmora::detail {

namespace {

// The deepest nesting of arrays and objects a value may have.
constexpr std::size_t kMaxJsonDepth = 512;

// Takes an int so that the -1 peek_byte gives at the end of the text is simply no digit.
bool is_digit(int b) { return b >= '0' && b <= '9'; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Characters a found text writes as \u{…}: not printable, or combining.
bool needs_unicode_escape(char32_t cp) {
    // A plain space belongs to the category U_SPACE_SEPARATOR, which is escaped below, so it has
    // to be let through first.
    if (cp == U' ') return false;
    auto c = static_cast<UChar32>(cp);
    switch (u_charType(c)) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
        case U_SPACE_SEPARATOR:
            return true;
        default:
            return u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND) != 0;
    }
}

}  // namespace

std::string describe_number(const JsonNumber& number) {
    switch (number.kind) {
        case JsonNumber::Kind::Unsigned:
            return fmt::format("integer `{}`", number.u);
        case JsonNumber::Kind::Signed:
            return fmt::format("integer `{}`", number.i);
        case JsonNumber::Kind::Float:
            break;
    }
    return fmt::format("floating point `{}`", format_shortest(number.f, ExponentSign::Always));
}

std::string describe_string(std::string_view value) {
    std::string out = "string \"";
    std::size_t pos = 0;
    while (pos < value.size()) {
        std::size_t start = pos;
        char32_t cp = text::next_code_point(value, pos);
        switch (cp) {
            case U'\0':
                out += "\\0";
                continue;
            case U'\t':
                out += "\\t";
                continue;
            case U'\n':
                out += "\\n";
                continue;
            case U'\r':
                out += "\\r";
                continue;
            case U'"':
                out += "\\\"";
                continue;
            case U'\\':
                out += "\\\\";
                continue;
            default:
                break;
        }
        if (needs_unicode_escape(cp)) {
            out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(cp));
        } else {
            out.append(value, start, pos - start);
        }
    }
    out.push_back('"');
    return out;
}

void JsonCursor::fail_at(std::size_t index, JsonRefusal refusal, std::string_view text) const {
    // In this mode the exception leaves without line, column or a position in its message.
    if (mode_ == ReadMode::Value) throw JsonReadError(std::move(refusal), std::string(text));
    std::string_view before = text_.substr(0, index);
    std::size_t line_start = before.rfind('\n');
    line_start = line_start == std::string_view::npos ? 0 : line_start + 1;
    std::size_t line =
        1 + static_cast<std::size_t>(std::count(before.begin(), before.begin() + line_start, '\n'));
    refusal.line = line;
    refusal.column = index - line_start;
    throw JsonReadError(std::move(refusal),
                        fmt::format("{} at line {} column {}", text, line, index - line_start));
}

namespace {

JsonRefusal syntax_refusal(JsonSyntax syntax) {
    JsonRefusal refusal;
    refusal.syntax = syntax;
    return refusal;
}

}  // namespace

// For faults found after the offending byte was consumed: pos_ already counts it.
void JsonCursor::fail_here(JsonSyntax syntax) const {
    fail_at(pos_, syntax_refusal(syntax), json_syntax_text(syntax));
}

// For faults found by looking ahead: the offending byte is not consumed yet, so one is added to
// count it. At the end of the text there is no such byte, and the minimum keeps the index within
// the text.
void JsonCursor::fail_peek(JsonSyntax syntax) const {
    fail_at(std::min(text_.size(), pos_ + 1), syntax_refusal(syntax), json_syntax_text(syntax));
}

void JsonCursor::refuse_here(JsonRefusal refusal, std::string_view text) const {
    fail_at(pos_, std::move(refusal), text);
}

// Stops on the next significant byte without consuming it. The byte is returned as unsigned, so
// one of 0x80 or above cannot be confused with the -1 for the end.
int JsonCursor::skip_ws() {
    while (pos_ < text_.size()) {
        char c = text_[pos_];
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return static_cast<unsigned char>(c);
        ++pos_;
    }
    return -1;
}

char JsonCursor::peek_value() {
    int b = skip_ws();
    if (b < 0) fail_peek(JsonSyntax::EofValue);
    return static_cast<char>(b);
}

// Each byte is consumed before it is compared, so a mismatch is reported on the byte itself:
// "nulx" fails at column 4. What follows the word is not looked at; the caller's next step refuses
// "nullx".
void JsonCursor::parse_ident(std::string_view rest) {
    for (char expected : rest) {
        if (pos_ >= text_.size()) fail_here(JsonSyntax::EofValue);
        char next = text_[pos_++];
        if (next != expected) fail_here(JsonSyntax::ExpectedIdent);
    }
}

// The caller has already seen the n, which is eaten unchecked.
void JsonCursor::parse_null() {
    eat();
    parse_ident("ull");
}

// The position must be on t or f; anything other than t is taken as the start of false.
bool JsonCursor::parse_bool() {
    bool value = text_[pos_] == 't';
    eat();
    parse_ident(value ? "rue" : "alse");
    return value;
}

JsonNumber JsonCursor::parse_number() { return scan_number(true); }

int JsonCursor::peek_byte() const {
    return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1;
}

// Returns true when the digits do not fit 64 bits. The significand then holds only a leading part
// and must not be used; scan_number turns to float_number instead. For a leading 0 it is left
// untouched, relying on the caller's initial zero.
bool JsonCursor::scan_integer_part(std::uint64_t& significand) {
    if (pos_ >= text_.size()) fail_here(JsonSyntax::EofValue);
    const char first = text_[pos_++];
    if (first == '0') {
        // JSON allows no leading zeros, so 01 is refused, while 0, 0.5 and 0e1 go on.
        if (is_digit(peek_byte())) fail_peek(JsonSyntax::InvalidNumber);
        return false;
    }
    if (first < '1' || first > '9') fail_here(JsonSyntax::InvalidNumber);
    bool too_long = false;
    significand = static_cast<std::uint64_t>(first - '0');
    while (is_digit(peek_byte())) {
        const auto digit = static_cast<std::uint64_t>(text_[pos_] - '0');
        // Tests for overflow before multiplying. With 1844674407370955161 so far, a next digit 5
        // gives exactly the 64-bit maximum and fits, while a 6 does not. The remaining digits are
        // still consumed so that the position ends up behind the number.
        if (!too_long && significand > (UINT64_MAX - digit) / 10) too_long = true;
        if (!too_long) significand = significand * 10 + digit;
        eat();
    }
    return too_long;
}

bool JsonCursor::scan_fraction() {
    if (peek_byte() != '.') return false;
    eat();
    if (!is_digit(peek_byte())) {
        // A point needs a digit after it: "1.x" is an invalid number, while "1." at the end of the
        // text counts as cut short.
        if (peek_byte() >= 0) fail_peek(JsonSyntax::InvalidNumber);
        fail_peek(JsonSyntax::EofValue);
    }
    while (is_digit(peek_byte())) eat();
    return true;
}

bool JsonCursor::scan_exponent() {
    if (peek_byte() != 'e' && peek_byte() != 'E') return false;
    eat();
    // The sign is optional but the digit is not, so "1e+" is refused.
    if (peek_byte() == '+' || peek_byte() == '-') eat();
    if (pos_ >= text_.size()) fail_here(JsonSyntax::EofValue);
    const char digit = text_[pos_++];
    if (!is_digit(static_cast<unsigned char>(digit))) fail_here(JsonSyntax::InvalidNumber);
    while (is_digit(peek_byte())) eat();
    return true;
}

JsonNumber JsonCursor::integer_number(bool positive, std::uint64_t significand) const {
    JsonNumber number;
    if (positive) {
        // Non-negative integers stay unsigned over the full 64-bit range, and kind keeps its
        // initial value.
        number.u = significand;
    } else if (significand == 0) {
        // An integer cannot hold a negative zero, so -0 becomes a float to keep its sign.
        number.kind = JsonNumber::Kind::Float;
        number.f = -0.0;
    } else if (significand <= static_cast<std::uint64_t>(INT64_MAX) + 1) {
        number.kind = JsonNumber::Kind::Signed;
        // Negating in unsigned arithmetic avoids signed overflow at the lower limit: for 2^63 the
        // subtraction wraps to 2^63 again, and the cast turns that into INT64_MIN.
        number.i = static_cast<std::int64_t>(0 - significand);
    } else {
        // Integers below INT64_MIN are kept as a float and may lose precision.
        number.kind = JsonNumber::Kind::Float;
        number.f = -static_cast<double>(significand);
    }
    return number;
}

// The position must be on a minus sign or a digit. The three scanners enforce the JSON grammar and
// move the position; the conversion afterwards works on the range they covered.
JsonNumber JsonCursor::scan_number(bool compute) {
    const std::size_t start = pos_;
    const bool positive = text_[pos_] != '-';
    if (!positive) eat();
    std::uint64_t significand = 0;
    const bool too_long = scan_integer_part(significand);
    const bool has_fraction = scan_fraction();
    const bool has_exponent = scan_exponent();
    // A float is converted even when only checked, so a number too large for a double
    // refuses the whole text wherever it stands, read or passed over.
    if (too_long || has_fraction || has_exponent) return float_number(start, positive);
    // When only checking, an integer needs no value, and the empty result must not be read as a
    // number.
    if (!compute) return JsonNumber{};
    return integer_number(positive, significand);
}

// Also takes integers too long for 64 bits, so 18446744073709551616 comes out as a float. The
// range runs from start to the current position, so the scanners must have finished.
JsonNumber JsonCursor::float_number(std::size_t start, bool positive) const {
    JsonNumber number;
    number.kind = JsonNumber::Kind::Float;
    // The minus sign is left out here and applied at the end, so the conversion sees only the
    // magnitude.
    const char* begin = text_.data() + start + (positive ? 0 : 1);
    const char* end = text_.data() + pos_;
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec == std::errc::result_out_of_range) {
        // Overflow is refused; a value too small for a double reads as zero.
        std::string_view digits(begin, static_cast<std::size_t>(end - begin));
        std::size_t e = digits.find_first_of("eE");
        bool tiny = e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-';
        if (!tiny) fail_here(JsonSyntax::NumberOutOfRange);
        value = 0.0;
    }
    number.f = positive ? value : -value;
    return number;
}

std::uint32_t JsonCursor::hex_escape() {
    if (text_.size() - pos_ < 4) {
        pos_ = text_.size();
        fail_here(JsonSyntax::EofString);
    }
    std::uint32_t value = 0;
    bool valid = true;
    for (int k = 0; k < 4; ++k) {
        int h = hex_value(text_[pos_ + static_cast<std::size_t>(k)]);
        if (h < 0) valid = false;
        value = value * 16 + static_cast<std::uint32_t>(h < 0 ? 0 : h);
    }
    pos_ += 4;
    if (!valid) fail_here(JsonSyntax::InvalidEscape);
    return value;
}

// With a null out the string is only checked, by the same rules. Plain stretches are copied in one
// piece: run marks the start of the stretch not copied yet. For a\nb, the a is flushed at the
// backslash, read_escape adds the newline, and b is flushed at the closing quote.
void JsonCursor::scan_string(std::string* out) {
    eat();  // the opening quote
    std::size_t run = pos_;
    const std::size_t raw_start = pos_;
    auto flush = [&]() {
        if (out != nullptr) out->append(text_, run, pos_ - run);
    };
    while (true) {
        if (pos_ >= text_.size()) fail_here(JsonSyntax::EofString);
        // Unsigned, so that the bytes of multi-byte characters do not fall below 0x20 and pass for
        // control characters.
        const auto c = static_cast<unsigned char>(text_[pos_]);
        if (c == '"') {
            flush();
            ++pos_;
            // Escapes are ASCII and decode to valid UTF-8, so the raw text decides.
            if (!text::is_valid_utf8(text_.substr(raw_start, pos_ - 1 - raw_start))) {
                fail_here(JsonSyntax::InvalidCodePoint);
            }
            return;
        }
        if (c < 0x20) {
            ++pos_;
            fail_here(JsonSyntax::ControlCharacter);
        }
        if (c != '\\') {
            ++pos_;
            continue;
        }
        flush();
        ++pos_;
        read_escape(out);
        // The escape has added its own decoded text, so the next stretch starts behind it;
        // otherwise its raw bytes would be copied as well.
        run = pos_;
    }
}

void JsonCursor::read_escape(std::string* out) {
    if (pos_ >= text_.size()) fail_here(JsonSyntax::EofString);
    const char e = text_[pos_++];
    char plain = 0;
    switch (e) {
        case '"':
            plain = '"';
            break;
        case '\\':
            plain = '\\';
            break;
        case '/':
            plain = '/';
            break;
        case 'b':
            plain = '\b';
            break;
        case 'f':
            plain = '\f';
            break;
        case 'n':
            plain = '\n';
            break;
        case 'r':
            plain = '\r';
            break;
        case 't':
            plain = '\t';
            break;
        case 'u': {
            const std::uint32_t cp = unicode_escape();
            if (out != nullptr) text::append_utf8(*out, cp);
            return;
        }
        default:
            fail_here(JsonSyntax::InvalidEscape);
    }
    if (out != nullptr) out->push_back(plain);
}

std::uint32_t JsonCursor::unicode_escape() {
    const std::uint32_t cp = hex_escape();
    // A trailing surrogate may appear only as the second half of a pair, which is read further
    // down.
    if (cp >= 0xDC00 && cp <= 0xDFFF) fail_here(JsonSyntax::LoneSurrogate);
    if (cp < 0xD800 || cp > 0xDBFF) return cp;
    // A leading surrogate: its trailing half must follow as a second escape.
    for (char expected : {'\\', 'u'}) {
        if (pos_ >= text_.size()) fail_here(JsonSyntax::EofString);
        if (text_[pos_] != expected) {
            ++pos_;
            fail_here(JsonSyntax::UnexpectedEndOfHexEscape);
        }
        ++pos_;
    }
    const std::uint32_t low = hex_escape();
    if (low < 0xDC00 || low > 0xDFFF) fail_here(JsonSyntax::LoneSurrogate);
    return 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
}

std::string JsonCursor::parse_string() {
    std::string out;
    scan_string(&out);
    return out;
}

// Reports the value at the current position, which must be on its first byte. Scalars are parsed
// first so that the message can quote them and the position lies behind them; if one is malformed,
// its syntax refusal is thrown instead. An array or object is named by kind only and not consumed.
// The message holds the value, the refusal's own members just the kinds.
void JsonCursor::fail_invalid_type(const JsonExpected& expected) {
    JsonRefusal refusal;
    refusal.kind = JsonRefusal::Kind::InvalidType;
    refusal.expected = expected;
    std::string found;
    switch (text_[pos_]) {
        case 'n':
            parse_null();
            refusal.given = JsonType::Null;
            found = "null";
            break;
        case 't':
        case 'f':
            refusal.given = JsonType::Boolean;
            found = parse_bool() ? "boolean `true`" : "boolean `false`";
            break;
        case '"':
            refusal.given = JsonType::String;
            found = describe_string(parse_string());
            break;
        case '[':
            refusal.given = JsonType::Sequence;
            found = "sequence";
            break;
        case '{':
            refusal.given = JsonType::Object;
            found = "map";
            break;
        default:
            if (text_[pos_] == '-' || is_digit(static_cast<unsigned char>(text_[pos_]))) {
                const JsonNumber number = parse_number();
                refusal.given = number.kind == JsonNumber::Kind::Float ? JsonType::Float : JsonType::Integer;
                found = describe_number(number);
                break;
            }
            fail_peek(JsonSyntax::ExpectedValue);
    }
    refuse_here(std::move(refusal), fmt::format("invalid type: {}, expected {}", found, expected.name));
}

// frames holds the open brackets, innermost last. Each outer round reads one scalar or opens one
// container; the inner loop then closes what is finished, and an object's next key and colon are
// read before the next round. For {"a":[1]}: push {, read the key, push [, read 1, then ] and }
// each pop, and the empty stack ends the call.
void JsonCursor::skip_value(SkipStyle style) {
    // Iterative, so deeply nested input cannot exhaust the stack here; the depth is
    // still bounded, because the writer and other readers of the value recurse.
    std::string frames;
    while (true) {
        char b = peek_value();
        bool opened = false;
        switch (b) {
            case 'n':
                parse_null();
                break;
            case 't':
            case 'f':
                parse_bool();
                break;
            case '"':
                scan_string(nullptr);
                break;
            case '[':
            case '{':
                // Allows 512 open containers and refuses the 513th, counted from the value this
                // call started on.
                if (frames.size() >= kMaxJsonDepth) fail_peek(JsonSyntax::RecursionLimit);
                eat();
                frames.push_back(b);
                opened = true;
                break;
            default:
                if (b == '-' || is_digit(static_cast<unsigned char>(b))) {
                    scan_number(false);
                    break;
                }
                fail_peek(JsonSyntax::ExpectedValue);
        }
        if (frames.empty()) return;
        // Right after an opening bracket a close is fine but a comma is not, so [] passes. In [,1]
        // the comma falls through to peek_value and is refused there as no value.
        bool accept_comma = !opened;
        bool after_comma = false;
        // Close finished containers until a comma asks for the next value.
        while (true) {
            char frame = frames.back();
            int c = skip_ws();
            if (c == ',' && accept_comma) {
                eat();
                after_comma = true;
                // A trailing comma is refused in either style; only the reason differs. Without
                // this test [1,] fails as a missing value and {"a":1,} as a key that is no string.
                if (style == SkipStyle::Value) {
                    int next = skip_ws();
                    if ((next == ']' && frame == '[') || (next == '}' && frame == '{'))
                        fail_peek(JsonSyntax::TrailingComma);
                }
                break;
            }
            if ((c == ']' && frame == '[') || (c == '}' && frame == '{')) {
                eat();
                frames.pop_back();
                if (frames.empty()) return;
                // The container just closed is itself a finished value of the one around it, so a
                // comma may follow.
                accept_comma = true;
                continue;
            }
            if (c < 0) fail_peek(frame == '[' ? JsonSyntax::EofList : JsonSyntax::EofObject);
            if (accept_comma)
                fail_peek(frame == '[' ? JsonSyntax::ExpectedCommaOrBracket
                                       : JsonSyntax::ExpectedCommaOrBrace);
            // Reached only in a container that was just opened and is not empty: its first element
            // or key comes next.
            break;
        }
        if (frames.back() == '{') {
            int c = skip_ws();
            // The end of the text after a comma gets the same reason here as in next_key.
            if (c < 0)
                fail_peek(after_comma && style == SkipStyle::Value ? JsonSyntax::EofValue
                                                                   : JsonSyntax::EofObject);
            if (c != '"') fail_peek(JsonSyntax::KeyMustBeString);
            scan_string(nullptr);
            c = skip_ws();
            if (c < 0) fail_peek(JsonSyntax::EofObject);
            if (c != ':') fail_peek(JsonSyntax::ExpectedColon);
            eat();
        }
    }
}

// Returns the checked but undecoded value without surrounding whitespace. The view points into the
// cursor's text and is valid only as long as that text.
std::string_view JsonCursor::value_text() {
    skip_ws();
    std::size_t start = pos_;
    skip_value();
    return text_.substr(start, pos_ - start);
}

// The caller starts with first set to true and passes the same variable each time. True leaves the
// position on the element, which must be read before the next call; false leaves the closing
// bracket for end_array.
bool JsonCursor::next_element(bool& first) {
    int b = skip_ws();
    if (b == ']') return false;
    if (b == ',' && !first) {
        eat();
        b = skip_ws();
    } else if (b >= 0) {
        if (!first) fail_peek(JsonSyntax::ExpectedCommaOrBracket);
        // A comma before the first element also comes this way and is left for the element's
        // reader to refuse.
        first = false;
    } else {
        fail_peek(JsonSyntax::EofList);
    }
    // Only a comma can lead to a closing bracket here, since an immediate one has already returned
    // false.
    if (b == ']') fail_peek(JsonSyntax::TrailingComma);
    if (b < 0) fail_peek(JsonSyntax::EofValue);
    return true;
}

void JsonCursor::end_array() {
    int b = skip_ws();
    if (b == ']') {
        eat();
        return;
    }
    // A caller may stop before next_element reports the end. A comma then means either a trailing
    // comma or elements beyond those read.
    if (b == ',') {
        eat();
        if (skip_ws() == ']') fail_peek(JsonSyntax::TrailingComma);
        fail_peek(JsonSyntax::TrailingCharacters);
    }
    if (b < 0) fail_peek(JsonSyntax::EofList);
    fail_peek(JsonSyntax::TrailingCharacters);
}

// Works like next_element and returns the decoded key; object_colon must follow before the value
// is read. The closing brace is left for end_object.
std::optional<std::string> JsonCursor::next_key(bool& first) {
    int b = skip_ws();
    if (b == '}') return std::nullopt;
    if (b == ',' && !first) {
        eat();
        b = skip_ws();
    } else if (b >= 0) {
        if (!first) fail_peek(JsonSyntax::ExpectedCommaOrBrace);
        first = false;
    } else {
        fail_peek(JsonSyntax::EofObject);
    }
    if (b == '"') return parse_string();
    // An empty object has returned above, so a brace at this point follows a comma.
    if (b == '}') fail_peek(JsonSyntax::TrailingComma);
    if (b < 0) fail_peek(JsonSyntax::EofValue);
    fail_peek(JsonSyntax::KeyMustBeString);
}

void JsonCursor::object_colon() {
    int b = skip_ws();
    if (b == ':') {
        eat();
        return;
    }
    if (b < 0) fail_peek(JsonSyntax::EofObject);
    fail_peek(JsonSyntax::ExpectedColon);
}

void JsonCursor::end_object() {
    int b = skip_ws();
    if (b == '}') {
        eat();
        return;
    }
    if (b == ',') fail_peek(JsonSyntax::TrailingComma);
    if (b < 0) fail_peek(JsonSyntax::EofObject);
    fail_peek(JsonSyntax::TrailingCharacters);
}

// Lists the members of the object at the current position, which must be on its opening brace, and
// moves behind it. Values are checked but not decoded; only their offsets in the whole text are
// kept. {"b":1,"a":2,"b":3} gives a at 11 and b at 17. CommandArgs::find relies on the ascending,
// unique keys.
std::vector<ObjectEntry> JsonCursor::scan_object() {
    eat();
    std::vector<ObjectEntry> entries;
    bool first = true;
    while (auto key = next_key(first)) {
        object_colon();
        // Whitespace is skipped before the offset is taken, so it points at the value itself.
        skip_ws();
        entries.push_back({std::move(*key), pos_});
        skip_value();
    }
    end_object();
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ObjectEntry& a, const ObjectEntry& b) { return a.key < b.key; });
    // A repeated key keeps its later value.
    std::vector<ObjectEntry> unique;
    unique.reserve(entries.size());
    for (auto& entry : entries) {
        if (!unique.empty() && unique.back().key == entry.key) {
            unique.back() = std::move(entry);
        } else {
            unique.push_back(std::move(entry));
        }
    }
    return unique;
}

// Call after the outermost value; whitespace may follow it, anything else is refused.
void JsonCursor::end() {
    if (skip_ws() >= 0) fail_peek(JsonSyntax::TrailingCharacters);
}

void validate_json(std::string_view text) {
    JsonCursor cursor(text, ReadMode::Text);
    cursor.skip_value();
    cursor.end();
}

}  // namespace velmora::detail
