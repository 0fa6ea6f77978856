// Drafting invoices for orders, one by one and in batches, on a real profile database.

#include "core/invoices/invoice_drafts.hpp"

#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "commands/orders_invoices/invoice_session.hpp"

namespace velmora::testing {
namespace {

using Json = nlohmann::json;

class InvoiceDrafts : public InvoiceSession {};

TEST_F(InvoiceDrafts, AReadyOrderGetsOneDraftAndASecondIsRefused) {
    const std::int64_t order = orders().ready_order();
    const Json draft = ok("create_invoice_draft_for_order", {{"orderId", order}});
    EXPECT_EQ(draft, Json::parse(R"({"invoice_id":1,"order_id":1,"status":"draft",
                                     "message":"Fatura taslağı oluşturuldu: #1"})"));
    EXPECT_EQ(orders().invoice("status || '/' || marketplace_submission_status || '/' || invoice_type", 1),
              "draft/not_submitted/e_arsiv");
    EXPECT_EQ(orders().invoice("provider_code", 1), "<null>");
    EXPECT_EQ(orders().order_status(order), "draft_created");
    // One stamp for the invoice's two times and the order's update.
    EXPECT_EQ(orders().invoice("created_at || updated_at", 1), std::string(kInvoiceClock) + kInvoiceClock);
    EXPECT_EQ(orders().text("SELECT updated_at FROM marketplace_orders WHERE id = ?", order), kInvoiceClock);

    EXPECT_EQ(error("create_invoice_draft_for_order", {{"orderId", order}}),
              "Bu sipariş için fatura taslağı zaten var: #1");
    ok("issue_invoice", {{"invoiceId", 1}});
    EXPECT_EQ(error("create_invoice_draft_for_order", {{"orderId", order}}),
              "Bu sipariş için fatura taslağı zaten var: #1");
}

TEST_F(InvoiceDrafts, RefusalsNameWhatTheOrderLacks) {
    const OrderSeed seed = orders();
    const std::int64_t bare = seed.order({.marketplace_order_id = "A", .buyer_name = std::nullopt});
    const std::int64_t zero = seed.order({.marketplace_order_id = "B", .gross_total = 0});
    seed.line(zero, {.quantity = 0});
    const std::int64_t blank_addresses =
        seed.ready_order({.marketplace_order_id = "C", .shipping_address = " \t", .billing_address = "  "});
    const std::int64_t spaces_name = seed.order({.marketplace_order_id = "D"});
    seed.line(spaces_name, {.product_name = "   "});
    const std::int64_t tab_name = seed.order({.marketplace_order_id = "E", .billing_address = "Fatura"});
    seed.line(tab_name, {.product_name = "\t"});

    const std::string prefix = "Fatura taslağı oluşturulamaz. Eksik/hatalı alanlar: ";
    EXPECT_EQ(error("create_invoice_draft_for_order", {{"orderId", bare}}),
              prefix + "alıcı adı, sipariş kalemi");
    // Its only line has quantity 0: left out, so the order has no line to invoice.
    EXPECT_EQ(error("create_invoice_draft_for_order", {{"orderId", zero}}),
              prefix + "pozitif sipariş tutarı, sipariş kalemi");
    EXPECT_EQ(error("create_invoice_draft_for_order", {{"orderId", blank_addresses}}),
              prefix + "fatura veya teslimat adresi");
    EXPECT_EQ(error("create_invoice_draft_for_order", {{"orderId", spaces_name}}),
              prefix + "geçerli sipariş kalemi");
    // The database's TRIM strips spaces only: a name of a tab passes here.
    ok("create_invoice_draft_for_order", {{"orderId", tab_name}});

    EXPECT_EQ(error("create_invoice_draft_for_order", {{"orderId", 0}}), "Sipariş bulunamadı.");
    EXPECT_EQ(error("create_invoice_draft_for_order", Json::object()),
              "`create_invoice_draft_for_order` komutunun bilgileri geçersiz: `orderId` bilgisi eksik.");
    EXPECT_EQ(active_.query_int64("SELECT COUNT(*) FROM invoices"), 1);
}

TEST_F(InvoiceDrafts, ALineOfQuantityZeroIsLeftOutWithANoteAndBlocksNoOtherLine) {
    const OrderSeed seed = orders();
    const std::int64_t mixed = seed.ready_order({.marketplace_order_id = "Q"});
    seed.line(mixed, {.product_name = "Hediye paketi", .quantity = 0});
    const Json draft = ok("create_invoice_draft_for_order", {{"orderId", mixed}});
    EXPECT_EQ(draft["message"],
              "Fatura taslağı oluşturuldu: #1. Adedi 0 olan kalem faturaya alınmadı: Hediye paketi.");
}

TEST_F(InvoiceDrafts, TheDraftTakesTheCodeOfTheNewestActiveProviderAccount) {
    const auto provider = [&](const char* code, const char* updated, int active) {
        active_.execute(R"sql(
            INSERT INTO invoice_provider_accounts (provider_code, name, is_active, created_at, updated_at)
            VALUES (?, 'H', ?, ?, ?)
        )sql",
                        code, active, updated, updated);
    };
    provider("logo", "2026-03-01T09:00:00+00:00", 1);
    provider("efinans", "2026-03-01T10:00:00+00:00", 1);
    provider("mock_provider", "2026-03-01T10:00:00+00:00", 1);  // same stamp, higher id
    provider("logo", "2026-03-01T11:00:00+00:00", 0);
    ok("create_invoice_draft_for_order", {{"orderId", orders().ready_order()}});
    EXPECT_EQ(orders().invoice("provider_code", 1), "mock_provider");

    provider("  ", "2026-03-01T12:00:00+00:00", 1);
    ok("create_invoice_draft_for_order",
       {{"orderId", orders().ready_order({.marketplace_order_id = "M-2"})}});
    EXPECT_EQ(orders().invoice("provider_code", 2), "<null>");
}

TEST_F(InvoiceDrafts, TheBatchTakesPendingOrdersOldestFirstAndSkipsOrdersWithAnInvoice) {
    const OrderSeed seed = orders();
    const std::int64_t may2 = seed.ready_order({.marketplace_order_id = "A", .ordered_at = "2026-05-02"});
    const std::int64_t may1 = seed.ready_order({.marketplace_order_id = "B", .updated_at = "2026-05-01"});
    seed.ready_order({.marketplace_order_id = "C", .invoice_status = "issued"});
    const std::int64_t invoiced = seed.ready_order({.marketplace_order_id = "D", .ordered_at = "2026-01-01"});
    seed.issued_invoice(invoiced);
    active_.execute("UPDATE marketplace_orders SET invoice_status = 'pending' WHERE id = ?", invoiced);

    // A limit below 1 takes one order: the one with an invoice already.
    EXPECT_EQ(ok("create_invoice_drafts_for_pending_orders", {{"limit", 0}}),
              Json::parse(R"({"created_count":0,"skipped_count":1,"message":"0 fatura taslağı oluşturuldu.",
                              "drafts":[],"skipped_orders":[]})"));
    EXPECT_EQ(seed.order_status(invoiced), "pending");

    const Json batch = ok("create_invoice_drafts_for_pending_orders", {{"limit", 250}});
    EXPECT_EQ(batch["created_count"], 2);
    EXPECT_EQ(batch["skipped_count"], 1);
    EXPECT_EQ(batch["message"], "2 fatura taslağı oluşturuldu.");
    ASSERT_EQ(batch["drafts"].size(), 2u);
    EXPECT_EQ(batch["drafts"][0]["order_id"], may1);
    EXPECT_EQ(batch["drafts"][1]["order_id"], may2);
}

TEST_F(InvoiceDrafts, AnIncompleteOrderEndsTheBatchAndKeepsTheDraftsBeforeIt) {
    const OrderSeed seed = orders();
    const std::int64_t first = seed.ready_order({.marketplace_order_id = "A"});
    const std::int64_t broken = seed.ready_order({.marketplace_order_id = "B", .buyer_name = " "});
    const std::int64_t third = seed.ready_order({.marketplace_order_id = "C"});
    EXPECT_EQ(error("create_invoice_drafts_for_pending_orders", {{"limit", 10}}),
              "Fatura taslağı oluşturulamaz. Eksik/hatalı alanlar: alıcı adı");
    EXPECT_EQ(seed.order_status(first), "draft_created");
    EXPECT_EQ(seed.order_status(broken), "pending");
    EXPECT_EQ(seed.order_status(third), "pending");
}

TEST_F(InvoiceDrafts, OverlappingDraftsOfOneOrderLeaveOneAndTheOthersAreSkippable) {
    const std::int64_t order = orders().ready_order();
    std::vector<std::future<std::string>> runs;
    for (int i = 0; i < 4; ++i) {
        runs.push_back(std::async(std::launch::async, [&] {
            try {
                return invoices::create_invoice_draft(active_, order).status;
            } catch (const Error& e) {
                return std::string(e.what());
            }
        }));
    }
    int drafts = 0;
    for (auto& run : runs) {
        const std::string outcome = run.get();
        if (outcome == "draft") {
            ++drafts;
        } else {
            EXPECT_EQ(outcome, "Bu sipariş için fatura taslağı zaten var: #1");
        }
    }
    EXPECT_EQ(drafts, 1);
    EXPECT_EQ(active_.query_int64("SELECT COUNT(*) FROM invoices"), 1);
}

}  // namespace
}  // namespace velmora::testing
