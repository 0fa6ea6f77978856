/*
 * Reads one number, string, boolean or free JSON value at a cursor and throws a refusal when its
 * kind or range does not fit. The readers peek at the first byte to settle the kind, then let the
 * cursor consume the value; the record templates call them for each member. The failure helpers
 * describe a refusal twice, as data and as English text, and hand both to the cursor, which knows
 * the position.
 */
#include "records/json_reader.hpp"

#include <fmt/format.h>

namespace velmora::detail {

namespace {

// The number at the cursor, refusing every other kind of value.
JsonNumber number_or_fail(JsonCursor& c, const JsonExpected& expected) {
    char b = c.peek_value();
    // The kind is settled before anything is consumed, because fail_invalid_type describes the
    // value the cursor still stands on.
    if (b != '-' && (b < '0' || b > '9')) c.fail_invalid_type(expected);
    return c.parse_number();
}

// A number of the wrong form (a float for an integer: "type") or outside the limits ("value").
[[noreturn]] void fail_number(JsonCursor& c, JsonRefusal::Kind kind, const JsonNumber& n,
                              const JsonExpected& expected) {
    JsonRefusal refusal;
    refusal.kind = kind;
    refusal.expected = expected;
    refusal.given = n.kind == JsonNumber::Kind::Float ? JsonType::Float : JsonType::Integer;
    const char* what = kind == JsonRefusal::Kind::InvalidValue ? "value" : "type";
    c.refuse_here(std::move(refusal),
                  fmt::format("invalid {}: {}, expected {}", what, describe_number(n), expected.name));
}

}  // namespace

// The limits must satisfy max >= 0: max is cast to unsigned below, and a negative one would turn
// into a huge limit.
std::int64_t read_signed(JsonCursor& c, std::string_view name, std::int64_t min, std::int64_t max) {
    const JsonExpected expected{JsonType::Integer, std::string(name), min, static_cast<std::uint64_t>(max)};
    JsonNumber n = number_or_fail(c, expected);
    switch (n.kind) {
        case JsonNumber::Kind::Unsigned:
            // Compared as unsigned before the cast: 9223372036854775808 is one above the i64
            // maximum and is refused here, while casting first would make it negative.
            if (n.u > static_cast<std::uint64_t>(max))
                fail_number(c, JsonRefusal::Kind::InvalidValue, n, expected);
            return static_cast<std::int64_t>(n.u);
        case JsonNumber::Kind::Signed:
            if (n.i < min) fail_number(c, JsonRefusal::Kind::InvalidValue, n, expected);
            return n.i;
        case JsonNumber::Kind::Float:
            break;
    }
    // Floats are refused even when whole, so 1.0 is an invalid type. An integer beyond 64 bits
    // also arrives as a float and gets the same reason, not "invalid value".
    fail_number(c, JsonRefusal::Kind::InvalidType, n, expected);
}

std::uint64_t read_unsigned(JsonCursor& c, std::string_view name, std::uint64_t max) {
    const JsonExpected expected{JsonType::Integer, std::string(name), 0, max};
    JsonNumber n = number_or_fail(c, expected);
    switch (n.kind) {
        case JsonNumber::Kind::Unsigned:
            if (n.u > max) fail_number(c, JsonRefusal::Kind::InvalidValue, n, expected);
            return n.u;
        case JsonNumber::Kind::Signed:
            // A negative number is an integer of the right type but out of range, so -1 for a u8
            // gives "invalid value", as 256 does.
            fail_number(c, JsonRefusal::Kind::InvalidValue, n, expected);
        case JsonNumber::Kind::Float:
            break;
    }
    fail_number(c, JsonRefusal::Kind::InvalidType, n, expected);
}

double read_double(JsonCursor& c) {
    JsonNumber n = number_or_fail(c, {JsonType::Float, "f64"});
    switch (n.kind) {
        case JsonNumber::Kind::Unsigned:
            // Integers above 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
            return static_cast<double>(n.u);
        case JsonNumber::Kind::Signed:
            return static_cast<double>(n.i);
        case JsonNumber::Kind::Float:
            break;
    }
    return n.f;
}

std::string read_string(JsonCursor& c) {
    if (c.peek_value() != '"') c.fail_invalid_type({JsonType::String, "a string"});
    return c.parse_string();
}

bool read_bool(JsonCursor& c) {
    char b = c.peek_value();
    if (b != 't' && b != 'f') c.fail_invalid_type({JsonType::Boolean, "a boolean"});
    return c.parse_bool();
}

nlohmann::json read_free(JsonCursor& c) {
    // The text is checked by the cursor first, so nlohmann only builds the value.
    std::string_view text = c.value_text();
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception&) {
        // Only a number too large for a double passes the cursor and not nlohmann.
        c.fail_here(JsonSyntax::NumberOutOfRange);
    }
}

namespace {

JsonRefusal member_refusal(JsonRefusal::Kind kind, std::string_view key) {
    JsonRefusal refusal;
    refusal.kind = kind;
    refusal.member = std::string(key);
    return refusal;
}

JsonRefusal length_refusal(JsonRefusal::Kind kind, std::size_t count, std::size_t limit) {
    JsonRefusal refusal;
    refusal.kind = kind;
    refusal.count = count;
    refusal.limit = limit;
    return refusal;
}

}  // namespace

void fail_missing_field(JsonCursor& c, std::string_view key) {
    c.refuse_here(member_refusal(JsonRefusal::Kind::MissingField, key),
                  fmt::format("missing field `{}`", key));
}

void fail_duplicate_field(JsonCursor& c, std::string_view key) {
    // Moves over blanks after the repeated key, so the reported position is at the next byte,
    // where the colon is expected.
    c.skip_ws();
    c.refuse_here(member_refusal(JsonRefusal::Kind::DuplicateField, key),
                  fmt::format("duplicate field `{}`", key));
}

void fail_array_too_short(JsonCursor& c, std::size_t index, std::size_t field_count,
                          const std::string& expected) {
    // The array is closed before the refusal, so the position lies behind it. For `[1]` and three
    // fields, count is 1 and limit is 3.
    c.end_array();
    c.refuse_here(length_refusal(JsonRefusal::Kind::TooFewElements, index, field_count),
                  fmt::format("invalid length {}, expected {}", index, expected));
}

void finish_record_array(JsonCursor& c, std::size_t field_count) {
    // A stored text is read in one pass, so surplus elements are not counted; end_array meets them
    // in place of the bracket.
    if (c.mode() == ReadMode::Text) {
        c.end_array();
        return;
    }
    // A parsed array knows its length: count what is left over.
    bool first = false;
    // With three fields and five elements, extra ends at 2 and the refusal reports length 5.
    // Surplus elements are skipped without being converted, so their kinds do not matter.
    std::size_t extra = 0;
    while (c.next_element(first)) {
        c.skip_value();
        ++extra;
    }
    c.end_array();
    if (extra > 0) {
        c.refuse_here(
            length_refusal(JsonRefusal::Kind::TooManyElements, field_count + extra, field_count),
            fmt::format("invalid length {}, expected fewer elements in array", field_count + extra));
    }
}

}  // namespace velmora::detail
