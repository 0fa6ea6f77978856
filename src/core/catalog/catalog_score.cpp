/*
 * Scores one text against another by first reducing each to a ScoredText, which holds a normalised
 * whole, a normalised leaf and sorted word lists, and then comparing those parts only. Both the
 * one-shot functions and CatalogMatcher end in the same two loops, best_of and top_of, so they
 * rank alike; they differ only in when the labels are prepared. Labels and prepared texts travel
 * as two parallel lists, where index i must mean the same entry in both. The word lists must stay
 * sorted and distinct, because the overlap count and the branch test rely on it.
 */
#include "core/catalog/catalog_score.hpp"

#include <algorithm>
#include <cmath>

#include "core/import/catalog_text.hpp"
#include "platform/text.hpp"

namespace velmora::catalog {
namespace {

constexpr int kEqual = 100;
// A fixed score rather than a limit: in whole-text mode, equal leaves return it at once, even
// where the word overlap would come out higher.
constexpr int kEqualLeaves = 86;
constexpr int kContainedFloor = 76;
// Serves both as ceiling and as floor in leaf mode: whole-text overlap and differing branches
// cannot score above it, while a leaf contained in the other cannot score below it.
constexpr int kLeafModeCap = 60;

// Distinct words of a text split at White_Space, sorted by bytes.
std::vector<std::string> distinct_words(std::string_view text) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    std::size_t word_start = std::string_view::npos;
    while (pos < text.size()) {
        const std::size_t at = pos;
        // Decoding moves pos past the character, so its first byte is kept in `at` beforehand; a
        // word must end there, before the white space.
        const char32_t cp = text::next_code_point(text, pos);
        if (text::is_white_space(cp)) {
            if (word_start != std::string_view::npos)
                words.emplace_back(text.substr(word_start, at - word_start));
            word_start = std::string_view::npos;
        } else if (word_start == std::string_view::npos) {
            word_start = at;
        }
    }
    // A text that doesn't end in white space still has its last word open here.
    if (word_start != std::string_view::npos) words.emplace_back(text.substr(word_start));
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

// Counts shared words in one merge pass over both lists, which works only because both are sorted
// by the same byte order and hold no duplicates. For {a, b, c} and {b, c, d}, 2 words are shared
// out of 3 + 3 - 2 = 4, giving 50. The early return also keeps the divisor above zero.
int overlap_of_sets(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.empty() || b.empty()) return 0;
    std::size_t shared = 0;
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
        const int order = i->compare(*j);
        if (order == 0) {
            ++shared;
            ++i;
            ++j;
        } else if (order < 0) {
            ++i;
        } else {
            ++j;
        }
    }
    const std::size_t all = a.size() + b.size() - shared;
    return static_cast<int>(std::round(static_cast<double>(shared) / static_cast<double>(all) * 100.0));
}

// True when each word list has a word the other lacks (both sorted and distinct).
bool each_has_own_word(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    // A text with a single level has no parent words, so it never counts as lying in another
    // branch.
    if (a.empty() || b.empty()) return false;
    const auto lacks = [](const std::vector<std::string>& from, const std::vector<std::string>& in) {
        return std::any_of(from.begin(), from.end(), [&](const std::string& word) {
            return !std::binary_search(in.begin(), in.end(), word);
        });
    };
    return lacks(a, b) && lacks(b, a);
}

// An empty text is found inside every text, so callers rule out empty ones first. The test works
// on bytes, not words, so "elbise" is also found in "elbiseler".
bool either_contains(std::string_view a, std::string_view b) {
    return a.find(b) != std::string_view::npos || b.find(a) != std::string_view::npos;
}

// Higher score first, then label bytes; std::stable_sort keeps list order beyond that.
bool ranks_before(const CatalogCandidate& a, const CatalogCandidate& b) {
    if (a.score != b.score) return a.score > b.score;
    return a.label < b.label;
}

std::optional<CatalogCandidate> best_of(const ScoredText& source, std::span<const CatalogLabel> labels,
                                        std::span<const ScoredText> prepared, bool leaf_mode) {
    std::optional<CatalogCandidate> best;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const int score = catalog_match_score(source, prepared[i], leaf_mode);
        // With >= a later equal score replaces the earlier one; the !best test lets the first
        // entry in whatever it scores.
        if (!best || score >= best->score) best = CatalogCandidate{labels[i].id, labels[i].label, score};
    }
    return best;
}

std::vector<CatalogCandidate> top_of(const ScoredText& source, std::span<const CatalogLabel> labels,
                                     std::span<const ScoredText> prepared, bool leaf_mode) {
    std::vector<CatalogCandidate> kept;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const int score = catalog_match_score(source, prepared[i], leaf_mode);
        if (score > 0) kept.push_back(CatalogCandidate{labels[i].id, labels[i].label, score});
    }
    // Sorting comes before the cut to three, so a strong entry late in the list still gets in.
    std::stable_sort(kept.begin(), kept.end(), ranks_before);
    if (kept.size() > 3) kept.resize(3);
    return kept;
}

std::vector<ScoredText> prepare_all(std::span<const CatalogLabel> labels) {
    std::vector<ScoredText> prepared;
    prepared.reserve(labels.size());
    for (const CatalogLabel& label : labels) prepared.push_back(prepare_scored_text(label.label));
    return prepared;
}

}  // namespace

std::vector<std::string> split_catalog_path(std::string_view input) {
    std::string text(input);
    // The "»" takes several bytes in UTF-8 and needs a text replacement, whereas "/" and "|" are
    // single bytes that can be swapped in place.
    text::replace_all(text, "»", ">");
    std::replace(text.begin(), text.end(), '/', '>');
    std::replace(text.begin(), text.end(), '|', '>');
    std::vector<std::string> levels;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('>', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view piece = text::trim(std::string_view(text).substr(start, end - start));
        if (!piece.empty()) levels.emplace_back(piece);
        // After the last piece end equals the text size, so start passes it and the loop stops; an
        // empty text runs the loop once and adds nothing.
        start = end + 1;
    }
    return levels;
}

int word_overlap_percent(std::string_view a, std::string_view b) {
    return overlap_of_sets(distinct_words(a), distinct_words(b));
}

ScoredText prepare_scored_text(std::string_view text) {
    ScoredText out;
    out.whole = import::normalize_category_words(text);
    // Levels are cut from the raw text and normalised one by one, so the leaf does not depend on
    // separators surviving normalisation.
    std::vector<std::string> levels = split_catalog_path(text);
    out.leaf = import::normalize_category_words(levels.empty() ? text : std::string_view(levels.back()));
    out.whole_words = distinct_words(out.whole);
    out.leaf_words = distinct_words(out.leaf);
    if (levels.size() > 1) {
        std::string parents;
        for (std::size_t i = 0; i + 1 < levels.size(); ++i) {
            parents += import::normalize_category_words(levels[i]);
            // The space keeps the last word of one level from fusing with the first word of the
            // next.
            parents += ' ';
        }
        out.parent_words = distinct_words(parents);
    }
    return out;
}

int catalog_match_score(const ScoredText& a, const ScoredText& b, bool leaf_mode) {
    if (leaf_mode) {
        if (a.leaf.empty() || b.leaf.empty()) return 0;
        // Equal wholes are settled before the branch test, so that test cannot pull them down to
        // 60.
        if (!a.whole.empty() && a.whole == b.whole) return kEqual;
        // Parent words {giyim} and {giyim, kadın} are not different branches, since only the
        // second has a word of its own; {erkek} and {giyim, kadın} are.
        const bool other_branch = each_has_own_word(a.parent_words, b.parent_words);
        if (a.leaf == b.leaf) return other_branch ? kLeafModeCap : kEqual;
        int score = overlap_of_sets(a.leaf_words, b.leaf_words);
        // Shared upper levels alone cannot make a strong match: a leaf overlap of 33 with a whole
        // overlap of 75 gives 60, while a leaf overlap of 67 stays 67.
        score = std::max(score, std::min(overlap_of_sets(a.whole_words, b.whole_words), kLeafModeCap));
        if (either_contains(a.leaf, b.leaf)) score = std::max(score, kLeafModeCap);
        // The cap comes last because the leaf overlap may exceed it: 67 across differing branches
        // becomes 60.
        return other_branch ? std::min(score, kLeafModeCap) : score;
    }
    if (a.whole.empty() || b.whole.empty()) return 0;
    if (a.whole == b.whole) return kEqual;
    const bool leaves = !a.leaf.empty() && !b.leaf.empty();
    if (leaves && a.leaf == b.leaf) return kEqualLeaves;
    // Texts with the same words in another order are not equal above, yet they reach 100 here.
    int score = overlap_of_sets(a.whole_words, b.whole_words);
    // With 2 shared words of 4 the overlap is 50, but if the shorter text appears whole inside the
    // longer one the score rises to 76.
    if (either_contains(a.whole, b.whole)) score = std::max(score, kContainedFloor);
    if (leaves) score = std::max(score, overlap_of_sets(a.leaf_words, b.leaf_words));
    return score;
}

int catalog_match_score(std::string_view source, std::string_view label, bool leaf_mode) {
    return catalog_match_score(prepare_scored_text(source), prepare_scored_text(label), leaf_mode);
}

std::optional<CatalogCandidate> best_catalog_match(std::string_view source,
                                                   std::span<const CatalogLabel> candidates, bool leaf_mode) {
    return best_of(prepare_scored_text(source), candidates, prepare_all(candidates), leaf_mode);
}

std::vector<CatalogCandidate> top_catalog_matches(std::string_view source,
                                                  std::span<const CatalogLabel> candidates, bool leaf_mode) {
    return top_of(prepare_scored_text(source), candidates, prepare_all(candidates), leaf_mode);
}

// Both members are built from the same span in the same order, which keeps their indexes aligned;
// changing one later without the other would pair scores with wrong labels.
CatalogMatcher::CatalogMatcher(std::span<const CatalogLabel> candidates)
    : labels_(candidates.begin(), candidates.end()), prepared_(prepare_all(candidates)) {}

std::optional<CatalogCandidate> CatalogMatcher::best(std::string_view source, bool leaf_mode) const {
    return best_of(prepare_scored_text(source), labels_, prepared_, leaf_mode);
}

std::vector<CatalogCandidate> CatalogMatcher::top(std::string_view source, bool leaf_mode) const {
    return top_of(prepare_scored_text(source), labels_, prepared_, leaf_mode);
}

}  // namespace velmora::catalog
