#pragma once
// The one JSON writer of results and records: compact text, record keys in declared
// order, every key present (null for an absent optional), integers as integers, reals
// in their shortest form (null when not finite), lists as arrays.
//
//   std::string answer = velmora::write_json(rows);   // std::vector<LocalBrandRow>

#include <boost/mp11/algorithm.hpp>
#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/json_text.hpp"
#include "records/record.hpp"

namespace velmora {

namespace detail {
void append_json_double(std::string& out, double value);
void append_json_free(std::string& out, const nlohmann::json& value);
//! `"name":`, the key of a record field with its colon.
std::string json_key(const char* name);
}  // namespace detail

//! Appends the JSON text of `value` to `out`.
template <typename T>
void append_json(std::string& out, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::is_integral_v<T>) {
        char digits[24];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    } else if constexpr (std::is_floating_point_v<T>) {
        detail::append_json_double(out, static_cast<double>(value));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        json_text::append_string(out, std::string_view(value));
    } else if constexpr (std::is_same_v<T, nlohmann::json>) {
        detail::append_json_free(out, value);
    } else if constexpr (std::is_same_v<T, std::nullopt_t>) {
        out += "null";
    } else if constexpr (is_defaulted_v<T>) {
        append_json(out, value.value);
    } else if constexpr (Record<T>) {
        out.push_back('{');
        bool first = true;
        boost::mp11::mp_for_each<record_members<T>>([&](auto member) {
            // Each field's key is quoted once, not on every write.
            static const std::string key = detail::json_key(member.name);
            if (!first) out.push_back(',');
            first = false;
            out += key;
            append_json(out, value.*member.pointer);
        });
        out.push_back('}');
    } else {
        // std::optional<U> and std::vector<U>
        if constexpr (requires {
                          value.has_value();
                          *value;
                      }) {
            if (value.has_value()) {
                append_json(out, *value);
            } else {
                out += "null";
            }
        } else {
            out.push_back('[');
            bool first = true;
            for (const auto& element : value) {
                if (!first) out.push_back(',');
                first = false;
                append_json(out, element);
            }
            out.push_back(']');
        }
    }
}

//! The compact JSON text of `value`.
template <typename T>
std::string write_json(const T& value) {
    std::string out;
    append_json(out, value);
    return out;
}

}  // namespace velmora
