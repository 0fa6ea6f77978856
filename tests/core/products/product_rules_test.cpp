/*
 * Pins the rules that product input must pass before use: default and accepted values for status
 * and currency, the checks on a manual variant list, and the extension and stem derived from an
 * image file name. Refusals are compared by their full Turkish message, so rewording one breaks a
 * test here. The variant cases share one valid two-row request, which each case alters before
 * validation.
 */
#include "core/products/product_rules.hpp"

#include <gtest/gtest.h>

#include "platform/error.hpp"
#include "support/error_of.hpp"

namespace velmora {
namespace {

using velmora::testing::error_of;
using velmora::testing::kNoError;

TEST(ProductRules, StatusAndCurrencyNormalisation) {
    EXPECT_EQ(normalize_variant_status(std::nullopt), "active");
    // The no-break space is trimmed like an ordinary blank, so the text counts as absent and takes
    // the default instead of being refused.
    EXPECT_EQ(normalize_variant_status(std::string(" \u00a0")), "active");
    EXPECT_EQ(normalize_variant_status(std::string(" passive\t")), "passive");
    for (const char* bad : {"Passive", "inactive", "aktif"}) {
        EXPECT_EQ(error_of([&] { normalize_variant_status(std::string(bad)); }),
                  "Varyant durumu active veya passive olmalı.")
            << bad;
    }
    EXPECT_EQ(normalize_currency(std::nullopt), "TRY");
    EXPECT_EQ(normalize_currency(std::string(" USD")), "USD");
    // The lira's everyday names, in any letter case and with blanks around them, are its code.
    for (const char* lira :
         {"TL", " tl ", "Tl", "₺", "YTL", "ytl", "Türk Lirası", "TÜRK LİRASI", "türk lirasi"})
        EXPECT_EQ(normalize_currency(std::string(lira)), "TRY") << lira;
    // Only the lira's names are matched in any letter case. The codes are exact, so "ytl" passes
    // while "try" is refused.
    for (const char* bad : {"usd", "try", "GBP", "TL.", "Lira"}) {
        EXPECT_EQ(error_of([&] { normalize_currency(std::string(bad)); }),
                  "Para birimi TRY, USD veya EUR olmalı.")
            << bad;
    }
}

// A SKU alone is enough identity for a row to pass; the other fields keep their defaults.
CreateManualProductVariantRequest variant(std::optional<std::string> sku) {
    CreateManualProductVariantRequest v;
    v.sku = std::move(sku);
    return v;
}

// Where a case plants two faults, the expected message shows which check must win. Messages count
// variants from one, so v[1] is reported as "2.".
TEST(ProductRules, ManualVariantListChecksInOrder) {
    struct Case {
        const char* name;
        std::function<void(std::vector<CreateManualProductVariantRequest>&)> change;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"all valid", [](auto&) {}, kNoError},
        {"negative price before stock",
         [](auto& v) {
             v[1].sale_price = -0.01;
             v[1].stock_quantity = -1;
         },
         "2. varyant satış fiyatı negatif olamaz."},
        {"purchase price", [](auto& v) { v[0].purchase_price = -1; },
         "1. varyant alış fiyatı negatif olamaz."},
        {"tax", [](auto& v) { v[1].tax_rate = -1; }, "2. varyant KDV oranı negatif olamaz."},
        {"stock", [](auto& v) { v[1].stock_quantity = -1; }, "2. varyant stoğu negatif olamaz."},
        {"weight after stock",
         [](auto& v) {
             v[0].weight = -1;
             v[1].desi = -1;
         },
         "1. varyant ağırlığı negatif olamaz."},
        {"desi", [](auto& v) { v[1].desi = -0.5; }, "2. varyant desisi negatif olamaz."},
        {"currency without number", [](auto& v) { v[1].currency = "GBP"; },
         "Para birimi TRY, USD veya EUR olmalı."},
        {"status", [](auto& v) { v[0].status = "Active"; }, "Varyant durumu active veya passive olmalı."},
        {"identity",
         [](auto& v) {
             // Both fields are overwritten because the helper's SKU alone would identify the row;
             // blank and empty text count as missing.
             v[0].sku = "  ";
             v[0].barcode = "";
         },
         "1. varyant için en az SKU, barkod, varyant kodu veya seçenek değeri girilmeli."},
        {"option value alone is an identity",
         [](auto& v) {
             v[0].sku.reset();
             v[0].option_2_value = "Kırmızı";
         },
         kNoError},
        {"trimmed duplicate SKU", [](auto& v) { v[1].sku = " A1 "; },
         "SKU varyant listesinde tekrar ediyor."},
        {"SKU case matters", [](auto& v) { v[1].sku = "a1"; }, kNoError},
        {"kinds are compared apart",
         [](auto& v) {
             v[0].external_variant_code = "X";
             v[1].barcode = "X";
         },
         kNoError},
        {"duplicate code first",
         [](auto& v) {
             // Code and SKU both collide here ("A1" is the first row's SKU), so the code's message
             // shows that codes are compared before SKUs.
             v[0].external_variant_code = "K";
             v[1].external_variant_code = "K";
             v[1].sku = "A1";
         },
         "Varyant kodu varyant listesinde tekrar ediyor."},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so one case's changes can't reach the next.
        CreateManualProductRequest request;
        request.variants = std::vector{variant("A1"), variant("B2")};
        c.change(*request.variants);
        EXPECT_EQ(error_of([&] { validate_manual_variants(request); }), c.expected) << c.name;
    }
    // A list that is present but empty is accepted.
    CreateManualProductRequest empty;
    empty.variants = std::vector<CreateManualProductVariantRequest>{};
    EXPECT_EQ(error_of([&] { validate_manual_variants(empty); }), kNoError);
}

TEST(ProductRules, ImageFileNames) {
    EXPECT_EQ(image_file_extension("photo.JPG", std::nullopt), "jpg");
    EXPECT_EQ(image_file_extension("photo.Jpeg", std::nullopt), "jpeg");
    EXPECT_EQ(image_file_extension("photo. png ", std::nullopt), "png");
    // A suffix that isn't accepted gives way to the content type; with neither usable, the result
    // is "jpg".
    EXPECT_EQ(image_file_extension("photo.gif", std::string("image/png")), "png");
    EXPECT_EQ(image_file_extension("photo", std::nullopt), "jpg");
    EXPECT_EQ(image_file_extension("photo.", std::string("image/webp")), "webp");
    // The content type is matched in exact case, unlike the suffix, so this falls back to "jpg".
    EXPECT_EQ(image_file_extension("photo", std::string("IMAGE/PNG")), "jpg");

    // The last suffix is cut, letters are lowered, each run of other characters becomes one
    // hyphen, and hyphens at the ends are dropped: " (" gives one, ")" none.
    EXPECT_EQ(image_file_stem("Summer Dress (Red).JPG"), "summer-dress-red");
    EXPECT_EQ(image_file_stem("archive.tar.gz"), "archive-tar");
    // Letters outside ASCII are separators too: the first "ü" is dropped at the start, the second
    // becomes the hyphen.
    EXPECT_EQ(image_file_stem("ürün.png"), "r-n");
    EXPECT_EQ(image_file_stem(".png"), "image");
    EXPECT_EQ(image_file_stem("___.jpg"), "image");
    EXPECT_EQ(image_file_stem("Yaz Elbisesi.JPG"), "yaz-elbisesi");
    // The cut at the last dot leaves "a/../.", whose tail collapses to a hyphen and is dropped, so
    // no path separator survives.
    EXPECT_EQ(image_file_stem("a/../../b"), "a");
}

}  // namespace
}  // namespace velmora
