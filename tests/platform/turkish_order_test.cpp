// Turkish alphabetical order of names.

#include "platform/turkish_order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace velmora::text {
namespace {

bool before(const std::string& a, const std::string& b) { return compare_turkish(a, b) < 0; }

TEST(TurkishOrder, SortsByTheTurkishAlphabetNotByBytes) {
    std::vector<std::string> names = {"Ünlü", "Şahin", "Zara", "Öztürk", "İpek", "Işık", "Çağdaş", "Güneş",
                                      "ılık", "Cem",   "Gül",  "Oya",    "Sude", "Uğur", "ipek"};
    std::sort(names.begin(), names.end(), before);
    EXPECT_EQ(names,
              (std::vector<std::string>{"Cem", "Çağdaş", "Gül", "Güneş", "ılık", "Işık", "ipek", "İpek",
                                        "Oya", "Öztürk", "Sude", "Şahin", "Uğur", "Ünlü", "Zara"}));
}

TEST(TurkishOrder, PathsSortByTheirLevelsAndTheOrderIsTotal) {
    const std::vector<std::pair<std::string, std::string>> ordered = {
        {"Aksesuar > Çanta", "Aksesuar > Eşarp"},
        {"Aksesuar", "Aksesuar > Çanta"},
        {"Aksesuar > Zincir", "Aksesuarlar"},
        {"ğ", "h"},
        {"ş", "t"},
        {"abc", "ABC"},  // case last, but never equal
    };
    for (const auto& [a, b] : ordered) {
        EXPECT_LT(compare_turkish(a, b), 0) << a << " / " << b;
        EXPECT_GT(compare_turkish(b, a), 0) << a << " / " << b;
    }
    EXPECT_EQ(compare_turkish("Çanta", "Çanta"), 0);
    EXPECT_NE(compare_turkish("a\xFF", "a\xFE"), 0);  // invalid bytes still order
}

}  // namespace
}  // namespace velmora::text
