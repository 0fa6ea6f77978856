// Every page an answer promises, and every invoice equal to what its order says: orders
// read over loopback from generic and Pazarama fakes that page by Link headers, nested
// cursors, repeated pages and changing totals, and orders whose figures a seller would
// otherwise see invoiced wrong (rates without totals, totals that disagree with their
// lines, a package Trendyol replaced).

#include <gtest/gtest.h>

#include "commands/orders_invoices/invoice_session.hpp"
#include "fakes/generic_fake.hpp"
#include "fakes/paged_orders_fake.hpp"

namespace velmora::testing {
namespace {

using Json = nlohmann::json;

// Points marketplace accounts at scripted loopback servers, imports their orders with
// import_marketplace_orders, and checks the stored figures and what the invoice commands make of
// them. Accounts are added after their server has started, because the settings contain its
// address. The import must come before a lookup by marketplace key, which yields the row id the
// order commands take. The money cases share one database in sequence, so an order drafted or
// confirmed early changes what later steps find.
constexpr std::int64_t kTrendyol = 1;
constexpr std::int64_t kPazarama = 2;
constexpr std::int64_t kOpencart = 3;

class OrderMoney : public InvoiceSession {
protected:
    // Takes the fake as an argument so that several accounts in one test can each have a server of
    // their own.
    std::string live(const FakeMarketplace& fake) const {
        return R"({"base_url":")" + fake.base() + R"(","order_mode":"live"})";
    }
    // Returns 0 when the key is not stored. The search ignores the account, so a key should occur
    // once in a test.
    std::int64_t id_of(const std::string& key) {
        db::Connection connection = active_.acquire();
        db::Statement stmt =
            connection.prepare("SELECT id FROM marketplace_orders WHERE marketplace_order_id = ?");
        stmt.bind_all(key);
        return stmt.step() ? stmt.column_int64(0) : 0;
    }
    // Gives gross, discount and tax in that order, rounded to two decimals by SQL, so tests
    // compare text and avoid floating-point noise.
    std::string figures(const std::string& key) {
        return orders().text(
            "SELECT printf('%.2f %.2f %.2f', gross_total, discount_total, tax_total) FROM marketplace_orders "
            "WHERE id = ?",
            id_of(key));
    }
};

TEST_F(OrderMoney, EveryPromisedPageIsReadAndAStopIsSaidWithTheOrdersRead) {
    // One server per paging style keeps the request counts separate, and the prefixes keep the
    // order keys of the four apart.
    FakeMarketplace by_header, by_cursor, repeating, shrinking;
    script_paged_orders(by_header, {.paging = OrderPaging::link_header, .prefix = "L"});
    script_paged_orders(by_cursor,
                        {.path = "/order/getOrders", .paging = OrderPaging::page_info_cursor, .prefix = "C"});
    script_paged_orders(repeating, {.paging = OrderPaging::repeated_page, .prefix = "R"});
    script_paged_orders(shrinking, {.paging = OrderPaging::shrinking_total, .prefix = "S"});
    for (FakeMarketplace* fake : {&by_header, &by_cursor, &repeating, &shrinking}) fake->start();
    orders().account(kOpencart, live(by_header));
    orders().account(kPazarama, live(by_cursor));
    // Three accounts share one marketplace id. Each call adds another account, as the expected
    // total of 110 orders shows.
    orders().account(kOpencart, live(repeating));
    orders().account(kOpencart, live(shrinking));

    const Json result = ok("import_marketplace_orders");
    // 35 of 35 by the header and by the nested cursor, 10 of the repeated page, 30 read
    // while the total shrank.
    EXPECT_EQ(result["order_count"], 35 + 35 + 10 + 30) << result.dump();
    // Request counts show where reading stopped. The repeating server is asked twice: the second
    // answer brings the same orders again, and the reader gives up there instead of looping.
    EXPECT_EQ(by_header.count(), 4u);
    EXPECT_EQ(by_cursor.count(), 4u);
    EXPECT_EQ(repeating.count(), 2u);
    EXPECT_EQ(shrinking.count(), 4u);
    // An account that stops early is reported without failing the import, and the orders already
    // read still count. The two accounts read to the end are absent, and the others appear in the
    // order they were added.
    ASSERT_EQ(result["unfinished_accounts"].size(), 2u) << result.dump();
    const std::string repeated = result["unfinished_accounts"][0]["reason"];
    EXPECT_NE(repeated.find("bir önceki sayfanın siparişlerini yeniden verdi"), std::string::npos)
        << repeated;
    EXPECT_NE(repeated.find("10 sipariş okundu"), std::string::npos) << repeated;
    const std::string shrank = result["unfinished_accounts"][1]["reason"];
    EXPECT_NE(shrank.find("sipariş toplamı okuma sırasında azaldı (35 → 30)"), std::string::npos) << shrank;
    EXPECT_NE(shrank.find("30 sipariş okundu"), std::string::npos) << shrank;
}

// Builds an order without totals, so a test adds only the figures it is about. Keys in extra are
// merged at the top level and replace a default of the same name.
Json order_of(const std::string& id, Json items, Json extra = Json::object()) {
    Json order = {{"id", id},          {"status", "Created"},          {"buyerName", "Ayşe"},
                  {"currency", "TRY"}, {"shippingAddress", "Kadıköy"}, {"items", std::move(items)}};
    order.update(extra);
    return order;
}

TEST_F(OrderMoney, AnInvoiceEqualsItsOrderOrWaitsForTheSellersWord) {
    // Each key names its case. VAT and QTY state no total; NEG has 300 in lines against a discount
    // of 500; GROSS states 999 for lines of 100; HALF has a fractional quantity; LIST agrees at
    // 1000 - 100 = 900; LESS states 90 for lines of 100. Lines without a quantity count as one.
    script_generic_orders(
        fake_,
        {order_of("VAT",
                  {{{"productName", "Kupa"}, {"price", "1.249,90"}, {"quantity", "1"}, {"vatRate", 20}}}),
         order_of("QTY",
                  {{{"productName", "Tabak"}, {"price", "45,50"}, {"quantity", "2.0"}, {"kdvOrani", "8"}}}),
         order_of("NEG",
                  {{{"productName", "A"}, {"price", 100}, {"quantity", 1}},
                   {{"productName", "B"}, {"price", 200}}},
                  {{"discountTotal", 500}}),
         order_of("GROSS", {{{"productName", "C"}, {"price", 100}, {"quantity", 1}}}, {{"grossTotal", 999}}),
         order_of("HALF", {{{"productName", "Kumaş"}, {"price", 100}, {"quantity", 1.5}}}),
         order_of("LIST", {{{"productName", "Mont"}, {"price", 1000}, {"quantity", 1}}},
                  {{"discountTotal", 100}, {"totalPrice", 900}}),
         order_of(
             "LESS",
             {{{"productName", "D"}, {"price", 60}, {"vatRate", 20}}, {{"productName", "E"}, {"price", 40}}},
             {{"totalPrice", 90}})});
    fake_.start();
    orders().account(kOpencart, live(fake_));
    const Json imported = ok("import_marketplace_orders");
    // HALF is left out alone and reported with its reason; the other six orders are still
    // imported.
    EXPECT_EQ(imported["order_count"], 6) << imported.dump();
    ASSERT_EQ(imported["skipped_orders"].size(), 1u);
    EXPECT_NE(imported["skipped_orders"][0]["reason"].get<std::string>().find("Kalem adedi tam sayı değil"),
              std::string::npos);

    // VAT from the lines' own rates, and a quantity written "2.0" counted twice.
    EXPECT_EQ(figures("VAT"), "1249.90 0.00 208.32");
    // Prices include VAT, so tax is taken out of them: 1249.90 × 20 / 120 = 208.32, and 2 × 45.50
    // = 91.00 gives 91.00 × 8 / 108 = 6.74.
    EXPECT_EQ(figures("QTY"), "91.00 0.00 6.74");
    // Drafting and issuing VAT here takes it out of the pending orders that the batch below goes
    // through.
    const Json drafted = ok("create_invoice_draft_for_order", {{"orderId", id_of("VAT")}});
    EXPECT_EQ(ok("issue_invoice", {{"invoiceId", drafted["invoice_id"]}})["status"], "issued");

    // A payable below zero and a stated gross the lines do not make: no draft, both figures shown.
    const std::string negative = error("create_invoice_draft_for_order", {{"orderId", id_of("NEG")}});
    EXPECT_NE(
        negative.find("kalemlerin net toplamı 300,00 TL, siparişin bildirdiği ödenecek tutar -200,00 TL "
                      "(ödenecek tutar sıfırın altında)"),
        std::string::npos)
        << negative;
    // The detail shows both amounts and the reason they differ, so the seller can decide before a
    // draft is made: 999 - 100 = 899.
    Json detail = ok("marketplace_order_detail", {{"orderId", id_of("GROSS")}});
    EXPECT_EQ(detail["stated_payable"], 999.0);
    EXPECT_EQ(detail["invoiced_total"], 100.0);
    EXPECT_EQ(
        detail["payable_disagreement"],
        "kalemlerin net toplamı 100,00 TL, siparişin bildirdiği ödenecek tutar 999,00 TL (fark 899,00 TL)");
    EXPECT_EQ(detail["payable_confirmed"], false);
    const Json batch = ok("create_invoice_drafts_for_pending_orders", {{"limit", 10}});
    EXPECT_EQ(batch["created_count"], 2) << batch.dump();  // QTY and LIST
    // NEG, GROSS and LESS are skipped because their figures disagree; they do not stop the batch
    // from drafting the two that agree.
    EXPECT_EQ(batch["skipped_orders"].size(), 3u) << batch.dump();

    // The marketplace's figure stands where it is below the lines: they carry the difference
    // as an order discount, and a re-import keeps it; one above the lines cannot stand.
    detail = ok("confirm_order_payable", {{"orderId", id_of("LESS")}, {"stands", "stated"}});
    EXPECT_EQ(detail["payable_disagreement"], nullptr);
    EXPECT_EQ(detail["invoiced_total"], 90.0);
    // The 10.00 discount is spread over the lines by value, so the 60.00 line drops to 54.00 and
    // its tax is 54.00 × 20 / 120 = 9.00. The 40.00 line has no rate and adds no tax.
    EXPECT_EQ(figures("LESS"), "100.00 10.00 9.00");
    // The server still answers with the original order, so this second import would undo the
    // seller's choice if it simply rewrote the figures.
    ok("import_marketplace_orders");
    EXPECT_EQ(figures("LESS"), "100.00 10.00 9.00");
    EXPECT_EQ(ok("create_invoice_draft_for_order", {{"orderId", id_of("LESS")}})["status"], "draft");
    // Accepting the stated amount can only lower the lines through a discount. At 999.00 against
    // 100.00 there is nothing to deduct, and the refusal leaves the order open for the other
    // choice below.
    EXPECT_EQ(
        error("confirm_order_payable", {{"orderId", id_of("GROSS")}, {"stands", "stated"}}),
        "Pazaryerinin bildirdiği tutar (999,00 TL) kalemlerin tutarından büyük ya da sıfırın altında: fark "
        "hiçbir kaleme yazılamaz. Siparişi pazaryerinde kontrol edip yeniden içe aktarın.");

    // Once the seller confirms the lines stand, the draft is made of them.
    detail = ok("confirm_order_payable", {{"orderId", id_of("GROSS")}});
    EXPECT_EQ(detail["payable_confirmed"], true);
    const Json confirmed = ok("create_invoice_draft_for_order", {{"orderId", id_of("GROSS")}});
    EXPECT_EQ(confirmed["status"], "draft");
    // Confirming is refused when there is no disagreement to settle, so it cannot be used as a
    // harmless extra step. An unknown id has its own message.
    EXPECT_EQ(error("confirm_order_payable", {{"orderId", id_of("QTY")}}),
              "Siparişin kalemleri ile bildirdiği ödenecek tutar uyuşuyor; onay gerekmiyor.");
    EXPECT_EQ(error("confirm_order_payable", {{"orderId", 999}}), "Sipariş bulunamadı.");

    // The lists read what is paid, as the detail does: 1.000,00 less 100,00 is 900,00.
    const Json overview = ok("orders_invoices_overview");
    // LIST was drafted by the batch, so it should appear once among the orders and once among the
    // invoices, giving two values. A list reading the gross would show 1000.
    std::vector<double> listed;
    for (const char* list : {"recent_orders", "recent_invoices"})
        for (const Json& row : overview[list])
            if (row["marketplace_order_id"] == "LIST") listed.push_back(row["payable_total"]);
    EXPECT_EQ(listed, (std::vector<double>{900.0, 900.0}));
    EXPECT_EQ(ok("marketplace_order_detail", {{"orderId", id_of("LIST")}})["invoiced_total"], 900.0);
}

// Both packages are imported, but the one marked UnPacked is stored as not_invoiceable, and a
// direct request for a draft is refused too. Its replacement is invoiced normally, so the same
// goods are not billed twice.
TEST_F(OrderMoney, APackageTrendyolReplacedIsNeverInvoiced) {
    fake_.on("GET", "/integration/order/sellers/77/orders", [](const RecordedRequest&) {
        // The packages differ only in id and status, which leaves the status as the sole reason
        // for their different treatment.
        const auto package = [](int id, const char* status) {
            return Json{{"shipmentPackageId", id},
                        {"status", status},
                        {"customerFirstName", "Ayşe"},
                        {"shipmentAddress", {{"fullAddress", "Kadıköy"}}},
                        {"packageTotalPrice", 100},
                        {"lines", {{{"productName", "Mont"}, {"quantity", 1}, {"price", 100}}}}};
        };
        // The answer declares a single page, numbered from 0, holding both packages.
        return FakeAnswer(Json{{"totalElements", 2},
                               {"totalPages", 1},
                               {"page", 0},
                               {"content", {package(31, "UnPacked"), package(32, "Created")}}}
                              .dump());
    });
    fake_.start();
    // The settings are written out because this account also needs the supplier_id that appears in
    // the scripted path, and its credentials go in a separate argument.
    orders().account(kTrendyol, R"({"base_url":")" + fake_.base() + R"(","supplier_id":"77"})",
                     R"({"api_key":"K","api_secret":"S"})");
    EXPECT_EQ(ok("import_marketplace_orders")["order_count"], 2);
    // The status is already set by the import, before a draft is attempted.
    EXPECT_EQ(orders().text("SELECT invoice_status FROM marketplace_orders WHERE id = ?", id_of("31")),
              "not_invoiceable");
    EXPECT_EQ(error("create_invoice_draft_for_order", {{"orderId", id_of("31")}}),
              "Fatura taslağı oluşturulmadı: sipariş bölünüp yeni paketlere aktarılmış (durum: UnPacked); "
              "faturası kesilmez.");
    EXPECT_EQ(ok("create_invoice_draft_for_order", {{"orderId", id_of("32")}})["status"], "draft");
}

}  // namespace
}  // namespace velmora::testing
