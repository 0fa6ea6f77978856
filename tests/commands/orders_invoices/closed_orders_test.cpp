// Orders the marketplace cancelled, returned or could not deliver are never invoiced:
// drafting and issuing pass them over with their reason, one by one, in batches and in
// the order-to-invoice workflow's jobs.

#include <gtest/gtest.h>

#include "commands/orders_invoices/invoice_session.hpp"
#include "fakes/generic_fake.hpp"

namespace velmora::testing {
namespace {

using Json = nlohmann::json;

class ClosedOrders : public InvoiceSession {};

TEST_F(ClosedOrders, CancelledAndReturnedOrdersGetNoDraftAndHoldNoOrderBehindThem) {
    const OrderSeed seed = orders();
    // Oldest first: the closed orders stand before the one that can be drafted.
    const std::int64_t cancelled =
        seed.ready_order({.marketplace_order_id = "TY-1", .ordered_at = "2026-01-01", .status = "Cancelled"});
    seed.ready_order({.marketplace_order_id = "TY-2", .ordered_at = "2026-01-02", .status = "Returned"});
    seed.ready_order({.marketplace_order_id = "PZ-3", .ordered_at = "2026-01-03", .status = "İptal Edildi"});
    const std::int64_t open = seed.ready_order({.marketplace_order_id = "GEN-4", .ordered_at = "2026-01-04"});

    EXPECT_EQ(error("create_invoice_draft_for_order", {{"orderId", cancelled}}),
              "Fatura taslağı oluşturulmadı: sipariş iptal edilmiş (durum: Cancelled); faturası kesilmez.");
    const Json batch = ok("create_invoice_drafts_for_pending_orders", {{"limit", 1}});
    EXPECT_EQ(batch["created_count"], 1);
    EXPECT_EQ(batch["drafts"][0]["order_id"], open);
    EXPECT_EQ(batch["skipped_count"], 3);
    EXPECT_EQ(
        batch["message"],
        "1 fatura taslağı oluşturuldu. Faturası kesilmeyecek 3 sipariş atlandı: TY-1 (sipariş iptal "
        "edilmiş (durum: Cancelled)), TY-2 (sipariş iade edilmiş (durum: Returned)), PZ-3 (sipariş iptal "
        "edilmiş (durum: İptal Edildi)).");
    EXPECT_EQ(batch["skipped_orders"][1], (Json{{"order_id", 2},
                                                {"invoice_id", nullptr},
                                                {"marketplace_order_id", "TY-2"},
                                                {"reason", "sipariş iade edilmiş (durum: Returned)"}}));
    EXPECT_EQ(seed.order_status(cancelled), "pending");
    EXPECT_EQ(active_.query_int64("SELECT COUNT(*) FROM invoices"), 1);
}

TEST_F(ClosedOrders, ADraftWhoseOrderWasCancelledLaterIsNotIssued) {
    const OrderSeed seed = orders();
    const std::int64_t later_cancelled = seed.ready_order({.marketplace_order_id = "TY-1"});
    const std::int64_t undelivered = seed.ready_order({.marketplace_order_id = "TY-2"});
    const std::int64_t open = seed.ready_order({.marketplace_order_id = "TY-3"});
    for (const std::int64_t order : {later_cancelled, undelivered, open})
        ok("create_invoice_draft_for_order", {{"orderId", order}});
    active_.execute("UPDATE marketplace_orders SET status = 'Cancelled' WHERE id = ?", later_cancelled);
    active_.execute("UPDATE marketplace_orders SET status = 'UnSupplied' WHERE id = ?", undelivered);

    EXPECT_EQ(
        error("issue_invoice", {{"invoiceId", 1}}),
        "Taslak fatura belgeye çevrilmedi: sipariş iptal edilmiş (durum: Cancelled); faturası kesilmez.");
    const Json batch = ok("issue_draft_invoices", {{"limit", 1}});
    EXPECT_EQ(batch["issued_count"], 1);
    EXPECT_EQ(batch["invoices"][0]["order_id"], open);
    EXPECT_EQ(batch["skipped_count"], 2);
    EXPECT_EQ(batch["skipped_orders"][1]["invoice_id"], 2);
    EXPECT_EQ(batch["skipped_orders"][1]["reason"], "sipariş teslim edilememiş (durum: UnSupplied)");
    // The drafts stay drafts and nothing was issued for them.
    EXPECT_EQ(seed.invoice("status || '/' || COALESCE(invoice_number, '-')", 1), "draft/-");
    EXPECT_EQ(seed.order_status(later_cancelled), "draft_created");
}

TEST_F(ClosedOrders, TheWorkflowJobsPassOverImportedCancelledAndReturnedOrders) {
    script_generic_orders(fake_, Json::parse(R"([
            {"id":"G-1","status":"cancelled","buyerName":"Ayşe","shippingAddress":"Kadıköy",
             "orderDate":"2026-03-01T08:00:00+03:00","items":[{"productName":"Kazak","quantity":1,"price":150}]},
            {"id":"G-2","status":"Returned","buyerName":"Ali","shippingAddress":"Üsküdar",
             "orderDate":"2026-03-01T09:00:00+03:00","items":[{"productName":"Hırka","quantity":1,"price":90}]},
            {"id":"G-3","status":"Delivered","buyerName":"Can","shippingAddress":"Beşiktaş",
             "orderDate":"2026-03-01T10:00:00+03:00","items":[{"productName":"Atkı","quantity":1,"price":40}]}
        ])"));
    fake_.start();
    orders().account(3, R"({"base_url":")" + fake_.base() + R"(","order_mode":"live"})");
    ok("enqueue_orders_invoice_workflow", {{"limit", 10}});

    const Json runs = ok("run_due_jobs", {{"limit", 3}})["runs"];
    ASSERT_EQ(runs.size(), 3u) << runs;
    // Imported closed, they wait for no invoice at all: the batch never meets them.
    EXPECT_EQ(
        runs[1]["message"],
        "Fatura taslak job tamamlandı: limit=10, 1 oluşturuldu, 0 atlandı. 1 fatura taslağı oluşturuldu. "
        "Taslaklar: #1/sipariş#3.");
    EXPECT_EQ(active_.query_int64("SELECT COUNT(*) FROM marketplace_orders WHERE invoice_status = "
                                  "'not_invoiceable'"),
              2);
    EXPECT_EQ(runs[2]["message"],
              "Fatura belge job tamamlandı: limit=10, 1 belgeye çevrildi, 0 atlandı. 1 fatura belgeye "
              "çevrildi. Belgeler: #1/sipariş#3.");
    EXPECT_EQ(active_.query_int64("SELECT COUNT(*) FROM invoices"), 1);
}

}  // namespace
}  // namespace velmora::testing
