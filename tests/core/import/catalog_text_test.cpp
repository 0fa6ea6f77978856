// Turkish folding, category word normalisation and count order.

#include "core/import/catalog_text.hpp"

#include <gtest/gtest.h>

namespace velmora::import {
namespace {

// Checks Turkish folding, category word normalisation and ordering by count against literal
// tables. Folding and normalising both run on the same raw input, so a row shows what the second
// step changes beyond the first. Two further checks tie different spellings of one word to the
// same normalised form.
TEST(CatalogText, FoldsAndNormalises) {
    struct Case {
        std::string input, folded, normalised;
    };
    // "Fantazi & Şortlu Takımı" folds to "fantazi & sortlu takimi" and normalises to "fantezi ve
    // sort takim". Replacement also happens inside a word: "takimlarimiz" loses "lari" and ends as
    // "takimmiz".
    const Case cases[] = {
        {"ÇİÇEK Desenli", "cicek desenli", "cicek desenli"},
        {"Işıklı KIRMIZI", "isikli kirmizi", "isikli kirmizi"},
        {"ÂLÂ Şapka", "âlâ sapka", "âlâ sapka"},
        {"Kadın İç Giyim > Sütyen Takımları", "kadin ic giyim > sutyen takimlari",
         "kadin ic giyim sutyen takim"},
        {"Fantazi & Şortlu Takımı", "fantazi & sortlu takimi", "fantezi ve sort takim"},
        {"Ev-Yaşam/Mutfak_Gereçleri", "ev-yasam/mutfak_gerecleri", "ev yasam mutfak gerecleri"},
        {"Sütyen Takımı", "sutyen takimi", "sutyen takim"},
        {"Pijama Takımlarımız", "pijama takimlarimiz", "pijama takimmiz"},
        {"Bebek»Oyuncak", "bebek»oyuncak", "bebek»oyuncak"},
        {"İSTANBUL", "istanbul", "istanbul"},
        {"istanbul", "istanbul", "istanbul"},
        {"", "", ""},
        {" - / _ > ", " - / _ > ", ""},
        {"fantazisi", "fantazisi", "fantezisi"},
        {"Ev  &  Yaşam", "ev  &  yasam", "ev ve yasam"},
        {"a|b, c.d", "a|b, c.d", "a|b, c.d"},
        {"  Kırmızı  Elbise ", "  kirmizi  elbise ", "kirmizi elbise"},
        {"A\u00A0B\u3000\tC\n", "a\u00A0b\u3000\tc\n", "a b c"},
        {"Ğ Ü Ş Ö Ç", "g u s o c", "g u s o c"},
        {"x&y", "x&y", "x ve y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(fold_turkish(c.input), c.folded);
        EXPECT_EQ(normalize_category_words(c.input), c.normalised);
    }
    EXPECT_EQ(normalize_category_words("KIRMIZI"), normalize_category_words("Kırmızı"));
    EXPECT_EQ(normalize_category_words("kirmizi"), normalize_category_words("Kırmızı"));
}

TEST(CatalogText, SortsByCountThenText) {
    using List = std::vector<std::pair<std::string, std::uint64_t>>;
    EXPECT_EQ(sort_texts_by_count({{"Beden", 3}, {"Renk", 5}, {"Ağırlık", 3}}),
              (List{{"Renk", 5}, {"Ağırlık", 3}, {"Beden", 3}}));
    EXPECT_EQ(sort_texts_by_count({}), List{});
    EXPECT_EQ(sort_texts_by_count({{"x", 1}}), (List{{"x", 1}}));
    // Equal counts fall back to the bytes of the text: Z (0x5A) precedes a (0x61), a precedes the
    // longer ab, and Ç comes last because its UTF-8 form starts with 0xC3.
    EXPECT_EQ(sort_texts_by_count({{"ab", 2}, {"a", 2}, {"Z", 2}, {"Ç", 2}}),
              (List{{"Z", 2}, {"a", 2}, {"ab", 2}, {"Ç", 2}}));
}

}  // namespace
}  // namespace velmora::import
