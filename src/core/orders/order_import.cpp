#include "core/orders/order_import.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "core/marketplaces/credential_reference.hpp"
#include "core/marketplaces/marketplace_adapter.hpp"
#include "core/orders/order_status.hpp"
#include "core/products/row_queries.hpp"
#include "platform/clock.hpp"
#include "platform/text.hpp"

namespace velmora::orders {

namespace {

constexpr std::int64_t kMinLimit = 1;
constexpr std::int64_t kMaxLimit = 5000;
constexpr std::int64_t kDefaultLimit = 500;
constexpr std::int64_t kDefaultDays = 7;
constexpr std::int64_t kDayMs = 86'400'000;
// How many skipped orders the import's message names; the result lists them all.
constexpr std::size_t kSkippedNamed = 5;

std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock::now().time_since_epoch()).count();
}

OrderImportWindow window_of(std::int64_t days, std::int64_t limit, std::optional<std::string> status) {
    const std::int64_t end = now_ms();
    return {.start_date_ms = end - days * kDayMs,
            .end_date_ms = end,
            .status = std::move(status),
            .limit = limit};
}

std::uint64_t at_least_one(std::uint64_t n) { return n == 0 ? 1 : n; }

// Why an order cannot be stored; none for an order that can.
std::optional<std::string> refusal_of(const marketplace::NormalizedMarketplaceOrder& order) {
    if (text::trim(order.marketplace_order_id).empty()) return "Pazaryeri sipariş id boş olamaz.";
    if (order.lines.empty())
        return fmt::format("Sipariş kalemsiz içeri alınamaz: {}", order.marketplace_order_id);
    return std::nullopt;
}

// One order and its lines in one transaction; a stored order keeps its id, creation
// time and invoice status, and its lines are replaced.
void store_order(const db::Pool& pool, const OrderImportAccountRow& account,
                 const marketplace::NormalizedMarketplaceOrder& order) {
    const std::string now = clock::now_rfc3339();
    db::Transaction tx = pool.begin_write();
    std::optional<std::int64_t> order_id;
    {
        db::Statement find = tx.prepare(R"sql(
            SELECT id FROM marketplace_orders WHERE marketplace_id = ? AND marketplace_order_id = ?
        )sql");
        find.bind_all(account.marketplace_id, order.marketplace_order_id);
        if (find.step()) order_id = find.column_int64(0);
    }
    if (order_id) {
        tx.execute(R"sql(
            UPDATE marketplace_orders SET marketplace_code = ?, order_number = ?, status = ?, buyer_name = ?,
                buyer_tax_number = ?, buyer_email = ?, buyer_phone = ?, shipping_address = ?,
                billing_address = ?, currency = ?, gross_total = ?, tax_total = ?, discount_total = ?,
                ordered_at = ?, updated_at = ?
            WHERE id = ?
        )sql",
                   account.marketplace_code, order.order_number, order.status, order.buyer_name,
                   order.buyer_tax_number, order.buyer_email, order.buyer_phone, order.shipping_address,
                   order.billing_address, order.currency, order.gross_total, order.tax_total,
                   order.discount_total, order.ordered_at, now, *order_id);
        tx.execute(R"sql(DELETE FROM marketplace_order_items WHERE order_id = ?)sql", *order_id);
    } else {
        tx.execute(R"sql(
            INSERT INTO marketplace_orders (marketplace_id, marketplace_code, marketplace_order_id, order_number,
                status, buyer_name, buyer_tax_number, buyer_email, buyer_phone, shipping_address,
                billing_address, currency, gross_total, tax_total, discount_total, invoice_status, ordered_at,
                created_at, updated_at)
            VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)
        )sql",
                   account.marketplace_id, account.marketplace_code, order.marketplace_order_id,
                   order.order_number, order.status, order.buyer_name, order.buyer_tax_number,
                   order.buyer_email, order.buyer_phone, order.shipping_address, order.billing_address,
                   order.currency, order.gross_total, order.tax_total, order.discount_total, kInvoicePending,
                   order.ordered_at, now, now);
        order_id = tx.connection().last_insert_rowid();
    }
    // One prepared statement per line from the connection's cache.
    for (const auto& line : order.lines)
        tx.execute(R"sql(
            INSERT INTO marketplace_order_items (order_id, marketplace_line_id, sku, barcode, product_name,
                quantity, unit_price, tax_rate, tax_amount, line_total, created_at)
            VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)
        )sql",
                   *order_id, line.marketplace_line_id, line.sku, line.barcode, line.product_name,
                   line.quantity, line.unit_price, line.tax_rate, line.tax_amount, line.line_total, now);
    tx.commit();
}

std::string skipped_summary(const std::vector<SkippedMarketplaceOrder>& skipped) {
    std::string named;
    for (std::size_t i = 0; i < skipped.size() && i < kSkippedNamed; ++i) {
        if (i > 0) named += ", ";
        const auto& order = skipped[i];
        named += fmt::format("{} {}", order.marketplace_name,
                             text::trim(order.marketplace_order_id).empty() ? std::string("(id yok)")
                                                                            : order.marketplace_order_id);
    }
    if (skipped.size() > kSkippedNamed) named += ", …";
    return fmt::format(" Kalemsiz veya id'siz {} sipariş atlandı: {}.", skipped.size(), named);
}

}  // namespace

OrderImportWindow order_import_window(const std::optional<MarketplaceOrderImportRequest>& request,
                                      std::optional<std::int64_t> limit) {
    std::int64_t days = kDefaultDays;
    if (request && request->days_back) days = std::clamp<std::int64_t>(*request->days_back, 1, 90);
    std::int64_t rows = kDefaultLimit;
    if (request && request->limit)
        rows = std::clamp(*request->limit, kMinLimit, kMaxLimit);
    else if (limit)
        rows = std::clamp(*limit, kMinLimit, kMaxLimit);
    std::optional<std::string> status;
    if (request && request->status) {
        const std::string_view trimmed = text::trim(*request->status);
        if (!trimmed.empty() && !text::equals_ascii_ci(trimmed, "all")) status = std::string(trimmed);
    }
    return window_of(days, rows, std::move(status));
}

OrderImportWindow workflow_order_import_window(std::int64_t limit) {
    return window_of(kDefaultDays, limit, std::nullopt);
}

marketplace::MarketplaceAccountCredentialsRow load_order_import_account(const OrderImportAccountRow& row,
                                                                        std::string_view profile_code) {
    return {.account_id = row.account_id,
            .code = row.marketplace_code,
            .credentials_encrypted = marketplace::resolve_marketplace_credentials(
                row.credentials_encrypted, profile_code, row.account_id),
            .settings = row.settings,
            .marketplace_id = row.marketplace_id};
}

void emit_order_import_progress(EventSink* events, std::string_view phase, std::string message,
                                std::uint64_t current, std::uint64_t total) {
    if (!events) return;
    total = at_least_one(total);
    const double percent = std::min(100.0, static_cast<double>(current) / static_cast<double>(total) * 100.0);
    try {
        emit_event(*events, kMarketplaceOrdersImportProgress,
                   OrderImportProgress{std::string(phase), std::move(message), current, total, percent});
    } catch (...) {
        // Progress is best effort: a page that cannot take it does not stop the import.
    }
}

OrderImportResult import_orders_for_accounts(const ActiveCatalogLink& link, const OrderImportWindow& window,
                                             EventSink* events) {
    emit_order_import_progress(
        events, "start",
        fmt::format("Aktif pazaryeri hesapları aranıyor. Hesap başına en fazla {} sipariş kontrol edilecek.",
                    std::clamp(window.limit, kMinLimit, kMaxLimit)),
        0, 1);

    std::vector<OrderImportAccountRow> accounts;
    {
        db::Connection connection = link.pool.acquire();
        accounts = products::query_rows<OrderImportAccountRow>(connection, R"sql(
            SELECT m.id AS marketplace_id, m.code AS marketplace_code, m.name AS marketplace_name,
                   a.id AS account_id, a.name AS account_name, a.credentials_encrypted, a.settings
            FROM marketplace_accounts a JOIN marketplaces m ON m.id = a.marketplace_id
            WHERE a.is_active = 1 AND m.is_active = 1
            ORDER BY m.name ASC, a.name ASC, a.id ASC
        )sql");
    }

    OrderImportResult result;
    result.marketplace_count = accounts.size();
    for (std::size_t position = 0; position < accounts.size(); ++position) {
        const OrderImportAccountRow& account = accounts[position];
        emit_order_import_progress(
            events, "fetch",
            fmt::format("{} / {} hesap kontrol ediliyor: {} - {}.", position + 1, accounts.size(),
                        account.marketplace_name, account.account_name),
            position, accounts.size());
        const auto adapter_account = load_order_import_account(account, link.profile_code);
        const auto& adapter = marketplace::adapter_for_code(account.marketplace_code);
        const marketplace::OrderList orders = adapter.fetch_order_pages(adapter_account, window);

        const std::uint64_t fetched = at_least_one(orders.size());
        for (std::size_t index = 0; index < orders.size(); ++index) {
            const auto& order = orders[index];
            emit_order_import_progress(events, "process",
                                       fmt::format("{} hesabı işleniyor. {} / {} sipariş kontrol edildi.",
                                                   account.marketplace_name, index + 1, fetched),
                                       index + 1, fetched);
            if (auto reason = refusal_of(order)) {
                result.skipped_orders.push_back({account.marketplace_name, account.account_name,
                                                 order.marketplace_order_id, std::move(*reason)});
                continue;
            }
            store_order(link.pool, account, order);
            result.order_count += 1;
            result.item_count += order.lines.size();
        }
    }

    emit_order_import_progress(events, "complete",
                               fmt::format("{} sipariş ve {} kalem aktif pazaryerlerinden içeri alındı.",
                                           result.order_count, result.item_count),
                               at_least_one(result.order_count), at_least_one(result.order_count));

    result.skipped_order_count = result.skipped_orders.size();
    if (accounts.empty()) {
        result.message = "Sipariş importu için aktif pazaryeri hesabı yok.";
    } else {
        result.message = fmt::format("{} aktif pazaryeri hesabından {} sipariş ve {} kalem içeri alındı.",
                                     accounts.size(), result.order_count, result.item_count);
        if (!result.skipped_orders.empty()) result.message += skipped_summary(result.skipped_orders);
    }
    return result;
}

}  // namespace velmora::orders
