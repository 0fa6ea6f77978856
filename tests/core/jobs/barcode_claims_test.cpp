// Two feeds give one barcode to a sweater and a pot: on a marketplace the barcode is the
// sweater's listing's. The pot is not sent with it, and its price and stock never reach the
// sweater's listing, even where an earlier send linked the pot to that barcode.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "commands/jobs/job_commands.hpp"
#include "commands/marketplace_accounts.hpp"
#include "fakes/trendyol_fake.hpp"
#include "support/error_of.hpp"
#include "support/publish_fixture.hpp"
#include "support/recording_events.hpp"

namespace velmora::testing {
namespace {

class BarcodeClaims : public PublishJobs {
protected:
    BarcodeClaims() {
        add_account(kTrendyol, {{"submit_mode", "live"}, {"price_stock_mode", "live"}});
        batches = script_trendyol_batches(fake, "77");
        inventory = script_trendyol_inventory(fake, "77");
        inventory->batches = batches;
        // The sweater is sent and taken.
        enqueue_publish(kTrendyol);
        run();
        advance(30s);
        run();
        pot = add_product(add_source(add_supplier("Bahçe"), "Bahçe akışı"), "Saksı");
        pool.execute(R"sql(
            UPDATE products SET brand = 'Mavi', category_path = 'Giyim > Elbise' WHERE id = ?
        )sql",
                     pot);
        pool.execute(R"sql(
            INSERT INTO product_variants (product_id, sku, barcode, sale_price, stock_quantity, status, created_at,
            updated_at) VALUES (?, 'POT-1', ' 08690001', 840, 0, 'active', 't', 't')
        )sql",
                     pot);
        pot_variant = pool.query_int64("SELECT MAX(id) FROM product_variants");
    }

    std::shared_ptr<TrendyolBatches> batches;
    std::shared_ptr<TrendyolInventory> inventory;
    std::int64_t pot = 0;
    std::int64_t pot_variant = 0;
};

TEST_F(BarcodeClaims, TheSecondProductOfABarcodeIsNotSentNorPricedOnTheFirstsListing) {
    const std::string refused = error_of([&] { enqueue_publish_product(state, pot, kTrendyol); });
    // The refusal lists the readiness issues as JSON texts.
    EXPECT_NE(refused.find(R"(Barkod 08690001 \"Elbise\" ürününde de var)"), std::string::npos) << refused;
    EXPECT_EQ(batches->create_count(), 1u);

    // An earlier send took the pot with the sweater's barcode: its price and stock stay home.
    pool.execute(R"sql(
        INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, last_publish_status,
        created_at, updated_at) VALUES (?, 1, 'trendyol', 'success', 't', 't')
    )sql",
                 pot);
    pool.execute(R"sql(
        INSERT INTO marketplace_listing_codes (marketplace_id, variant_id, product_id, barcode, sku, origin,
        created_at, updated_at) VALUES (1, ?, ?, '8690001', 'POT-1', 'published', 't', 't')
    )sql",
                 pot_variant, pot);
    enqueue("sync_price_stock", {{"product_id", pot}, {"marketplace_id", kTrendyol}, {"trigger", "manual"}});
    const std::string message = run();
    EXPECT_EQ(last_job.status, "failed") << message;
    EXPECT_NE(message.find("Barkod 8690001 \"Elbise\" ürününde de var"), std::string::npos) << message;
    EXPECT_TRUE(inventory->updates.empty());

    // The sweater's own price and stock go.
    enqueue("sync_price_stock",
            {{"product_id", product}, {"marketplace_id", kTrendyol}, {"trigger", "manual"}});
    run();
    ASSERT_EQ(inventory->updates.size(), 1u);
    EXPECT_EQ(inventory->updates[0]["items"].size(), 1u);
    EXPECT_EQ(inventory->updates[0]["items"][0]["quantity"], 3);
}

// The listed import links the listing to the variant that holds the barcode, however
// recently the other product changed.
TEST_F(BarcodeClaims, TheListedImportLinksTheListingToItsHolderOnly) {
    pool.execute("UPDATE product_variants SET updated_at = '2030-01-01T00:00:00+00:00' WHERE id = ?",
                 pot_variant);
    const auto listing = script_trendyol_listing(fake, "77", std::make_shared<TrendyolListing>());
    listing->products = {
        {{"contentId", 9510902},
         {"productMainId", "GRP-1"},
         {"title", "Elbise"},
         {"approved", true},
         {"variants", {{{"barcode", "8690001"}, {"stockCode", "SKU-1"}, {"onSale", true}}}}}};
    RecordingEventSink events;
    const std::int64_t account = std::stoll(text("SELECT id FROM marketplace_accounts"));
    const PublishedProductImportResult result =
        import_published_products(state, events, {.account_id = account, .create_missing = false});
    // The other claimant is named on the listing's row.
    ASSERT_EQ(result.items.size(), 1u);
    EXPECT_EQ(
        result.items[0].reason,
        "Barkod/SKU ile mevcut varyant bulundu. Barkod 8690001 \"Saksı\" ürününde de var; ilan yalnız bu "
        "ürüne bağlandı.");
    EXPECT_EQ(text("SELECT group_concat(product_id) FROM product_marketplace_syncs"),
              std::to_string(product));
    EXPECT_EQ(text("SELECT group_concat(DISTINCT product_id) FROM marketplace_listing_codes"),
              std::to_string(product));
}

}  // namespace
}  // namespace velmora::testing
