// Orders the way marketplaces write them, imported from loopback fakes and followed
// through drafts, issuing, link sends and the overview after each re-import: every word
// of a closed, unpaid or held order, cancelled lines, a return after the invoice, every
// page of an answer, one bad order or account beside good ones, and demo orders.

#include <gtest/gtest.h>

#include "commands/orders_invoices/invoice_session.hpp"
#include "fakes/generic_fake.hpp"

namespace velmora::testing {
namespace {

using Json = nlohmann::json;

// Marketplace ids as orders().account() takes them. Two tests pass 2 directly; in one of them the
// import's answer names that account Pazarama.
constexpr std::int64_t kTrendyol = 1;
constexpr std::int64_t kOpencart = 3;

// Builds an order that differs from its neighbours by id, status and price alone, so a different
// outcome for two of them comes from those three. The date carries its own offset and needs no
// assumption about local time. The extra braces around the item make "items" an array holding one
// object; without them nlohmann would build a plain object.
Json generic_order(const std::string& id, const std::string& status, double price = 100) {
    return {{"id", id},
            {"status", status},
            {"buyerName", "Ayşe"},
            {"shippingAddress", "Kadıköy"},
            {"orderDate", "2026-03-01T10:00:00+03:00"},
            {"items", {{{"productName", "Kazak"}, {"quantity", 1}, {"price", price}}}}};
}

// Common ground of the tests: each scripts answers on fake_ or names an address, registers
// accounts through orders().account(), runs commands through ok() or error(), then reads
// marketplace_orders to see what was stored. The helpers look orders up by the marketplace's own
// id, which is why each order within a test has a distinct one.
class OrderStates : public InvoiceSession {
protected:
    // The condition is pasted into the SQL as it stands, so it must be a complete expression;
    // count("1") counts the whole table.
    std::int64_t count(const std::string& where) {
        return active_.query_int64("SELECT COUNT(*) FROM marketplace_orders WHERE " + where);
    }
    // The column name is concatenated because SQL cannot bind an identifier, while the key is
    // bound. The two markers keep a NULL column apart from an order that was not stored, so an
    // expectation of "<null>" also proves that the row exists.
    std::string text_of(const std::string& column, const std::string& key) {
        db::Connection connection = active_.acquire();
        db::Statement stmt = connection.prepare("SELECT " + column +
                                                " FROM marketplace_orders WHERE marketplace_order_id = ?");
        stmt.bind_all(key);
        return stmt.step() ? stmt.column_optional_text(0).value_or("<null>") : "<no row>";
    }
    // Turns the marketplace's id into the local row id the commands take. An order that was not
    // stored gives 0 instead of a failure here, so a missing row shows up in the command or query
    // that uses the id.
    std::int64_t id_of(const std::string& key) {
        db::Connection connection = active_.acquire();
        db::Statement stmt =
            connection.prepare("SELECT id FROM marketplace_orders WHERE marketplace_order_id = ?");
        stmt.bind_all(key);
        return stmt.step() ? stmt.column_int64(0) : 0;
    }
};

// Seventeen spellings, each expected to close the order. They mix Turkish and English, dotted
// capital İ and plain i, a trailing full stop, underscores and joined words such as
// CustomerCancelled, so matching has to cope with case and with word borders that are not spaces.
// The test's totals depend on the length of this list.
const char* const kClosedWords[] = {"iptal edilmiş",
                                    "İptal Edilmiş",
                                    "iade edilmiş",
                                    "İptal edildi.",
                                    "Cancelled by customer",
                                    "CustomerCancelled",
                                    "cancelled_by_seller",
                                    "Return",
                                    "refund",
                                    "Geri Ödendi",
                                    "failed",
                                    "Chargeback",
                                    "Voided",
                                    "Expired",
                                    "Denied",
                                    "Reversed",
                                    "trash"};
// Held orders wait for the seller: they count as pending and can be drafted, but a batch does not
// issue them. The first entry is the one followed by id later, as H-18.
const char* const kHeldWords[] = {"İptal Talebi", "Cancel Requested", "Kısmi İade", "on-hold"};

// Follows one set of orders through import, drafting, batch issuing, issuing by hand and a second
// import. The steps build on each other: the drafts must exist before the second import closes one
// of the orders, or the last check would have no draft to refuse.
TEST_F(OrderStates, EveryClosedWordIsNeverInvoicedAndHeldOrdersAreNotIssuedByABatch) {
    Json list = Json::array();
    // The counter runs on through both loops, so closed orders are C-1 to C-17 and held ones H-18
    // to H-21. Adding a closed word shifts the H ids used further down.
    int n = 0;
    for (const char* word : kClosedWords) list.push_back(generic_order("C-" + std::to_string(++n), word));
    for (const char* word : kHeldWords) list.push_back(generic_order("H-" + std::to_string(++n), word));
    list.push_back(generic_order("A-1", "pending_payment"));
    list.push_back(generic_order("O-1", "processing"));
    script_generic_orders(fake_, list);
    fake_.start();
    orders().account(kOpencart, R"({"base_url":")" + fake_.base() + R"(","order_mode":"live"})");

    // 17 closed, 4 held, 1 unpaid and 1 open order make 23; closed orders are stored too, not
    // dropped.
    EXPECT_EQ(ok("import_marketplace_orders")["order_count"], 23);
    EXPECT_EQ(count("invoice_status = 'not_invoiceable' AND order_state = 'closed'"), 17);
    EXPECT_EQ(count("invoice_status = 'awaiting_payment'"), 1);
    // The 4 held orders and O-1. Being held shows in order_state, not in invoice_status, so the
    // pending figure includes them.
    EXPECT_EQ(count("invoice_status = 'pending'"), 5);
    EXPECT_EQ(ok("orders_invoices_overview")["pending_invoice_count"], 5);
    // Unpaid and closed orders are both refused a draft, but with different reasons, and each
    // message quotes the status in the marketplace's own spelling.
    EXPECT_EQ(error("create_invoice_draft_for_order", {{"orderId", id_of("A-1")}}),
              "Fatura taslağı oluşturulmadı: Ödeme onayı bekleniyor (durum: pending_payment).");
    EXPECT_EQ(
        error("create_invoice_draft_for_order", {{"orderId", id_of("C-2")}}),
        "Fatura taslağı oluşturulmadı: sipariş iptal edilmiş (durum: İptal Edilmiş); faturası kesilmez.");

    // The held orders are drafted with the open one; a batch issues the open one alone.
    const Json drafts = ok("create_invoice_drafts_for_pending_orders", {{"limit", 100}});
    EXPECT_EQ(drafts["created_count"], 5);
    EXPECT_EQ(drafts["skipped_count"], 0);
    const Json issued = ok("issue_draft_invoices", {{"limit", 100}});
    EXPECT_EQ(issued["issued_count"], 1);
    EXPECT_EQ(issued["invoices"][0]["order_id"], id_of("O-1"));
    // The held drafts are reported as skipped with their invoice ids and reasons, and the batch
    // itself still succeeds. The first of them is H-18, whose status is İptal Talebi; the entry
    // after it is the one issued by hand below.
    EXPECT_EQ(issued["skipped_count"], 4);
    EXPECT_EQ(issued["skipped_orders"][0]["reason"], "satıcı kararı bekleniyor (durum: İptal Talebi)");
    // The seller's call: one held draft issued by hand.
    EXPECT_EQ(ok("issue_invoice", {{"invoiceId", issued["skipped_orders"][1]["invoice_id"]}})["status"],
              "issued");

    // Re-imported: the invoiced order came back, the unpaid one is paid, a held one closed.
    list = Json::array({generic_order("O-1", "Returned"), generic_order("A-1", "processing"),
                        generic_order("H-18", "Cancelled")});
    // Replaces the scripted answer while the fake is running. The new list names three orders
    // only; the rest keep the state the first import gave them.
    script_generic_orders(fake_, list);
    ok("import_marketplace_orders");
    // A state is not final: payment moves A-1 from awaiting_payment to pending, while a
    // cancellation moves H-18 from pending to not_invoiceable.
    EXPECT_EQ(text_of("invoice_status", "A-1"), "pending");
    EXPECT_EQ(text_of("invoice_status", "H-18"), "not_invoiceable");
    // An order with an issued invoice gets a message about the change, since the document already
    // exists and has to be answered by another one.
    EXPECT_EQ(
        text_of("invoice_change_message", "O-1"),
        "Fatura kesildikten sonra sipariş iade edilmiş (durum: Returned); iade faturası veya iptal belgesi "
        "gerekebilir.");
    const Json overview = ok("orders_invoices_overview");
    // Only A-1 is left: O-1 and the draft issued by hand are invoiced, H-18 is closed, and the two
    // other held orders already have drafts.
    EXPECT_EQ(overview["pending_invoice_count"], 1);
    // H-18's draft waits no more; two held drafts still do.
    EXPECT_EQ(overview["draft_invoice_count"], 2);
    // Two invoices have been issued, O-1's and the one made by hand. The returned O-1 no longer
    // waits for its link to be sent, which leaves one.
    EXPECT_EQ(overview["pending_marketplace_submission_count"], 1);
    const Json& invoices = overview["recent_invoices"];
    // Searches by order id so that the check does not depend on how the overview sorts its
    // invoices.
    const auto returned = std::find_if(invoices.begin(), invoices.end(),
                                       [&](const Json& i) { return i["order_id"] == id_of("O-1"); });
    ASSERT_NE(returned, invoices.end());
    EXPECT_EQ((*returned)["order_change_message"], text_of("invoice_change_message", "O-1"));
    // Its draft was made while open: issuing meets the closed order.
    const std::string h18_invoice =
        orders().text("SELECT id FROM invoices WHERE order_id = ?", id_of("H-18"));
    // The order's state is checked again at issuing, not only at drafting. Without that second
    // check, a draft made before the cancellation would still become an invoice.
    EXPECT_EQ(
        error("issue_invoice", {{"invoiceId", std::stoll(h18_invoice)}}),
        "Taslak fatura belgeye çevrilmedi: sipariş iptal edilmiş (durum: Cancelled); faturası kesilmez.");
}

// Pairs statuses that share a word but differ in meaning. İade Talebi is held while İade
// Reddedildi is open, and Kargo Talebi Oluşturuldu is open although it contains Talebi, so no
// single word such as iade or talebi may decide the state by itself.
TEST_F(OrderStates, StateWordsCountAsWholeWordsAndARejectedReturnStaysASale) {
    struct Case {
        const char* status;
        const char* state;
        const char* invoice_status;
    };
    // Six rows are open, four await payment and three wait for the seller. The draft and issue
    // totals at the end of the test come from these groups, so a new row changes them as well.
    const Case cases[] = {
        {"İade Reddedildi", "open", "pending"},
        {"Return Rejected", "open", "pending"},
        {"Cancel Rejected", "open", "pending"},
        {"İptal Reddedildi", "open", "pending"},
        {"Ödeme Beklemede", "awaiting_payment", "awaiting_payment"},
        {"Ödeme Bekleniyor", "awaiting_payment", "awaiting_payment"},
        {"Awaiting Payment", "awaiting_payment", "awaiting_payment"},
        {"Pending Payment", "awaiting_payment", "awaiting_payment"},
        {"İptal Talebi", "seller_decision", "pending"},
        {"İade Talebi", "seller_decision", "pending"},
        {"Cancel Requested", "seller_decision", "pending"},
        {"Kargo Talebi Oluşturuldu", "open", "pending"},
        {"Partially Shipped", "open", "pending"},
    };
    Json list = Json::array();
    // The row's index becomes the order id, W-0 for the first, which lets the checks below find
    // each order's expected values again.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        list.push_back(generic_order("W-" + std::to_string(i), cases[i].status));
    script_generic_orders(fake_, list);
    fake_.start();
    orders().account(kOpencart, R"({"base_url":")" + fake_.base() + R"(","order_mode":"live"})");

    EXPECT_EQ(ok("import_marketplace_orders")["order_count"], static_cast<int>(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string key = "W-" + std::to_string(i);
        // The status is streamed into the failure message because the key W-n alone does not tell
        // which wording failed.
        EXPECT_EQ(text_of("order_state", key), cases[i].state) << cases[i].status;
        EXPECT_EQ(text_of("invoice_status", key), cases[i].invoice_status) << cases[i].status;
    }
    // A rejected return is a sale: drafted and issued by the batches like any open order.
    const Json drafts = ok("create_invoice_drafts_for_pending_orders", {{"limit", 100}});
    // The 6 open and 3 held orders get drafts; the 4 unpaid ones do not. The batch then issues the
    // 6 open ones.
    EXPECT_EQ(drafts["created_count"], 9);
    const Json issued = ok("issue_draft_invoices", {{"limit", 100}});
    EXPECT_EQ(issued["issued_count"], 6);
    EXPECT_EQ(text_of("invoice_status", "W-0"), "issued");
}

// Covers the gap between issuing and sending: the invoice is made while the order reads Delivered,
// and the import that brings the return runs before any link is sent.
TEST_F(OrderStates, AReturnAfterTheInvoiceStopsItsLinkSend) {
    script_generic_orders(fake_, Json::array({generic_order("O-1", "Delivered")}));
    fake_.start();
    orders().account(kOpencart, R"({"base_url":")" + fake_.base() +
                                    R"(","order_mode":"live","invoice_submission_mode":"live"})");
    ok("import_marketplace_orders");
    const std::int64_t invoice = orders().issued_invoice(id_of("O-1"));
    script_generic_orders(fake_, Json::array({generic_order("O-1", "İade Edildi")}));
    ok("import_marketplace_orders");

    // Asked for this one invoice, the command fails and gives the reason. The batch below succeeds
    // with a count of 0, so one returned order does not block a batch.
    EXPECT_EQ(
        error("submit_invoice_to_marketplace", {{"invoiceId", invoice}}),
        "Fatura linki pazaryerine gönderilemez: sipariş iade edilmiş (durum: İade Edildi). İade faturası "
        "veya iptal belgesi gerekebilir.");
    EXPECT_EQ(ok("submit_issued_invoices_to_marketplace", {{"limit", 10}})["submitted_count"], 0);
    // The refusal leaves the submission status untouched; it is not recorded as an attempt that
    // failed.
    EXPECT_EQ(orders().invoice("marketplace_submission_status", invoice), "not_submitted");
}

// Trendyol packages as getShipmentPackages answers them: two pages declared while the
// first holds fewer packages than its size.
Json trendyol_pages(int page) {
    // This package has neither a package total nor a line status, so both must be optional to the
    // import.
    const Json awaiting = {{"shipmentPackageId", 11},
                           {"orderNumber", "TY-AWAIT"},
                           {"status", "Awaiting"},
                           {"customerFirstName", "Can"},
                           {"customerLastName", "Demir"},
                           {"shipmentAddress", {{"fullAddress", "Beşiktaş"}}},
                           {"orderDate", 1'772'355'600'000},
                           {"lines", {{{"productName", "Atkı"}, {"quantity", 1}, {"price", 90}}}}};
    // One live and one cancelled line. The package total of 400 covers the live line alone, and
    // the first line carries both merchantSku and sku, of which the seller's own merchantSku is
    // the one expected in storage.
    const Json partly = {{"shipmentPackageId", 12},
                         {"orderNumber", "TY-PART"},
                         {"status", "Created"},
                         {"customerFirstName", "Ayşe"},
                         {"customerLastName", "Yılmaz"},
                         {"totalPrice", 400},
                         {"shipmentAddress", {{"fullAddress", "Kadıköy"}}},
                         {"orderDate", 1'772'355'600'000},
                         {"lines",
                          {{{"productName", "Mont"},
                            {"quantity", 1},
                            {"price", 400},
                            {"merchantSku", "STK-MONT"},
                            {"sku", "TY-INTERNAL-1"},
                            {"vatBaseAmount", 20},
                            {"orderLineItemStatusName", "Created"}},
                           {{"productName", "Bere"},
                            {"quantity", 1},
                            {"price", 250},
                            {"merchantSku", "STK-BERE"},
                            {"vatBaseAmount", 20},
                            {"orderLineItemStatusName", "Cancelled"}}}}};
    // Has no last name, which checks that the buyer's name is stored as "Ali" without a trailing
    // space.
    const Json delivered = {{"shipmentPackageId", 13},
                            {"orderNumber", "TY-DONE"},
                            {"status", "Delivered"},
                            {"customerFirstName", "Ali"},
                            {"shipmentAddress", {{"fullAddress", "Üsküdar"}}},
                            {"orderDate", 1'772'355'600'000},
                            {"lines", {{{"productName", "Eldiven"}, {"quantity", 1}, {"price", 60}}}}};
    // Page 0 holds 2 packages against a size of 200. An import that took a short page for the last
    // one would miss package 13; it has to go by totalPages.
    Json content = page == 0 ? Json::array({awaiting, partly}) : Json::array({delivered});
    return {{"totalElements", 3}, {"totalPages", 2}, {"page", page}, {"size", 200}, {"content", content}};
}

// Runs the paged answer through import, detail, draft and issue, to show that a cancelled line
// lowers the figures without blocking the rest of its order.
TEST_F(OrderStates, TrendyolPagesUnpaidAndPartlyCancelledPackages) {
    fake_.on("GET", "/integration/order/sellers/77/orders", [](const RecordedRequest& request) {
        // Any page value other than "1", including none, gets the first page. Asking beyond the
        // last page would therefore return known packages again, and the order count might hide
        // it; the request count of 2 does not.
        return FakeAnswer(trendyol_pages(request.param("page") == "1" ? 1 : 0).dump());
    });
    fake_.start();
    orders().account(kTrendyol, R"({"base_url":")" + fake_.base() + R"(","supplier_id":"77"})",
                     R"({"api_key":"K","api_secret":"S"})");

    EXPECT_EQ(ok("import_marketplace_orders")["order_count"], 3);
    EXPECT_EQ(fake_.count(), 2u);
    EXPECT_EQ(text_of("invoice_status", "11"), "awaiting_payment");
    EXPECT_EQ(text_of("buyer_name", "12"), "Ayşe Yılmaz");
    EXPECT_EQ(text_of("buyer_name", "13"), "Ali");
    // Prices include VAT: each line's share at its rate; the cancelled line's is left out.
    EXPECT_EQ(count("marketplace_order_id = '12' AND abs(tax_total - 66.67) < 0.001 AND gross_total = 400"),
              1);
    // Both lines stay stored with the status the marketplace gave them; the cancelled one is
    // marked, not deleted.
    EXPECT_EQ(
        orders().text("SELECT group_concat(sku || '/' || line_status, ',') FROM marketplace_order_items "
                      "WHERE order_id = ?",
                      id_of("12")),
        "STK-MONT/Created,STK-BERE/Cancelled");

    const std::int64_t partly = id_of("12");
    const Json detail = ok("marketplace_order_detail", {{"orderId", partly}});
    EXPECT_EQ(detail["invoiced_total"], 400.0);
    EXPECT_EQ(detail["items"][1]["line_closed"], true);
    EXPECT_EQ(detail["items"][0]["line_closed"], false);
    const Json drafted = ok("create_invoice_draft_for_order", {{"orderId", partly}});
    EXPECT_EQ(ok("issue_invoice", {{"invoiceId", drafted["invoice_id"]}})["status"], "issued");
    EXPECT_EQ(error("create_invoice_draft_for_order", {{"orderId", id_of("11")}}),
              "Fatura taslağı oluşturulmadı: Ödeme onayı bekleniyor (durum: Awaiting).");
}

// Discounted packages as getShipmentPackages answers them: per-unit gross, discounts and
// net, in the current field names and the earlier ones, and a discount on the package only.
Json discounted_packages() {
    // Fills in the fields the three packages share, leaving each with only its id, lines and
    // package totals to state.
    const auto package = [](int id, Json lines) {
        return Json{{"shipmentPackageId", id},        {"status", "Created"},
                    {"customerFirstName", "Ayşe"},    {"shipmentAddress", {{"fullAddress", "Kadıköy"}}},
                    {"orderDate", 1'772'355'600'000}, {"lines", std::move(lines)}};
    };
    // The amounts are per unit: 1249.90 − 150.00 − 50.00 = 1049.90 for the first line, and 150.00
    // − 15.00 = 135.00 for each of the two units of the second. The first line has two separate
    // discounts that must be added up to 200.00.
    Json current = package(21, {{{"productName", "Mont"},
                                 {"quantity", 1},
                                 {"lineGrossAmount", 1249.90},
                                 {"lineSellerDiscount", 150.00},
                                 {"lineTyDiscount", 50.00},
                                 {"lineUnitPrice", 1049.90},
                                 {"vatRate", 20},
                                 {"orderLineItemStatusName", "Created"}},
                                {{"productName", "Bere"},
                                 {"quantity", 2},
                                 {"lineGrossAmount", 150.00},
                                 {"lineSellerDiscount", 15.00},
                                 {"lineUnitPrice", 135.00},
                                 {"vatRate", 20},
                                 {"orderLineItemStatusName", "Cancelled"}}});
    // These totals still include the cancelled line: 1249.90 + 2 × 150.00 = 1549.90, and 200.00 +
    // 2 × 15.00 = 230.00. Storing them as they come would overstate the order.
    current["packageGrossAmount"] = 1549.90;
    current["packageTotalDiscount"] = 230.00;
    current["packageTotalPrice"] = 1319.90;
    // In these field names, price is already net of the discount: 100.00 − 10.00 = 90.00.
    // Subtracting the discount once more would give 80.00.
    const Json earlier_line = {{"productName", "Çorap"},
                               {"quantity", 1},
                               {"amount", 100.00},
                               {"discount", 10.00},
                               {"price", 90.00},
                               {"vatBaseAmount", 20},
                               {"orderLineItemStatusName", "Created"}};
    Json cancelled_line = earlier_line;
    cancelled_line["orderLineItemStatusName"] = "Cancelled";
    Json earlier = package(22, {earlier_line, cancelled_line});
    earlier["totalDiscount"] = 20.00;
    earlier["totalPrice"] = 180.00;
    // Here price is the amount before any discount, since the lines name none. They come to 100 +
    // 3 × 100 = 400, and the 40.00 off appears only in the package totals.
    Json on_package =
        package(23, {{{"productName", "Atkı"}, {"quantity", 1}, {"price", 100}, {"vatBaseAmount", 20}},
                     {{"productName", "Eldiven"}, {"quantity", 3}, {"price", 100}, {"vatBaseAmount", 20}}});
    on_package["totalDiscount"] = 40.00;
    on_package["totalPrice"] = 360.00;
    return {{"totalElements", 3},
            {"totalPages", 1},
            {"page", 0},
            {"size", 200},
            {"content", {current, earlier, on_package}}};
}

// Checks the stored lines first and the order's figures after them, because the figures are
// expected to be the sums over the lines that are not closed.
TEST_F(OrderStates, TrendyolLinesAreStoredNetOfTheirDiscountsAndClosedLinesCountInNoFigure) {
    fake_.on("GET", "/integration/order/sellers/77/orders",
             [](const RecordedRequest&) { return FakeAnswer(discounted_packages().dump()); });
    fake_.start();
    orders().account(kTrendyol, R"({"base_url":")" + fake_.base() + R"(","supplier_id":"77"})",
                     R"({"api_key":"K","api_secret":"S"})");
    const Json imported = ok("import_marketplace_orders");
    // Prints the whole answer on failure, which shows any order the import skipped.
    EXPECT_EQ(imported["order_count"], 3) << imported.dump();

    // Gross, discount and VAT in that order, formatted in SQL to two decimals so that the
    // comparison is free of floating-point noise.
    const auto figures = [&](const std::string& key) {
        return orders().text(
            "SELECT printf('%.2f %.2f %.2f', gross_total, discount_total, tax_total) FROM marketplace_orders "
            "WHERE id = ?",
            id_of(key));
    };
    // Unit price, line total, discount and VAT for each line. The inner query sorts by id before
    // the rows are joined, so the text follows the order in which the lines were stored.
    const auto lines = [&](const std::string& key) {
        return orders().text(
            "SELECT group_concat(printf('%.2f/%.2f/%.2f/%.2f', unit_price, line_total, discount_amount, "
            "tax_amount), ' ') FROM (SELECT * FROM marketplace_order_items WHERE order_id = ? ORDER BY id)",
            id_of(key));
    };
    // A line keeps its net amount and its discount, its VAT the share of the net: 1,049.90
    // holds 174.98 at 20 %. The cancelled line stays, counted in no figure of the order.
    EXPECT_EQ(lines("21"), "1049.90/1049.90/200.00/174.98 135.00/270.00/30.00/45.00");
    // The first line alone: 1249.90 gross less 200.00 leaves 1049.90 to pay. The package's own
    // 1549.90 and 230.00 are not used.
    EXPECT_EQ(figures("21"), "1249.90 200.00 174.98");
    // Two lines of 100.00 with 10.00 off, one cancelled: 90.00 payable, 15.00 VAT.
    EXPECT_EQ(lines("22"), "90.00/90.00/10.00/15.00 90.00/90.00/10.00/15.00");
    EXPECT_EQ(figures("22"), "100.00 10.00 15.00");
    // A discount on the package only is shared by the lines' amounts: 10 and 30 of 40.
    EXPECT_EQ(lines("23"), "90.00/90.00/10.00/15.00 90.00/270.00/30.00/45.00");
    EXPECT_EQ(figures("23"), "400.00 40.00 60.00");

    const Json detail = ok("marketplace_order_detail", {{"orderId", id_of("22")}});
    // The detail repeats the figures for the live line only: 100.00 gross − 10.00 discount =
    // 90.00, of which 15.00 is VAT.
    EXPECT_EQ(detail["invoiced_total"], 90.0);
    EXPECT_EQ(detail["invoiced_gross_total"], 100.0);
    EXPECT_EQ(detail["invoiced_discount_total"], 10.0);
    EXPECT_EQ(detail["invoiced_tax_total"], 15.0);
    EXPECT_EQ(detail["items"][0]["discount_amount"], 10.0);
    EXPECT_EQ(ok("marketplace_order_detail", {{"orderId", id_of("21")}})["invoiced_total"], 1049.9);
    const Json drafted = ok("create_invoice_draft_for_order", {{"orderId", id_of("22")}});
    EXPECT_EQ(ok("issue_invoice", {{"invoiceId", drafted["invoice_id"]}})["status"], "issued");

    // The same answer again changes nothing on the issued order.
    ok("import_marketplace_orders");
    // Package 22 is a sharp case for this: its totalPrice reads 180.00 while the order has 90.00
    // payable, so comparing those two would report a change that never happened.
    EXPECT_EQ(
        orders().text("SELECT invoice_change_message FROM marketplace_orders WHERE id = ?", id_of("22")),
        "<null>");
}

// Sets up one working account, one that cannot be reached and one that makes demo data, then
// checks that each ends up in its own part of the answer.
TEST_F(OrderStates, ABadOrderOrAccountNeverStopsTheOthersAndDemoOrdersAreNotStored) {
    Json list = Json::array({generic_order("G-1", "processing"), generic_order("G-2", "processing")});
    // G-2 gets a price that is text with a decimal comma and loses its product name. G-1 travels
    // in the same answer and must still be stored.
    list[1]["items"][0]["price"] = "12,5";
    list[1]["items"][0].erase("productName");
    script_generic_orders(fake_, list);
    fake_.start();
    orders().account(kOpencart, R"({"base_url":")" + fake_.base() + R"(","order_mode":"live"})");
    // Pazarama over https to a plain-http port: the connection fails.
    orders().account(2, R"({"base_url":"https://127.0.0.1:)" +
                            fake_.base().substr(fake_.base().rfind(':') + 1) + R"(","order_mode":"live"})");
    // A second Opencart account in local order mode makes demo data only.
    orders().account(kOpencart, R"({"order_mode":"stub"})");

    // The import succeeds although one account failed, because another one could be read. A
    // skipped order, a failed account and a demo account are each reported in a separate list.
    const Json result = ok("import_marketplace_orders");
    EXPECT_EQ(result["order_count"], 1);
    EXPECT_EQ(result["skipped_orders"].size(), 1u);
    EXPECT_EQ(result["skipped_orders"][0]["marketplace_order_id"], "G-2");
    ASSERT_EQ(result["failed_accounts"].size(), 1u);
    EXPECT_EQ(result["failed_accounts"][0]["marketplace_name"], "Pazarama");
    // The wording of the reason comes from the failed connection, so the test only asks that there
    // is one.
    EXPECT_FALSE(result["failed_accounts"][0]["reason"].get<std::string>().empty());
    ASSERT_EQ(result["demo_accounts"].size(), 1u);
    EXPECT_NE(result["message"].get<std::string>().find("yalnızca demo veri üretti"), std::string::npos);
    EXPECT_EQ(count("buyer_name = 'Demo Alici'"), 0);
    // G-1 is the only row in the table, which rules out a partly stored G-2 as well as demo orders
    // under another buyer name.
    EXPECT_EQ(count("1"), 1);
}

// The counterpart of the test above: with no account read at all, the command itself fails, so an
// outage cannot pass for an import that found no new orders.
TEST_F(OrderStates, NothingReadFromAnyAccountFailsTheImport) {
    // The test starts no fake and points its only account at an address of its own.
    orders().account(2, R"({"base_url":"http://127.0.0.1:9","order_mode":"live"})");
    EXPECT_NE(error("import_marketplace_orders").find("Hiçbir pazaryeri hesabının siparişleri okunamadı"),
              std::string::npos);
}

// Each form must come out as the same kind of text, an instant in UTC. A form that names no offset
// is read as Türkiye's time, three hours ahead: 10:00 becomes 07:00, and a bare date becomes 21:00
// of the day before.
TEST_F(OrderStates, EveryTimeFormIsStoredAsItsInstantAndAnUnreadableOneBesideTheOrder) {
    // Dates with dots or slashes put the day first. The last entry is well formed but names 30
    // February, a day that does not exist, so it must be refused and not rolled over into March.
    const std::vector<std::pair<Json, std::optional<std::string>>> forms = {
        {1765965600, "2025-12-17T10:00:00+00:00"},  // epoch seconds, as a number
        {"1765965600", "2025-12-17T10:00:00+00:00"},
        {"2026-12-17 10:00", "2026-12-17T07:00:00+00:00"},  // Türkiye's local time
        {"17.12.2026 13:00", "2026-12-17T10:00:00+00:00"},
        {"17/12/2026", "2026-12-16T21:00:00+00:00"},
        {"Thu, 17 Dec 2026 10:00:00 GMT", "2026-12-17T10:00:00+00:00"},
        {"Thu, 17 Dec 2026 13:00:00 +0300", "2026-12-17T10:00:00+00:00"},
        {"2026-12-17T10:00", "2026-12-17T07:00:00+00:00"},
        {"20261217T100000Z", "2026-12-17T10:00:00+00:00"},
        {"2026-02-30T10:00:00Z", std::nullopt},
    };
    Json list = Json::array();
    for (std::size_t i = 0; i < forms.size(); ++i) {
        Json order = generic_order("T-" + std::to_string(i), "processing");
        order["orderDate"] = forms[i].first;
        list.push_back(order);
    }
    script_generic_orders(fake_, list);
    fake_.start();
    orders().account(kOpencart, R"({"base_url":")" + fake_.base() + R"(","order_mode":"live"})");

    // Includes the order with the impossible date: an unreadable time does not make the import
    // skip an order.
    EXPECT_EQ(ok("import_marketplace_orders")["order_count"], static_cast<int>(forms.size()));
    for (std::size_t i = 0; i < forms.size(); ++i) {
        const std::string key = "T-" + std::to_string(i);
        EXPECT_EQ(text_of("ordered_at", key), forms[i].second.value_or("<null>")) << forms[i].first;
    }
    // The original text is kept only where it could not be read; T-0 was understood and has none.
    EXPECT_EQ(text_of("ordered_at_text", "T-9"), "2026-02-30T10:00:00Z");
    EXPECT_EQ(text_of("ordered_at_text", "T-0"), "<null>");
    const Json recent = ok("orders_invoices_overview")["recent_orders"];
    const auto unread = std::find_if(recent.begin(), recent.end(),
                                     [](const Json& o) { return o["marketplace_order_id"] == "T-9"; });
    ASSERT_NE(unread, recent.end());
    // The overview gives a JSON null for the time with the marketplace's text beside it, so a
    // reader can still be shown something.
    EXPECT_EQ((*unread)["ordered_at"], nullptr);
    EXPECT_EQ((*unread)["ordered_at_text"], "2026-02-30T10:00:00Z");
}

// Here the account's settings name the query parameters and the path to the page total, and the
// fake answers only to those names, so the import cannot rely on built-in ones.
TEST_F(OrderStates, GenericPagesFollowTheAnswerAndTheWindowReachesTheMarketplace) {
    // Only sayfa=2 brings the second order. If the page parameter were sent under another name,
    // P-1 would come back twice and the count would stay at 1.
    fake_.on("GET", "/orders", [](const RecordedRequest& request) {
        const std::string page = request.param("sayfa");
        Json answer = {{"meta", {{"totalPages", 2}}}};
        answer["orders"] = page == "2" ? Json::array({generic_order("P-2", "processing")})
                                       : Json::array({generic_order("P-1", "processing")});
        return FakeAnswer(answer.dump());
    });
    fake_.start();
    orders().account(kOpencart,
                     R"({"base_url":")" + fake_.base() +
                         R"(","order_mode":"live","order_page_param":"sayfa",)"
                         R"("order_total_pages_path":"meta.totalPages","order_start_date_param":"from",)"
                         R"("order_status_param":"durum"})");

    // The call gives a status but no dates, yet a start date is expected in the request below, so
    // the import supplies that itself.
    EXPECT_EQ(ok("import_marketplace_orders", {{"request", {{"status", "processing"}}}})["order_count"], 2);
    const auto asked = fake_.requests();
    ASSERT_EQ(asked.size(), 2u);
    // The first request names no page and the next one asks for 2, which means pages are numbered
    // from 1 here, unlike the Trendyol answers that start at 0.
    EXPECT_EQ(asked[0].param("sayfa"), "");
    EXPECT_EQ(asked[1].param("sayfa"), "2");
    // The date and the status must be repeated on the second request; without them the marketplace
    // would page through a different list from the one that gave the total.
    EXPECT_FALSE(asked[1].param("from").empty());
    EXPECT_EQ(asked[1].param("durum"), "processing");
}

}  // namespace
}  // namespace velmora::testing
