// Publish and batch-check jobs end to end: a real profile database, the real runner and
// adapters, and loopback fakes of the marketplaces' seller APIs.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "commands/jobs/job_commands.hpp"
#include "commands/jobs/job_runs.hpp"
#include "commands/publication/publication.hpp"
#include "core/database/database.hpp"
#include "core/database/interrupted_runs.hpp"
#include "core/jobs/job_runner.hpp"
#include "core/jobs/job_table.hpp"
#include "core/jobs/publish_sync.hpp"
#include "core/marketplaces/answer_verdicts.hpp"
#include "fakes/dropping_server.hpp"
#include "fakes/fake_marketplace.hpp"
#include "fakes/generic_fake.hpp"
#include "fakes/pazarama_fake.hpp"
#include "fakes/trendyol_fake.hpp"
#include "support/publish_fixture.hpp"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Follows one send through three jobs: the publish, a check that finds the batch still running,
// and a check that finds it completed. Each check that leaves the batch open plans the next one,
// 30 seconds on, as a new job.
TEST_F(PublishJobs, ALiveTrendyolPublishFollowsItsBatchUntilItSucceeds) {
    add_account(kTrendyol);
    fake.on("POST", "/integration/product/sellers/77/v2/products", FakeAnswer(R"({"batchRequestId":"b-1"})"));
    const std::int64_t id = enqueue_publish(kTrendyol);

    EXPECT_EQ(run(),
              fmt::format("Ürün #{} trendyol adapterına teslim edildi. Canlı ürün gönderim HTTP isteği "
                          "başarılı. API mesajı: batchRequestId=b-1",
                          product));
    EXPECT_EQ(last_job.status, "success");
    const RecordedRequest sent = fake.last();
    EXPECT_EQ(sent.header("Authorization"), "Basic azpz");
    EXPECT_NE(sent.body.find("\"barcode\":\"8690001\""), std::string::npos) << sent.body;
    // publish_side() joins six fields with bars: status, message, listing id, batch id, batch
    // status and a time. A dash stands for a field without a value, here the listing id.
    EXPECT_EQ(publish_side(),
              "pending|Canlı ürün gönderim HTTP isteği başarılı. API mesajı: batchRequestId=b-1|"
              "-|b-1|submitted|" +
                  stamp());
    // The publish plans the first check itself. check_count is the number of the check to come,
    // not of those done, and the part after @ is when it is due.
    EXPECT_EQ(pending_checks(),
              fmt::format(R"({{"product_id":{},"marketplace_id":1,"operation":"publish_product",)"
                          R"("batch_request_id":"b-1","check_count":1}}@{})",
                          product, stamp(30s)));
    EXPECT_EQ(run(), "<none>");  // the check waits its 30 seconds

    script_batch(R"({"batchRequestId":"b-1","status":"IN_PROGRESS"})");
    advance(30s);
    // The figure in brackets is the check just planned: the first check has run, so the message
    // names the second of ten.
    EXPECT_EQ(run(),
              "Batch b-1 henüz tamamlanmadı: batchRequestId=b-1; status=IN_PROGRESS. Tekrar kontrol "
              "planlandı (2/10).");
    EXPECT_EQ(publish_side(), "pending|batchRequestId=b-1; status=IN_PROGRESS|-|b-1|IN_PROGRESS|" + stamp());
    EXPECT_NE(pending_checks().find("\"check_count\":2}@" + stamp(30s)), std::string::npos);

    script_batch(R"({"batchRequestId":"b-1","status":"COMPLETED","items":[{"status":"SUCCESS"}]})");
    advance(30s);
    // This fake answers no product filter: the approval read that follows says it failed.
    EXPECT_EQ(
        run(),
        "Batch b-1 tamamlandı: status=COMPLETED message=batchRequestId=b-1; status=COMPLETED; "
        "Kalem özeti: 1 başarılı, 0 hatalı, 0 bekliyor; Kalem sonucu: durum=SUCCESS Trendyol onay durumu "
        "okunamadı: Pazaryeri isteği karşılanmadı: "
        "pazaryerinde bu adres bulunamadı (HTTP 404). Hesap ayarlarındaki bağlantı adresini ve yolu "
        "kontrol edin.");
    // The failed approval read shows in the job's message alone. The sync row takes its success
    // from the batch verdict, so a listing service that is down does not undo a completed batch.
    EXPECT_EQ(publish_side(),
              "success|batchRequestId=b-1; status=COMPLETED; Kalem özeti: 1 başarılı, 0 hatalı, 0 bekliyor; "
              "Kalem sonucu: durum=SUCCESS|-|b-1|COMPLETED|" +
                  stamp());
    EXPECT_EQ(pending_checks(), "-");
    // Three finished jobs: the publish and its two checks. Checks are rows of their own, not
    // repeats of one job.
    EXPECT_EQ(count("SELECT COUNT(*) FROM jobs WHERE status = 'success'"), 3);
    EXPECT_EQ(text("SELECT message FROM app_logs ORDER BY id LIMIT 1"), fmt::format("Job #{} success", id));
}

// Covers the order in which productMainId is chosen and that it stays the same when a product is
// imported again. A code taken from the row id would change with the new row, and its variants
// would no longer be grouped with the ones sent before.
TEST_F(PublishJobs, TheCreateGroupsAProductByItsOwnCodeNeverItsRowId) {
    add_account(kTrendyol);
    const auto batches = script_trendyol_batches(fake, "77");
    // Each send is a first create: nothing of an earlier send stands.
    const auto sent_main_id = [&] {
        // Both tables have to be emptied. A sync row left behind would make the next send an
        // update, and no new create would be recorded for the lambda to read.
        pool.execute("DELETE FROM product_marketplace_syncs");
        pool.execute("DELETE FROM marketplace_listing_codes");
        enqueue_publish(kTrendyol);
        run();
        const json body = batches->creates.back();
        return body["items"][0].value("productMainId", "<none>");
    };
    // A feed product: its group code, else its product code, else its first stock code.
    pool.execute("UPDATE products SET group_code = ' GRP-7 ', external_product_code = 'P-7' WHERE id = ?",
                 product);
    // The code was stored with blanks around it as ' GRP-7 ' and is sent trimmed.
    EXPECT_EQ(sent_main_id(), "GRP-7");
    pool.execute("UPDATE products SET group_code = NULL WHERE id = ?", product);
    EXPECT_EQ(sent_main_id(), "P-7");
    // The product code is a single blank here, which counts as missing. With the group code NULL
    // as well, the choice falls to the first variant's stock code.
    pool.execute("UPDATE products SET external_product_code = ' ' WHERE id = ?", product);
    EXPECT_EQ(sent_main_id(), "SKU-1");

    // The same feed product imported again is a new row with the same codes: the same group.
    const std::int64_t first = product;
    pool.execute("UPDATE products SET group_code = 'GRP-7', status = 'deleted' WHERE id = ?", first);
    // From here on product names the new row, because the fixture's helpers work on that member.
    // It shares the source and the group code with the first row, which is marked deleted.
    product =
        add_product(pool.query_int64("SELECT xml_source_id FROM products WHERE id = ?", first), "Elbise");
    pool.execute(R"sql(
        UPDATE products SET brand = 'Mavi', category_path = 'Giyim > Elbise', group_code = 'GRP-7' WHERE id = ?
    )sql",
                 product);
    pool.execute(R"sql(
        INSERT INTO product_variants (product_id, sku, barcode, sale_price, stock_quantity, status, created_at,
        updated_at) VALUES (?, 'SKU-2', '8690002', 149.9, 3, 'active', 't', 't')
    )sql",
                 product);
    // The readiness mark belongs to a product, so the new row needs its own. Without it the gate
    // would stop the publish before any create was sent.
    mark_ready(kTrendyol);
    // Guards the premise of the check below: with the same row id, an equal group code would prove
    // nothing.
    ASSERT_NE(product, first);
    EXPECT_EQ(sent_main_id(), "GRP-7");

    // A typed-in product: the seller's own code before the group code it was given.
    pool.execute(R"sql(
        UPDATE xml_sources SET source_type = 'manual' WHERE id = (SELECT xml_source_id FROM products WHERE id = ?)
    )sql",
                 product);
    // Both codes are filled, so the result shows the order and not just a fallback. For a manual
    // source the product code wins, whereas the feed product above used its group code first.
    pool.execute(
        "UPDATE products SET group_code = 'MAN-1797398656766', external_product_code = 'ELB-01' "
        "WHERE id = ?",
        product);
    EXPECT_EQ(sent_main_id(), "ELB-01");
    for (const json& body : batches->creates)
        EXPECT_NE(body["items"][0]["productMainId"], std::to_string(product)) << body.dump();
}

// Walks one product through create, waiting, unapproved update, approval and approved update.
// Which service a send uses depends on what the approval read of the previous step stored, so the
// steps build on each other and cannot be reordered.
TEST_F(PublishJobs, ASentProductIsUpdatedByTheServiceItsApprovalCallsForAndWaitsForTrendyolsApproval) {
    add_account(kTrendyol, {{"submit_mode", "live"}, {"price_stock_mode", "live"}});
    pool.execute("UPDATE products SET group_code = 'GRP-1' WHERE id = ?", product);
    const auto batches = script_trendyol_batches(fake, "77");
    const auto inventory = std::make_shared<TrendyolInventory>();
    // The inventory fake gets the same batches object as the create fake, so both work on one
    // record of batches. It has to be set before the inventory is scripted.
    inventory->batches = batches;
    script_trendyol_inventory(fake, "77", inventory);
    const auto updates = script_trendyol_updates(fake, "77");
    const auto listing = script_trendyol_listing(fake, "77", std::make_shared<TrendyolListing>());
    // Reads the matrix the command builds, not the table, so it sees what the publication list
    // shows. -1 means there was no Trendyol cell and cannot be mistaken for 0 or 1.
    const auto awaiting = [&] {
        const MarketplacePublicationMatrix matrix = list_marketplace_publication_matrix(state);
        for (const auto& row : matrix.products)
            for (const auto& cell : row.marketplaces)
                if (cell.marketplace_id == kTrendyol) return cell.awaiting_approval;
        return std::int64_t{-1};
    };
    // Checks are planned 30 seconds ahead, so the clock has to move before run() can pick one up.
    const auto check_batch = [&] {
        advance(30s);
        return run();
    };

    // The create, and its batch: taken, but Trendyol has not approved it yet.
    enqueue_publish(kTrendyol);
    run();
    EXPECT_EQ(batches->create_count(), 1u);
    const std::string created = check_batch();
    // The listing fake holds no products yet, so the read finds the product in neither list. A
    // completed batch alone leaves it waiting for approval.
    EXPECT_TRUE(created.ends_with(" Trendyol ürünü onaylı ve onaysız ürünlerinde listelemiyor.")) << created;
    EXPECT_EQ(awaiting(), 1);

    // An accepted price/stock update, its batch completed, is no approval.
    enqueue("sync_price_stock", {{"product_id", product}, {"marketplace_id", kTrendyol}});
    run();
    EXPECT_EQ(inventory->updates.size(), 1u);
    check_batch();
    EXPECT_EQ(text("SELECT last_price_stock_status FROM product_marketplace_syncs"), "success");
    // The price/stock side has just become success. The approval state must not follow from it, so
    // the product is still waiting.
    EXPECT_EQ(awaiting(), 1);

    // Sent again while not approved: the unapproved-product update, never a second create.
    pool.execute("UPDATE products SET name = 'Elbise Uzun' WHERE id = ?", product);
    enqueue_publish(kTrendyol);
    const std::string unapproved_sent = run();
    EXPECT_NE(unapproved_sent.find("unapproved-bulk-update"), std::string::npos) << unapproved_sent;
    EXPECT_EQ(batches->create_count(), 1u);
    ASSERT_EQ(updates->count("unapproved-bulk-update"), 1u);
    const json unapproved = updates->last("unapproved-bulk-update")["items"][0];
    EXPECT_EQ(unapproved["barcode"], "8690001");
    EXPECT_EQ(unapproved["title"], "Elbise Uzun");
    EXPECT_EQ(unapproved["productMainId"], "GRP-1");
    // The update of an unapproved product carries content but no price. Price and stock have a job
    // of their own, sync_price_stock.
    EXPECT_FALSE(unapproved.contains("salePrice"));
    // The update opened a batch of its own, whose id replaces the create's, so the next check asks
    // about u-1.
    EXPECT_EQ(text("SELECT last_publish_batch_id FROM product_marketplace_syncs"), "u-1");

    // Trendyol approves it; the update's batch check reads the approval.
    {
        std::lock_guard lock(listing->products_mutex);
        // The entry carries Trendyol's own brand id 9 and barcode 8690001. The last step compares
        // local values with these to say which fields differ.
        listing->products.push_back({{"contentId", 9510902},
                                     {"productMainId", "GRP-1"},
                                     {"brand", {{"id", 9}, {"name", "Mavi"}}},
                                     {"category", {{"id", 411}, {"name", "Elbise"}}},
                                     {"title", "Elbise Uzun"},
                                     {"variants", {{{"barcode", "8690001"}, {"onSale", true}}}}});
    }
    const std::string approved = check_batch();
    EXPECT_TRUE(approved.ends_with(" Trendyol ürünü onayladı.")) << approved;
    EXPECT_EQ(awaiting(), 0);
    // The content id read at approval is stored as the listing id, and the content update below
    // addresses the product by it.
    EXPECT_EQ(text("SELECT external_product_id FROM product_marketplace_syncs"), "9510902");

    // Approved: content and variant updates, without the fields Trendyol keeps fixed, and a
    // local change of them is said.
    pool.execute("UPDATE brand_mappings SET marketplace_brand_id = '10' WHERE marketplace_id = ?", kTrendyol);
    // Local barcode and stock code change together, so the two can be told apart: the barcode is
    // among the fixed fields and stays as Trendyol has it, while the new stock code is sent.
    pool.execute("UPDATE product_variants SET barcode = '8690009', sku = 'SKU-1B' WHERE product_id = ?",
                 product);
    enqueue_publish(kTrendyol);
    const std::string sent = run();
    // One job calls two services, since content and variant fields are updated apart. The same
    // message lists the differences that were not sent: brand 9 against 10 and barcode 8690001
    // against 8690009.
    EXPECT_NE(sent.find("content-bulk-update, variant-bulk-update"), std::string::npos) << sent;
    EXPECT_NE(sent.find("brandId (Trendyol: 9, yerel: 10)"), std::string::npos) << sent;
    EXPECT_NE(sent.find("8690009 (Trendyol'daki: 8690001)"), std::string::npos) << sent;
    EXPECT_EQ(batches->create_count(), 1u);
    const json content = updates->last("content-bulk-update")["items"][0];
    EXPECT_EQ(content["contentId"], 9510902);
    EXPECT_EQ(content["title"], "Elbise Uzun");
    // The product has no description of its own: the one Trendyol keeps stays.
    EXPECT_FALSE(content.contains("description")) << content.dump();
    for (const char* fixed : {"barcode", "productMainId", "brandId", "categoryId"})
        EXPECT_FALSE(content.contains(fixed)) << fixed;
    const json variant = updates->last("variant-bulk-update")["items"][0];
    // The item is addressed by the barcode Trendyol holds, not the local 8690009, which Trendyol
    // does not list.
    EXPECT_EQ(variant["barcode"], "8690001");
    EXPECT_EQ(variant["stockCode"], "SKU-1B");
    // Two update batches of one send are joined with a comma and checked by one job. The partly
    // accepted test further down shows a semicolon between an update's batch and a create's.
    EXPECT_EQ(text("SELECT last_publish_batch_id FROM product_marketplace_syncs"), "c-1,v-1");
    // Both batches are checked, as a create's is.
    const std::string both = check_batch();
    EXPECT_TRUE(both.starts_with("Batch c-1,v-1 tamamlandı: status=COMPLETED")) << both;
    EXPECT_TRUE(publish_side().starts_with("success|")) << publish_side();
    EXPECT_EQ(awaiting(), 0);
}

// Three approval facts are kept apart in the cell: waiting, rejected with reasons, and a read that
// failed. The approval is read in the check after a send, so each stage here publishes again to
// trigger it.
TEST_F(PublishJobs, ARejectionIsReadWithItsReasonsAndAMendedProductGoesAgainAsAnUpdate) {
    add_account(kTrendyol, {{"submit_mode", "live"}});
    const auto batches = script_trendyol_batches(fake, "77");
    const auto updates = script_trendyol_updates(fake, "77");
    const auto listing = script_trendyol_listing(fake, "77", std::make_shared<TrendyolListing>());
    // The entry stands in the unapproved list together with a reason, which is what makes it a
    // rejection. Later the same helper is called without reasons, and the product then counts as
    // waiting.
    listing->unapproved.push_back(trendyol_unapproved_content(
        "8690001", std::vector<std::string>{"Görsellerde filigran/logo tespit edildi"}));
    const auto cell = [&] {
        const MarketplacePublicationMatrix matrix = list_marketplace_publication_matrix(state);
        for (const auto& row : matrix.products)
            for (const auto& c : row.marketplaces)
                if (c.marketplace_id == kTrendyol) return c;
        // An empty cell comes back if no Trendyol cell is found, so checks for an absent value
        // would pass on it. The checks for a value that is present are the ones that show the cell
        // exists.
        return MarketplacePublicationCell{};
    };
    const auto check_batch = [&] {
        advance(30s);
        return run();
    };

    // Taken by the batch, then rejected by Trendyol: a rejection with its reason, no wait.
    enqueue_publish(kTrendyol);
    run();
    const std::string rejected = check_batch();
    EXPECT_TRUE(rejected.ends_with(" Trendyol ürünü reddetti: Görsellerde filigran/logo tespit edildi."))
        << rejected;
    // A rejected product is not waiting: the count is 0 although Trendyol has not approved it
    // either.
    EXPECT_EQ(cell().awaiting_approval, 0);
    EXPECT_EQ(cell().rejection_reasons, R"(["Görsellerde filigran/logo tespit edildi"])");
    EXPECT_EQ(cell().approval_read_error, std::nullopt);

    // Mended and sent again: the unapproved-product update, never a second create. The read
    // after it fails: the card says so and keeps the rejection it knew.
    pool.execute("UPDATE products SET name = 'Elbise Logosuz' WHERE id = ?", product);
    enqueue_publish(kTrendyol);
    const std::string resent = run();
    EXPECT_NE(resent.find("unapproved-bulk-update"), std::string::npos) << resent;
    EXPECT_EQ(batches->create_count(), 1u);
    EXPECT_EQ(updates->last("unapproved-bulk-update")["items"][0]["title"], "Elbise Logosuz");
    // The list of unapproved products stops answering between the update and its check. The batch
    // itself can still be read, so the approval read is the step that fails.
    listing->unapproved_down = true;
    const std::string unread = check_batch();
    EXPECT_NE(unread.find(" Trendyol onay durumu okunamadı: "), std::string::npos) << unread;
    EXPECT_TRUE(cell().approval_read_error.has_value());
    EXPECT_TRUE(cell().approval_read_error->starts_with("Trendyol onay durumu okunamadı: "))
        << *cell().approval_read_error;
    // A failed read brings no news, so the earlier reasons stay beside the error. Clearing them
    // would show a rejected product as if nothing were wrong.
    EXPECT_TRUE(cell().rejection_reasons.has_value());

    // Trendyol takes the mended product into its approval process: waiting again.
    {
        std::lock_guard lock(listing->products_mutex);
        listing->unapproved_down = false;
        listing->unapproved = {trendyol_unapproved_content("8690001")};
    }
    enqueue_publish(kTrendyol);
    run();
    const std::string waiting = check_batch();
    EXPECT_TRUE(waiting.ends_with(" Trendyol onayı bekleniyor.")) << waiting;
    EXPECT_EQ(cell().awaiting_approval, 1);
    // A read that succeeds replaces both facts: the old reasons and the earlier read error are
    // gone together.
    EXPECT_EQ(cell().rejection_reasons, std::nullopt);
    EXPECT_EQ(cell().approval_read_error, std::nullopt);

    // And approves it later.
    {
        std::lock_guard lock(listing->products_mutex);
        // Approval moves the product from one list to the other. Left in both, the answer would be
        // contradictory and the result would hang on which list is looked at first.
        listing->unapproved.clear();
        listing->products.push_back(
            {{"contentId", 77001}, {"variants", {{{"barcode", "8690001"}, {"onSale", true}}}}});
    }
    enqueue_publish(kTrendyol);
    run();
    const std::string approved = check_batch();
    EXPECT_TRUE(approved.ends_with(" Trendyol ürünü onayladı.")) << approved;
    EXPECT_EQ(cell().awaiting_approval, 0);
    EXPECT_EQ(cell().rejection_reasons, std::nullopt);
}

// Shows both ends of a chain of checks: a batch that reports failure ends at once, at check 1, and
// one still running ends at check 10. An open batch at check 9 still gets one more.
TEST_F(PublishJobs, ABatchThatFailsOrNeverFinishesEndsFailedAfterItsTenthCheck) {
    add_account(kTrendyol);
    struct Case {
        std::int64_t check_count;
        std::string answer;
        std::string message;
        std::string side;
        // A dash means that no further check may be planned. Any other text has to occur in the
        // planned check.
        std::string next_check;
    };
    // The refused item of the first case has no barcode or stock code, so the message names it by
    // its position, 1. kalem.
    const std::vector<Case> cases = {
        {1, R"({"status":"FAILED","items":[{"failureReasons":["Kategori hatalı"]}]})",
         "Batch b-1 tamamlandı: status=FAILED message=Hatalı kalemler (1): 1. kalem; status=FAILED; Kalem "
         "sonucu: hata=Kategori hatalı",
         "failed|Hatalı kalemler (1): 1. kalem; status=FAILED; Kalem sonucu: hata=Kategori "
         "hatalı|-|b-1|FAILED",
         "-"},
        {9, R"({"status":"IN_PROGRESS"})",
         "Batch b-1 henüz tamamlanmadı: status=IN_PROGRESS. Tekrar kontrol planlandı (10/10).",
         "pending|status=IN_PROGRESS|-|b-1|IN_PROGRESS", "\"check_count\":10"},
        {10, R"({"status":"IN_PROGRESS"})",
         "Batch b-1 maksimum kontrol sayısına ulaştı: status=IN_PROGRESS message=status=IN_PROGRESS",
         "failed|status=IN_PROGRESS|-|b-1|IN_PROGRESS", "-"},
    };
    for (const Case& c : cases) {
        pool.execute("DELETE FROM jobs");
        open_batch();
        script_batch(c.answer);
        enqueue_check(kTrendyol, c.check_count);
        EXPECT_EQ(run(), c.message);
        // The check job succeeds even where the send is judged failed, because it did its own
        // work: it asked and recorded the verdict.
        EXPECT_EQ(last_job.status, "success");
        EXPECT_EQ(publish_side(), c.side + "|" + stamp()) << c.check_count;
        const std::string checks = pending_checks();
        EXPECT_TRUE(c.next_check == "-" ? checks == "-" : checks.find(c.next_check) != std::string::npos)
            << checks;
    }
}

// COMPLETED says that the batch was processed, not that its items were taken. The verdict has to
// come from the items, so the send ends failed while the batch status stays COMPLETED.
TEST_F(PublishJobs, ACompletedBatchWithARejectedItemEndsFailedAndNamesItsBarcode) {
    add_account(kTrendyol);
    const auto batches = script_trendyol_batches(fake, "77");
    struct Case {
        // Without a value the batch gives no reason, and the item summary then ends after the
        // status instead of showing an empty hata=.
        std::optional<std::string> reason;
        std::string summary_end;
    };
    const std::vector<Case> cases = {
        {"Brand is not valid",
         "Kalem sonucu: barkod=8690001, sku=SKU-1, durum=FAILED, hata=Brand is not valid"},
        {std::nullopt, "Kalem sonucu: barkod=8690001, sku=SKU-1, durum=FAILED"},
    };
    for (const Case& c : cases) {
        pool.execute("DELETE FROM jobs");
        // Without the sync row the next publish is a first create again. That is why two creates
        // are counted at the end, one per case.
        pool.execute("DELETE FROM product_marketplace_syncs");
        batches->rejected = {{"8690001", c.reason}};
        enqueue_publish(kTrendyol);
        run();
        EXPECT_TRUE(publish_side().starts_with("pending|")) << publish_side();
        advance(30s);
        const std::string message = run();
        EXPECT_TRUE(message.find("status=COMPLETED message=Hatalı kalemler (1): 8690001; ") !=
                    std::string::npos)
            << message;
        const std::string side = publish_side();
        EXPECT_TRUE(side.starts_with("failed|Hatalı kalemler (1): 8690001; batchRequestId=b-")) << side;
        // Matching the summary together with the bars that follow shows that nothing comes after
        // it. In the case without a reason, an empty error text would break the match.
        EXPECT_NE(side.find(c.summary_end + "|-|b-"), std::string::npos) << side;
        EXPECT_NE(side.find("|COMPLETED|"), std::string::npos) << side;
        EXPECT_EQ(jobs::get_job(pool, last_job.id).failed_item_count, 1);
    }
    EXPECT_EQ(batches->create_count(), 2u);
}

// The marketplace answered 200, so the product may well exist there, but no batch id could be
// read. A resend could create it twice, so the row is unconfirmed and no job repeats the send by
// itself.
TEST_F(PublishJobs, AnAcceptedSendWhoseAnswerCannotBeReadIsUnconfirmedAndSentAgainOnlyByHand) {
    add_account(kTrendyol);
    const auto batches = script_trendyol_batches(fake, "77");
    batches->create_answer = FakeAnswer("<html><body>OK</body></html>", 200, "text/html");
    enqueue_publish(kTrendyol);
    EXPECT_TRUE(run().starts_with(fmt::format("Ürün #{} trendyol adapterına teslim edildi.", product)));
    EXPECT_EQ(last_job.status, "success");
    // The page is quoted by its text OK, without tags, followed by the advice. The batch fields
    // stay empty: there is no id to ask about, hence no check either.
    EXPECT_EQ(publish_side(), "unconfirmed|" +
                                  fmt::format(fmt::runtime(marketplace::kUnreadAnswerText), "OK") + " " +
                                  std::string(jobs::kUnconfirmedAdvice) + "|-|-|-|-");
    // Not published for the product list's filters, and no check or run sends it again.
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM product_marketplace_syncs WHERE last_publish_status LIKE '%success%'"),
        0);
    EXPECT_EQ(pending_checks(), "-");
    // Three hours pass in steps of one, longer than the 60 and 300 second retries seen further
    // down, so a planned retry would have come due.
    for (int round = 0; round < 3; ++round) {
        advance(1h);
        EXPECT_EQ(run_due_jobs(state, 5).processed_count, 0u);
    }
    EXPECT_EQ(batches->create_count(), 1u);

    // A batch of publishes passes it over; the seller's resend of the one product sends it.
    const auto batch = enqueue_publish_products_batch(state, {{product}, kTrendyol});
    EXPECT_EQ(batch.queued_count, 0);
    ASSERT_EQ(batch.failures.size(), 1u);
    EXPECT_TRUE(batch.failures[0].error.starts_with("Ürünün son gönderiminin sonucu bilinmiyor; toplu"))
        << batch.failures[0].error;
    enqueue_publish(kTrendyol);
    // From here the fake gives its normal answer again, so the resend gets a batch id and the row
    // leaves unconfirmed for pending.
    batches->create_answer.reset();
    run();
    EXPECT_EQ(batches->create_count(), 2u);
    EXPECT_TRUE(publish_side().starts_with("pending|")) << publish_side();
}

// Unlike a refused connection, which is retried, a break after the request was read leaves open
// whether the product was created. The job therefore fails at once and waits for a person.
TEST_F(PublishJobs, ASendWithAnUnknownOutcomeIsSentAgainOnlyWhenTheUserAsks) {
    // The marketplace reads the create and the connection breaks before its answer.
    DroppingServer dropping;
    add_account(kTrendyol, {{"submit_mode", "live"}, {"base_url", dropping.base()}});
    const std::int64_t id = enqueue_publish(kTrendyol);
    const std::string error = run();
    EXPECT_TRUE(error.starts_with("Pazaryeri ürün gönderim isteğinin sonucu bilinmiyor: ")) << error;
    EXPECT_TRUE(error.ends_with(std::string(jobs::kUnknownOutcomeAdvice))) << error;
    EXPECT_EQ(last_job.status, "failed");  // at its first attempt: no retry is planned
    EXPECT_EQ(last_job.next_run_at, std::nullopt);
    // The status is unknown, not failed: nothing says that the marketplace refused. The message
    // already contains the advice, so it is the same text run() returned.
    EXPECT_EQ(publish_side(), "unknown|" + error + "|-|-|-|-");

    for (int round = 0; round < 3; ++round) {
        advance(1h);
        EXPECT_EQ(run_due_jobs(state, 5).processed_count, 0u);
    }
    // Counts what reached the server, which is the real proof: one request after three further
    // rounds.
    EXPECT_EQ(dropping.count(), 1u);

    // The user's retry of that job is the confirmation: the product goes once more.
    retry_failed_job(state, id);
    EXPECT_TRUE(run().starts_with("Pazaryeri ürün gönderim isteğinin sonucu bilinmiyor: "));
    EXPECT_EQ(dropping.count(), 2u);
}

// The sync row has to say sending before the request goes out. If it were written afterwards, a
// process that ended in between would leave no trace of a send, and the next start could not tell
// that it may have reached the marketplace.
TEST_F(PublishJobs, ASendUnderWayIsRecordedBeforeItLeaves) {
    add_account(kTrendyol);
    // Two signals hold the send in the middle: the fake reports through arrived that the request
    // is there, and then waits for release before it answers.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> arrived;
    fake.on("POST", "/integration/product/sellers/77/v2/products", [&](const RecordedRequest&) {
        // A promise can be set once, so this handler serves a single request. A second create
        // would throw here.
        arrived.set_value();
        released.wait();
        return FakeAnswer(R"({"batchRequestId":"b-1"})");
    });
    enqueue_publish(kTrendyol);
    std::string message;
    // run() blocks until the fake answers, so it needs a thread of its own while the test reads
    // the database.
    std::thread runner([&] { message = run(); });
    arrived.get_future().wait();
    // What a process ended now would leave behind: the job running, the send recorded.
    EXPECT_EQ(publish_side(), "sending|Ürün pazaryerine gönderiliyor.|-|-|-|-");
    EXPECT_EQ(text("SELECT status FROM jobs"), "running");
    // The release has to come before the join: the runner waits for the fake's answer, so joining
    // first would wait forever.
    release.set_value();
    runner.join();
    EXPECT_TRUE(publish_side().starts_with("pending|")) << publish_side();
}

// Two interrupted jobs that look alike in the jobs table. The sync row in status sending is what
// tells them apart: with it the request may have left, without it nothing was sent.
TEST_F(PublishJobs, APublishInterruptedMidSendIsNeverSentAgainByItself) {
    add_account(kTrendyol);
    const auto batches = script_trendyol_batches(fake, "77");
    // As a process ended during the send left them, and a publish ended before its send.
    const std::int64_t mid_send = enqueue_publish(kTrendyol);
    // Stands for the row a publish writes just before its request. The Pazarama job below gets
    // none, as if it had ended earlier.
    pool.execute(R"sql(
        INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, last_publish_status,
        last_publish_message, created_at, updated_at) VALUES (?, 1, 'trendyol', 'sending', 'Ürün pazaryerine
        gönderiliyor.', 't', 't')
    )sql",
                 product);
    const std::int64_t before_send = enqueue_publish(kPazarama);
    // There is no WHERE, so both jobs become running ones, locked by a worker that no longer
    // exists.
    pool.execute(
        R"sql(UPDATE jobs SET status = 'running', attempt_count = 1, locked_at = 't', locked_by = 'w')sql");

    EXPECT_EQ(db::mend_interrupted_jobs(pool), 2);
    const auto job_text = [&](std::int64_t id) {
        return text("SELECT status || '|' || error_message FROM jobs WHERE id = " + std::to_string(id));
    };
    // The two messages differ because the advice does: after an interrupted send the result is in
    // doubt, after the other job it is not.
    EXPECT_EQ(job_text(mid_send), "failed|" + std::string(db::kInterruptedPublishSendMessage));
    EXPECT_EQ(job_text(before_send), "failed|" + std::string(db::kInterruptedJobMessage));
    EXPECT_EQ(publish_side(), "unknown|" + std::string(db::kInterruptedPublishSendMessage) + "|-|-|-|-");

    // No run, and no batch of publishes, sends it again; a single product is asked for by hand.
    advance(1h);
    EXPECT_EQ(run_due_jobs(state, 5).processed_count, 0u);
    EXPECT_EQ(batches->create_count(), 0u);
}

// Job and sync row have to be mended together. If the job were marked failed while the row stayed
// sending, the next start would find no running job that leads it to the row.
TEST_F(PublishJobs, ASendingRowIsClearedAtTheNextStartWhenTheFirstMendFails) {
    add_account(kTrendyol);
    const std::int64_t mid_send = enqueue_publish(kTrendyol);
    pool.execute(R"sql(
        INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, last_publish_status,
        last_publish_message, created_at, updated_at) VALUES (?, 1, 'trendyol', 'sending', 'x', 't', 't')
    )sql",
                 product);
    pool.execute(
        R"sql(UPDATE jobs SET status = 'running', attempt_count = 1, locked_at = 't', locked_by = 'w')sql");
    // The first start cannot write the sync row (a full disk, a locked file): nothing changes.
    pool.execute(R"sql(
        CREATE TRIGGER refuse_sync BEFORE UPDATE ON product_marketplace_syncs BEGIN SELECT RAISE(ABORT, 'disk'); END
    )sql");
    // Nothing was mended and the job is still running, so the next start finds the same state and
    // can try again.
    EXPECT_EQ(db::mend_interrupted_jobs(pool), 0);
    EXPECT_EQ(text("SELECT status FROM jobs WHERE id = " + std::to_string(mid_send)), "running");
    EXPECT_TRUE(publish_side().starts_with("sending|")) << publish_side();

    pool.execute(R"sql(DROP TRIGGER refuse_sync)sql");
    EXPECT_EQ(db::mend_interrupted_jobs(pool), 1);
    EXPECT_EQ(publish_side(), "unknown|" + std::string(db::kInterruptedPublishSendMessage) + "|-|-|-|-");

    // A row left `sending` behind a job an older start already failed is cleared too.
    pool.execute(R"sql(UPDATE product_marketplace_syncs SET last_publish_status = 'sending')sql");
    // The result counts jobs, and none is running any more, so it is 0. The row is cleared all the
    // same, which shows that the clean-up does not depend on finding an interrupted job.
    EXPECT_EQ(db::mend_interrupted_jobs(pool), 0);
    EXPECT_TRUE(publish_side().starts_with("unknown|")) << publish_side();
}

// Two chains share the rounds without disturbing each other: one ends at its first check, the
// other goes on to its tenth. Both products belong to one account, so only the batch id keeps
// their checks apart.
TEST_F(PublishJobs, TwoBatchesRunSideBySideUntilEachChainEnds) {
    add_account(kTrendyol);
    const std::int64_t first = product;
    product = add_product(pool.query_int64("SELECT xml_source_id FROM products WHERE id = 1"), "Etek");
    pool.execute(R"sql(UPDATE products SET brand = 'Mavi', category_path = 'Giyim > Elbise' WHERE id = ?)sql",
                 product);
    pool.execute(R"sql(
        INSERT INTO product_variants (product_id, sku, barcode, sale_price, stock_quantity, status, created_at,
        updated_at) VALUES (?, 'SKU-2', '8690002', 99, 1, 'active', 't', 't')
    )sql",
                 product);
    mark_ready(kTrendyol);
    // The product with barcode ...1 gets batch b-1, which never finishes; ...2 gets b-2.
    fake.on("POST", "/integration/product/sellers/77/v2/products", [](const RecordedRequest& request) {
        const bool one = request.body.find("8690001") != std::string::npos;
        return FakeAnswer(one ? R"({"batchRequestId":"b-1"})" : R"({"batchRequestId":"b-2"})");
    });
    script_batch(R"({"status":"IN_PROGRESS"})");
    fake.on("GET", "/integration/product/sellers/77/products/batch-requests/b-2",
            FakeAnswer(R"({"status":"COMPLETED"})"));
    // The second product is queued first and product is then switched back to the first one. That
    // makes b-2 the older chain, which is why it leads in the first round's messages.
    enqueue_publish(kTrendyol);
    product = first;
    enqueue_publish(kTrendyol);

    EXPECT_EQ(run_due_jobs(state, 5).processed_count, 2u);
    std::vector<std::string> rounds;
    // Eleven rounds for ten checks: the last one has to stay empty and shows that the chain really
    // stopped.
    for (int round = 1; round <= 11; ++round) {
        advance(30s);
        const RunDueJobsResult result = run_due_jobs(state, 5);
        std::string messages;
        // Cut at the first colon, the messages keep the batch and its state and drop the details,
        // so a whole round can be compared as one short text.
        for (const JobRunResult& run : result.runs)
            messages += run.message.substr(0, run.message.find(':')) + ";";
        rounds.push_back(messages);
    }
    // Both batches in one round, oldest first; b-1 closes at its tenth check and its chain ends.
    EXPECT_EQ(rounds[0], "Batch b-2 tamamlandı;Batch b-1 henüz tamamlanmadı;");
    EXPECT_EQ(rounds[8], "Batch b-1 henüz tamamlanmadı;");
    EXPECT_EQ(rounds[9], "Batch b-1 maksimum kontrol sayısına ulaştı;");
    EXPECT_EQ(rounds[10], "");
    // Ten checks were made for b-1, each a job with the batch id in its payload. The publish job
    // does not count, as its payload was written before the batch existed.
    EXPECT_EQ(count("SELECT COUNT(*) FROM jobs WHERE payload LIKE '%\"b-1\"%'"), 10);
    EXPECT_EQ(text("SELECT group_concat(last_publish_status || '/' || last_publish_batch_status, ' ') FROM "
                   "(SELECT * FROM product_marketplace_syncs ORDER BY product_id)"),
              "failed/IN_PROGRESS success/COMPLETED");
}

// A check is bound to the batch it was planned for. Once a newer send has replaced that batch in
// the sync row, the verdict of the old one must not be written over it.
TEST_F(PublishJobs, AFreshSendSupersedesAnOpenBatchWhoseChecksThenChangeNothing) {
    add_account(kTrendyol);
    open_batch();
    enqueue_check(kTrendyol, 3);  // still queued from the earlier send
    // Success without a batch id: the send is final at once and there is nothing to check, so the
    // batch fields of the row are emptied.
    fake.on("POST", "/integration/product/sellers/77/v2/products", FakeAnswer(R"({"success":true})"));
    enqueue_publish(kTrendyol);
    // This answer would mark the send failed if the stale check asked for it, so the unchanged row
    // below is a real test.
    script_batch(R"({"status":"FAILED"})");

    // The publish runs first although the check was queued before it, so the check finds its batch
    // already replaced.
    EXPECT_TRUE(run().starts_with(fmt::format("Ürün #{} trendyol adapterına teslim edildi.", product)));
    const std::string sent = publish_side();
    EXPECT_EQ(sent, "success|Canlı ürün gönderim HTTP isteği başarılı.|-|-|-|-");
    EXPECT_EQ(run(), "Batch b-1 artık ürünün güncel gönderimi değil; sonucu kaydedilmedi.");
    EXPECT_EQ(publish_side(), sent);
    EXPECT_EQ(pending_checks(), "-");
    EXPECT_EQ(fake.count(), 1u);  // the stale batch was not asked about
}

// Live has to be spelled exactly: "Live" with a capital counts as local, like any other value. A
// typing slip in the settings then prepares the product locally instead of sending it.
TEST_F(PublishJobs, WithoutALiveAccountAPublishIsRecordedAsLocalAndNeverAsSent) {
    // An account whose submit mode is anything but "live".
    for (const char* mode : {"Live", "local"}) {
        pool.execute("DELETE FROM product_marketplace_syncs");
        pool.execute("DELETE FROM marketplace_accounts");
        add_account(kTrendyol, {{"submit_mode", mode}});
        enqueue_publish(kTrendyol);
        const std::string message = run();
        EXPECT_EQ(last_job.status, "success");
        EXPECT_TRUE(message.starts_with(fmt::format(
            "Ürün #{} trendyol için yerel modda hazırlandı; pazaryerine iletilmedi. Trendyol gönderim "
            "payload'u hazırlandı: ",
            product)))
            << message;
        const std::string side = publish_side();
        EXPECT_TRUE(side.starts_with("local_only|Yerel mod: ürün pazaryerine iletilmedi. Trendyol gönderim"))
            << side;
        EXPECT_TRUE(side.ends_with("|-|-|-|-")) << side;  // no listing id, no batch
        // Neither text may contain gönderildi, the word for "was sent", since a seller would take
        // it to mean that the product is at the marketplace.
        for (const std::string& shown : {message, side})
            EXPECT_EQ(shown.find("gönderildi"), std::string::npos);
    }
    EXPECT_EQ(fake.count(), 0u);
    EXPECT_EQ(pending_checks(), "-");
    // A local publish is not "published" for the product list's filters.
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM product_marketplace_syncs WHERE last_publish_status LIKE '%success%'"),
        0);
}

// A local account cannot ask the marketplace, so the check has no verdict to give. It is retried
// as a failed attempt would be, and the third failure ends the chain.
TEST_F(PublishJobs, ABatchIsNeverJudgedFromALocalStandInAndFailsForGoodAsFailed) {
    // A batch opened by a live send; the account has left live mode since.
    add_account(kTrendyol, {{"submit_mode", "test"}});
    open_batch();
    enqueue_check(kTrendyol, 1);
    const std::string local =
        "Yerel mod: batch b-1 pazaryerinden sorgulanamadı; hesap canlı moda alındığında tekrar kontrol "
        "edilebilir.";
    for (int attempt = 1; attempt <= 2; ++attempt) {
        EXPECT_EQ(run(), local);
        EXPECT_EQ(last_job.status, "pending");
        // The row still shows what open_batch() wrote, with no check time. Attempts that may yet
        // succeed leave no mark on the send.
        EXPECT_EQ(publish_side(), "pending|Gönderim|-|b-1|submitted|-");  // retries change nothing
        advance(1h);
    }
    // The third attempt, after the two in the loop, is the last: the job goes from pending to
    // failed. At that point the send is marked as well, since no later check would.
    EXPECT_EQ(run(), local);
    EXPECT_EQ(last_job.status, "failed");
    // The chain failed for good: the send it followed is marked failed, its batch kept for a re-check.
    EXPECT_EQ(publish_side(), "failed|" + local + "|-|b-1|submitted|" + stamp());
    EXPECT_EQ(fake.count(), 0u);
}

// These failures let the same job run again, unlike an unknown outcome. A 429 waits 300 seconds
// and a 503 or a refused connection 60, and the sync row shows failed in the meantime.
TEST_F(PublishJobs, SendFailuresAreRetriedAndMarkTheSyncRow) {
    struct Case {
        // 0 is this table's sign for no answer at all, not an HTTP status. Such a case points the
        // account at an address where the connection fails.
        int status;
        std::string body;
        std::string error_start;
        std::chrono::seconds retry;
    };
    const std::vector<Case> cases = {
        {503, R"({"errors":[{"message":"Service Unavailable"}]})",
         "Pazaryeri şu an cevap veremiyor (HTTP 503); iş otomatik", 60s},
        {429, R"({"errors":["Çok fazla istek"]})",
         "Pazaryeri kısa sürede çok fazla istek aldığını bildirdi (HTTP 429); iş otomatik", 300s},
        {0, "", "Pazaryeri ürün gönderim isteği gönderilemedi: pazaryeri sunucusuna bağlanılamadı.",
         60s},  // nothing listens
    };
    for (const Case& c : cases) {
        pool.execute("DELETE FROM jobs");
        // The unreachable case needs another base_url, so the account is made anew each time
        // rather than changed.
        pool.execute("DELETE FROM marketplace_accounts");
        if (c.status == 0) {
            add_account(kTrendyol, {{"submit_mode", "live"}, {"base_url", "http://127.0.0.1:9"}});
        } else {
            add_account(kTrendyol);
            fake.on("POST", "/integration/product/sellers/77/v2/products", FakeAnswer(c.body, c.status));
        }
        enqueue_publish(kTrendyol);
        const std::string error = run();
        EXPECT_TRUE(error.starts_with(c.error_start)) << error;
        EXPECT_EQ(last_job.status, "pending");
        EXPECT_EQ(last_job.next_run_at, stamp(c.retry));
        // A refusal that passes by itself (429, 503) is answered and stored as a wait for the planned retry,
        // with no advice to try again by hand; the others as the marketplace's refusal.
        const std::string stored =
            c.status == 429
                ? "Pazaryeri kısa sürede çok fazla istek aldığını bildirdi (HTTP 429); iş otomatik "
                  "olarak yeniden denenecek."
            : c.status == 503
                ? "Pazaryeri şu an cevap veremiyor (HTTP 503); iş otomatik olarak yeniden denenecek."
                : error;
        // The error run() returns is compared by its beginning, the stored one in full: for 503
        // and 429 the whole text has to be the wait for the planned retry.
        EXPECT_EQ(last_job.error_message.value_or("-"), stored);
        EXPECT_EQ(publish_side(), "failed|" + stored + "|-|-|-|-");
        EXPECT_EQ(pending_checks(), "-");
    }
}

// The gate looks at the readiness row before any request is made. The status has to match exactly:
// "Ready" with a capital is refused just like blocked.
TEST_F(PublishJobs, AProductThatFailsTheGateIsNeverSent) {
    add_account(kTrendyol);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"blocked", "Ürün gönderime hazır değil: []"},
        {"Ready", "Ürün gönderime hazır değil: []"},
    };
    for (const auto& [status, error] : cases) {
        mark_ready(kTrendyol, status);
        enqueue_publish(kTrendyol);
        EXPECT_EQ(run(), error);
    }
    // Without a row there is no result to judge, so the message asks for the readiness check to be
    // run instead of calling the product not ready.
    pool.execute("DELETE FROM product_marketplace_readiness");
    enqueue_publish(kTrendyol);
    EXPECT_EQ(run(), "Önce ürün hazırlık kontrolü çalıştırılmalı.");
    EXPECT_EQ(fake.count(), 0u);
    EXPECT_TRUE(publish_side().starts_with("failed|Önce ürün hazırlık kontrolü çalıştırılmalı.|"));

    pool.execute("DELETE FROM jobs");
    enqueue("publish_product", json(nullptr));
    // The payload column itself has to be NULL, which the enqueue helper does not promise for a
    // JSON null. The jobs were deleted just before, so the update touches this job alone.
    pool.execute("UPDATE jobs SET payload = NULL");
    EXPECT_EQ(run(), "Publish job payload bulunamadi.");
}

// These adapters have no way to ask about a batch, so the send's own answer is final. Leaving the
// row pending would keep it waiting for a check that cannot be made.
TEST_F(PublishJobs, MarketplacesWithoutBatchQueriesEndInTheSendsOwnVerdict) {
    script_pazarama_sends(fake);
    script_generic_sends(fake);
    for (const auto& [marketplace, code, batch] :
         std::vector<std::tuple<std::int64_t, std::string, std::string>>{{kPazarama, "pazarama", "pz-b-1"},
                                                                         {kOpencart, "opencart", "123"}}) {
        pool.execute("DELETE FROM jobs");
        pool.execute("DELETE FROM product_marketplace_syncs");
        add_account(marketplace);
        enqueue_publish(marketplace);
        EXPECT_TRUE(run().starts_with(fmt::format("Ürün #{} {} adapterına teslim edildi.", product, code)));
        // The batch id is kept, as one nothing will be asked about: no check, nothing pending.
        EXPECT_EQ(text("SELECT last_publish_status || '|' || last_publish_batch_id || '|' || "
                       "last_publish_batch_status FROM product_marketplace_syncs"),
                  "success|" + batch + "|unsupported");
        EXPECT_EQ(pending_checks(), "-");
    }
    EXPECT_EQ(fake.count(), 2u);  // one send each, and no batch query
}

// Batch items that say "no failure" in each adapter's way: empty lists and objects,
// false, 0, null and a blank text under the failure keys.
std::string clean_item(const json& codes) {
    json item =
        json::parse(R"({"status":"SUCCESS","failureReasons":[],"error":false,"errors":0,"failures":[],)"
                    R"("failureReason":null,"rejectReason":"","rejectReasons":{}})");
    // Adds the item's identifier in the form its adapter reads: a barcode inside requestItem for
    // Trendyol, a plain barcode for Pazarama, a sku for the generic API.
    item.update(codes);
    return item.dump();
}

// A failure key that is present but empty must not count as a failure. If the mere presence of
// errors or failureReasons were enough, accepted products would be marked failed in all three
// adapters.
TEST_F(PublishJobs, EmptyFailureMembersOfBatchItemsAreNoFailure) {
    // Trendyol: the batch check of a completed batch.
    add_account(kTrendyol);
    open_batch();
    // The doubled braces are how fmt writes a literal brace; the two single pairs take the items.
    script_batch(fmt::format(R"({{"batchRequestId":"b-1","status":"COMPLETED","items":[{},{}]}})",
                             clean_item({{"requestItem", {{"barcode", "8690001"}}}}),
                             clean_item({{"requestItem", {{"barcode", "8690002"}}}})));
    enqueue_check(kTrendyol, 1);
    EXPECT_EQ(run(),
              "Batch b-1 tamamlandı: status=COMPLETED message=batchRequestId=b-1; status=COMPLETED; Kalem "
              "özeti: 2 başarılı, 0 hatalı, 0 bekliyor; Kalem sonucu: barkod=8690001, durum=SUCCESS; Kalem "
              "sonucu: barkod=8690002, durum=SUCCESS");
    EXPECT_TRUE(publish_side().starts_with("success|")) << publish_side();

    // Pazarama and the generic API: the send's own answer is its message.
    fake.on("POST", "/product/create",
            FakeAnswer(R"({"success":true,"error":false,"errors":0,"data":[)" +
                       clean_item({{"barcode", "8690001"}}) + "]}"));
    fake.on("POST", "/products", FakeAnswer(R"({"results":[)" + clean_item({{"sku", "SKU-1"}}) + "]}"));
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {kPazarama,
         "success|Canlı ürün gönderim HTTP isteği başarılı. API mesajı: Kalem özeti: 1 başarılı, 0 hatalı, 0 "
         "bekliyor; Kalem sonucu: barkod=8690001, durum=SUCCESS"},
        {kOpencart,
         "success|Canlı ürün gönderim HTTP isteği başarılı. API mesajı: Kalem özeti: 1 başarılı, 0 hatalı, 0 "
         "bekliyor; Kalem sonucu: sku=SKU-1, durum=SUCCESS"},
    };
    for (const auto& [marketplace, side] : cases) {
        pool.execute("DELETE FROM jobs");
        pool.execute("DELETE FROM product_marketplace_syncs");
        add_account(marketplace);
        enqueue_publish(marketplace);
        run();
        const std::string shown = publish_side();
        // Cut before the empty listing id, which leaves status and message. The batch fields after
        // it are not the subject here.
        EXPECT_EQ(shown.substr(0, shown.find("|-|")), side) << marketplace;
    }
}

// Outcomes are kept per variant, so a resend can treat them differently: the accepted one is
// updated and the refused one created again. Creating both would repeat a product Trendyol already
// has; updating both would address one it refused.
TEST_F(PublishJobs, APartlyAcceptedBatchKeepsEachVariantsOutcomeAndUpdatesTheAcceptedBesideTheRefused) {
    add_account(kTrendyol);
    pool.execute(R"sql(
        INSERT INTO product_variants (product_id, sku, barcode, sale_price, stock_quantity, status, created_at,
        updated_at) VALUES (?, 'SKU-M', '8690009', 149.9, 2, 'active', 't', 't')
    )sql",
                 product);
    const auto batches = script_trendyol_batches(fake, "77");
    batches->rejected = {{"8690009", "Beden değeri geçersiz"}};
    const auto variants = [&] {
        return text(R"sql(
            SELECT group_concat(barcode || ':' || status || ':' || coalesce(message, '-'), ', ') FROM
            (SELECT * FROM product_marketplace_sync_variants ORDER BY variant_id)
        )sql");
    };
    const auto cell = [&] {
        const MarketplacePublicationMatrix matrix = list_marketplace_publication_matrix(state);
        const MarketplacePublicationCell& c = matrix.products.at(0).marketplaces.at(0);
        // Reads as status and then sent/accepted/refused: partial 2/1/1 means two variants sent,
        // one taken, one refused.
        return fmt::format("{} {}/{}/{}", c.last_publish_status.value_or("-"), c.sent_variant_count,
                           c.accepted_variant_count, c.refused_variant_count);
    };
    // The index picks a create request by its order: 0 is the first send, 1 the resend.
    const auto sent_barcodes = [&](std::size_t create) {
        std::lock_guard lock(batches->mutex);
        std::string out;
        for (const json& item : batches->creates.at(create)["items"]) out += item.value("barcode", "") + " ";
        return out;
    };

    enqueue_publish(kTrendyol);
    run();
    EXPECT_EQ(variants(), "8690001:pending:-, 8690009:pending:-");
    advance(30s);
    run();
    EXPECT_TRUE(publish_side().starts_with("partial|Hatalı kalemler (1): 8690009; ")) << publish_side();
    EXPECT_EQ(variants(), "8690001:success:-, 8690009:failed:Beden değeri geçersiz");
    EXPECT_EQ(cell(), "partial 2/1/1");
    // The finished check says how many of its items were refused; the send itself says nothing.
    const std::int64_t check_id = last_job.id;
    EXPECT_EQ(jobs::get_job(pool, check_id).failed_item_count, 1);
    // The check was queued by the send itself, so the job id just before it is the send's. It has
    // no count at all, which differs from the 0 a check reports when nothing was refused.
    EXPECT_EQ(jobs::get_job(pool, check_id - 1).failed_item_count, std::nullopt);

    // The resend updates the accepted variant (not approved yet: the unapproved update) and
    // creates the refused one, in one job; once both are taken the product is published.
    script_trendyol_listing(fake, "77", std::make_shared<TrendyolListing>());
    const auto updates = script_trendyol_updates(fake, "77");
    batches->rejected.clear();
    pool.execute("UPDATE products SET name = 'Elbise Yeni' WHERE id = ?", product);
    enqueue_publish(kTrendyol);
    const std::string resent = run();
    EXPECT_NE(
        resent.find("(kabul edilen 1 varyant güncellendi, kabul edilmeyen 1 varyant yeniden oluşturuldu)"),
        std::string::npos)
        << resent;
    EXPECT_EQ(sent_barcodes(0), "8690001 8690009 ");
    EXPECT_EQ(sent_barcodes(1), "8690009 ");
    ASSERT_EQ(updates->count("unapproved-bulk-update"), 1u);
    const json accepted = updates->last("unapproved-bulk-update")["items"];
    ASSERT_EQ(accepted.size(), 1u) << accepted;
    EXPECT_EQ(accepted[0]["barcode"], "8690001");
    EXPECT_EQ(accepted[0]["title"], "Elbise Yeni");
    // Two batches of one send, the update's and the new create's. One check has to settle both, so
    // both variants go back to pending, including the one accepted before.
    EXPECT_EQ(text("SELECT last_publish_batch_id FROM product_marketplace_syncs"), "u-1;b-2");
    EXPECT_EQ(variants(), "8690001:pending:-, 8690009:pending:-");
    advance(30s);
    run();
    EXPECT_TRUE(publish_side().starts_with("success|")) << publish_side();
    EXPECT_EQ(cell(), "success 2/2/0");
    EXPECT_EQ(jobs::get_job(pool, last_job.id).failed_item_count, 0);

    // A product published whole goes again whole, as an update of what Trendyol holds.
    enqueue_publish(kTrendyol);
    run();
    // The count stays at 2 from the earlier steps: with both variants accepted nothing is left to
    // create, and the update carries the two of them.
    EXPECT_EQ(batches->create_count(), 2u);
    const json update = updates->last("unapproved-bulk-update");
    ASSERT_EQ(update["items"].size(), 2u) << update;
    EXPECT_EQ(update["items"][0]["barcode"], "8690001");
    EXPECT_EQ(update["items"][1]["barcode"], "8690009");
}

// Results have to go to the database the job came from. Were the active profile looked up again
// after the send, the batch id would land in a profile that does not have this product, and the
// original would lose track of its batch.
TEST_F(PublishJobs, AJobKeepsTheProfileItWasTakenFromWhenAnotherIsActivated) {
    add_account(kTrendyol);
    const db::Pool other = db::open_profile_database(folder.path() / "other.sqlite");
    // The switch happens inside the fake's handler, so after the request has left and before its
    // answer is recorded, the moment at which a second look-up would go wrong.
    fake.on("POST", "/integration/product/sellers/77/v2/products", [&](const RecordedRequest&) {
        state.replace_active_profile(ActiveProfileRuntime{other, folder.path() / "other.sqlite",
                                                          "own_catalog", std::nullopt, "other"});
        return FakeAnswer(R"({"batchRequestId":"b-1"})");
    });
    enqueue_publish(kTrendyol);
    // The link is taken before the job starts and passed in, which lets the job keep working on
    // that profile after the switch.
    const ActiveCatalogLink taken = state.active_catalog_link();
    const auto result = jobs::run_one_job(state, taken);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->job.status, "success");
    EXPECT_EQ(state.active_pool().path(), other.path());
    EXPECT_TRUE(publish_side(pool).starts_with("pending|"));
    EXPECT_EQ(publish_side(other), "<no row>");
    // The planned check has to follow the job into the original profile too. In the other one it
    // would find no send to settle.
    EXPECT_EQ(count("SELECT COUNT(*) FROM jobs WHERE job_type = 'check_marketplace_batch'"), 1);
    EXPECT_EQ(other.query_int64("SELECT COUNT(*) FROM jobs"), 0);
}

// The sync rows of such a profile would refer to local product ids, while its products come from
// the main catalog. An equal id could be another product, so the job stops before the request and
// writes no sync row.
TEST_F(PublishJobs, AMainCatalogProfileRefusesBeforeAnythingIsSent) {
    add_account(kTrendyol);
    fake.on("POST", "/integration/product/sellers/77/v2/products", FakeAnswer(R"({"batchRequestId":"b-1"})"));
    use_main_catalog();
    enqueue_publish(kTrendyol);
    EXPECT_EQ(run(),
              "Ana kataloğu kullanan bu profilde pazaryeri gönderim kaydı tutulamaz; ürünleri ana katalog "
              "profilinden gönderin.");
    EXPECT_EQ(fake.count(), 0u);
    // Not even the runner's failure mark binds to the coincident local product.
    EXPECT_EQ(publish_side(), "<no row>");
    // The runner's attempt to mark the failure is refused as well. The log is where this shows,
    // since the sync table has to stay empty.
    EXPECT_EQ(text("SELECT message FROM app_logs ORDER BY id LIMIT 1"),
              fmt::format("Job #{} sync failure status kaydedilemedi", last_job.id));
}

}  // namespace
}  // namespace velmora::testing
