// Content that changed since the marketplace accepted a send: marked on the publication
// matrix, and sent on request through the update service the product's approval calls for.
// The Trendyol fake keeps each service's bodies, so each send is seen as it went.

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "commands/products/products.hpp"
#include "commands/publication/publication.hpp"
#include "fakes/generic_fake.hpp"
#include "fakes/pazarama_fake.hpp"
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
        // Trendyol holds what it was sent, waiting for its approval; its updates refuse the rest.
        listing->unapproved = {trendyol_unapproved_content("8690001")};
        updates->listing = listing;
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
    //! Trendyol approves the product, holding `attributes`.
    void approve(json attributes = json::array()) {
        std::lock_guard lock(listing->products_mutex);
        listing->unapproved.clear();
        listing->products = {{{"contentId", 9510902},
                              {"productMainId", "GRP-1"},
                              {"brand", {{"id", 9}, {"name", "Mavi"}}},
                              {"category", {{"id", 411}, {"name", "Elbise"}}},
                              {"attributes", std::move(attributes)},
                              {"variants", {{{"barcode", "8690001"}, {"onSale", true}}}}}};
    }
    //! The cell's publish status and message.
    std::string outcome() {
        const MarketplacePublicationMatrix matrix = list_marketplace_publication_matrix(state);
        for (const auto& row : matrix.products)
            for (const auto& cell : row.marketplaces)
                if (cell.marketplace_id == kTrendyol)
                    return cell.last_publish_status.value_or("-") + " " +
                           cell.last_publish_message.value_or("-");
        return "-";
    }

    std::shared_ptr<TrendyolBatches> batches;
    std::shared_ptr<TrendyolUpdates> updates;
    std::shared_ptr<TrendyolListing> listing;
};

// An approved product's content and variant updates are two parts: each is sent and its
// batch followed whatever the other's outcome, and the product is taken in part when one
// part is taken and the other refused, its message naming which.
TEST_F(ContentSend, EachPartOfAnApprovedProductsUpdateIsFollowedWhateverTheOtherDid) {
    send_and_check();
    approve();

    // Trendyol takes the content and refuses the variant in its batch.
    updates->fail["8690001"] = "Varyant bilgisi güncellenemedi.";
    edit_by_hand("Elbise Uzun", "Yeni açıklama");
    send_and_check();
    EXPECT_EQ(text("SELECT last_publish_batch_id FROM product_marketplace_syncs"), "c-1,v-1");
    std::string said = outcome();
    EXPECT_TRUE(said.starts_with("partial İçerik güncellemesi alındı")) << said;
    EXPECT_NE(said.find("varyant güncellemesi reddedildi: "), std::string::npos) << said;

    // The variant update refused as a request after the content update was taken: the
    // content's batch is still followed.
    updates->fail.clear();
    updates->refuse["variant-bulk-update"] = "Varyant güncelleme isteği geçersiz.";
    edit_by_hand("Elbise Kısa", "Yeni açıklama");
    enqueue_publish(kTrendyol);
    const std::string sent = run();
    EXPECT_NE(sent.find("varyant güncellemesi reddedildi: "), std::string::npos) << sent;
    EXPECT_NE(sent.find("Varyant güncelleme isteği geçersiz."), std::string::npos) << sent;
    EXPECT_EQ(text("SELECT last_publish_batch_id FROM product_marketplace_syncs"), "c-2,");
    advance(30s);
    run();
    said = outcome();
    EXPECT_TRUE(said.starts_with("partial İçerik güncellemesi alındı")) << said;
    EXPECT_EQ(updates->last("content-bulk-update")["items"][0]["title"], "Elbise Kısa");

    // The content refused and the variants taken: taken in part, the variant accepted.
    updates->refuse = {{"content-bulk-update", "İçerik güncelleme isteği geçersiz."}};
    edit_by_hand("Elbise Midi", "Yeni açıklama");
    enqueue_publish(kTrendyol);
    const std::string refused = run();
    EXPECT_NE(refused.find("içerik güncellemesi reddedildi: "), std::string::npos) << refused;
    EXPECT_EQ(text("SELECT last_publish_batch_id FROM product_marketplace_syncs"), ",v-2");
    advance(30s);
    run();
    said = outcome();
    EXPECT_TRUE(said.starts_with("partial İçerik güncellemesi reddedildi")) << said;
    EXPECT_NE(said.find("varyant güncellemesi alındı"), std::string::npos) << said;
    EXPECT_EQ(text("SELECT status FROM product_marketplace_sync_variants"), "success");
    // What Trendyol holds is the content it had: the product still differs from it.
    EXPECT_EQ(content_differs(), 1);

    // Both refused: nothing taken, the send fails with both words.
    updates->refuse["variant-bulk-update"] = "Varyant güncelleme isteği geçersiz.";
    edit_by_hand("Elbise Maxi", "Yeni açıklama");
    enqueue_publish(kTrendyol);
    const std::string both = run();
    said = outcome();
    EXPECT_TRUE(said.starts_with("failed Trendyol onaylı ürün güncellemesini reddetti. İçerik: ")) << both;
    EXPECT_NE(said.find(" Varyant: "), std::string::npos) << said;
    EXPECT_EQ(updates->count("content-bulk-update"), 2u);
}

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

TEST_F(ContentSend, TrendyolsRefusalsOfAnUpdateReachTheProductsCard) {
    send_and_check();
    // The brand goes as an attribute of the product's own (Trendyol's 12), not locked here.
    pool.execute(R"sql(
        INSERT INTO marketplace_category_attributes (marketplace_id, marketplace_category_id,
        marketplace_attribute_id, name, is_variant_attribute, allows_custom_value) VALUES (1, '411', '12', 'Marka', 0, 1)
    )sql");
    pool.execute(R"sql(
        INSERT INTO attribute_mappings (marketplace_id, marketplace_category_id, source_field,
        marketplace_attribute_id, is_active, created_at, updated_at) VALUES (1, '411', 'brand', '12', 1, 't', 't')
    )sql");
    const auto attribute = [](int id, const json& value) {
        return json{{"attributeId", id}, {"attributeValueId", value}};
    };
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* outcome;  // the start of the card's status and message, then its reason
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"a barcode Trendyol does not hold", [&] { listing->unapproved.clear(); }, "failed ",
         "Barkod bulunamadı."},
        {"an item Trendyol fails",
         [&] {
             listing->unapproved = {trendyol_unapproved_content("8690001")};
             updates->fail = {{"8690001", "Görsel çözünürlüğü düşük"}};
         },
         "failed ", "Görsel çözünürlüğü düşük"},
        {"an approved product's partial attribute list",
         [&] {
             updates->fail.clear();
             approve(json::array({attribute(12, 555), attribute(14, 701)}));
         },
         "partial İçerik güncellemesi reddedildi: ", "tüm özellikleri ve değerleri gönderilmelidir"},
        {"a slicer value changed",
         [&] {
             approve(json::array({attribute(12, 555)}));
             updates->locked_attributes = {"12"};
         },
         "partial İçerik güncellemesi reddedildi: ", "slicer veya varianter özellik değeri güncellenemez"},
        // Known as slicer here too, the value goes as Trendyol holds it: taken.
        {"a slicer value kept",
         [&] { pool.execute("UPDATE marketplace_category_attributes SET is_slicer = 1"); }, "success ", ""},
        // A product that sends no attribute leaves Trendyol's as they are: taken.
        {"no attribute at all",
         [&] {
             pool.execute("UPDATE attribute_mappings SET is_active = 0");
             approve(json::array({attribute(12, 555), attribute(14, 701)}));
         },
         "success ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        edit_by_hand(std::string("Elbise ") + c.name, "Açıklama");
        send_and_check();
        const std::string card = outcome();
        EXPECT_TRUE(card.starts_with(c.outcome)) << card;
        EXPECT_NE(card.find(c.reason), std::string::npos) << card;
        EXPECT_EQ(content_differs(), std::string_view(c.outcome) == "success " ? 0 : 1);
    }
    EXPECT_EQ(batches->create_count(), 1u);
    EXPECT_FALSE(updates->last("content-bulk-update")["items"][0].contains("attributes"));
}

// Pazarama and the generic API: marked where a send of theirs was accepted, and sent again
// by their own send path.
TEST_F(PublishJobs, PazaramaAndTheGenericApiMarkTheirAcceptedContentToo) {
    const auto pazarama = script_pazarama_results(fake);
    const auto generic = script_generic_results(fake);
    const auto differs = [&](std::int64_t marketplace) {
        const MarketplacePublicationMatrix matrix = list_marketplace_publication_matrix(state);
        for (const auto& cell : matrix.products.at(0).marketplaces)
            if (cell.marketplace_id == marketplace) return cell.content_differs;
        return std::int64_t{-1};
    };
    for (const std::int64_t marketplace : {kPazarama, kOpencart}) {
        SCOPED_TRACE(marketplace);
        add_account(marketplace);
        enqueue_publish(marketplace);
        run();
        EXPECT_EQ(differs(marketplace), 0);
        pool.execute("UPDATE products SET description = ? WHERE id = ?",
                     "Açıklama " + std::to_string(marketplace), product);
        EXPECT_EQ(differs(marketplace), 1);
        enqueue_publish(marketplace);
        run();
        EXPECT_EQ(differs(marketplace), 0);
    }
    EXPECT_EQ(pazarama->bodies.size(), 2u);
    ASSERT_EQ(generic->requests.size(), 2u);
    EXPECT_NE(generic->requests[1].body.find("Açıklama 3"), std::string::npos) << generic->requests[1].body;
}

// A send carries the first 8 addresses, each once: only a change among them is a change of
// what Trendyol would be sent.
TEST_F(ContentSend, OnlyTheImagesASendCarriesMarkTheContent) {
    for (int i = 0; i <= 9; ++i)
        pool.execute(R"sql(
            INSERT INTO product_images (product_id, image_url, sort_order, created_at) VALUES (?, ?, ?, 't')
        )sql",
                     product, "https://cdn.example.com/" + std::to_string(i) + ".jpg", i);
    // A variant's copy of the first image, listed last.
    pool.execute(R"sql(
        INSERT INTO product_images (product_id, image_url, sort_order, created_at)
        VALUES (?, ' https://cdn.example.com/0.jpg ', 20, 't')
    )sql",
                 product);
    send_and_check();
    ASSERT_TRUE(publish_side().starts_with("success|")) << publish_side();
    EXPECT_EQ(batches->creates.at(0)["items"][0]["images"].size(), 8u);
    EXPECT_EQ(content_differs(), 0);

    struct Case {
        const char* what;
        const char* sql;
        std::int64_t differs;
    };
    const Case cases[] = {
        {"the ninth image changed",
         "UPDATE product_images SET image_url = 'https://cdn.example.com/x.jpg' "
         "WHERE image_url = 'https://cdn.example.com/8.jpg'",
         0},
        {"the copy of the first removed", "DELETE FROM product_images WHERE sort_order = 20", 0},
        {"the tenth image removed", "DELETE FROM product_images WHERE image_url LIKE '%/9.jpg'", 0},
        {"the first image changed",
         "UPDATE product_images SET image_url = 'https://cdn.example.com/y.jpg' "
         "WHERE image_url = 'https://cdn.example.com/0.jpg'",
         1},
    };
    for (const Case& c : cases) {
        pool.execute(c.sql);
        EXPECT_EQ(content_differs(), c.differs) << c.what;
    }
}

// The account's "Teslimat süresi" goes as Trendyol's deliveryOption, in whole days, with the
// create and with the update of a product not approved yet; a text that names no number of
// days sends none.
TEST_F(ContentSend, TheAccountsDeliveryTimeGoesAsItsDeliveryDuration) {
    const auto set_delivery = [&](const json& value) {
        pool.execute(
            "UPDATE marketplace_accounts SET settings = json_set(settings, '$.delivery_time', json(?))",
            value.dump());
    };
    set_delivery("3");
    send_and_check();
    EXPECT_EQ(batches->creates.at(0)["items"][0]["deliveryOption"], (json{{"deliveryDuration", 3}}));
    struct Case {
        json setting;
        json sent;  // null: no deliveryOption
    };
    const Case cases[] = {{5, {{"deliveryDuration", 5}}},
                          {" 2 ", {{"deliveryDuration", 2}}},
                          {"2 gün", nullptr},
                          {"0", nullptr},
                          {"", nullptr},
                          {2.5, nullptr}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting.dump());
        set_delivery(c.setting);
        edit_by_hand("Elbise " + std::to_string(++n), "Açıklama");
        send_and_check();
        const json sent = updates->last("unapproved-bulk-update")["items"][0];
        EXPECT_EQ(sent.contains("deliveryOption") ? sent["deliveryOption"] : json(), c.sent) << sent.dump();
    }
}

}  // namespace
}  // namespace velmora::testing
