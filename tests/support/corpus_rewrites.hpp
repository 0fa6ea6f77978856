#pragma once
// Rewrites of a corpus answer that keep its meaning: its keys recased, its numbers written
// as Turkish texts, its paging nested one level deeper, its next link moved into an HTTP
// Link header. A reader read by rule answers the same of each.

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace velmora::testing {

//! "unitPrice" → "UNIT_PRICE", "vat_rate" → "VAT_RATE".
inline std::string upper_snake(const std::string& key) {
    std::string out;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if (c >= 'A' && c <= 'Z' && i > 0 && key[i - 1] >= 'a' && key[i - 1] <= 'z') out += '_';
        out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return out;
}

//! Every key that names a value (not an object or array, which a path may name) recased.
inline nlohmann::json recased(const nlohmann::json& value) {
    if (value.is_array()) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& element : value) out.push_back(recased(element));
        return out;
    }
    if (!value.is_object()) return value;
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, member] : value.items())
        out[member.is_structured() ? key : upper_snake(key)] = recased(member);
    return out;
}

//! A number as a Turkish text: "1.249,90", "45,50", "0,1450"; whole numbers as digits,
//! quantities as "2.0".
inline std::string turkish_number(double value, bool quantity) {
    if (std::trunc(value) == value && std::abs(value) < 1e15)
        return quantity ? fmt::format("{}.0", static_cast<long long>(value))
                        : fmt::format("{}", static_cast<long long>(value));
    std::string fixed = fmt::format("{:.4f}", std::abs(value));
    while (fixed.back() == '0' && fixed[fixed.size() - 3] != '.') fixed.pop_back();
    // Three decimals would read as thousands ("0,145"): one more digit keeps them decimals.
    if (fixed.size() - fixed.find('.') - 1 == 3) fixed += '0';
    const std::size_t point = fixed.find('.');
    std::string whole = fixed.substr(0, point);
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += '.';
        grouped += whole[i];
    }
    return (value < 0 ? "-" : "") + grouped + "," + fixed.substr(point + 1);
}

//! Every number written as a text.
inline nlohmann::json numbers_as_text(const nlohmann::json& value, bool quantity = false) {
    if (value.is_array()) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& element : value) out.push_back(numbers_as_text(element));
        return out;
    }
    if (value.is_object()) {
        nlohmann::json out = nlohmann::json::object();
        for (const auto& [key, member] : value.items()) out[key] = numbers_as_text(member, key == "quantity");
        return out;
    }
    if (value.is_number()) return turkish_number(value.get<double>(), quantity);
    return value;
}

//! A page's paging one level deeper: every member but the item arrays and `data` under
//! `meta.pagination`.
inline nlohmann::json paging_nested(const nlohmann::json& page) {
    nlohmann::json out = nlohmann::json::object();
    nlohmann::json paging = nlohmann::json::object();
    for (const auto& [key, member] : page.items()) {
        if (member.is_array() || key == "data")
            out[key] = member;
        else
            paging[key] = member;
    }
    if (!paging.empty()) out["meta"]["pagination"] = paging;
    return out;
}

//! Takes a next link out of the page (a text that is a path or an address, under a key
//! naming "next") and answers the Link header that says it instead.
inline std::optional<std::string> link_into_header(nlohmann::json& page, bool under_next = false) {
    if (!page.is_object()) return std::nullopt;
    for (auto it = page.begin(); it != page.end(); ++it) {
        std::string lower;
        for (const char c : it.key()) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const bool next = under_next || lower.find("next") != std::string::npos;
        if (it->is_string() && next) {
            const std::string link = it->get<std::string>();
            if (link.starts_with("/") || link.starts_with("http")) {
                page.erase(it);
                return fmt::format("<{}>; rel=\"next\"", link);
            }
        }
        if (it->is_object())
            if (auto found = link_into_header(*it, next)) return found;
    }
    return std::nullopt;
}

}  // namespace velmora::testing
