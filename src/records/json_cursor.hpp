#pragma once
// A cursor over one JSON text for the record reader. It reads the grammar itself,
// because the reading texts need what a tree parser throws away: the three number
// forms (-0 is a float, integers beyond 64 bits are floats), repeated keys, and the
// exact line and column where reading stopped. nlohmann::json holds free JSON values
// once a value's text is known to be valid.
//
// Two modes share the grammar:
// - Text: a stored JSON text read in one pass; object keys in text order; every error
//   ends with " at line L column C".
// - Value: an already validated text read as a parsed value; object keys in ascending
//   byte order with a repeated key holding its later value; errors carry no position.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/error.hpp"

namespace velmora {

//! Why a text is no JSON (or a number in it no double): one value per reason the reader
//! gives, its English text in `json_syntax_text`.
enum class JsonSyntax {
    EofValue,
    EofString,
    EofList,
    EofObject,
    ExpectedIdent,
    ExpectedValue,
    ExpectedColon,
    ExpectedCommaOrBracket,
    ExpectedCommaOrBrace,
    KeyMustBeString,
    InvalidNumber,
    NumberOutOfRange,
    InvalidEscape,
    InvalidCodePoint,
    ControlCharacter,
    LoneSurrogate,
    UnexpectedEndOfHexEscape,
    RecursionLimit,
    TrailingComma,
    TrailingCharacters,
};

//! The reader's English text of a syntax refusal ("EOF while parsing a value").
std::string_view json_syntax_text(JsonSyntax syntax);

//! The kinds of JSON value a reading meets or wants. Wanted, `Float` is any number.
enum class JsonType { Null, Boolean, String, Integer, Float, Sequence, Object };

//! What a member takes: its kind, the reader's name for it ("i64", "a string",
//! "struct SaveLocalBrandRequest") and, for an integer, its limits.
struct JsonExpected {
    JsonType type = JsonType::Object;
    std::string name;
    std::int64_t min = 0;
    std::uint64_t max = 0;
};

//! A refused JSON reading as data, from which every text of it is written.
struct JsonRefusal {
    enum class Kind {
        Syntax,           // `syntax`: the text is no JSON, or a number in it is too large
        MissingField,     // `member` is required and absent
        DuplicateField,   // `member` is given twice (a stored text)
        InvalidType,      // a value of kind `given` where `expected` was wanted
        InvalidValue,     // a number of `given` kind outside `expected`'s limits
        TooFewElements,   // an array form of `count` elements, `limit` fields wanted
        TooManyElements,  // an array form of `count` elements, at most `limit` fields
    };
    Kind kind = Kind::Syntax;
    JsonSyntax syntax = JsonSyntax::ExpectedValue;
    std::string member;
    JsonExpected expected;
    JsonType given = JsonType::Null;
    std::size_t count = 0;
    std::size_t limit = 0;
    //! Where the reading stopped, in a stored text (lines from 1, columns from 0).
    std::optional<std::size_t> line;
    std::optional<std::size_t> column;
};

//! A refused JSON reading; what() is the reason text in the reader's English, refusal()
//! the same as data. The record reader adds the path of the member it was reading
//! ("items[2].price") on the way out.
class JsonReadError : public Error {
public:
    JsonReadError(JsonRefusal refusal, std::string text)
        : Error(std::move(text)), refusal_(std::move(refusal)) {}
    const JsonRefusal& refusal() const { return refusal_; }
    //! Puts a member name (or an "[index]") in front of the path.
    void add_outer(std::string part) { path_.insert(path_.begin(), std::move(part)); }
    //! The member path, names joined by "." ("" at the top).
    std::string path() const {
        std::string out;
        for (const std::string& part : path_) {
            if (!out.empty() && part.front() != '[') out += '.';
            out += part;
        }
        return out;
    }

private:
    JsonRefusal refusal_;
    std::vector<std::string> path_;
};

}  // namespace velmora

namespace velmora::detail {

enum class ReadMode { Text, Value };

//! One JSON number in the form the reader gives it.
struct JsonNumber {
    enum class Kind { Unsigned, Signed, Float };
    Kind kind = Kind::Unsigned;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0.0;
};

//! "integer `5`", "integer `-1`", "floating point `2.5`".
std::string describe_number(const JsonNumber& number);
//! `string "a\"b"`: the text quoted with its special characters escaped.
std::string describe_string(std::string_view text);

//! Entries of one object in reading order, for the Value mode.
struct ObjectEntry {
    std::string key;
    std::size_t value_pos = 0;
};

class JsonCursor {
public:
    JsonCursor(std::string_view text, ReadMode mode) : text_(text), mode_(mode) {}

    ReadMode mode() const { return mode_; }
    std::size_t pos() const { return pos_; }
    void seek(std::size_t pos) { pos_ = pos; }

    //! Skips blanks; the next byte, or -1 at the end.
    int skip_ws();
    void eat() { ++pos_; }
    //! Skips blanks; the first byte of the next value (refuses the end of the text).
    char peek_value();

    //! At '-' or a digit.
    JsonNumber parse_number();
    //! At '"'.
    std::string parse_string();
    //! At 'n': reads null.
    void parse_null();
    //! At 't' or 'f'.
    bool parse_bool();

    //! Refuses the value at the cursor: "invalid type: <found>, expected <expected>".
    [[noreturn]] void fail_invalid_type(const JsonExpected& expected);
    //! A syntax error at the reading position.
    [[noreturn]] void fail_here(JsonSyntax syntax) const;
    //! A syntax error at the byte after the reading position.
    [[noreturn]] void fail_peek(JsonSyntax syntax) const;
    //! A refusal at the reading position, `text` its English reason.
    [[noreturn]] void refuse_here(JsonRefusal refusal, std::string_view text) const;

    //! How strictly a skipped value's separators are read: as a parsed JSON value
    //! (a comma before a closing bracket is a trailing comma) or as an ignored field.
    enum class SkipStyle { Value, Ignored };
    //! Reads over one value, checking its grammar.
    void skip_value(SkipStyle style = SkipStyle::Value);
    //! Reads over one value and gives its text.
    std::string_view value_text();

    //! Array elements: call after eating '['.
    bool next_element(bool& first);
    //! After the last element: the closing ']'.
    void end_array();

    //! Object keys: call after eating '{'; the key, or none at the closing '}'.
    std::optional<std::string> next_key(bool& first);
    void object_colon();
    //! After the last key: the closing '}'.
    void end_object();
    //! At '{': every entry with its value position, in ascending key order, a repeated
    //! key keeping its later value; the cursor ends after the closing '}'.
    std::vector<ObjectEntry> scan_object();

    //! Only blanks may follow the value.
    void end();

private:
    void parse_ident(std::string_view rest);
    // A number's steps: its integer part (true when too long for 64 bits), its fraction
    // and its exponent (true when present), then its value. The scanning steps are inline
    // (defined in json_cursor.cpp, their only user): every number of a payload runs them.
    JsonNumber scan_number(bool compute);
    inline int peek_byte() const;
    inline bool scan_integer_part(std::uint64_t& significand);
    inline bool scan_fraction();
    inline bool scan_exponent();
    inline JsonNumber integer_number(bool positive, std::uint64_t significand) const;
    JsonNumber float_number(std::size_t start, bool positive) const;
    // A string's steps: the plain run, and each escape after its backslash.
    void scan_string(std::string* out);
    void read_escape(std::string* out);
    std::uint32_t unicode_escape();
    std::uint32_t hex_escape();
    [[noreturn]] void fail_at(std::size_t index, JsonRefusal refusal, std::string_view text) const;

    std::string_view text_;
    ReadMode mode_;
    std::size_t pos_ = 0;
};

//! Checks that `text` is one JSON value with only blanks around it (Text-mode errors).
void validate_json(std::string_view text);

}  // namespace velmora::detail
