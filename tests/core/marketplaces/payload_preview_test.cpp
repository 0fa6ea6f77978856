// The publish payload builder and preview on a real profile database: mappings,
// variants, attributes, images, account defaults and the refusals in their order.

#include <gtest/gtest.h>

#include "commands/marketplace_payloads.hpp"
#include "core/marketplaces/credential_reference.hpp"
#include "core/marketplaces/product_payload_builder.hpp"
#include "core/profiles/registry.hpp"
#include "platform/error.hpp"
#include "records/json_writer.hpp"
#include "support/error_of.hpp"
#include "support/temp_folder.hpp"

namespace velmora {
namespace {

using velmora::testing::error_of;
using velmora::testing::TempFolder;

// Builds product payloads and marketplace previews from a real profile database in a temporary
// folder and checks the values, the wire body and the refusals. The constructor seeds one product
// with three variants, its mappings and ten images, but no marketplace account, so a test that
// needs credentials or defaults adds one through account(). The tests then call the payload
// builder or the preview on product 7 and marketplace 1. The refusals test changes rows step by
// step, and its later expectations depend on the updates made before them.
class PayloadPreviewTest : public ::testing::Test {
protected:
    PayloadPreviewTest() : state(init_registry(folder.path())) {
        sql(R"sql(INSERT INTO suppliers (name, created_at, updated_at) VALUES ('S', 't', 't'))sql");
        sql(R"sql(
            INSERT INTO xml_sources (supplier_id, name, source_type, created_at, updated_at)
            VALUES (1, 'X', 'f', 't', 't')
        )sql");
        // The leading space in the brand matters: the mapping below is stored as 'Mavi', so the
        // brand is found only if the product's text is trimmed first.
        sql(R"sql(
            INSERT INTO products (id, supplier_id, xml_source_id, name, description, brand, category_path,
            created_at, updated_at) VALUES (7, 1, 1, 'Elbise', ' Yazlık ', ' Mavi', 'Giyim > Elbise', 't',
            't')
        )sql");
        sql(R"sql(
            INSERT INTO category_mappings (marketplace_id, source_category_path, marketplace_category_id,
            is_active, created_at, updated_at) VALUES (1, 'Giyim > Elbise', '411', 1, 't', 't')
        )sql");
        sql(R"sql(
            INSERT INTO brand_mappings (marketplace_id, source_brand, marketplace_brand_id, is_approved,
            created_at, updated_at) VALUES (1, 'Mavi', 'b-9', 1, 't', 't')
        )sql");
        // Variant 11 has a padded SKU, no tax rate and a desi, 12 is passive, and 13 spells its
        // colour 'Mavi' where the value mapping has 'mavi'. These differences drive the
        // expectations on trimming, defaults, filtering and case.
        sql(R"sql(
            INSERT INTO product_variants (id, product_id, sku, barcode, option_1_name, option_1_value,
            sale_price, stock_quantity, tax_rate, desi, status, created_at, updated_at)
            VALUES (11, 7, ' SKU-1 ', '8690001', 'Renk', 'Kırmızı', 149.9, 3, NULL, 2.5, 'active', 't', 't'),
            (12, 7, 'SKU-2', '8690002', 'Renk', 'mavi', 99, 0, 10, NULL, 'passive', 't', 't'), (13, 7,
            'SKU-3', '8690003', 'Renk', 'Mavi', 99, 5, 10, NULL, 'active', 't', 't')
        )sql");
        // Attributes: Renk from option 1 per variant, Marka from the brand, Boy from a field
        // the builder does not offer.
        for (const char* row : {"'47', 'Renk', 1", "'12', 'Marka', 0", "'5', 'Boy', 0"}) {
            sql(std::string(
                    R"sql(
                        INSERT INTO marketplace_category_attributes (marketplace_id, marketplace_category_id,
                        marketplace_attribute_id, name, is_variant_attribute) VALUES (1, '411',
                    )sql") +
                row + ")");
        }
        for (const char* row : {"'option_1_value', '47'", "'brand', '12'", "'gtin', '5'"}) {
            sql(std::string(
                    R"sql(
                        INSERT INTO attribute_mappings (marketplace_id, marketplace_category_id, source_field,
                        marketplace_attribute_id, is_active, created_at, updated_at) VALUES (1, '411',
                    )sql") +
                row + ", 1, 't', 't')");
        }
        sql(R"sql(
            INSERT INTO attribute_value_mappings (marketplace_id, marketplace_category_id,
            marketplace_attribute_id, source_value, marketplace_value_id, marketplace_value_name, is_active,
            created_at, updated_at) VALUES (1, '411', '47', 'Kırmızı', '901', 'Kırmızı', 1, 't', 't'), (1,
            '411', '47', 'mavi', '902', 'Mavi', 1, 't', 't')
        )sql");
        // Sort orders run against the URL numbers: i = 9 gets order 1 and comes first, while the
        // blank URL at i = 0 gets order 10. That leaves nine usable URLs.
        for (int i = 0; i < 10; ++i) {
            sql("INSERT INTO product_images (product_id, image_url, sort_order, created_at) VALUES (7, '" +
                std::string(i == 0 ? "   " : "https://img/" + std::to_string(i)) + "', " +
                std::to_string(10 - i) + ", 't')");
        }
    }

    void sql(const std::string& statement) { state.active_pool().execute(statement); }

    // With two accounts present, the refusals test sees the one stamped "t3" being read, not the
    // earlier "t2" one, so a test can replace an account by adding a later one.
    void account(const std::string& credentials, const std::string& settings,
                 const std::string& updated = "t2") {
        state.active_pool().execute(
            R"sql(
                INSERT INTO marketplace_accounts (marketplace_id, name, credentials_encrypted, settings,
                is_active, created_at, updated_at) VALUES (1, 'A', ?, ?, 1, 't', ?)
            )sql",
            credentials, settings, updated);
    }

    // Declared before state because the constructor opens the registry at folder.path(); members
    // are destroyed in reverse, so the state goes before the folder it lives in.
    TempFolder folder;
    AppState state;
};

TEST_F(PayloadPreviewTest, BuildsThePayloadFromMappingsVariantsAndImages) {
    const auto payload = marketplace::build_marketplace_product_payload(state, 7, 1);
    EXPECT_EQ(payload.marketplace_category_id, "411");
    EXPECT_EQ(payload.marketplace_brand_id, "b-9");
    EXPECT_EQ(payload.description, " Yazlık ");
    // Nine usable URLs go in and eight come out, so the list is capped.
    ASSERT_EQ(payload.images.size(), 8u);
    EXPECT_EQ(payload.images.front().url, "https://img/9");  // lowest sort order, blank URL skipped
    // Only Marka stays at product level: Renk is carried by the variants, and Boy drops out
    // because its source field yields nothing.
    ASSERT_EQ(payload.attributes.size(), 1u);
    EXPECT_EQ(payload.attributes[0].value, "Mavi");  // the trimmed brand, no value mapping
    EXPECT_FALSE(payload.attributes[0].marketplace_value_name.has_value());
    ASSERT_EQ(payload.variants.size(), 2u);  // the passive variant is left out
    EXPECT_EQ(payload.variants[0].sku, "SKU-1");
    EXPECT_EQ(payload.variants[0].dimensional_weight, 2.5);
    EXPECT_FALSE(payload.variants[0].tax_rate.has_value());
    EXPECT_EQ(payload.variants[0].attributes.at(0).marketplace_value_id, "901");
    // A value mapping stored in lower case does not match "Mavi".
    EXPECT_FALSE(payload.variants[1].attributes.at(0).marketplace_value_id.has_value());
    // No account exists in this test, so there are no settings to take defaults from.
    EXPECT_FALSE(payload.default_vat_rate.has_value());
}

TEST_F(PayloadPreviewTest, PreviewAnswersTheTrendyolBodyWithAccountDefaults) {
    // A reference made for this same profile and marketplace passes the credentials check, unlike
    // the foreign one in the refusals test.
    account(marketplace::marketplace_account_reference(state.active_profile_code(), 1),
            R"({"default_vat_rate":10,"default_cargo_company_id":"17"})");
    const MarketplacePayloadPreview preview = preview_product_marketplace_payload(state, 7, 1);
    const std::string first = write_json(preview);
    EXPECT_EQ(preview.marketplace_code, "trendyol");
    const auto& items = preview.request_body.at("items");
    ASSERT_EQ(items.size(), 2u);
    // Both rates are 10 for different reasons: variant 11 has no tax rate and takes the account
    // default, while variant 13 brings its own 10.
    EXPECT_EQ(items[0]["vatRate"], 10.0);
    EXPECT_EQ(items[0]["cargoCompanyId"], 17);
    EXPECT_EQ(items[0]["dimensionalWeight"], 2.5);
    EXPECT_EQ(items[1]["vatRate"], 10.0);
    // Product and variant attributes end up in one list. Marka has no value mapping and goes out
    // as text, while Renk goes out as value id 901.
    EXPECT_EQ(items[0]["attributes"].dump(),
              R"([{"attributeId":12,"attributeValue":"Mavi"},{"attributeId":47,"attributeValueIds":[901]}])");
    EXPECT_EQ(write_json(preview_product_marketplace_payload(state, 7, 1)), first);
}

TEST_F(PayloadPreviewTest, RefusalsInTheirOrder) {
    // Only the credentials' form is checked; a foreign reference is refused first.
    account("keyring:v1:bunny-storage-access-key", "{");
    EXPECT_EQ(
        error_of([&] { preview_product_marketplace_payload(state, 7, 1); }),
        "API bilgileri eski Keychain kaydiyla saklanmis. Local veritabanina kaydetmek icin API bilgilerini "
        "tekrar girip dogrulayin.");
    // Credentials in plain JSON pass the form check, so the refusal now comes from the settings,
    // where "{" is not complete JSON.
    account("{\"token\":\"x\"}", "{", "t3");
    EXPECT_TRUE(error_of([&] {
                    preview_product_marketplace_payload(state, 7, 1);
                }).starts_with("Pazaryeri ürün varsayılan ayarları geçersiz: "));
    // Settings are optional: NULL gets past the settings check and lets the variant checks be
    // reached.
    sql(R"sql(UPDATE marketplace_accounts SET settings = NULL)sql");
    sql(R"sql(UPDATE product_variants SET barcode = '  ' WHERE id = 13)sql");
    EXPECT_EQ(error_of([&] { preview_product_marketplace_payload(state, 7, 1); }), "Barkod eksik.");
    // The barcode is filled again so that the price check is reached; a price of zero counts as
    // invalid.
    sql(R"sql(UPDATE product_variants SET barcode = 'x', sale_price = 0 WHERE id = 13)sql");
    EXPECT_EQ(error_of([&] { preview_product_marketplace_payload(state, 7, 1); }), "Satış fiyatı geçersiz.");
    // Variant 13 still has its zero price, yet the missing SKU of variant 11 is what gets
    // reported.
    sql(R"sql(UPDATE product_variants SET sku = NULL WHERE id = 11)sql");
    EXPECT_EQ(error_of([&] { preview_product_marketplace_payload(state, 7, 1); }), "SKU eksik.");
    // Brands match by their trimmed text, as the readiness rules match them.
    sql(R"sql(UPDATE brand_mappings SET source_brand = ' Mavi')sql");
    // The product's brand is trimmed to 'Mavi' but the mapping's ' Mavi' is compared as stored, so
    // nothing matches. The SKU is still missing here, which shows that the brand lookup comes
    // before the variant checks.
    EXPECT_EQ(error_of([&] { preview_product_marketplace_payload(state, 7, 1); }),
              "İstenen kayıt bulunamadı; silinmiş ya da başka bir profile ait olabilir. Listeyi yenileyip "
              "yeniden deneyin.");
    sql(R"sql(UPDATE product_variants SET status = 'passive')sql");
    sql(R"sql(UPDATE brand_mappings SET source_brand = 'Mavi')sql");
    // With no active variant the answer is an empty item list rather than a refusal, and the
    // missing SKU of the now passive variant 11 no longer counts.
    EXPECT_EQ(preview_product_marketplace_payload(state, 7, 1).request_body.dump(), R"({"items":[]})");
}

}  // namespace
}  // namespace velmora
