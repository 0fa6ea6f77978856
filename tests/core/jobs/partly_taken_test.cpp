// A product Trendyol took in part: its accepted variants go through the update their
// approval calls for, the ones it refused or never got as a create, whatever has written
// the product's status since (a listed-products import, say).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "commands/marketplace_accounts.hpp"
#include "fakes/trendyol_fake.hpp"
#include "support/publish_fixture.hpp"
#include "support/recording_events.hpp"

namespace velmora::testing {
namespace {

using nlohmann::json;

class PartlyTaken : public PublishJobs {
protected:
    PartlyTaken() {
        add_account(kTrendyol);
        pool.execute("UPDATE products SET group_code = 'GRP-1' WHERE id = ?", product);
        pool.execute(R"sql(
            INSERT INTO product_variants (product_id, sku, barcode, sale_price, stock_quantity, status,
            created_at, updated_at) VALUES (?, 'SKU-M', '8690009', 149.9, 2, 'active', 't', 't')
        )sql",
                     product);
        batches = script_trendyol_batches(fake, "77");
        batches->rejected = {{"8690009", "Beden değeri geçersiz"}};
        listing = script_trendyol_listing(fake, "77", std::make_shared<TrendyolListing>());
        updates = script_trendyol_updates(fake, "77");
        updates->listing = listing;
        updates->batches = batches;
    }

    //! The barcodes of every item an update service was sent.
    std::string updated(const std::string& service) {
        std::lock_guard lock(updates->mutex);
        std::string out;
        for (const json& body : updates->sent[service])
            for (const json& item : body["items"]) out += item.value("barcode", "-") + " ";
        return out;
    }

    std::shared_ptr<TrendyolBatches> batches;
    std::shared_ptr<TrendyolListing> listing;
    std::shared_ptr<TrendyolUpdates> updates;
};

TEST_F(PartlyTaken, ARefusedVariantIsCreatedAfterAListedImportMatchedTheProduct) {
    enqueue_publish(kTrendyol);
    run();
    advance(30s);
    run();
    ASSERT_TRUE(publish_side().starts_with("partial|")) << publish_side();

    // Trendyol approves what it took; the listed import finds it and links the product.
    {
        std::lock_guard lock(listing->products_mutex);
        listing->products = {
            {{"contentId", 9510902},
             {"productMainId", "GRP-1"},
             {"title", "Elbise"},
             {"approved", true},
             {"variants", {{{"barcode", "8690001"}, {"stockCode", "SKU-1"}, {"onSale", true}}}}}};
    }
    RecordingEventSink events;
    const std::int64_t account = std::stoll(text("SELECT id FROM marketplace_accounts"));
    import_published_products(state, events, {.account_id = account, .create_missing = false});
    EXPECT_FALSE(publish_side().starts_with("partial|")) << publish_side();

    // Renamed by its feed and sent again: the refused variant is created, the approved one updated.
    batches->rejected.clear();
    pool.execute("UPDATE products SET name = 'Elbise Yeni' WHERE id = ?", product);
    enqueue_publish(kTrendyol);
    const std::string resent = run();
    EXPECT_NE(resent.find("kabul edilmeyen 1 varyant yeniden oluşturuldu"), std::string::npos) << resent;
    ASSERT_EQ(batches->create_count(), 2u);
    EXPECT_EQ(batches->creates.at(1)["items"].size(), 1u);
    EXPECT_EQ(batches->creates.at(1)["items"][0]["barcode"], "8690009");
    EXPECT_EQ(updated("variant-bulk-update"), "8690001 ");
    EXPECT_EQ(updated("unapproved-bulk-update"), "");
    EXPECT_EQ(updates->count("content-bulk-update"), 1u);
}

// A variant added after the product was listed has never been sent: it is created too.
TEST_F(PartlyTaken, AVariantNeverSentIsCreatedBesideTheUpdate) {
    batches->rejected.clear();
    pool.execute("DELETE FROM product_variants WHERE barcode = '8690009'");
    enqueue_publish(kTrendyol);
    run();
    advance(30s);
    run();
    ASSERT_TRUE(publish_side().starts_with("success|")) << publish_side();
    pool.execute(R"sql(
        INSERT INTO product_variants (product_id, sku, barcode, sale_price, stock_quantity, status,
        created_at, updated_at) VALUES (?, 'SKU-L', '8690010', 149.9, 2, 'active', 't', 't')
    )sql",
                 product);
    enqueue_publish(kTrendyol);
    run();
    ASSERT_EQ(batches->create_count(), 2u);
    EXPECT_EQ(batches->creates.at(1)["items"].size(), 1u);
    EXPECT_EQ(batches->creates.at(1)["items"][0]["barcode"], "8690010");
    EXPECT_EQ(updated("unapproved-bulk-update"), "8690001 ");
}

}  // namespace
}  // namespace velmora::testing
