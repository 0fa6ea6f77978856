/*
 * Appends the JSON text of doubles, free JSON values and record keys to a string the caller owns.
 * append_json_free walks a value recursively and sends its floats through append_json_double, so
 * free values and record members share one number form. Existing content of the output is kept,
 * which lets nested calls build one text.
 */
#include "records/json_writer.hpp"

#include <cmath>

#include "platform/json_text.hpp"
#include "platform/text.hpp"
#include "records/number_format.hpp"

namespace velmora::detail {

void append_json_double(std::string& out, double value) {
    // JSON has no spelling for NaN or infinity, so null keeps the text valid.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    out += format_shortest(value, ExponentSign::WhenNegative);
}

std::string json_key(const char* name) {
    std::string key;
    json_text::append_string(key, name);
    key.push_back(':');
    return key;
}

void append_json_free(std::string& out, const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
        case nlohmann::json::value_t::discarded:
            out += "null";
            break;
        case nlohmann::json::value_t::boolean:
            out += value.get<bool>() ? "true" : "false";
            break;
        case nlohmann::json::value_t::number_integer:
            out += std::to_string(value.get<std::int64_t>());
            break;
        // Unsigned values need their own case: 18446744073709551615 fetched as int64 would be
        // written as -1.
        case nlohmann::json::value_t::number_unsigned:
            out += std::to_string(value.get<std::uint64_t>());
            break;
        case nlohmann::json::value_t::number_float:
            append_json_double(out, value.get<double>());
            break;
        case nlohmann::json::value_t::string:
            json_text::append_string(out, value.get_ref<const std::string&>());
            break;
        // Binary data has no JSON form; null keeps the surrounding array or object well formed.
        case nlohmann::json::value_t::binary:
            out += "null";
            break;
        case nlohmann::json::value_t::array: {
            out.push_back('[');
            bool first = true;
            for (const auto& element : value) {
                // The comma goes before every element but the first, so an empty array gives `[]`.
                if (!first) out.push_back(',');
                first = false;
                append_json_free(out, element);
            }
            out.push_back(']');
            break;
        }
        case nlohmann::json::value_t::object: {
            out.push_back('{');
            bool first = true;
            // nlohmann::json keeps object keys sorted, so a value parsed from `{"b":1,"a":2}` is
            // written as `{"a":2,"b":1}`.
            for (const auto& [key, element] : value.items()) {
                if (!first) out.push_back(',');
                first = false;
                json_text::append_string(out, key);
                out.push_back(':');
                append_json_free(out, element);
            }
            out.push_back('}');
            break;
        }
    }
}

}  // namespace velmora::detail
