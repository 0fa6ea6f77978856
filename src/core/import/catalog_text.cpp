/*
 * Builds comparison keys from category-like texts and ranks counted texts. A key is made by
 * folding the input, unifying a few word forms in the folded copy, then rebuilding it in one pass
 * that settles the spacing. The ranking is independent of the keys and consumes the map it is
 * given.
 */
#include "core/import/catalog_text.hpp"

#include <algorithm>

#include "platform/text.hpp"

namespace velmora::import {
namespace {

using text::replace_all;

bool is_separator(char c) { return c == '-' || c == '_' || c == '/' || c == '>'; }

}  // namespace

std::string normalize_category_words(std::string_view input) {
    std::string folded = fold_turkish(input);
    // These patterns are spelled in folded letters, so they must run after the folding.
    replace_all(folded, "fantazi", "fantezi");
    replace_all(folded, "sortlu", "sort");
    replace_all(folded, "takimlari", "takim");
    replace_all(folded, "takimi", "takim");

    // One pass: "&" as " ve ", separators as spaces, White_Space runs collapsed.
    std::string out;
    out.reserve(folded.size());
    // A space is only owed here and is written before the next piece, so leading and trailing
    // separators leave nothing: "a > b&c-" gives "a b ve c".
    bool pending_space = false;
    const auto put_word_char = [&](std::string_view piece) {
        if (pending_space && !out.empty()) out.push_back(' ');
        pending_space = false;
        out.append(piece);
    };
    std::size_t pos = 0;
    while (pos < folded.size()) {
        const char c = folded[pos];
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            ++pos;
            if (c == '&') {
                // Set on both sides of "ve", so it stands as its own word even in "b&c".
                pending_space = true;
                put_word_char("ve");
                pending_space = true;
            } else if (is_separator(c) || text::is_white_space(byte)) {
                pending_space = true;
            } else {
                put_word_char(std::string_view(&folded[pos - 1], 1));
            }
            continue;
        }
        const std::size_t start = pos;
        const char32_t cp = text::next_code_point(folded, pos);
        if (text::is_white_space(cp)) {
            pending_space = true;
        } else {
            put_word_char(std::string_view(folded).substr(start, pos - start));
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::uint64_t>> sort_texts_by_count(TextCounts counts) {
    std::vector<std::pair<std::string, std::uint64_t>> list;
    list.reserve(counts.size());
    while (!counts.empty()) {
        // Map keys are const in place; extracting the node lets the string be moved out.
        auto node = counts.extract(counts.begin());
        list.emplace_back(std::move(node.key()), node.mapped());
    }
    // The list arrives in byte order and stability keeps it for ties: a=2, b=5, c=2 gives b, a, c.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return list;
}

}  // namespace velmora::import
