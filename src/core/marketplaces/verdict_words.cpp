#include "core/marketplaces/verdict_words.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "platform/text.hpp"

namespace velmora::marketplace {

namespace {

// Folded forms. "failurereason(s)" is the key name of a refusal's reasons written into a
// message; "completed" and "done" close a batch without saying more of its items.
constexpr std::array<std::string_view, 12> kRefusalWords = {
    "fail",     "failed", "failure", "failurereason", "failurereasons", "reject",
    "rejected", "error",  "hata",    "hatali",        "basarisiz",      "reddedildi"};
constexpr std::array<std::string_view, 8> kAcceptanceWords = {
    "success", "succeeded", "successful", "accepted", "basarili", "completed", "complete", "done"};

bool is_word_byte(unsigned char c) {
    // Letters beyond ASCII stay inside their word: folding leaves only those it does not know.
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c >= 0x80;
}

template <std::size_t N>
bool is_one_of(std::string_view word, const std::array<std::string_view, N>& words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

}  // namespace

VerdictWord verdict_of_words(std::string_view text) {
    const std::string folded = text::fold_turkish(text);
    bool accepted = false;
    std::size_t i = 0;
    while (i < folded.size()) {
        while (i < folded.size() && !is_word_byte(static_cast<unsigned char>(folded[i]))) ++i;
        const std::size_t start = i;
        while (i < folded.size() && is_word_byte(static_cast<unsigned char>(folded[i]))) ++i;
        const std::string_view word(folded.data() + start, i - start);
        if (word.empty()) continue;
        if (is_one_of(word, kRefusalWords)) return VerdictWord::refused;
        accepted = accepted || is_one_of(word, kAcceptanceWords);
    }
    return accepted ? VerdictWord::accepted : VerdictWord::none;
}

bool has_refusal_word(std::string_view text) { return verdict_of_words(text) == VerdictWord::refused; }

}  // namespace velmora::marketplace
