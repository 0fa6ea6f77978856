// The catalogue text score with its worked examples and edge cases, the two selections,
// and the per-table keys of the local catalogue.

#include "core/catalog/catalog_score.hpp"

#include <gtest/gtest.h>

#include "core/catalog/catalog_keys.hpp"

namespace velmora::catalog {
namespace {

TEST(CatalogScore, ScoreTable) {
    // Whole compares the full path text, Leaf passes true for the leaf argument, and Both expects
    // the same score either way.
    enum Mode { Whole, Leaf, Both };
    struct Case {
        const char* source;
        const char* label;
        Mode mode;
        int score;
    };
    // One row holds the score for both argument orders, so a pair needs no mirrored row. Where the
    // two modes differ, the pair has a row for each: "Elbise > -" against itself gives 100 as a
    // whole, but 0 by leaf because its last level is empty.
    const Case cases[] = {
        // worked examples
        {"Kadın Giyim > Elbise", "Elbise", Whole, 86},
        {"Pijama Takımları", "Pijama Takımı", Both, 100},
        {"Ev & Yaşam", "Ev ve Yaşam Ürünleri", Whole, 76},
        {"Spor Ayakkabı", "Ayakkabı", Whole, 76},
        {"Ev", "Sevgi Hediyeleri", Whole, 76},
        {"Kırmızı Elbise", "Elbise Mavi Yeşil Sarı Siyah Beyaz Mor", Whole, 13},
        {"Aksesuar > Çanta", "Kadın Çantası", Leaf, 60},
        {"Ev > Mutfak > Tencere Seti", "Ev > Mutfak > Tava", Leaf, 40},
        {"Ev > Mutfak > Tencere", "Ev > Mutfak > Tencere Seti", Leaf, 60},
        {"Oyuncak", "Kırtasiye", Both, 0},
        // empty texts and empty leaves
        {"", "Elbise", Both, 0},
        {" - / ", "Elbise", Both, 0},
        {"", "", Both, 0},
        {"Elbise > -", "Elbise > -", Leaf, 0},
        {"Elbise > -", "Elbise > -", Whole, 100},
        // case, Turkish letters, white space and separators
        {"İĞNE IŞIK ŞÖÇÜ", "igne isik socu", Both, 100},
        {"ığüşöç", "IGUSOC", Both, 100},
        {"Kadın  Giyim\tElbise", "kadin giyim elbise", Both, 100},
        {"Kadın-Giyim_Elbise", "Kadın Giyim Elbise", Both, 100},
        {"Giyim/Elbise", "Giyim Elbise", Both, 100},
        {"Giyim>Elbise", "Giyim > Elbise", Both, 100},
        // "|" and "»" split levels but only ">" "/" "-" "_" vanish from the whole text
        {"Giyim | Elbise", "Giyim > Elbise", Whole, 86},
        {"Giyim » Elbise", "Elbise", Whole, 86},
        {"Giyim » Elbise", "Elbise", Leaf, 100},
        // containment is a substring test
        {"su", "Kuşe Kağıt Susam", Whole, 76},
        // equal leaves under other upper levels are never sure; a path whose upper words hold
        // the other's, or a path without upper levels, may be
        {"Erkek/Pantolon", "Kadın Giyim > Pantolon", Leaf, 60},
        {"Erkek Giyim > Pantolon", "Kadın Giyim > Pantolon", Leaf, 60},
        {"Erkek > Spor Ayakkabı", "Kadın > Spor Ayakkabı Seti", Leaf, 60},
        {"Giyim > Kadın > Elbise", "Kadın > Elbise", Leaf, 100},
        {"Pantolon", "Kadın Giyim > Pantolon", Leaf, 100},
    };
    for (const Case& c : cases) {
        for (bool leaf : {false, true}) {
            // Skips the mode a row does not cover: a Whole row runs only with leaf false, a Leaf
            // row only with leaf true, and a Both row passes through twice.
            if ((c.mode == Whole && leaf) || (c.mode == Leaf && !leaf)) continue;
            SCOPED_TRACE(std::string(c.source) + " / " + c.label + (leaf ? " (leaf)" : " (whole)"));
            EXPECT_EQ(catalog_match_score(c.source, c.label, leaf), c.score);
            // The score may not depend on which text is the source, so every row is also run with
            // its texts exchanged.
            EXPECT_EQ(catalog_match_score(c.label, c.source, leaf), c.score) << "not symmetric";
        }
    }
}

TEST(CatalogScore, SplitsPathsAndCountsWords) {
    using Levels = std::vector<std::string>;
    EXPECT_EQ(split_catalog_path("Giyim » Kadın / Elbise"), (Levels{"Giyim", "Kadın", "Elbise"}));
    // Neighbouring separators make no empty level between them; the next line shows the same with
    // a blank in between.
    EXPECT_EQ(split_catalog_path("A >> B"), (Levels{"A", "B"}));
    EXPECT_EQ(split_catalog_path("A / > B|C"), (Levels{"A", "B", "C"}));
    // The no-break space at the end is trimmed like a plain blank, while the blank inside the
    // level stays.
    EXPECT_EQ(split_catalog_path("  Tek Seviye\u00A0"), (Levels{"Tek Seviye"}));
    EXPECT_EQ(split_catalog_path(" > / | » "), Levels{});
    EXPECT_EQ(split_catalog_path(""), Levels{});
    // Shared words over all distinct words of both texts: a and b are shared out of a, b and c, so
    // 2/3 gives 67.
    EXPECT_EQ(word_overlap_percent("a b c", "a b"), 67);
    // Repeated words count once: {a, b} against {b} shares 1 of 2, which is 50, where counting
    // every word would give less.
    EXPECT_EQ(word_overlap_percent("a a a b", "b"), 50);
    EXPECT_EQ(word_overlap_percent("", "a"), 0);
    // The union has eight words, a to g and h, with one shared: 1/8 is 12.5 and rounds up to 13.
    // Dividing by the longer text's seven words would give 14.
    EXPECT_EQ(word_overlap_percent("a b c d e f g", "a h"), 13);
}

TEST(CatalogScore, SelectionsBreakTiesByListThenLabel) {
    const std::vector<CatalogLabel> labels = {
        {1, "Giyim > Elbise"},  // 86
        {2, "Zarf"},            // 0
        {3, "elbise"},          // 100
        {4, "ELBİSE"},          // 100
        {5, "Elbise"},          // 100
    };
    auto best = best_catalog_match("Elbise", labels, false);
    ASSERT_TRUE(best);
    // Labels 3, 4 and 5 all score 100, and the single selection keeps the one latest in the list,
    // so the order of the labels decides a tie.
    EXPECT_EQ(best->id, 5);  // the last of the best
    EXPECT_EQ(best->score, 100);

    auto top = top_catalog_matches("Elbise", labels, false);
    // Four labels score above zero but three come back: the list is cut after sorting, which drops
    // "Giyim > Elbise" with its 86.
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].id, 4);  // "ELBİSE" < "Elbise" < "elbise" in bytes
    EXPECT_EQ(top[1].id, 5);
    EXPECT_EQ(top[2].id, 3);

    const std::vector<CatalogLabel> mixed = {{1, "Elbise Mavi"}, {2, "Giyim > Elbise"}, {3, "Elbise"}};
    top = top_catalog_matches("Kadın > Elbise", mixed, false);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].id, 3);  // equal leaves, 86: "Elbise" before "Giyim > Elbise"
    EXPECT_EQ(top[1].id, 2);
    EXPECT_EQ(top[2].id, 1);  // leaf overlap 50
    EXPECT_EQ(top[2].score, 50);

    const std::vector<CatalogLabel> zeros = {{7, "Zarf"}, {8, "Çanta"}};
    // The list leaves out labels that score 0, whereas the single selection below still answers
    // with one. A caller of best_catalog_match has to look at the score before using the id.
    EXPECT_TRUE(top_catalog_matches("Oyuncak", zeros, false).empty());
    best = best_catalog_match("Oyuncak", zeros, false);
    ASSERT_TRUE(best);
    EXPECT_EQ(best->id, 8);
    EXPECT_EQ(best->score, 0);
    // Only an empty label list gives no best match at all.
    EXPECT_FALSE(best_catalog_match("Oyuncak", {}, false));

    // equal scores sort by label bytes: "Çanta" after "Zarf"
    const std::vector<CatalogLabel> equal = {{1, "Çanta Ev"}, {2, "Zarf Ev"}, {3, "Abc"}};
    top = top_catalog_matches("Ev", equal, false);
    // "Abc" shares nothing with "Ev" and drops out. The other two tie, and "Z" is byte 0x5A while
    // "Ç" starts with 0xC3, so the order is not the Turkish alphabet's.
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].id, 2);
    EXPECT_EQ(top[1].id, 1);
}

// The matcher is built once from the labels and then asked many times; it has to agree with the
// plain functions in ids, scores and order, including how ties fall.
TEST(CatalogScore, MatcherGivesThePlainFunctionsResults) {
    const std::vector<CatalogLabel> labels = {
        {1, "Giyim > Kadın > Elbise"}, {2, "Ev & Yaşam"}, {3, "Ayakkabı"}, {4, "Kadın Çantası"}, {5, "Ev"}};
    const CatalogMatcher matcher(labels);
    // The empty source scores 0 against every label, which covers the case where best still
    // answers and top is empty.
    for (const char* source : {"Elbise", "Spor Ayakkabı", "Ev ve Yaşam Ürünleri", "Aksesuar > Çanta", ""}) {
        for (bool leaf : {false, true}) {
            SCOPED_TRACE(source);
            auto plain = best_catalog_match(source, labels, leaf);
            auto fast = matcher.best(source, leaf);
            ASSERT_TRUE(plain && fast);
            EXPECT_EQ(fast->id, plain->id);
            EXPECT_EQ(fast->score, plain->score);
            auto plain_top = top_catalog_matches(source, labels, leaf);
            auto fast_top = matcher.top(source, leaf);
            // An assertion rather than an expectation, because the loop below indexes both lists
            // by the plain one's size.
            ASSERT_EQ(fast_top.size(), plain_top.size());
            for (std::size_t i = 0; i < plain_top.size(); ++i) {
                EXPECT_EQ(fast_top[i].id, plain_top[i].id);
                EXPECT_EQ(fast_top[i].score, plain_top[i].score);
            }
        }
    }
}

TEST(CatalogKeys, OneKeyPerTable) {
    EXPECT_EQ(local_brand_key("  Nike \t"), "nike");
    // Brand keys are lower-cased without folding: "İ" becomes "i" followed by the combining dot
    // U+0307, so this key differs from the one of a plain "ipek".
    EXPECT_EQ(local_brand_key("İPEK"), "i\u0307pek");
    // A capital "I" becomes a dotted "i", not the Turkish "ı". The lower-case spelling "ışık"
    // therefore has another key.
    EXPECT_EQ(local_brand_key("IŞIK"), "işik");
    EXPECT_EQ(local_brand_key("Çiçek"), "çiçek");
    // The capital and the lower-case spelling of one category give two keys, "ayakkabi" and
    // "ayakkabı", as category keys keep "ı" apart from "i".
    EXPECT_EQ(local_category_key(" AYAKKABI & ÇANTA "), "ayakkabi & çanta");
    EXPECT_EQ(local_category_key("Ayakkabı & Çanta"), "ayakkabı & çanta");
    EXPECT_EQ(local_category_key("Giyim > Kadın Giyim"), "giyim > kadın giyim");
    // option and value keys take the seeded rows' folded form
    EXPECT_EQ(local_option_key(" Ağırlık "), "agirlik");
    // Folding makes both spellings of the option meet in "agirlik", unlike the brand and category
    // keys above.
    EXPECT_EQ(local_option_key("AĞIRLIK"), "agirlik");
    // Folding leaves Greek letters alone, and the lower-casing knows the word end: the last sigma
    // becomes "ς", the first one "σ".
    EXPECT_EQ(local_option_key("ΣΟΦΟΣ"), "σοφος");
    EXPECT_EQ(local_option_value_key("KIRMIZI"), "kirmizi");
    EXPECT_EQ(local_option_value_key("Düz"), "duz");
    EXPECT_EQ(local_option_value_key("Çizgili"), "cizgili");
    EXPECT_EQ(local_option_value_key("XS"), "xs");
}

}  // namespace
}  // namespace velmora::catalog
