// The order detail and the orders and invoices overview through the router, over orders,
// lines and invoices written straight into a real profile database.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>

#include "support/json_keys.hpp"
#include "support/product_session.hpp"

namespace velmora {
namespace {

using nlohmann::json;

// Checks what the order detail, the overview and the order search answer once given rows are in
// the tables. Each test first writes orders, then lines and invoices that point at them by id, and
// then runs commands through ok() or error() and compares the JSON or the message. The three
// insert helpers return the new row's id, which serves as the foreign key of later rows and as the
// expected value in id lists. Rows go in by plain SQL, so a test can store states such as blank
// names, zero quantities or missing dates.
class OrderViewsTest : public testing::ProductSession {
protected:
    // The defaults describe an order that needs only a valid line to be ready for invoicing, so a
    // test names just the fields it cares about. Designated initializers must follow the
    // declaration order, so moving a field here breaks the calls that name it together with its
    // neighbours.
    struct Order {
        std::int64_t marketplace_id = 1;
        std::string key = "K-1";
        std::optional<std::string> number = "N-1";
        std::optional<std::string> buyer = "Ayşe";
        std::optional<std::string> shipping = "Kadıköy";
        std::optional<std::string> billing;
        std::string currency = "TRY";
        double total = 100;
        std::optional<std::string> ordered_at = "2026-03-01T10:00:00Z";
        std::string updated_at = "2026-03-02T00:00:00+00:00";
        std::string invoice_status = "pending";
    };
    // Values bind by position, so the argument list has to keep the order of the question marks.
    // Tax number, e-mail, status and a tax total of 18 are fixed for every order, and updated_at
    // is bound twice because it also fills created_at.
    std::int64_t order(const Order& o) {
        active_.execute(R"sql(
            INSERT INTO marketplace_orders (marketplace_id, marketplace_code, marketplace_order_id, order_number,
                status, buyer_name, buyer_tax_number, buyer_email, shipping_address, billing_address, currency,
                gross_total, tax_total, invoice_status, ordered_at, created_at, updated_at)
            VALUES (?, 'trendyol', ?, ?, 'Created', ?, '11111111111', 'a@example.com', ?, ?, ?, ?, 18, ?, ?, ?, ?)
        )sql",
                        o.marketplace_id, o.key, o.number, o.buyer, o.shipping, o.billing, o.currency,
                        o.total, o.invoice_status, o.ordered_at, o.updated_at, o.updated_at);
        // The highest id is the row just written only as long as ids grow and nothing else inserts
        // in between.
        return active_.query_int64(R"sql(SELECT MAX(id) FROM marketplace_orders)sql");
    }
    // The line total is derived, not passed: quantity 2 at price 25 stores 50. Leaving out product
    // and variant stores NULL for both, which is how a test makes an unmatched line.
    std::int64_t line(std::int64_t order_id, const std::string& name, std::int64_t quantity = 1,
                      double price = 50, std::optional<std::int64_t> product = std::nullopt,
                      std::optional<std::int64_t> variant = std::nullopt) {
        active_.execute(R"sql(
            INSERT INTO marketplace_order_items (order_id, product_id, variant_id, sku, product_name, quantity,
                unit_price, line_total, created_at)
            VALUES (?, ?, ?, 'SKU-1', ?, ?, ?, ?, '2026-03-02T00:00:00+00:00')
        )sql",
                        order_id, product, variant, name, quantity, price,
                        price * static_cast<double>(quantity));
        return active_.query_int64(R"sql(SELECT MAX(id) FROM marketplace_order_items)sql");
    }
    // Number, link and submission status have no defaults, so each call states which of them are
    // NULL; the counts in the overview depend on these. The update time also fills created_at.
    std::int64_t invoice(std::int64_t order_id, const std::string& status, std::optional<std::string> number,
                         std::optional<std::string> url, std::optional<std::string> submission,
                         std::optional<std::string> issued_at = std::nullopt,
                         const std::string& updated_at = "2026-03-03T00:00:00+00:00") {
        active_.execute(R"sql(
            INSERT INTO invoices (order_id, provider_code, status, invoice_number, document_url,
                marketplace_submission_status, issued_at, created_at, updated_at)
            VALUES (?, 'mock_provider', ?, ?, ?, ?, ?, ?, ?)
        )sql",
                        order_id, status, number, url, submission, issued_at, updated_at, updated_at);
        return active_.query_int64(R"sql(SELECT MAX(id) FROM invoices)sql");
    }
    json detail(std::int64_t id) { return ok("marketplace_order_detail", {{"orderId", id}}); }
};

TEST_F(OrderViewsTest, DetailAnswersHeaderLinesAndReadiness) {
    // The default order has no billing address, so the empty readiness list below also shows that
    // a shipping address alone is enough.
    const std::int64_t ready = order({});
    const std::int64_t product = seed().product(seed().source(), "Kupa");
    const std::int64_t variant = seed().variant(product, "KUPA-K");
    line(ready, "Kupa", 2, 25, product, variant);
    line(ready, "Tabak");

    json d = detail(ready);
    EXPECT_EQ(d["readiness_messages"], json::array());
    EXPECT_EQ(d["marketplace_name"], "Trendyol");
    EXPECT_EQ(d["billing_address"], nullptr);
    // order() stores a tax number in every row, so its absence here shows that the detail leaves
    // it out, not that there was none.
    EXPECT_FALSE(d.contains("buyer_tax_number"));
    // The whole set of keys is compared as one alphabetical string, so adding, dropping or
    // renaming a field of the answer fails here until the list is changed too.
    EXPECT_EQ(testing::key_names(d),
              "billing_address buyer_email buyer_name buyer_phone currency discount_total gross_total id "
              "invoice_change_message invoice_status invoiced_discount_total invoiced_gross_total "
              "invoiced_tax_total invoiced_total items marketplace_name marketplace_order_id "
              "order_number ordered_at payable_confirmed payable_disagreement readiness_messages "
              "shipping_address state_reason stated_payable status tax_total "
              "updated_at");
    EXPECT_EQ(d["invoice_change_message"], nullptr);
    // ASSERT stops the test on a wrong count, before the rows are read by index.
    ASSERT_EQ(d["items"].size(), 2u);
    EXPECT_EQ(d["items"][0]["matched_product_name"], "Kupa");
    EXPECT_EQ(d["items"][0]["matched_variant_sku"], "KUPA-K");
    EXPECT_EQ(d["items"][0]["line_total"], 50.0);
    EXPECT_EQ(d["items"][1]["product_name"], "Tabak");
    EXPECT_EQ(d["items"][1]["matched_product_name"], nullptr);
    EXPECT_EQ(d["items"][1]["matched_variant_sku"], nullptr);

    // A line of quantity 0 is invalid, and a tab-only name is blank here.
    const std::int64_t bad = order({.key = "K-2", .buyer = std::nullopt, .shipping = " ", .total = 0});
    line(bad, "Kupa", 0);
    line(bad, "\t");
    // Both lines are bad, yet the line message appears once. The messages come in a fixed order:
    // buyer, address, total, lines.
    EXPECT_EQ(detail(bad)["readiness_messages"], json({"alıcı adı", "fatura veya teslimat adresi",
                                                       "pozitif sipariş tutarı", "geçerli sipariş kalemi"}));
    // A billing address alone also satisfies the address check. With no lines at all the message
    // differs from the one for invalid lines.
    const std::int64_t empty = order({.key = "K-3", .shipping = std::nullopt, .billing = "Fatura adresi"});
    EXPECT_EQ(detail(empty)["readiness_messages"], json({"sipariş kalemi"}));
}

TEST_F(OrderViewsTest, DetailRefusesWhatIsNotThere) {
    EXPECT_EQ(error("marketplace_order_detail", {{"orderId", 0}}), "Sipariş bulunamadı.");
    EXPECT_EQ(error("marketplace_order_detail", {{"orderId", -4}}), "Sipariş bulunamadı.");
    // A missing argument is refused with a message naming the command and the field, unlike an id
    // that matches no order.
    EXPECT_EQ(error("marketplace_order_detail"),
              "`marketplace_order_detail` komutunun bilgileri geçersiz: `orderId` bilgisi eksik.");
    // An order whose marketplace row is gone.
    db::Connection connection = active_.acquire();
    connection.execute_batch("PRAGMA foreign_keys = OFF");
    Order orphan{.marketplace_id = 99};
    connection.execute(R"sql(
        INSERT INTO marketplace_orders (marketplace_id, marketplace_code, marketplace_order_id, status, currency,
            created_at, updated_at) VALUES (?, 'x', 'K-9', 'Created', 'TRY', 't', 't')
    )sql",
                       orphan.marketplace_id);
    const std::int64_t id = connection.last_insert_rowid();
    connection.execute_batch("PRAGMA foreign_keys = ON");
    EXPECT_EQ(error("marketplace_order_detail", {{"orderId", id}}), "Sipariş bulunamadı.");
    // The orphan still counts as an order but is left out of the recent list, so the two figures
    // may differ.
    EXPECT_EQ(ok("orders_invoices_overview")["order_count"], 1);
    EXPECT_EQ(ok("orders_invoices_overview")["recent_orders"], json::array());
}

TEST_F(OrderViewsTest, OverviewCountsTheFlowAndListsTheNewest) {
    // On an empty database the counts are 0 and the lists are empty arrays, never null. The whole
    // object is compared, so an extra key fails as well.
    EXPECT_EQ(
        ok("orders_invoices_overview"),
        json::parse(R"({"order_count":0,"pending_invoice_count":0,"invoice_count":0,"draft_invoice_count":0,)"
                    R"("pending_marketplace_submission_count":0,"submitted_invoice_count":0,)"
                    R"("recent_orders":[],"recent_invoices":[]})"));

    // Order times compared as texts; a missing one stands in by the update time.
    const std::int64_t epoch = order({.key = "E", .ordered_at = "1772000000000"});
    const std::int64_t dated = order({.key = "D", .ordered_at = "2026-03-05T00:00:00Z"});
    const std::int64_t undated = order({.key = "U",
                                        .ordered_at = std::nullopt,
                                        .updated_at = "2026-03-04T00:00:00+00:00",
                                        .invoice_status = "issued"});
    const std::int64_t tie_low = order({.key = "T1", .ordered_at = "2026-03-06T00:00:00Z"});
    const std::int64_t tie_high = order({.key = "T2", .ordered_at = "2026-03-06T00:00:00Z"});
    // Only one of the two lines gets a product, which gives item_count 2 and matched_item_count 1
    // further down.
    line(dated, "Kupa", 1, 10, seed().product(seed().source(), "Kupa"));
    line(dated, "Tabak");

    // The five invoices differ in status, link and submission state. INV-1 and INV-5 are issued,
    // have a link and are not submitted, so they are pending; INV-2 lacks a link, INV-3 is already
    // submitted and the draft is not issued.
    invoice(undated, "issued", "INV-1", "https://doc/1", std::nullopt, "2026-03-04T01:00:00+00:00");
    invoice(dated, "issued", "INV-2", std::nullopt, std::nullopt, "2026-03-05T01:00:00+00:00");
    invoice(epoch, "issued", "INV-3", "https://doc/3", "submitted", "2026-03-05T02:00:00+00:00");
    const std::int64_t draft = invoice(tie_low, "draft", std::nullopt, std::nullopt, "not_submitted");
    invoice(tie_high, "issued", "INV-5", "https://doc/5", "failed", "2026-03-06T01:00:00+00:00");

    json o = ok("orders_invoices_overview");
    EXPECT_EQ(o["order_count"], 5);
    // Five orders less the undated one, whose invoice status is "issued".
    EXPECT_EQ(o["pending_invoice_count"], 4);
    EXPECT_EQ(o["invoice_count"], 5);
    EXPECT_EQ(o["draft_invoice_count"], 1);
    EXPECT_EQ(o["pending_marketplace_submission_count"],
              2);  // NULL and failed; the one without a link is not
    EXPECT_EQ(o["submitted_invoice_count"], 1);
    EXPECT_EQ(ids(o["recent_orders"]), (std::vector<std::int64_t>{tie_high, tie_low, dated, undated, epoch}));
    const json& d = o["recent_orders"][2];
    EXPECT_EQ(d["item_count"], 2);
    EXPECT_EQ(d["matched_item_count"], 1);
    EXPECT_EQ(o["recent_orders"][0]["item_count"], 0);
    EXPECT_EQ(o["recent_orders"][0]["matched_item_count"], 0);
    // All five share one update time, so the issue time decides: INV-5 has the latest.
    EXPECT_EQ(o["recent_invoices"][0]["invoice_number"], "INV-5");
    EXPECT_EQ(o["recent_invoices"][0]["marketplace_name"], "Trendyol");
    EXPECT_EQ(o["recent_invoices"][0]["marketplace_order_id"], "T2");
    EXPECT_EQ(o["recent_invoices"].back()["id"], draft);  // its update time is the oldest text

    // Twenty at most, the higher id first on equal times.
    for (int i = 0; i < 20; ++i) order({.key = fmt::format("M-{}", i), .ordered_at = "2026-04-01T00:00:00Z"});
    o = ok("orders_invoices_overview");
    ASSERT_EQ(o["recent_orders"].size(), 20u);
    EXPECT_EQ(o["recent_orders"][0]["marketplace_order_id"], "M-19");
    // M-0 in the last place means the twenty April orders fill the list and push out the five from
    // March.
    EXPECT_EQ(o["recent_orders"][19]["marketplace_order_id"], "M-0");
}

TEST_F(OrderViewsTest, SearchFindsAnyOrderOfTheProfileByItsNumber) {
    // Its 2025 date makes it the oldest of 63 orders, far outside the twenty the overview lists,
    // so the search has to look beyond those.
    const std::int64_t oldest =
        order({.key = "TY-1001", .number = "5001", .ordered_at = "2025-01-01T00:00:00Z"});
    for (int i = 0; i < 62; ++i) {
        order({.key = fmt::format("TY-{}", 2000 + i),
               .number = fmt::format("6{:03}", i),
               .ordered_at = fmt::format("2026-02-{:02}T00:00:00Z", 1 + i % 28)});
    }
    EXPECT_EQ(ok("orders_invoices_overview")["order_count"], 63);
    // The spaces around the number are ignored, and the next search shows that letter case is too.
    EXPECT_EQ(ids(ok("search_marketplace_orders", {{"query", " 5001 "}})),
              (std::vector<std::int64_t>{oldest}));
    EXPECT_EQ(ids(ok("search_marketplace_orders", {{"query", "ty-1001"}})),
              (std::vector<std::int64_t>{oldest}));
    // LIKE's own signs are taken literally; a blank text finds nothing; at most 50 answer.
    EXPECT_EQ(ok("search_marketplace_orders", {{"query", "%"}}), json::array());
    EXPECT_EQ(ok("search_marketplace_orders", {{"query", "  "}}), json::array());
    // All 63 keys contain this text, so the 50 rows come from the limit.
    EXPECT_EQ(ok("search_marketplace_orders", {{"query", "TY-"}}).size(), 50u);
}

TEST_F(OrderViewsTest, InvoicesCarryTheirOrdersAmountAndCurrency) {
    // The invoice insert writes neither amount nor currency, so the values checked below can only
    // come from the order.
    invoice(order({.key = "EU", .currency = "EUR", .total = 42.5}), "issued", "INV-EU", std::nullopt,
            std::nullopt);
    invoice(order({.key = "TR", .total = 1250}), "draft", std::nullopt, std::nullopt, std::nullopt);
    const json invoices = ok("orders_invoices_overview")["recent_invoices"];
    ASSERT_EQ(invoices.size(), 2u);
    // Keyed by the order's marketplace id, because both invoices carry the same times and the
    // check should not rest on their order in the list.
    std::map<std::string, std::pair<double, std::string>> amounts;
    for (const json& row : invoices) {
        amounts[row["marketplace_order_id"]] = {row["gross_total"].get<double>(),
                                                row["currency"].get<std::string>()};
    }
    // Both amounts are exact in binary, so comparing doubles for equality holds. A missing key
    // would yield 0 and an empty text and fail.
    EXPECT_EQ(amounts["EU"], std::make_pair(42.5, std::string("EUR")));
    EXPECT_EQ(amounts["TR"], std::make_pair(1250.0, std::string("TRY")));
}

}  // namespace
}  // namespace velmora
