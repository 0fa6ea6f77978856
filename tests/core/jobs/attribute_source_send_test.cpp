// A required attribute fed from a field beyond the product's name and texts (its origin
// country, GTIN, a variant's desi) is judged ready and reaches Trendyol's create with its value.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "commands/readiness/readiness_commands.hpp"
#include "fakes/trendyol_fake.hpp"
#include "support/publish_fixture.hpp"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Four required attributes are each mapped from a different source field; readiness is asked
// before and after the one missing value mapping, then the publish job runs and the create body
// recorded by the fake is compared.
TEST_F(PublishJobs, AttributesFedFromTheOriginCountryGtinAndDesiAreReadyAndSent) {
    add_account(kTrendyol, {{"submit_mode", "live"}, {"default_cargo_company_id", "17"}});
    const auto batches = script_trendyol_batches(fake, "77");
    // The spaces around the GTIN matter: the request expected at the end carries 8690000000017
    // without them.
    pool.execute(R"sql(
        UPDATE products SET origin_country = 'TR', gtin = ' 8690000000017 ', description = 'Elbise' WHERE id = ?
    )sql",
                 product);
    // Both numbers are expected as text in the request, 1.5 as "1.5" and 10 as "10".
    pool.execute("UPDATE product_variants SET desi = 1.5, tax_rate = 10");
    pool.execute(
        "INSERT INTO product_images (product_id, image_url, created_at) VALUES (?, 'https://img/1', 't')",
        product);
    // Menşei lists its values on Trendyol; the GTIN and the desi go as text.
    const auto attribute = [&](const char* id, const char* name, int on_variant, int custom,
                               const char* field) {
        // is_required is fixed at 1, so an attribute that finds no value shows up in
        // missing_fields.
        pool.execute(R"sql(
            INSERT INTO marketplace_category_attributes (marketplace_id, marketplace_category_id,
            marketplace_attribute_id, name, is_required, is_variant_attribute, allows_custom_value)
            VALUES (1, '411', ?, ?, 1, ?, ?)
        )sql",
                     id, name, on_variant, custom);
        pool.execute(R"sql(
            INSERT INTO attribute_mappings (marketplace_id, marketplace_category_id, source_field,
            marketplace_attribute_id, is_active, created_at, updated_at) VALUES (1, '411', ?, ?, 1, 't', 't')
        )sql",
                     field, id);
    };
    // With custom values off, this attribute needs a marketplace value id; the three below may
    // send their source text.
    attribute("47", "Menşei", 0, 0, "origin_country");
    attribute("48", "GTIN", 0, 1, "gtin");
    attribute("49", "Desi", 1, 1, "desi");
    attribute("50", "KDV", 1, 1, "tax_rate");
    // Listing the value is not enough: the product holds TR, the marketplace calls it Türkiye, and
    // nothing links the two yet.
    pool.execute(R"sql(
        INSERT INTO marketplace_attribute_values (marketplace_id, marketplace_attribute_id, marketplace_value_id,
        value_name) VALUES (1, '47', '701', 'Türkiye')
    )sql");
    const auto readiness = [&] {
        return check_product_readiness(state, {.product_id = product, .marketplace_id = kTrendyol});
    };
    // The whole list is compared, so this also proves that GTIN, desi and tax rate already count
    // as filled.
    EXPECT_EQ(readiness().missing_fields,
              std::vector<std::string>{"Attribute value eşleşmesi eksik: Menşei = TR."});
    // Ties the source value TR to value id 701, the only change between the two readiness checks.
    pool.execute(R"sql(
        INSERT INTO attribute_value_mappings (marketplace_id, marketplace_category_id, marketplace_attribute_id,
        source_value, marketplace_value_id, marketplace_value_name, is_active, created_at, updated_at)
        VALUES (1, '411', '47', 'TR', '701', 'Türkiye', 1, 't', 't')
    )sql");
    const ProductReadinessCheck check = readiness();
    EXPECT_EQ(check.status, "ready") << json(check.missing_fields).dump();

    enqueue_publish(kTrendyol);
    run();
    ASSERT_EQ(batches->create_count(), 1u);
    const json& item = batches->creates.at(0)["items"][0];
    // The stored ids are text but go out as numbers, and the array comparison also fixes the order
    // of the attributes.
    EXPECT_EQ(item["attributes"], json::parse(R"([{"attributeId":47,"attributeValueIds":[701]},
        {"attributeId":48,"attributeValue":"8690000000017"},{"attributeId":49,"attributeValue":"1.5"},
        {"attributeId":50,"attributeValue":"10"}])"))
        << item.dump();
}

}  // namespace
}  // namespace velmora::testing
