/*
 * Folds the text, peels rate words and percent signs off the front and then the back, and gives
 * what remains to the number reader. The figure is then refused, scaled up as a fraction or kept,
 * with at most one warning set. Folding serves only the matching; warnings quote the text as the
 * feed wrote it.
 */
#include "core/import/feed_rates.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/import/feed_numbers.hpp"
#include "platform/text.hpp"

namespace velmora::import {

namespace {

// Words and signs a rate may carry before or after its figure, folded; a longer one before
// a shorter one it begins with.
constexpr std::string_view kRateWords[] = {"kdv orani", "kdv", "vergi orani", "vergi", "vat rate", "vat",
                                           "tax rate",  "tax", "orani",       "oran",  "yuzde",    "%"};

bool is_word_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Strips one rate word at the start (or end) of `text`, with the blanks and colons beside it.
bool strip_rate_word(std::string_view& text, bool at_end) {
    for (const std::string_view word : kRateWords) {
        if (text.size() < word.size()) continue;
        const std::size_t at = at_end ? text.size() - word.size() : 0;
        if (text.substr(at, word.size()) != word) continue;
        // A word ends where a letter does not follow it ("kdvli" is no "kdv").
        if (word != "%") {
            // Marks the edge of the word that faces the rest of the text: the neighbour is at
            // beside - 1 for a word at the end, at beside for one at the start.
            const std::size_t beside = at_end ? at : word.size();
            if (at_end ? beside > 0 && is_word_letter(text[beside - 1])
                       : beside < text.size() && is_word_letter(text[beside]))
                continue;
        }
        // "kdv orani: 18" loses the word, then the colon, then the blank, and leaves "18".
        text = at_end ? text.substr(0, at) : text.substr(word.size());
        while (!text.empty() && (at_end ? text.back() : text.front()) == ':')
            at_end ? text.remove_suffix(1) : text.remove_prefix(1);
        text = text::trim(text);
        return true;
    }
    return false;
}

std::string quoted(std::string_view text) {
    std::string shown(text::trim(text));
    if (text::code_point_count(shown) > 40) {
        std::size_t pos = 0;
        // Steps by code point, so the cut does not split a UTF-8 sequence.
        for (int i = 0; i < 40; ++i) text::next_code_point(shown, pos);
        shown.resize(pos);
        shown += "…";
    }
    return shown;
}

std::string percent(double rate) { return fmt::format("%{}", rate); }

}  // namespace

FeedRate read_feed_rate(std::string_view value) {
    const std::string folded = text::fold_turkish(text::trim(value));
    std::string_view text = folded;
    // Each call takes one word, so "kdv %18" is stripped in two rounds.
    while (strip_rate_word(text, false)) {
    }
    while (strip_rate_word(text, true)) {
    }
    // Read as a measure, a lone mark before three digits is a decimal mark: "18,000" is 18, not
    // 18000.
    const auto number = text.empty() ? std::nullopt : read_feed_number(text, NumberKind::measure);
    FeedRate read;
    if (!number || number->currency || number->value < 0 || number->value > 100) {
        read.warning = fmt::format("KDV oranı okunamadı: \"{}\"; oran kaydedilmedi.", quoted(value));
        return read;
    }
    double rate = number->value;
    if (rate > 0 && rate < 1) {
        // 0.185 becomes 1850 and then 18.5; the rounding drops binary residue beyond two decimals.
        // 0 and 1 stay out of this branch because they are rates themselves.
        rate = std::round(rate * 10000) / 100;
        read.warning = fmt::format("KDV oranı \"{}\" kesir olarak yazılmış sayıldı; {} alındı.",
                                   quoted(value), percent(rate));
    } else if (std::none_of(std::begin(kTurkishVatRates), std::end(kTurkishVatRates),
                            [rate](double known) { return std::fabs(known - rate) < 1e-9; })) {
        // The figure is kept all the same; the warning only names it.
        read.warning = fmt::format(
            "KDV oranı \"{}\" Türkiye'de uygulanan oranlardan (0, 1, 8, 10, 18, 20) değil; {} "
            "olarak alındı.",
            quoted(value), percent(rate));
    }
    read.rate = rate;
    return read;
}

}  // namespace velmora::import
