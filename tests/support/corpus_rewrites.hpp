#pragma once
// Rewrites of a marketplace answer, page or order corpus that keep its meaning: its keys in
// another casing, the whole wrapped under an envelope, numbers written as texts (plain or
// Turkish) and back, booleans as 0/1 or "true", lists reversed, unknown keys added, paging
// nested one level deeper, the next link moved into an HTTP Link header, and a simple
// answer written as XML. A reader read by rule answers the same of each; the fakes answer
// in these forms.

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::testing {

enum class KeyStyle { camel, pascal, snake, upper };

//! The words of a key: split at separators and where a lower-case letter meets a capital.
inline std::vector<std::string> key_words(std::string_view key) {
    std::vector<std::string> words(1);
    for (std::size_t i = 0; i < key.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(key[i]);
        if (c == '_' || c == '-' || c == ' ') {
            if (!words.back().empty()) words.emplace_back();
            continue;
        }
        const bool capital = c >= 'A' && c <= 'Z';
        const bool after_lower = i > 0 && std::islower(static_cast<unsigned char>(key[i - 1]));
        if (capital && after_lower && !words.back().empty()) words.emplace_back();
        words.back() += static_cast<char>(c < 0x80 ? std::tolower(c) : c);
    }
    if (words.back().empty()) words.pop_back();
    return words;
}

inline std::string restyle_key(std::string_view key, KeyStyle style) {
    std::string out;
    const std::vector<std::string> words = key_words(key);
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string word = words[i];
        if (style == KeyStyle::upper) {
            for (char& c : word)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (i > 0) out += '_';
        } else if (style == KeyStyle::snake) {
            if (i > 0) out += '_';
        } else if ((style == KeyStyle::pascal || i > 0) && !word.empty() && word[0] >= 'a' &&
                   word[0] <= 'z') {
            word[0] = static_cast<char>(word[0] - 'a' + 'A');
        }
        out += word;
    }
    return out.empty() ? std::string(key) : out;
}

//! One walk over a value, bottom up: each member's key through `key`, each scalar through
//! `leaf` (with the key it stands under; empty in a list), each object rebuilt through
//! `object`, lists reversed where `reverse_lists`. A hook left empty keeps what it meets.
struct Walk {
    std::function<std::string(const std::string& key, const nlohmann::json& member)> key;
    std::function<nlohmann::json(const nlohmann::json& leaf, std::string_view key)> leaf;
    std::function<void(nlohmann::json& object)> object;
    bool reverse_lists = false;
};

inline nlohmann::json rewritten(const nlohmann::json& value, const Walk& walk, std::string_view under = {}) {
    if (value.is_object()) {
        nlohmann::json out = nlohmann::json::object();
        for (const auto& [key, member] : value.items())
            out[walk.key ? walk.key(key, member) : key] = rewritten(member, walk, key);
        if (walk.object) walk.object(out);
        return out;
    }
    if (value.is_array()) {
        nlohmann::json out = nlohmann::json::array();
        if (walk.reverse_lists)
            for (auto it = value.rbegin(); it != value.rend(); ++it) out.push_back(rewritten(*it, walk));
        else
            for (const auto& element : value) out.push_back(rewritten(element, walk));
        return out;
    }
    return walk.leaf ? walk.leaf(value, under) : value;
}

//! Which keys a restyle rewrites: all, or only those naming a value (not an object or a
//! list, which a reader's configured path may name).
enum class KeyScope { every, values };

inline nlohmann::json restyle_keys(const nlohmann::json& value, KeyStyle style,
                                   KeyScope scope = KeyScope::every) {
    return rewritten(value, {.key = [=](const std::string& key, const nlohmann::json& member) {
                         return scope == KeyScope::values && member.is_structured() ? key
                                                                                    : restyle_key(key, style);
                     }});
}

inline nlohmann::json wrapped(nlohmann::json value, const std::vector<std::string>& envelopes) {
    for (auto it = envelopes.rbegin(); it != envelopes.rend(); ++it) value = nlohmann::json{{*it, value}};
    return value;
}

//! Whole numbers as texts of their digits.
inline nlohmann::json integers_as_texts(const nlohmann::json& value) {
    return rewritten(value, {.leaf = [](const nlohmann::json& leaf, std::string_view) {
                         return leaf.is_number_integer() ? nlohmann::json(leaf.dump()) : leaf;
                     }});
}

//! Texts of plain digits (no leading zero) as numbers.
inline nlohmann::json digit_texts_as_numbers(const nlohmann::json& value) {
    return rewritten(value, {.leaf = [](const nlohmann::json& leaf, std::string_view) {
                         if (!leaf.is_string()) return leaf;
                         const std::string& text = leaf.get_ref<const std::string&>();
                         const bool digits = !text.empty() && text.size() < 16 && text[0] != '0' &&
                                             text.find_first_not_of("0123456789") == std::string::npos;
                         return digits ? nlohmann::json(std::stoll(text)) : leaf;
                     }});
}

inline nlohmann::json booleans_as_numbers(const nlohmann::json& value) {
    return rewritten(value, {.leaf = [](const nlohmann::json& leaf, std::string_view) {
                         return leaf.is_boolean() ? nlohmann::json(leaf.get<bool>() ? 1 : 0) : leaf;
                     }});
}

inline nlohmann::json booleans_as_texts(const nlohmann::json& value) {
    return rewritten(value, {.leaf = [](const nlohmann::json& leaf, std::string_view) {
                         return leaf.is_boolean() ? nlohmann::json(leaf.get<bool>() ? "true" : "false")
                                                  : leaf;
                     }});
}

inline nlohmann::json lists_reversed(const nlohmann::json& value) {
    return rewritten(value, {.reverse_lists = true});
}

//! Keys no marketplace gives a meaning to, in every object.
inline nlohmann::json with_unknown_keys(const nlohmann::json& value) {
    return rewritten(value, {.object = [](nlohmann::json& object) {
                         object["traceId"] = "7f3a-91c2";
                         object["createdAt"] = "2026-03-01T10:00:00";
                         object["apiVersion"] = 3;
                     }});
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

//! Every number written as a Turkish text; those under `quantity` as quantities.
inline nlohmann::json numbers_as_turkish_texts(const nlohmann::json& value) {
    return rewritten(value, {.leaf = [](const nlohmann::json& leaf, std::string_view key) {
                         return leaf.is_number()
                                    ? nlohmann::json(turkish_number(leaf.get<double>(), key == "quantity"))
                                    : leaf;
                     }});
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

//! An answer with no list anywhere, which XML writes one element per key.
inline bool is_simple(const nlohmann::json& value) {
    if (value.is_array()) return false;
    if (!value.is_object()) return true;
    for (const auto& [key, member] : value.items())
        if (!is_simple(member) || key.empty() || std::isdigit(static_cast<unsigned char>(key[0])))
            return false;
    return true;
}

inline std::string xml_text(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

inline void write_xml(const std::string& name, const nlohmann::json& value, std::string& out) {
    if (value.is_array()) {
        for (const auto& element : value) write_xml(name, element, out);
        return;
    }
    out += "<" + name + ">";
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) write_xml(key, member, out);
    } else if (value.is_string()) {
        out += xml_text(value.get<std::string>());
    } else if (!value.is_null()) {
        out += value.dump();
    }
    out += "</" + name + ">";
}

//! The answer as an XML document under `root`.
inline std::string as_xml(const nlohmann::json& value, const std::string& root = "Response") {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    write_xml(root, value, out);
    return out;
}

}  // namespace velmora::testing
