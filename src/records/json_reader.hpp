#pragma once
// The one generic reader of records from JSON. A record is read from an object (its keys
// matched exactly, unknown keys passed over unread, the first refused value winning, then
// the first missing required field in declared order) or from an array of its fields in
// declared order. Each member kind accepts exactly its JSON values:
//   int64_t "i64", uint64_t "usize", uint8_t "u8", double "f64" (any number),
//   std::string "a string", bool "a boolean", std::vector "a sequence",
//   a record "struct <name>", nlohmann::json any value;
//   std::optional: absent or null is none; Defaulted: absent keeps the initial value.
//
//   auto request =
//   velmora::read_record<CheckProductReadinessRequest>(R"({"product_id":7,"marketplace_id":2})");
//
// Failures throw JsonReadError with the reason text, e.g. "missing field `product_id`".

#include <array>
#include <boost/mp11/algorithm.hpp>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "records/json_cursor.hpp"
#include "records/record.hpp"
#include "records/record_names.hpp"

namespace velmora {

namespace detail {

std::int64_t read_signed(JsonCursor& c, std::string_view name, std::int64_t min, std::int64_t max);
std::uint64_t read_unsigned(JsonCursor& c, std::string_view name, std::uint64_t max);
double read_double(JsonCursor& c);
std::string read_string(JsonCursor& c);
bool read_bool(JsonCursor& c);
nlohmann::json read_free(JsonCursor& c);
[[noreturn]] void fail_missing_field(JsonCursor& c, std::string_view key);
[[noreturn]] void fail_duplicate_field(JsonCursor& c, std::string_view key);
[[noreturn]] void fail_array_too_short(JsonCursor& c, std::size_t index, std::size_t field_count,
                                       const std::string& expected);
//! After the last field of an array form: refuses further elements.
void finish_record_array(JsonCursor& c, std::size_t field_count);

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};

template <typename T>
void read_value(JsonCursor& c, T& out);

template <Record T>
void read_member(JsonCursor& c, T& out, std::size_t index) {
    boost::mp11::mp_with_index<record_field_count<T>>(index, [&](auto i) {
        using D = boost::mp11::mp_at_c<record_members<T>, i>;
        try {
            read_value(c, out.*D::pointer);
        } catch (JsonReadError& e) {
            e.add_outer(D::name);
            throw;
        }
    });
}

template <Record T>
int field_index(std::string_view key) {
    int found = -1;
    int i = 0;
    boost::mp11::mp_for_each<record_members<T>>([&](auto member) {
        if (found < 0 && key == member.name) found = i;
        ++i;
    });
    return found;
}

// After all keys: optional fields not given are none, defaulted ones keep their value,
// and the first required one not given is reported.
template <Record T>
void complete_record(JsonCursor& c, T& out, const std::array<bool, record_field_count<T>>& seen) {
    std::size_t i = 0;
    boost::mp11::mp_for_each<record_members<T>>([&](auto member) {
        using M = std::remove_cvref_t<decltype(out.*member.pointer)>;
        if (!seen[i++]) {
            if constexpr (IsOptional<M>::value) {
                (out.*member.pointer).reset();
            } else if constexpr (!is_defaulted_v<M>) {
                fail_missing_field(c, member.name);
            }
        }
    });
}

template <Record T>
void read_record_object(JsonCursor& c, T& out) {
    std::array<bool, record_field_count<T>> seen{};
    if (c.mode() == ReadMode::Value) {
        std::vector<ObjectEntry> entries = c.scan_object();
        std::size_t end = c.pos();
        for (const auto& entry : entries) {
            int index = field_index<T>(entry.key);
            if (index < 0) continue;
            seen[static_cast<std::size_t>(index)] = true;
            c.seek(entry.value_pos);
            read_member(c, out, static_cast<std::size_t>(index));
        }
        c.seek(end);
    } else {
        c.eat();
        bool first = true;
        while (auto key = c.next_key(first)) {
            int index = field_index<T>(*key);
            if (index < 0) {
                c.object_colon();
                c.skip_value(JsonCursor::SkipStyle::Ignored);
                continue;
            }
            if (seen[static_cast<std::size_t>(index)]) fail_duplicate_field(c, *key);
            seen[static_cast<std::size_t>(index)] = true;
            c.object_colon();
            read_member(c, out, static_cast<std::size_t>(index));
        }
        c.end_object();
    }
    complete_record(c, out, seen);
}

template <Record T>
void read_record_array(JsonCursor& c, T& out) {
    c.eat();
    bool first = true;
    std::size_t i = 0;
    bool ended = false;
    boost::mp11::mp_for_each<record_members<T>>([&](auto member) {
        using M = std::remove_cvref_t<decltype(out.*member.pointer)>;
        if (!ended && c.next_element(first)) {
            try {
                read_value(c, out.*member.pointer);
            } catch (JsonReadError& e) {
                e.add_outer(member.name);
                throw;
            }
        } else {
            ended = true;
            if constexpr (!is_defaulted_v<M>)
                fail_array_too_short(c, i, record_field_count<T>, array_expected<T>());
        }
        ++i;
    });
    finish_record_array(c, record_field_count<T>);
}

template <typename T>
void read_value(JsonCursor& c, T& out) {
    if constexpr (is_defaulted_v<T>) {
        read_value(c, out.value);
    } else if constexpr (IsOptional<T>::value) {
        if (c.peek_value() == 'n') {
            c.parse_null();
            out.reset();
        } else {
            read_value(c, out.emplace());
        }
    } else if constexpr (std::is_same_v<T, bool>) {
        out = read_bool(c);
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        out = read_signed(c, "i64", std::numeric_limits<std::int64_t>::min(),
                          std::numeric_limits<std::int64_t>::max());
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        out = static_cast<std::int32_t>(read_signed(c, "i32", INT32_MIN, INT32_MAX));
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
        out = read_unsigned(c, "usize", std::numeric_limits<std::uint64_t>::max());
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        out = static_cast<std::uint32_t>(read_unsigned(c, "u32", UINT32_MAX));
    } else if constexpr (std::is_same_v<T, std::uint8_t>) {
        out = static_cast<std::uint8_t>(read_unsigned(c, "u8", 255));
    } else if constexpr (std::is_same_v<T, double>) {
        out = read_double(c);
    } else if constexpr (std::is_same_v<T, std::string>) {
        out = read_string(c);
    } else if constexpr (std::is_same_v<T, nlohmann::json>) {
        out = read_free(c);
    } else if constexpr (IsVector<T>::value) {
        if (c.peek_value() != '[') c.fail_invalid_type({JsonType::Sequence, "a sequence"});
        c.eat();
        out.clear();
        bool first = true;
        while (c.next_element(first)) {
            try {
                read_value(c, out.emplace_back());
            } catch (JsonReadError& e) {
                e.add_outer("[" + std::to_string(out.size() - 1) + "]");
                throw;
            }
        }
        c.end_array();
    } else if constexpr (Record<T>) {
        char b = c.peek_value();
        if (b == '{') {
            read_record_object(c, out);
        } else if (b == '[') {
            read_record_array(c, out);
        } else {
            c.fail_invalid_type({JsonType::Object, struct_expected<T>()});
        }
    } else {
        static_assert(sizeof(T) == 0, "no JSON reading for this member type");
    }
}

}  // namespace detail

//! Reads T from a JSON text as from a parsed JSON value: object keys visited in
//! ascending byte order, a repeated key holding its later value, and reasons without
//! position. A text that is not JSON fails with the syntax error and its position.
template <typename T>
T read_record(std::string_view json) {
    detail::validate_json(json);
    detail::JsonCursor cursor(json, detail::ReadMode::Value);
    T out{};
    detail::read_value(cursor, out);
    return out;
}

//! Reads T straight from a stored JSON text (job payloads, account settings): keys in
//! text order, a repeated key refused with "duplicate field `<key>`", an array form's
//! surplus refused with "trailing characters", and every reason ending with
//! " at line <L> column <C>".
template <typename T>
T read_record_from_text(std::string_view json) {
    detail::JsonCursor cursor(json, detail::ReadMode::Text);
    T out{};
    detail::read_value(cursor, out);
    cursor.end();
    return out;
}

}  // namespace velmora
