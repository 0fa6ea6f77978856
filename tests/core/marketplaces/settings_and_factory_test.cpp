// The account settings readers, the adapter factory and the live/local matrix.

#include <gtest/gtest.h>

#include "core/marketplaces/marketplace_adapter.hpp"
#include "platform/error.hpp"
#include "support/error_of.hpp"

namespace velmora::marketplace {
namespace {

using velmora::testing::error_of;

// An account's code picks its adapter, and its settings text decides whether that adapter goes
// live or answers from built-in local data. The tests follow that path: the code lookup, the
// parsing of settings and credentials, the exact mode word, and then the local answers of the
// adapters. Parsing separates three states that callers must keep apart: blank text means no
// settings, "{}" means settings without values, and broken text is an error.
TEST(AdapterFactory, OnlyTheExactCodesHaveAdaptersOfTheirOwn) {
    EXPECT_EQ(adapter_for_code("trendyol").code(), "trendyol");
    EXPECT_EQ(adapter_for_code("pazarama").code(), "pazarama");
    // The lookup neither trims nor folds case, and an unknown code is not an error: it gets the
    // generic adapter, which reports "generic" and not the code asked for.
    for (const char* code : {"Trendyol", "trendyol ", "", "woocommerce", "opencart", "PAZARAMA"})
        EXPECT_EQ(adapter_for_code(code).code(), "generic") << code;
}

TEST(SettingsReader, BlankTextsAreNoSettingsAndNoCredentials) {
    for (const std::optional<std::string>& text :
         {std::optional<std::string>{}, std::optional<std::string>{""},
          std::optional<std::string>{" \n\t "}}) {
        EXPECT_FALSE(parse_marketplace_http_settings(text).has_value());
        // Unlike the settings, blank credentials still give an object, only with no field set, so
        // callers test the fields and not the object.
        const MarketplaceCredentials credentials = parse_marketplace_credentials(text);
        EXPECT_FALSE(credentials.api_key || credentials.api_secret || credentials.token);
    }
    // An empty object counts as settings that are present, with each field missing.
    const auto empty = parse_marketplace_http_settings(std::string("{}"));
    ASSERT_TRUE(empty.has_value());
    EXPECT_FALSE(empty->base_url.has_value());
}

TEST(SettingsReader, RefusalsNameTheFieldInTurkishWithThePosition) {
    struct Case {
        std::string text;
        std::string error;
    };
    // The position is where the reader stood when it refused, which is the end of the offending
    // token. In the first text the number fills columns 16 to 18, so column 18 is named. In the
    // second, column 27 is the closing quote of the repeated key, refused even though its first
    // value was null.
    const std::vector<Case> cases = {
        {R"({"supplier_id":123})",
         "Pazaryeri HTTP ayarlari gecersiz: `supplier_id` alanı bir metin olmalı, tam sayı geldi (satır 1, "
         "sütun 18)"},
        {R"({"base_url":null,"base_url":"x"})",
         "Pazaryeri HTTP ayarlari gecersiz: `base_url` alanı iki kez verilmiş (satır 1, sütun 27)"},
        {"null",
         "Pazaryeri HTTP ayarlari gecersiz: JSON metni bir nesne olmalı, boş değer (null) geldi (satır 1, "
         "sütun 4)"},
        {R"({"a":1} x)",
         "Pazaryeri HTTP ayarlari gecersiz: JSON metninin sonunda fazladan karakter var (satır 1, sütun 9)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of([&] { parse_marketplace_http_settings(c.text); }), c.error) << c.text;
    }
    // One element short of the record's 38, and one too many.
    std::string array37 = "[";
    // A bare array is read as the record's fields in order, so its length matters. One bracket, 37
    // x 4 letters and 36 commas make 185 characters, which puts the closing bracket at column 186.
    for (int i = 0; i < 37; ++i) array37 += i ? ",null" : "null";
    EXPECT_EQ(
        error_of([&] { parse_marketplace_http_settings(array37 + "]"); }),
        "Pazaryeri HTTP ayarlari gecersiz: JSON metninde değerler eksik: bir nesne ya da alanlarının tam "
        "listesi olmalı (satır 1, sütun 186)");
    EXPECT_TRUE(
        error_of([&] {
            // With 39 elements the record is full before the array ends, so the rest is reported
            // as extra characters and not as a missing value.
            parse_marketplace_http_settings(array37 + ",null,null]");
        }).starts_with("Pazaryeri HTTP ayarlari gecersiz: JSON metninin sonunda fazladan karakter var"));
    // The first 36 characters are the fixed prefix; the parser detail after it is left open.
    EXPECT_EQ(error_of([] { parse_marketplace_credentials(std::string("{")); }).substr(0, 36),
              "Pazaryeri credential JSON gecersiz: ");
}

TEST(SettingsReader, UnknownKeysAreSkippedAndNumbersReadAsReals) {
    // Keys match by exact case, so "Base_Url" is unknown and its nested value is skipped whole.
    // The real base_url keeps its blanks, since the parser does not trim.
    const auto settings = parse_marketplace_http_settings(std::string(
        R"({"default_currency":"TRY","Base_Url":{"deep":[1,{"x":2}]},"base_url":" https://x ","order_mode":"live"})"));
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->base_url, " https://x ");
    EXPECT_TRUE(is_live_mode(settings->order_mode));

    // A whole number fills a real field, and null reads as not given.
    const auto defaults = parse_marketplace_product_defaults(std::string(
        R"({"default_vat_rate":20,"default_dimensional_weight":null,"default_cargo_company_id":"17"})"));
    EXPECT_EQ(defaults.default_vat_rate, 20.0);
    EXPECT_FALSE(defaults.default_dimensional_weight.has_value());
    // A number in quotes is refused, not converted. Column 24 is the closing quote of "20".
    EXPECT_EQ(
        error_of([] { parse_marketplace_product_defaults(std::string(R"({"default_vat_rate":"20"})")); }),
        "Pazaryeri ürün varsayılan ayarları geçersiz: `default_vat_rate` alanı bir sayı olmalı, metin geldi "
        "(satır 1, sütun 24)");
}

// Near misses stay local, so a mistyped mode cannot start sending to a real marketplace.
TEST(LiveMode, OnlyTheExactWordIsLive) {
    EXPECT_TRUE(is_live_mode(std::string("live")));
    for (const char* mode : {"Live", " live", "live ", "stub", "LIVE", ""})
        EXPECT_FALSE(is_live_mode(std::string(mode)));
    EXPECT_FALSE(is_live_mode(std::nullopt));
}

// Every operation of every adapter with no settings, blank settings or "{}" answers
// locally, and a broken credentials text does not disturb a local answer.
TEST(LiveLocalMatrix, LocalAnswersNeedNoNetworkAndNoCredentials) {
    // The last text holds two near misses of "live", which must behave just like no mode at all.
    for (const char* settings : {"", "  \n", "{}", R"({"order_mode":"Live","submit_mode":" live"})"}) {
        for (const char* code : {"trendyol", "pazarama", "opencart"}) {
            // These credentials would fail as soon as they were parsed, so a local answer also
            // shows that they were not read.
            const Account account{.account_id = 1,
                                  .code = code,
                                  .credentials_encrypted = "{not json",
                                  .settings = std::string(settings),
                                  .marketplace_id = 3};
            const MarketplaceAdapter& adapter = adapter_for_code(code);
            // The local data holds a single order, so the limit of 10 makes no difference.
            EXPECT_EQ(adapter.fetch_orders(account, 10).size(), 1u) << code << settings;
            EXPECT_FALSE(adapter.fetch_catalog(account).categories.empty());
            MarketplaceProductPayload product;
            product.product_id = 42;
            const MarketplaceSubmitResult sent = adapter.publish_products(account, product);
            EXPECT_EQ(sent.marketplace_code, adapter.code());
            // A local publish gives no batch id, so there is nothing to ask about afterwards.
            EXPECT_FALSE(sent.batch_request_id.has_value());
            EXPECT_FALSE(adapter.update_price_stock(account, {}).batch_request_id.has_value());
            EXPECT_EQ(adapter.send_invoice_link(account, {}).marketplace_code, adapter.code());
            EXPECT_TRUE(adapter.check_batch_result(account, "b-1").is_success);
        }
    }
}

TEST(LiveLocalMatrix, BrokenSettingsFailEveryOperationThatReadsThem) {
    // The text is neither blank nor valid, so it must not be taken for missing settings: falling
    // back to a local answer would hide the broken account behind a made-up success.
    const Account account{.account_id = 1,
                          .code = "opencart",
                          .credentials_encrypted = {},
                          .settings = "{",
                          .marketplace_id = 3};
    const MarketplaceAdapter& generic = adapter_for_code("opencart");
    EXPECT_EQ(error_of([&] { generic.fetch_orders(account, 1); }).substr(0, 34),
              "Pazaryeri HTTP ayarlari gecersiz: ");
    EXPECT_EQ(error_of([&] { generic.publish_products(account, {}); }).substr(0, 34),
              "Pazaryeri HTTP ayarlari gecersiz: ");
    // The generic catalogue and the default batch check read no settings.
    EXPECT_EQ(generic.fetch_catalog(account).categories.at(0).marketplace_category_id, "generic-100");
    // The id comes back untouched, blanks included. Although the status is "unsupported", both
    // flags are true, so a caller waiting for completion stops instead of asking forever.
    const MarketplaceBatchResult batch = generic.check_batch_result(account, " id/with space ");
    EXPECT_EQ(batch.status, "unsupported");
    EXPECT_EQ(batch.batch_request_id, " id/with space ");
    EXPECT_EQ(batch.message, "Bu pazaryeri için batch sonuç sorgulama desteklenmiyor.");
    EXPECT_TRUE(batch.is_completed && batch.is_success);
}

TEST(LocalAnswers, CodesPrefixesAndCatalogues) {
    // The account's own code stays "opencart" throughout; the adapter is chosen by the argument of
    // adapter_for_code alone.
    const Account none{.account_id = {},
                       .code = "opencart",
                       .credentials_encrypted = {},
                       .settings = {},
                       .marketplace_id = 1};
    MarketplaceProductPayload product;
    product.product_id = 42;
    const auto generic = adapter_for_code("opencart").publish_products(none, product);
    EXPECT_EQ(generic.external_product_id, "generic-local-42");
    EXPECT_TRUE(generic.message.starts_with("Generic gönderim payload'u hazırlandı: name="));
    EXPECT_EQ(adapter_for_code("pazarama").publish_products(none, product).external_product_id,
              "pz-local-42");
    // The id is appended with its sign, so the prefix "ty-local-" and -3 give two dashes in a row.
    product.product_id = -3;
    EXPECT_EQ(adapter_for_code("trendyol").publish_products(none, product).external_product_id,
              "ty-local--3");

    const MarketplaceCatalog trendyol = adapter_for_code("trendyol").fetch_catalog(none);
    // Ends the test on a wrong count, because the lines below index into the list without a bounds
    // check.
    ASSERT_EQ(trendyol.categories.size(), 4u);
    EXPECT_EQ(trendyol.categories[1].full_path, "Giyim > Kadın Giyim");
    EXPECT_EQ(trendyol.brands[3].name, "LC Waikiki");
    const MarketplaceCatalog pazarama = adapter_for_code("pazarama").fetch_catalog(none);
    EXPECT_EQ(pazarama.categories[3].name, "Elektronik");
    EXPECT_EQ(pazarama.brands[2].name, "Apple");

    const auto batch = adapter_for_code("trendyol").check_batch_result(none, "abc");
    EXPECT_EQ(batch.status, "SUCCESS");
    EXPECT_EQ(batch.message, "Trendyol batch sonucu mock olarak başarılı: abc");
    EXPECT_EQ(adapter_for_code("trendyol").fetch_order_pages(none, {}).at(0).marketplace_order_id,
              "TY-LOCAL-1001");
}

}  // namespace
}  // namespace velmora::marketplace
