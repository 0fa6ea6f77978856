/*
 * Each rewrite takes a JSON value and returns a new one, so rewrites can be chained by handing one
 * result to the next. The number and boolean rewrites only supply a lambda to `map_values`, which
 * does the recursion and keeps keys and order. Restyling keys, reversing lists and adding keys
 * change the containers themselves, so those functions walk the tree on their own. XML is the last
 * step of a chain because it yields text: `as_xml` does not check its input, so a caller asks
 * `is_simple` first.
 */
#pragma once
// Rewrites of a marketplace answer that keep its meaning: its keys in another casing, the
// whole wrapped under an envelope, numbers written as texts and back, booleans as 0/1 or
// "true", lists reversed, unknown keys added, and a simple answer written as XML. The
// answer reader's tests ask the same verdict of each; the fakes answer in these forms.

#include <cctype>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::testing {

enum class KeyStyle { camel, pascal, snake, upper };

//! The words of a key: split at separators and where a lower-case letter meets a capital.
inline std::vector<std::string> key_words(std::string_view key) {
    // Starting with one empty word keeps `words.back()` valid from the first character; if it is
    // still empty at the end, it is dropped.
    std::vector<std::string> words(1);
    for (std::size_t i = 0; i < key.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(key[i]);
        if (c == '_' || c == '-' || c == ' ') {
            // A run of separators opens one word only, and a leading one opens none: "_order__id"
            // gives "order", "id".
            if (!words.back().empty()) words.emplace_back();
            continue;
        }
        const bool capital = c >= 'A' && c <= 'Z';
        // Reads the key itself, not the lowered word, so a run of capitals stays together:
        // "orderID" gives "order", "id", while "XMLFeed" stays the one word "xmlfeed".
        const bool after_lower = i > 0 && std::islower(static_cast<unsigned char>(key[i - 1]));
        if (capital && after_lower && !words.back().empty()) words.emplace_back();
        // Bytes from 0x80 up are parts of UTF-8 letters and are copied unchanged.
        words.back() += static_cast<char>(c < 0x80 ? std::tolower(c) : c);
    }
    if (words.back().empty()) words.pop_back();
    return words;
}

// Joins the lower-case words of `key_words` again, whatever style the key came in: "order_lineId"
// becomes "orderLineId", "OrderLineId", "order_line_id" or "ORDER_LINE_ID".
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
    // An empty key, or one made of separators alone, has no words and is kept as it is.
    return out.empty() ? std::string(key) : out;
}

//! Applies `leaf` to every scalar and `object` to every object, bottom up.
template <typename Leaf>
nlohmann::json map_values(const nlohmann::json& value, const Leaf& leaf) {
    if (value.is_object()) {
        nlohmann::json out = nlohmann::json::object();
        for (const auto& [key, member] : value.items()) out[key] = map_values(member, leaf);
        return out;
    }
    if (value.is_array()) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& element : value) out.push_back(map_values(element, leaf));
        return out;
    }
    // Null arrives here too, so a leaf rewrite has to hand back unchanged whatever it does not
    // handle.
    return leaf(value);
}

// Two keys of one object that restyle to the same name, such as "order_id" and "orderId", end up
// as one member holding the value visited last.
inline nlohmann::json restyle_keys(const nlohmann::json& value, KeyStyle style) {
    if (value.is_object()) {
        nlohmann::json out = nlohmann::json::object();
        for (const auto& [key, member] : value.items())
            out[restyle_key(key, style)] = restyle_keys(member, style);
        return out;
    }
    if (value.is_array()) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& element : value) out.push_back(restyle_keys(element, style));
        return out;
    }
    return value;
}

// Wraps from the last name to the first, so the first ends up outermost: {"a", "b"} gives {"a":
// {"b": value}}. With no names the value comes back bare.
inline nlohmann::json wrapped(nlohmann::json value, const std::vector<std::string>& envelopes) {
    for (auto it = envelopes.rbegin(); it != envelopes.rend(); ++it) value = nlohmann::json{{*it, value}};
    return value;
}

// Integers only: 12 becomes "12", while 12.5 stays a number.
inline nlohmann::json numbers_as_texts(const nlohmann::json& value) {
    return map_values(value, [](const nlohmann::json& leaf) {
        return leaf.is_number_integer() ? nlohmann::json(leaf.dump()) : leaf;
    });
}

//! Texts of plain digits (no leading zero) as numbers.
inline nlohmann::json digit_texts_as_numbers(const nlohmann::json& value) {
    return map_values(value, [](const nlohmann::json& leaf) {
        if (!leaf.is_string()) return leaf;
        const std::string& text = leaf.get_ref<const std::string&>();
        // At most 15 digits keeps `std::stoll` within range, so a 16-digit code stays a text. A
        // lone "0" counts as a leading zero and stays a text as well.
        const bool digits = !text.empty() && text.size() < 16 && text[0] != '0' &&
                            text.find_first_not_of("0123456789") == std::string::npos;
        return digits ? nlohmann::json(std::stoll(text)) : leaf;
    });
}

inline nlohmann::json booleans_as_numbers(const nlohmann::json& value) {
    return map_values(value, [](const nlohmann::json& leaf) {
        return leaf.is_boolean() ? nlohmann::json(leaf.get<bool>() ? 1 : 0) : leaf;
    });
}

inline nlohmann::json booleans_as_texts(const nlohmann::json& value) {
    return map_values(value, [](const nlohmann::json& leaf) {
        return leaf.is_boolean() ? nlohmann::json(leaf.get<bool>() ? "true" : "false") : leaf;
    });
}

// Inner lists are reversed along with the outer one: [[1, 2], [3]] becomes [[3], [2, 1]].
inline nlohmann::json lists_reversed(const nlohmann::json& value) {
    if (value.is_object()) {
        nlohmann::json out = nlohmann::json::object();
        for (const auto& [key, member] : value.items()) out[key] = lists_reversed(member);
        return out;
    }
    if (value.is_array()) {
        nlohmann::json out = nlohmann::json::array();
        for (auto it = value.rbegin(); it != value.rend(); ++it) out.push_back(lists_reversed(*it));
        return out;
    }
    return value;
}

//! Keys no marketplace gives a meaning to, in every object.
inline nlohmann::json with_unknown_keys(const nlohmann::json& value) {
    if (value.is_array()) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& element : value) out.push_back(with_unknown_keys(element));
        return out;
    }
    if (!value.is_object()) return value;
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, member] : value.items()) out[key] = with_unknown_keys(member);
    // Set after the copy, so a member that already has one of these names is replaced.
    out["traceId"] = "7f3a-91c2";
    out["createdAt"] = "2026-03-01T10:00:00";
    out["apiVersion"] = 3;
    return out;
}

//! An answer with no list anywhere, which XML writes one element per key.
inline bool is_simple(const nlohmann::json& value) {
    // An empty list is refused as well, since `write_xml` would leave no trace of it.
    if (value.is_array()) return false;
    if (!value.is_object()) return true;
    // An XML element name can be neither empty nor start with a digit, and one such key at any
    // depth rules out the whole answer.
    for (const auto& [key, member] : value.items())
        if (!is_simple(member) || key.empty() || std::isdigit(static_cast<unsigned char>(key[0])))
            return false;
    return true;
}

// Escapes in one pass, so the ampersand of an escape just written is not escaped again. Quotes may
// stay as they are because the text goes between tags, not into attributes.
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

// A list has no element of its own; its name is repeated for each entry, so "a" with [1, 2] gives
// <a>1</a><a>2</a>. Null and the empty text both give an empty element.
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
