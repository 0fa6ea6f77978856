#include "core/marketplaces/answer_keys.hpp"

#include "platform/text.hpp"

namespace velmora::marketplace {

namespace {

bool is_ascii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool is_small(char c) { return c >= 'a' && c <= 'z'; }
bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The key with Turkish letters folded to ASCII, case kept where the letter has none in
// ASCII ("Oranı" → "Orani"); ASCII keys as they are.
std::string ascii_letters(std::string_view key) {
    if (is_ascii(key)) return std::string(key);
    std::string out;
    std::size_t pos = 0;
    while (pos < key.size()) {
        const std::size_t start = pos;
        text::next_code_point(key, pos);
        const std::string_view piece = key.substr(start, pos - start);
        if (piece.size() == 1) {
            out += piece;
            continue;
        }
        const std::string folded = text::fold_turkish(piece);
        const bool capital = text::to_lower(piece) != piece;
        for (const char c : folded) out += capital && is_small(c) ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return out;
}

}  // namespace

std::string fold_key(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (const char c : ascii_letters(key))
        if (is_small(c) || is_digit(c))
            out += c;
        else if (is_capital(c))
            out += text::ascii_lower(c);
    return out;
}

std::vector<std::string> key_words(std::string_view key) {
    const std::string letters = ascii_letters(key);
    std::vector<std::string> words;
    std::string word;
    const auto close = [&] {
        if (!word.empty()) words.push_back(std::move(word));
        word.clear();
    };
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const char c = letters[i];
        if (!is_small(c) && !is_capital(c) && !is_digit(c)) {
            close();
            continue;
        }
        if (is_capital(c) && i > 0) {
            const char before = letters[i - 1];
            const bool next_small = i + 1 < letters.size() && is_small(letters[i + 1]);
            if (is_small(before) || is_digit(before) || (is_capital(before) && next_small)) close();
        }
        word += text::ascii_lower(c);
    }
    close();
    return words;
}

FoldedMembers::FoldedMembers(const Json& object) {
    if (!object.is_object()) return;
    members_.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!it.value().is_null()) members_.push_back({fold_key(it.key()), it.key(), &it.value()});
}

const Json* FoldedMembers::find(Keys keys) const {
    for (const std::string_view key : keys) {
        const std::string folded = fold_key(key);
        for (const Member& member : members_)
            if (member.folded == folded) return member.value;
    }
    return nullptr;
}

}  // namespace velmora::marketplace
