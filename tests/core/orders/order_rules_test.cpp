// The pure pieces of the orders area: the import window, the readiness list, the invalid
// line rule, the workflow summary, the progress payload, the state words and the figures
// an order is invoiced on.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/orders/order_figures.hpp"
#include "core/orders/order_import.hpp"
#include "core/orders/order_readiness.hpp"
#include "core/orders/order_status.hpp"
#include "core/orders/workflow_summary.hpp"
#include "platform/clock.hpp"
#include "support/recording_events.hpp"

namespace velmora::orders {
namespace {

using nlohmann::json;

constexpr std::int64_t kNowMs = 1'773'144'000'123;
constexpr std::int64_t kDayMs = 86'400'000;

TEST(OrderImportWindowTest, DaysLimitAndStatusAreClamped) {
    clock::ScopedSource fixed(
        [] { return clock::TimePoint(std::chrono::milliseconds(kNowMs) + std::chrono::microseconds(456)); });
    struct Case {
        std::optional<MarketplaceOrderImportRequest> request;
        std::optional<std::int64_t> limit;
        std::int64_t days;
        std::int64_t rows;
        std::optional<std::string> status;
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, 7, 500, std::nullopt},
        {std::nullopt, 300, 7, 300, std::nullopt},
        {MarketplaceOrderImportRequest{}, 300, 7, 300, std::nullopt},
        {MarketplaceOrderImportRequest{.limit = 0}, 300, 7, 1, std::nullopt},
        {MarketplaceOrderImportRequest{.limit = 9000}, std::nullopt, 7, 5000, std::nullopt},
        {std::nullopt, -3, 7, 1, std::nullopt},
        {MarketplaceOrderImportRequest{.days_back = 0}, std::nullopt, 1, 500, std::nullopt},
        {MarketplaceOrderImportRequest{.days_back = -5}, std::nullopt, 1, 500, std::nullopt},
        {MarketplaceOrderImportRequest{.days_back = 365}, std::nullopt, 90, 500, std::nullopt},
        {MarketplaceOrderImportRequest{.status = " ALL "}, std::nullopt, 7, 500, std::nullopt},
        {MarketplaceOrderImportRequest{.status = "aLl"}, std::nullopt, 7, 500, std::nullopt},
        {MarketplaceOrderImportRequest{.status = " \t"}, std::nullopt, 7, 500, std::nullopt},
        {MarketplaceOrderImportRequest{.status = "  Shipped "}, std::nullopt, 7, 500, "Shipped"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const OrderImportWindow window = order_import_window(c.request, c.limit);
        EXPECT_EQ(window.end_date_ms, kNowMs) << i;
        EXPECT_EQ(window.start_date_ms, kNowMs - c.days * kDayMs) << i;
        EXPECT_EQ(window.limit, c.rows) << i;
        EXPECT_EQ(window.status, c.status) << i;
    }
    // The job's window: a week, every status, its limit unchanged (the import clamps it).
    const OrderImportWindow job = workflow_order_import_window(0);
    EXPECT_EQ(job.start_date_ms, kNowMs - 7 * kDayMs);
    EXPECT_EQ(job.limit, 0);
    EXPECT_EQ(job.status, std::nullopt);
}

TEST(OrderReadinessTest, ListsWhatTheOrderLacksInItsOrder) {
    using Texts = std::vector<std::string>;
    const std::optional<std::string> none;
    EXPECT_EQ(order_invoice_readiness("Ayşe", "Kadıköy", none, "TRY", 10, 1, 0), Texts{});
    EXPECT_EQ(order_invoice_readiness("Ayşe", none, "Fatura adresi", "TRY", 10, 1, 0), Texts{});
    EXPECT_EQ(order_invoice_readiness(none, none, none, "", 0, 0, 0),
              (Texts{"alıcı adı", "fatura veya teslimat adresi", "para birimi", "pozitif sipariş tutarı",
                     "sipariş kalemi"}));
    // Unicode white space is blank, a no-break space included.
    EXPECT_EQ(order_invoice_readiness("\u00a0\t", " ", "\u2003", " TRY ", -1, 2, 1),
              (Texts{"alıcı adı", "fatura veya teslimat adresi", "pozitif sipariş tutarı",
                     "geçerli sipariş kalemi"}));
    EXPECT_EQ(order_invoice_readiness("A", "B", none, "TRY", std::numeric_limits<double>::quiet_NaN(), 1, 0),
              Texts{"pozitif sipariş tutarı"});
    // A line of quantity 0 is an invalid line, not a missing one.
    EXPECT_EQ(order_invoice_readiness("A", "B", none, "TRY", 5, 1, 1), Texts{"geçerli sipariş kalemi"});
}

TEST(OrderReadinessTest, InvalidLines) {
    struct Case {
        std::string name;
        std::int64_t quantity;
        double unit_price;
        double line_total;
        bool invalid;
    };
    for (const Case& c :
         {Case{"Kupa", 1, 1, 1, false}, Case{"Kupa", 0, 1, 1, true}, Case{"Kupa", 1, 0, 1, true},
          Case{"Kupa", 1, 1, -1, true}, Case{"\t", 1, 1, 1, true}, Case{" ", 0, 0, 0, true},
          Case{"Kupa", 1, std::nan(""), 1, true}})
        EXPECT_EQ(is_invalid_order_line(c.name, c.quantity, c.unit_price, c.line_total), c.invalid) << c.name;
}

struct Processed {
    std::int64_t invoice_id;
    std::int64_t order_id;
};

TEST(WorkflowSummaryTest, NamesTheFirstFive) {
    EXPECT_EQ(workflow_step_summary(" Taslaklar", std::vector<Processed>{}), "");
    EXPECT_EQ(workflow_step_summary(" Belgeler", std::vector<Processed>{{4, 9}}), " Belgeler: #4/sipariş#9.");
    std::vector<Processed> seven;
    for (std::int64_t i = 1; i <= 7; ++i) seven.push_back({i, 10 + i});
    EXPECT_EQ(workflow_step_summary(" Gönderimler", seven),
              " Gönderimler: #1/sipariş#11, #2/sipariş#12, #3/sipariş#13, #4/sipariş#14, #5/sipariş#15.");
}

TEST(OrderImportProgressTest, TotalsOfZeroAndPercentsAboveAHundred) {
    testing::RecordingEventSink events;
    emit_order_import_progress(&events, "fetch", "m", 0, 0);
    emit_order_import_progress(&events, "process", "m", 3, 2);
    emit_order_import_progress(&events, "process", "m", 1, 3);
    emit_order_import_progress(nullptr, "start", "m", 0, 1);
    const auto sent = events.payloads(kMarketplaceOrdersImportProgress);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], json::parse(R"({"phase":"fetch","message":"m","current":0,"total":1,"percent":0.0})"));
    EXPECT_EQ(sent[1]["percent"], 100.0);
    EXPECT_DOUBLE_EQ(sent[2]["percent"].get<double>(), 100.0 / 3.0);
}

TEST(OrderStateTest, EachMarketplacesWordsForClosedUnpaidAndHeldOrders) {
    using S = OrderState;
    struct Case {
        const char* status;
        OrderState state;
        std::optional<std::string_view> closed;
    };
    const Case cases[] = {
        // Trendyol's package and line statuses
        {"Cancelled", S::Closed, "iptal edilmiş"},
        {"Returned", S::Closed, "iade edilmiş"},
        {"UnSupplied", S::Closed, "teslim edilememiş"},
        {"UnDelivered", S::Closed, "teslim edilememiş"},
        {"UnDeliveredAndReturned", S::Closed, "iade edilmiş"},
        // A package the seller split: Trendyol's new packages carry its lines.
        {"UnPacked", S::Closed, "bölünüp yeni paketlere aktarılmış"},
        {"unpacked", S::Closed, "bölünüp yeni paketlere aktarılmış"},
        {"Awaiting", S::AwaitingPayment, std::nullopt},
        {"Created", S::Open, std::nullopt},
        {"Picking", S::Open, std::nullopt},
        {"Delivered", S::Open, std::nullopt},
        // Pazarama and the program's own Turkish words
        {"İptal Edildi", S::Closed, "iptal edilmiş"},
        {"iptal edilmiş", S::Closed, "iptal edilmiş"},
        {"İptal edildi.", S::Closed, "iptal edilmiş"},
        {"iade_edildi", S::Closed, "iade edilmiş"},
        {"Geri Ödendi", S::Closed, "iade edilmiş"},
        {"Teslim Edilemedi", S::Closed, "teslim edilememiş"},
        {"Ödeme Bekleniyor", S::AwaitingPayment, std::nullopt},
        {"İptal Talebi", S::SellerDecision, std::nullopt},
        {"Kısmi İade", S::SellerDecision, std::nullopt},
        // shop systems (WooCommerce, Shopify, Magento and alike), in any case and spacing
        {"Cancelled by customer", S::Closed, "iptal edilmiş"},
        {"CustomerCancelled", S::Closed, "iptal edilmiş"},
        {" cancelled_by_seller ", S::Closed, "iptal edilmiş"},
        {"refund", S::Closed, "iade edilmiş"},
        {"Chargeback", S::Closed, "iade edilmiş"},
        {"Reversed", S::Closed, "iade edilmiş"},
        {"failed", S::Closed, "iptal edilmiş"},
        {"Voided", S::Closed, "iptal edilmiş"},
        {"Expired", S::Closed, "iptal edilmiş"},
        {"Denied", S::Closed, "iptal edilmiş"},
        {"trash", S::Closed, "iptal edilmiş"},
        {"pending_payment", S::AwaitingPayment, std::nullopt},
        {"Cancel Requested", S::SellerDecision, std::nullopt},
        {"on-hold", S::SellerDecision, std::nullopt},
        {"processing", S::Open, std::nullopt},
        {"Awaiting Shipment", S::Open, std::nullopt},
        {"", S::Open, std::nullopt},
        // a stem counts where a word begins, and a closing word taken back stays open
        {"İade Reddedildi", S::Open, std::nullopt},
        {"Return Rejected", S::Open, std::nullopt},
        {"Cancel Rejected", S::Open, std::nullopt},
        {"İptal Reddedildi", S::Open, std::nullopt},
        {"İade Talebi Reddedildi", S::Open, std::nullopt},
        {"İptal Edilemedi", S::Open, std::nullopt},
        {"Nonreturnable", S::Open, std::nullopt},
        {"Ödeme Beklemede", S::AwaitingPayment, std::nullopt},
        {"Ödeme Bekleniyor", S::AwaitingPayment, std::nullopt},
        {"Awaiting Payment", S::AwaitingPayment, std::nullopt},
        {"Pending Payment", S::AwaitingPayment, std::nullopt},
        {"İptal Talebi", S::SellerDecision, std::nullopt},
        {"İade Talebi", S::SellerDecision, std::nullopt},
        {"Cancel Requested", S::SellerDecision, std::nullopt},
        {"Beklemede", S::SellerDecision, std::nullopt},
        {"Kargo Talebi Oluşturuldu", S::Open, std::nullopt},
        {"Partially Shipped", S::Open, std::nullopt},
        {"Partially Refunded", S::SellerDecision, std::nullopt},
        // a return cancelled or given up keeps the sale
        {"İade İptal Edildi", S::Open, std::nullopt},
        {"Return Cancelled", S::Open, std::nullopt},
        {"Refund voided", S::Open, std::nullopt},
        {"İadeden Vazgeçildi", S::Open, std::nullopt},
        {"İptalden Vazgeçildi", S::Open, std::nullopt},
        {"İptal Talebi Reddedildi", S::Open, std::nullopt},
        {"Cancelled, Refunded", S::Closed, "iade edilmiş"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(order_state(c.status), c.state) << c.status;
        EXPECT_EQ(closed_order_state(c.status), c.closed) << c.status;
    }
    EXPECT_EQ(closed_order_reason("Cancelled"), "sipariş iptal edilmiş (durum: Cancelled)");
    EXPECT_EQ(closed_order_reason("Shipped"), std::nullopt);
    EXPECT_EQ(held_order_reason("Awaiting"), "Ödeme onayı bekleniyor (durum: Awaiting)");
    // A stored state closes an order whose own word does not (all its lines closed).
    EXPECT_EQ(stored_order_state("Created", "closed"), S::Closed);
    EXPECT_EQ(stored_order_reason("Created", "closed"), "siparişin tüm kalemleri iptal/iade edilmiş");
}

// A line as issuing reads it from the order's rows.
struct StoredLine {
    std::int64_t quantity = 1;
    double unit_price = 0;
    double line_total = 0;
    double discount_amount = 0;
    double tax_amount = 0;
    std::optional<std::string> line_status;
    std::optional<double> tax_rate;
};

TEST(OrderFiguresTest, AnInvoiceCountsTheOpenLinesNetOfTheirDiscounts) {
    // VAT is the share a VAT-inclusive net holds, in cents rounded half away from zero.
    EXPECT_DOUBLE_EQ(marketplace::included_vat(1049.90, 20), 174.98);
    EXPECT_DOUBLE_EQ(marketplace::included_vat(90, 20), 15.00);
    EXPECT_DOUBLE_EQ(marketplace::round_money(0.125), 0.13);

    // Discounted lines, one cancelled: the open line alone, net of its discount.
    OrderInvoiceFigures figures{.gross_total = 200, .tax_total = 30, .discount_total = 20};
    std::vector<StoredLine> lines = {{1, 90, 90, 10, 15, "Created"}, {1, 90, 90, 10, 15, "Cancelled"}};
    settle_order_figures(figures, lines);
    EXPECT_DOUBLE_EQ(figures.gross_total, 100);
    EXPECT_DOUBLE_EQ(figures.discount_total, 10);
    EXPECT_DOUBLE_EQ(figures.tax_total, 15);

    // A row stored before lines kept their discounts: the order's discount is shared over
    // the billed lines only, so the cancelled line takes no share of it.
    figures = {.gross_total = 300, .tax_total = 50, .discount_total = 30};
    lines = {{1, 100, 100, 0, 0, "Created"}, {2, 100, 200, 0, 0, "Cancelled"}};
    settle_order_figures(figures, lines);
    EXPECT_DOUBLE_EQ(lines[0].line_total, 70);
    EXPECT_DOUBLE_EQ(lines[0].discount_amount, 30);
    EXPECT_DOUBLE_EQ(lines[1].discount_amount, 0);
    EXPECT_DOUBLE_EQ(lines[1].unit_price, 100);
    EXPECT_DOUBLE_EQ(figures.gross_total, 100);
    EXPECT_DOUBLE_EQ(figures.discount_total, 30);
    EXPECT_DOUBLE_EQ(figures.tax_total, 50);  // no line names its VAT: the order's stands

    // Shares in cents; the rest of the rounding goes to the largest line.
    figures = {.gross_total = 40, .tax_total = 0, .discount_total = 10};
    lines = {{1, 10, 10, 0, 0, {}}, {1, 20, 20, 0, 0, {}}, {1, 10, 10, 0, 0, {}}};
    settle_order_figures(figures, lines);
    EXPECT_DOUBLE_EQ(lines[0].discount_amount, 2.5);
    EXPECT_DOUBLE_EQ(lines[1].discount_amount, 5);
    figures = {.gross_total = 30, .tax_total = 0, .discount_total = 10};
    lines = {{1, 10, 10, 0, 0, {}}, {1, 10, 10, 0, 0, {}}, {1, 10, 10, 0, 0, {}}};
    settle_order_figures(figures, lines);
    EXPECT_DOUBLE_EQ(lines[0].discount_amount, 3.34);
    EXPECT_DOUBLE_EQ(lines[1].discount_amount, 3.33);
    EXPECT_DOUBLE_EQ(lines[2].discount_amount, 3.33);
    EXPECT_DOUBLE_EQ(figures.gross_total, 30);
    EXPECT_DOUBLE_EQ(figures.discount_total, 10);

    // The invoice is made of the lines even where the order states another gross (the two
    // are compared before a draft); a VAT no line names is the order's.
    figures = {.gross_total = 120, .tax_total = 20, .discount_total = 0};
    lines = {{1, 100, 100, 0, 0, "Created"}};
    settle_order_figures(figures, lines);
    EXPECT_DOUBLE_EQ(figures.gross_total, 100);
    EXPECT_DOUBLE_EQ(figures.tax_total, 20);
}

}  // namespace
}  // namespace velmora::orders
