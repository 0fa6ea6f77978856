// The checks behind an import's warnings: GTIN barcodes, the bounds of what is stored from
// a feed, and the fixed-size filter of the keys a first import wrote.

#include "core/xml_import/item_warnings.hpp"

#include <gtest/gtest.h>

#include "core/xml_import/item_writers.hpp"

namespace velmora::xml_import {
namespace {

TEST(ItemWarnings, BarcodesAreGtinsOfTheirLengthsWithTheirCheckDigit) {
    struct Case {
        std::string barcode;
        bool valid;
    };
    const Case cases[] = {
        {"4006381333931", true},    // EAN-13
        {"8690000000005", true},    //
        {"8690000000002", false},   // wrong check digit
        {"96385074", true},         // EAN-8
        {"96385075", false},        //
        {"036000291452", true},     // UPC-A
        {"10012345678902", true},   // GTIN-14
        {"86900ABC", false},        // not digits
        {"123", false},             // too short
        {"869000000000", false},    // 12 digits, wrong check digit
        {"86900000000051", false},  // 14 digits, wrong check digit
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_valid_barcode(c.barcode), c.valid) << c.barcode;
}

TEST(ItemWarnings, StoredTextsAreCutToTheirBoundsBetweenLetters) {
    import::MappedRow row{{"name", std::string(249, 'a') + "çç"},
                          {"description", std::string(30000, 'd')},
                          {"barcode", std::string(1001, '1')},
                          { "image_url",
                            std::string(5000, 'u') }};
    std::vector<std::string> reasons;
    bound_feed_texts(row, reasons);
    bound_feed_texts(row, reasons);  // nothing more to cut
    EXPECT_EQ(row["name"], std::string(249, 'a') + "ç");
    EXPECT_EQ(row["description"].size(), 30000u);
    EXPECT_EQ(row["barcode"].size(), 1000u);
    EXPECT_EQ(row["image_url"].size(), 5000u);
    EXPECT_EQ(reasons, (std::vector<std::string>{"Ürün adı 250 karakterde kesildi.",
                                                 "Barkod 1000 karakterde kesildi."}));
}

TEST(ItemWarnings, TheKeyFilterNeverForgetsAKeyAndKnowsMostUnseenOnes) {
    using Key = NewSourceProducts::Key;
    NewSourceProducts written;
    for (int i = 0; i < 200000; ++i) written.add(Key::code, "P" + std::to_string(i));
    int unseen_known = 0;
    for (int i = 0; i < 200000; ++i) {
        ASSERT_TRUE(written.may_hold(Key::code, "P" + std::to_string(i))) << i;
        if (written.may_hold(Key::code, "Q" + std::to_string(i))) ++unseen_known;
    }
    // A key of another kind is another key.
    EXPECT_FALSE(written.may_hold(Key::name, "P1") && written.may_hold(Key::group_code, "P1"));
    EXPECT_LT(unseen_known, 2000);  // under 1 % of the look-ups run for nothing
}

}  // namespace
}  // namespace velmora::xml_import
