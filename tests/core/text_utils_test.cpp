/*
 * Pins down the helpers for optional text: an absent path stays absent, blank text becomes absent,
 * and only the trimming helper changes the text it keeps.
 */
#include "core/text_utils.hpp"

#include <gtest/gtest.h>

using namespace velmora;

TEST(TextUtils, OptionalTextHelpers) {
    EXPECT_EQ(join_category_path(std::string("Giyim > Kadın"), "Elbise"), "Giyim > Kadın > Elbise");
    EXPECT_EQ(join_category_path(std::nullopt, "Elbise"), std::nullopt);
    EXPECT_EQ(non_blank(std::nullopt), std::nullopt);
    EXPECT_EQ(non_blank(std::string("")), std::nullopt);
    EXPECT_EQ(non_blank(std::string("   ")), std::nullopt);
    // Two no-break spaces in UTF-8 count as blank too.
    EXPECT_EQ(non_blank(std::string("\xC2\xA0\xC2\xA0")), std::nullopt);
    EXPECT_EQ(non_blank(std::string(" INV-1 ")), " INV-1 ");
    EXPECT_EQ(non_empty_trimmed_text(std::string(" INV-1 ")), "INV-1");
    EXPECT_EQ(non_empty_trimmed_text(std::string("   ")), std::nullopt);
}
