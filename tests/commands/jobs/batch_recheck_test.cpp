// `enqueue_marketplace_batch_recheck` through the router on a real profile database: its
// refusals in order, the look-up by the operation's own columns, and the queued check.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/product_session.hpp"

namespace velmora {
namespace {

using nlohmann::json;

// Asks for a recheck of a marketplace batch through the router and looks at the answer and the
// jobs table. Every test starts from one product with one sync row, which carries a publish batch
// and a price and stock batch in separate columns. The refusal test changes that row's status
// midway, so its steps must stay in order.
class BatchRecheckTest : public testing::ProductSession {
protected:
    void SetUp() override {
        ProductSession::SetUp();
        product = seed().product(seed().source(), "Kupa");
        // The two sides differ in both id and status: b-1 is in progress, while p-1 has no status.
        // A look-up that mixed up the columns would accept a case that the tests expect to be
        // refused.
        active_.execute(R"sql(
            INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code,
            last_publish_batch_id, last_publish_batch_status, last_price_stock_batch_id,
            last_price_stock_batch_status, created_at, updated_at)
            VALUES (?, 1, 'trendyol', 'b-1', 'IN_PROGRESS', 'p-1', NULL, 't', 't')
        )sql",
                        product);
    }

    json args(const std::string& operation, const std::string& batch, std::int64_t marketplace = 1) const {
        return {{"productId", product},
                {"marketplaceId", marketplace},
                {"operation", operation},
                {"batchRequestId", batch}};
    }

    std::int64_t product = 0;
};

TEST_F(BatchRecheckTest, RefusalsComeInTheirOrder) {
    struct Case {
        json args;
        std::string error;
    };
    // The second case has two faults, a leading space in the operation and an empty batch id, and
    // the answer names the operation, so that check comes first. The operation is matched exactly,
    // without trimming or folding case.
    const std::vector<Case> cases = {
        {args("Publish_Product", "b-1"), "Desteklenmeyen batch operasyonu."},
        {args(" publish_product", ""), "Desteklenmeyen batch operasyonu."},
        {args("sync_price_stock", " \t "), "Batch ID zorunlu."},
        {args("sync_price_stock", "b-1"),
         "Batch kaydı bu ürün ve pazaryeri için bulunamadı."},  // other side's id
        {args("sync_price_stock", "p-1"),
         "Batch kaydı bu ürün ve pazaryeri için bulunamadı."},  // NULL status
        {args("publish_product", "b-1", 2), "Batch kaydı bu ürün ve pazaryeri için bulunamadı."},
        {{{"productId", product}, {"marketplaceId", 1}, {"operation", "publish_product"}},
         "`enqueue_marketplace_batch_recheck` komutunun bilgileri geçersiz: `batchRequestId` bilgisi eksik."},
    };
    for (const Case& c : cases) EXPECT_EQ(error("enqueue_marketplace_batch_recheck", c.args), c.error);

    // The batch is still found by its id, but it is no longer open, so the refusal changes from
    // not found to not waiting.
    active_.execute(R"sql(UPDATE product_marketplace_syncs SET last_publish_batch_status = 'COMPLETED')sql");
    EXPECT_EQ(error("enqueue_marketplace_batch_recheck", args("publish_product", "b-1")),
              "Yalnızca bekleyen batch kayıtları tekrar kontrol edilebilir.");
    EXPECT_EQ(active_.query_int64("SELECT COUNT(*) FROM jobs"), 0);
}

TEST_F(BatchRecheckTest, AnOpenBatchGetsACheckDueNowOnEveryCall) {
    // Unlike the operation, the batch id is trimmed: the payload below holds plain b-1.
    const json first = ok("enqueue_marketplace_batch_recheck", args("publish_product", "  b-1 \n"));
    EXPECT_EQ(first["job_type"], "check_marketplace_batch");
    EXPECT_EQ(first["status"], "pending");
    EXPECT_EQ(first["priority"], 75);
    EXPECT_EQ(first["related_entity_type"], "product");
    EXPECT_EQ(first["related_entity_id"], product);
    EXPECT_EQ(first["product_name"], "Kupa");
    // The payload is compared as text, so the order of its keys counts too. Doubled braces are how
    // fmt writes a single one.
    EXPECT_EQ(first["payload"],
              fmt::format(R"({{"product_id":{},"marketplace_id":1,"operation":"publish_product",)"
                          R"("batch_request_id":"b-1","check_count":1}})",
                          product));
    EXPECT_EQ(first["next_run_at"], first["created_at"]);
    // The first check is still pending, yet the call adds another job and does not hand back the
    // existing one.
    const json second = ok("enqueue_marketplace_batch_recheck", args("publish_product", "b-1"));
    EXPECT_NE(second["id"], first["id"]);
}

}  // namespace
}  // namespace velmora
