// Content that changed since the marketplace accepted a send: marked on the publication
// matrix, and sent on request through the update service the product's approval calls for.
// The Trendyol fake keeps each service's bodies, so each send is seen as it went.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "commands/products/products.hpp"
#include "commands/publication/publication.hpp"
#include "fakes/trendyol_fake.hpp"
#include "support/publish_fixture.hpp"

namespace velmora::testing {
namespace {

using nlohmann::json;

class ContentSend : public PublishJobs {
protected:
    ContentSend() {
        add_account(kTrendyol, {{"submit_mode", "live"}});
        pool.execute("UPDATE products SET group_code = 'GRP-1' WHERE id = ?", product);
        batches = script_trendyol_batches(fake, "77");
        updates = script_trendyol_updates(fake, "77");
        listing = script_trendyol_listing(fake, "77", std::make_shared<TrendyolListing>());
    }

    std::int64_t content_differs() {
        const MarketplacePublicationMatrix matrix = list_marketplace_publication_matrix(state);
        for (const auto& row : matrix.products)
            for (const auto& cell : row.marketplaces)
                if (cell.marketplace_id == kTrendyol) return cell.content_differs;
        return -1;
    }
    //! Sends the product and closes the send's batch.
    std::string send_and_check() {
        enqueue_publish(kTrendyol);
        const std::string sent = run();
        advance(30s);
        run();
        return sent;
    }
    //! The seller's edit of the product's title and description on its form.
    void edit_by_hand(const std::string& name, const std::string& description) {
        update_product(state, {.id = product,
                               .name = name,
                               .description = description,
                               .brand = "Mavi",
                               .category_path = "Giyim > Elbise",
                               .status = "active"});
    }
    void approve() {
        std::lock_guard lock(listing->products_mutex);
        listing->products.push_back({{"contentId", 9510902},
                                     {"productMainId", "GRP-1"},
                                     {"brand", {{"id", 9}, {"name", "Mavi"}}},
                                     {"category", {{"id", 411}, {"name", "Elbise"}}},
                                     {"variants", {{{"barcode", "8690001"}, {"onSale", true}}}}});
    }

    std::shared_ptr<TrendyolBatches> batches;
    std::shared_ptr<TrendyolUpdates> updates;
    std::shared_ptr<TrendyolListing> listing;
};

TEST_F(ContentSend, AnEditedProductIsMarkedAndUpdatedByTheServiceItsApprovalCallsFor) {
    // Nothing accepted yet: nothing to differ from.
    EXPECT_EQ(content_differs(), 0);
    send_and_check();
    EXPECT_TRUE(publish_side().starts_with("success|")) << publish_side();
    EXPECT_EQ(content_differs(), 0);

    // Not approved yet: the seller's edit goes through the unapproved update.
    edit_by_hand("Elbise Uzun", "Yeni açıklama");
    EXPECT_EQ(content_differs(), 1);
    const std::string unapproved = send_and_check();
    EXPECT_NE(unapproved.find("unapproved-bulk-update"), std::string::npos) << unapproved;
    ASSERT_EQ(updates->count("unapproved-bulk-update"), 1u);
    const json sent = updates->last("unapproved-bulk-update")["items"][0];
    EXPECT_EQ(sent["title"], "Elbise Uzun");
    EXPECT_EQ(sent["description"], "Yeni açıklama");
    EXPECT_EQ(content_differs(), 0);

    // Approved: a new image goes through the content update, with the title as it stands.
    approve();
    pool.execute(R"sql(
        INSERT INTO product_images (product_id, image_url, sort_order, created_at)
        VALUES (?, 'https://cdn.example.com/elbise-2.jpg', 1, 't')
    )sql",
                 product);
    EXPECT_EQ(content_differs(), 1);
    const std::string approved = send_and_check();
    EXPECT_NE(approved.find("content-bulk-update"), std::string::npos) << approved;
    ASSERT_EQ(updates->count("content-bulk-update"), 1u);
    const json content = updates->last("content-bulk-update")["items"][0];
    EXPECT_EQ(content["contentId"], 9510902);
    EXPECT_EQ(content["title"], "Elbise Uzun");
    EXPECT_EQ(content["description"], "Yeni açıklama");
    EXPECT_NE(content["images"].dump().find("elbise-2.jpg"), std::string::npos) << content.dump();
    EXPECT_EQ(content_differs(), 0);
    EXPECT_EQ(batches->create_count(), 1u);

    // A send the marketplace refuses leaves the content marked as differing.
    edit_by_hand("Elbise Kısa", "Yeni açıklama");
    fake.on("POST", "/integration/product/sellers/77/products/content-bulk-update",
            FakeAnswer(R"({"errors":[{"message":"Ürün bilgileri geçersiz"}]})", 400));
    enqueue_publish(kTrendyol);
    run();
    EXPECT_EQ(content_differs(), 1);
    // Changed back, it is what the marketplace holds again.
    edit_by_hand("Elbise Uzun", "Yeni açıklama");
    EXPECT_EQ(content_differs(), 0);
}

}  // namespace
}  // namespace velmora::testing
