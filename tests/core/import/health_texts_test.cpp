// Explanations and actions of health-report issues.

#include "core/import/health_texts.hpp"

#include <gtest/gtest.h>

namespace velmora::import {
namespace {

// The issue type is looked up exactly as written. A type that is not known gets a general
// explanation and a general action instead of an error or an empty text.
TEST(HealthTexts, TextsByIssueType) {
    EXPECT_EQ(product_issue_explanation("category"),
              "Ürün kategorisi Velmora kategori eşleştirmesinde onaylı değil.");
    EXPECT_EQ(issue_action_label("brand"), "Marka eşleştirmeyi aç.");
    EXPECT_EQ(issue_action_label("image"), "Ürün görsellerini kontrol et.");
    EXPECT_EQ(product_issue_explanation("price"), "Varyant satış fiyatı boş veya sıfır.");
    EXPECT_EQ(issue_action_label("barcode"), "Barkod alan eşleştirmesini veya varyant barkodunu düzelt.");
    // Near misses take the general texts: a capital letter, a trailing space and the empty string
    // are neither folded nor trimmed into a known type.
    for (const char* type : {"Category", "unknown", "", "price "}) {
        EXPECT_EQ(product_issue_explanation(type), "Ürün katalog hazırlığı için eksik bilgi içeriyor.")
            << type;
        EXPECT_EQ(issue_action_label(type), "Ürün detayını kontrol et.") << type;
    }
}

TEST(HealthTexts, RowsBecomeIssuesInOrder) {
    // The rows are filled by position, and SKU and barcode are neighbours of the same kind. One
    // row has just the first and the other just the second, so an exchange of the two would be
    // caught.
    std::vector<HealthReportRow> rows{{"price", 7, "Elbise", "SKU-1", std::nullopt, "Giyim", "Marka"},
                                      {"Brand", 3, "Ceket", std::nullopt, "869", std::nullopt, std::nullopt}};
    const auto issues = health_issue_row(std::move(rows));
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_EQ(issues[0].product_id, 7);
    EXPECT_EQ(issues[0].product_name, "Elbise");
    EXPECT_EQ(issues[0].sku, "SKU-1");
    EXPECT_EQ(issues[0].barcode, std::nullopt);
    EXPECT_EQ(issues[0].issue_type, "price");
    EXPECT_EQ(issues[0].action_label, "Fiyat alan eşleştirmesini veya ürün fiyatını düzelt.");
    // The type is passed on unchanged, capital letter included, although its explanation is the
    // general one for unknown types.
    EXPECT_EQ(issues[1].issue_type, "Brand");
    EXPECT_EQ(issues[1].barcode, "869");
    EXPECT_EQ(issues[1].explanation, "Ürün katalog hazırlığı için eksik bilgi içeriyor.");
}

}  // namespace
}  // namespace velmora::import
