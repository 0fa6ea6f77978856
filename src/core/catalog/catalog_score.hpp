#pragma once
// The catalogue text score: how well a feed text (a brand name, a category path)
// matches a catalogue label, as an integer from 0 to 100, and the two selections over a
// list of candidates built on it. Pure functions of their arguments: no database, no
// shared state, safe on any thread, never failing. Callers decide with thresholds of
// their own whether a score is a match.
//
//   auto best = catalog::best_catalog_match("Kadın Giyim > Elbise", labels, false);
//
// For many sources against one list, CatalogMatcher normalises every label once and
// gives exactly the results of the plain functions.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/results/xml_results.hpp"

namespace velmora::catalog {

//! A catalogue entry to score against: its id and its label (a name or a full path).
//! Lists are ordered; the order decides ties.
struct CatalogLabel {
    std::int64_t id = 0;
    std::string label;
};

//! The levels of a category path: "»", "/" and "|" read as ">", cut at every ">", each
//! piece trimmed of White_Space, empty pieces dropped; letter case kept. No separator
//! gives the trimmed text alone; an empty or separator-only text gives no level.
std::vector<std::string> split_catalog_path(std::string_view text);

//! Word-set similarity of two normalised texts: distinct words (split at White_Space,
//! compared byte for byte) shared ÷ distinct words of either, × 100, rounded half away
//! from zero; 0 when either has no word.
int word_overlap_percent(std::string_view a, std::string_view b);

//! A text as the score compares it: its normalised whole, its normalised leaf (the last
//! path level, or the whole text when it has no level) and their distinct words.
struct ScoredText {
    std::string whole;
    std::string leaf;
    std::vector<std::string> whole_words;   // sorted, distinct
    std::vector<std::string> leaf_words;    // sorted, distinct
    std::vector<std::string> parent_words;  // of the levels above the leaf; sorted, distinct
};

//! Normalises a text once for any number of scores.
ScoredText prepare_scored_text(std::string_view text);

//! The score of a source against a label, 0 to 100; symmetric. The whole-text mode
//! (`leaf_mode` false): 100 for equal normalised texts, 86 for equal leaves, else the
//! word overlap, at least 76 when one normalised text contains the other, raised to the
//! leaves' overlap when that is higher. The leaf mode: 100 for equal leaves or equal
//! whole texts, else the highest of the leaves' overlap, the whole texts' overlap capped
//! at 60, and 60 when one leaf contains the other; two paths whose upper levels differ
//! (each has a word there the other lacks: Erkek > Pantolon and Kadın Giyim > Pantolon)
//! score at most 60 in leaf mode, so equal leaves under other top levels are never sure.
//! An empty normalised text (whole-text mode) or leaf (leaf mode) scores 0.
int catalog_match_score(std::string_view source, std::string_view label, bool leaf_mode);
int catalog_match_score(const ScoredText& source, const ScoredText& label, bool leaf_mode);

//! The best-scoring candidate, scored in list order; of equal best scores the last one
//! wins. None only for an empty list; a list scoring 0 throughout gives its last entry.
std::optional<CatalogCandidate> best_catalog_match(std::string_view source,
                                                   std::span<const CatalogLabel> candidates, bool leaf_mode);

//! At most three candidates with a positive score: higher score first, then label in
//! byte order, then list order.
std::vector<CatalogCandidate> top_catalog_matches(std::string_view source,
                                                  std::span<const CatalogLabel> candidates, bool leaf_mode);

//! One candidate list normalised once, for scoring many sources against it with the
//! results of best_catalog_match and top_catalog_matches. Holds copies of the labels.
class CatalogMatcher {
public:
    explicit CatalogMatcher(std::span<const CatalogLabel> candidates);

    std::optional<CatalogCandidate> best(std::string_view source, bool leaf_mode) const;
    std::vector<CatalogCandidate> top(std::string_view source, bool leaf_mode) const;
    std::size_t size() const { return labels_.size(); }

private:
    std::vector<CatalogLabel> labels_;
    std::vector<ScoredText> prepared_;
};

}  // namespace velmora::catalog
