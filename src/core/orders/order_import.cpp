/*
 * Imports recent marketplace orders of the active accounts into the profile's database and reports
 * what became of each. A window fixes the time range, status filter and row limit; each account is
 * then read page by page, its orders settled to their open lines, repeated copies dropped, and the
 * remaining orders refused or stored one transaction at a time. Settling has to come before
 * storing, because stored totals are compared with the settled ones on a later import. One result,
 * one tally and one progress throttle run through all the accounts, so an account that is held,
 * failed or in local mode only adds a note and the loop goes on.
 */
#include "core/orders/order_import.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/database/row_queries.hpp"
#include "core/marketplaces/account_key_state.hpp"
#include "core/marketplaces/account_request_hold.hpp"
#include "core/marketplaces/credential_reference.hpp"
#include "core/marketplaces/marketplace_adapter.hpp"
#include "core/orders/order_figures.hpp"
#include "core/orders/order_import_summary.hpp"
#include "core/orders/order_payable.hpp"
#include "core/orders/order_status.hpp"
#include "core/progress_throttle.hpp"
#include "platform/clock.hpp"
#include "platform/text.hpp"
#include "records/rows/invoice_rows.hpp"

namespace velmora::orders {

namespace {

constexpr std::int64_t kMinLimit = 1;
constexpr std::int64_t kMaxLimit = 5000;
constexpr std::int64_t kDefaultLimit = 500;
constexpr std::int64_t kDefaultDays = 7;
constexpr std::int64_t kDayMs = 86'400'000;
// How many skipped orders the import's message names; the result lists them all.

std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock::now().time_since_epoch()).count();
}

// Both ends come from a single clock reading, so the span is exactly the asked number of days: 7
// days puts the start 604,800,000 ms before the end.
OrderImportWindow window_of(std::int64_t days, std::int64_t limit, std::optional<std::string> status) {
    const std::int64_t end = now_ms();
    return {.start_date_ms = end - days * kDayMs,
            .end_date_ms = end,
            .status = std::move(status),
            .limit = limit};
}

// Keeps progress totals usable as a divisor when there is nothing to count.
std::uint64_t at_least_one(std::uint64_t n) { return n == 0 ? 1 : n; }

// Why an order cannot be stored; none for an order that can.
std::optional<std::string> refusal_of(const marketplace::NormalizedMarketplaceOrder& order) {
    // Checked first because an unreadable order may also lack an id or lines, and the reading
    // error is the more useful thing to tell. The checks run in order and the first that applies
    // is the only reason given.
    if (order.unreadable_reason) return fmt::format("Sipariş okunamadı: {}", *order.unreadable_reason);
    if (text::trim(order.marketplace_order_id).empty()) return "Pazaryeri sipariş id boş olamaz.";
    if (order.lines.empty())
        return fmt::format("Sipariş kalemsiz içeri alınamaz: {}", order.marketplace_order_id);
    return std::nullopt;
}

// What the order's words say: its own status, or closed when every line is closed.
OrderState state_of(const marketplace::NormalizedMarketplaceOrder& order) {
    const OrderState state = order_state(order.status);
    // An order without lines keeps its own state; std::all_of is true for an empty range and would
    // otherwise turn every such order into a closed one.
    if (state == OrderState::Closed || order.lines.empty()) return state;
    const bool all_closed = std::all_of(order.lines.begin(), order.lines.end(), [](const auto& line) {
        return is_closed_line_status(line.line_status);
    });
    // One open line is enough to keep the order's own state: with two lines of which one is
    // returned, the order is not closed, and only the returned line drops out of the figures.
    return all_closed ? OrderState::Closed : state;
}

// Said on an invoiced order the marketplace now reports closed, wholly or in lines.
std::optional<std::string> closed_after_invoice(const marketplace::NormalizedMarketplaceOrder& order,
                                                OrderState state, std::int64_t closed_lines_before) {
    // A closed order is reported as a whole and returns here, so its lines are not counted in a
    // second notice. The fallback wording serves orders whose own status names no closing reason,
    // such as those closed only through their lines.
    if (state == OrderState::Closed) {
        const std::string reason = closed_order_reason(order.status)
                                       .value_or(fmt::format("siparişin tüm kalemleri iptal/iade edilmiş"));
        return fmt::format("Fatura kesildikten sonra {}; iade faturası veya iptal belgesi gerekebilir.",
                           reason);
    }
    const auto closed_lines = std::count_if(order.lines.begin(), order.lines.end(), [](const auto& line) {
        return is_closed_line_status(line.line_status);
    });
    // Only an increase over the stored lines is reported, and only by the difference: with 1
    // closed line stored and 3 received, the notice speaks of 2. An equal or smaller count gives
    // no notice.
    if (closed_lines > closed_lines_before)
        return fmt::format(
            "Fatura kesildikten sonra {} kalem iptal/iade edilmiş; iade faturası veya iptal belgesi "
            "gerekebilir.",
            closed_lines - closed_lines_before);
    return std::nullopt;
}

bool differs(double stored, double received) { return std::abs(stored - received) > 1e-9; }
// Two absent values are equal, but an absent value and 0 are not: a line without a VAT rate
// differs from one with a rate of 0.
bool differs(const std::optional<double>& stored, const std::optional<double>& received) {
    return stored.has_value() != received.has_value() || (stored && differs(*stored, *received));
}

// Compares by position, so the stored rows must come in the order they were inserted; the same
// lines received in another order count as different. The line status is left out on purpose of
// this check, since closed_after_invoice speaks of closed lines separately.
bool lines_differ(const std::vector<InvoiceLineRow>& stored,
                  const std::vector<marketplace::NormalizedMarketplaceOrderLine>& received) {
    if (stored.size() != received.size()) return true;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const InvoiceLineRow& a = stored[i];
        const auto& b = received[i];
        if (a.marketplace_line_id != b.marketplace_line_id || a.sku != b.sku || a.barcode != b.barcode ||
            a.product_name != b.product_name || a.quantity != b.quantity ||
            differs(a.unit_price, b.unit_price) || differs(a.tax_rate, b.tax_rate) ||
            differs(a.tax_amount, b.tax_amount) || differs(a.line_total, b.line_total) ||
            differs(a.discount_amount, b.discount_amount))
            return true;
    }
    return false;
}

// What the marketplace now says differently from the invoiced order; empty when nothing.
std::vector<std::string> invoiced_differences(const OrderInvoiceFigures& stored,
                                              std::optional<double> stored_stated,
                                              const std::vector<InvoiceLineRow>& stored_lines,
                                              const marketplace::NormalizedMarketplaceOrder& order) {
    // Each entry is a short phrase, and keep_invoiced_order joins them with commas into one
    // notice. An empty list therefore means that no such notice is written.
    std::vector<std::string> found;
    const auto money = [&](std::string_view label, double before, double after) {
        if (differs(before, after)) found.push_back(fmt::format("{} {:.2f} → {:.2f}", label, before, after));
    };
    // What the order says is paid, else what its lines make.
    money("tutar", stored_stated.value_or(stored.gross_total - stored.discount_total),
          order.stated_payable.value_or(order.gross_total - order.discount_total));
    // The payable compared above is the stated one where there is one, else gross less discount: a
    // gross of 120.00 with a discount of 20.00 is compared as 100.00. VAT and discount are
    // compared on their own as well, because they can shift while the payable stays the same.
    money("KDV", stored.tax_total, order.tax_total);
    money("indirim", stored.discount_total, order.discount_total);
    if (stored.currency != order.currency)
        found.push_back(fmt::format("para birimi {} → {}", stored.currency, order.currency));
    // For buyer details only the label goes into the message, neither the old nor the new value.
    // An absent value and an empty text count as different.
    const auto named = [&](std::string_view label, const std::optional<std::string>& before,
                           const std::optional<std::string>& after) {
        if (before != after) found.emplace_back(label);
    };
    named("sipariş no", stored.order_number, order.order_number);
    named("alıcı adı", stored.buyer_name, order.buyer_name);
    named("alıcı vergi no", stored.buyer_tax_number, order.buyer_tax_number);
    named("alıcı e-posta", stored.buyer_email, order.buyer_email);
    named("alıcı telefonu", stored.buyer_phone, order.buyer_phone);
    named("teslimat adresi", stored.shipping_address, order.shipping_address);
    named("fatura adresi", stored.billing_address, order.billing_address);
    if (lines_differ(stored_lines, order.lines))
        found.push_back(fmt::format("kalemler ({} → {} kalem)", stored_lines.size(), order.lines.size()));
    return found;
}

// A line's variant in the catalogue the profile reads, and its product.
using PoolVariant = std::optional<std::pair<std::int64_t, std::int64_t>>;

// The catalogue variant each line names: the one variant with its barcode, else the one
// with its SKU; none when neither names exactly one.
std::vector<PoolVariant> pool_variants_of(
    const db::Pool& catalog, const std::vector<marketplace::NormalizedMarketplaceOrderLine>& lines) {
    db::Connection connection = catalog.acquire();
    // Finds the single variant with a code, or none for a missing or blank code, no match, or more
    // than one match. The queries stop at two rows because a second row is all it takes to know
    // the code is ambiguous.
    const auto unique = [&](std::string_view sql, const std::optional<std::string>& code) -> PoolVariant {
        if (!code) return std::nullopt;
        const std::string_view key = text::trim(*code);
        if (key.empty()) return std::nullopt;
        db::Statement find = connection.prepare(sql);
        find.bind_all(key);
        if (!find.step()) return std::nullopt;
        // The ids are copied out before the second step, which moves the statement off the first
        // row. The pair holds the variant id first and the product id second, and store_order
        // relies on that order.
        const std::pair<std::int64_t, std::int64_t> variant{find.column_int64(0), find.column_int64(1)};
        if (find.step()) return std::nullopt;
        return variant;
    };
    std::vector<PoolVariant> variants;
    variants.reserve(lines.size());
    for (const auto& line : lines) {
        // A barcode shared by several variants counts as not found, just like a missing one, so
        // the SKU still gets its chance to name exactly one.
        PoolVariant found = unique(
            R"sql(SELECT id, product_id FROM product_variants WHERE barcode = ? LIMIT 2)sql", line.barcode);
        if (!found)
            found = unique(R"sql(SELECT id, product_id FROM product_variants WHERE sku = ? LIMIT 2)sql",
                           line.sku);
        // An entry is added even when nothing matched, so the result stays parallel to the lines
        // and can be read by the same index.
        variants.push_back(found);
    }
    return variants;
}

// Tells store_account_orders how to count the order. Written also covers an invoiced order about
// which there was nothing to notice; it counts among the imported orders although its figures and
// lines were not rewritten.
enum class StoreOutcome {
    Written,
    // The order's invoice is issued and the marketplace now reports other figures: the
    // order keeps the invoiced ones and names the difference.
    KeptInvoiced,
};

// An order whose invoice has left the draft keeps the figures it was invoiced on; only
// its marketplace status follows the marketplace, and a difference is recorded.
StoreOutcome keep_invoiced_order(db::Transaction& tx, std::int64_t order_id,
                                 const OrderImportAccountRow& account,
                                 const marketplace::NormalizedMarketplaceOrder& order,
                                 const std::string& now) {
    const OrderInvoiceFigures stored = db::query_one_row<OrderInvoiceFigures>(tx.connection(), R"sql(
        SELECT order_number, buyer_name, buyer_tax_number, buyer_email, buyer_phone, shipping_address,
               billing_address, currency, gross_total, tax_total, discount_total
        FROM marketplace_orders WHERE id = ?
    )sql",
                                                                              order_id);
    // Reading by ascending id restores the order in which store_order inserted the lines, which
    // the comparison by position in lines_differ needs.
    const std::vector<InvoiceLineRow> stored_lines = db::query_rows<InvoiceLineRow>(tx.connection(), R"sql(
        SELECT marketplace_line_id, sku, barcode, product_name, quantity, unit_price, tax_rate, tax_amount,
               line_total, discount_amount
        FROM marketplace_order_items WHERE order_id = ? ORDER BY id ASC
    )sql",
                                                                                    order_id);
    // Counted from the stored rows, which this path never changes. The count therefore stays that
    // of the last full store, and a line closed since then is reported again on each later import,
    // not just the first.
    std::int64_t closed_lines_before = 0;
    {
        db::Statement lines =
            tx.prepare(R"sql(SELECT line_status FROM marketplace_order_items WHERE order_id = ?)sql");
        lines.bind_all(order_id);
        while (lines.step())
            if (is_closed_line_status(lines.column_optional_text(0))) ++closed_lines_before;
    }
    std::optional<double> stored_stated;
    {
        db::Statement stated =
            tx.prepare(R"sql(SELECT stated_payable FROM marketplace_orders WHERE id = ?)sql");
        stated.bind_all(order_id);
        // A null must stay absent and not become 0, since invoiced_differences falls back to gross
        // less discount only when no stated payable is stored.
        if (stated.step() && !stated.is_null(0)) stored_stated = stated.column_double(0);
    }
    const std::vector<std::string> found = invoiced_differences(stored, stored_stated, stored_lines, order);
    const OrderState state = state_of(order);
    // Both notices can apply at once, for example when a line was returned and the total fell;
    // they are then joined into one message, the closing first.
    std::vector<std::string> notices;
    if (auto closed = closed_after_invoice(order, state, closed_lines_before))
        notices.push_back(std::move(*closed));
    if (!found.empty())
        notices.push_back(fmt::format(
            "Fatura kesildikten sonra sipariş değişti: {}. Sipariş fatura kesildiği haliyle korundu; "
            "değişiklik uygulanmadı.",
            fmt::join(found, ", ")));
    std::optional<std::string> change;
    if (!notices.empty()) change = fmt::format("{}", fmt::join(notices, " "));
    // The message is written even when there is none, so a notice from an earlier import is
    // cleared once the marketplace agrees with the invoiced order again. Totals, buyer details and
    // lines are not in this update; that is what keeps the order as invoiced.
    tx.execute(R"sql(
        UPDATE marketplace_orders SET marketplace_code = ?, status = ?, order_state = ?, invoice_change_message = ?,
                                      updated_at = ?
        WHERE id = ?
    )sql",
               account.marketplace_code, order.status, order_state_word(state), change, now, order_id);
    return change ? StoreOutcome::KeptInvoiced : StoreOutcome::Written;
}

// The seller's word on a stored order's payable, carried over a re-import where what it
// was given on still stands (the same stated payable, and for the lines the same figures);
// where the stated payable stands, the new lines are settled to it again.
std::optional<std::string> carried_payable_word(db::Transaction& tx, std::int64_t order_id,
                                                marketplace::NormalizedMarketplaceOrder& order) {
    db::Statement stored = tx.prepare(R"sql(
        SELECT payable_confirmed, stated_payable, gross_total, discount_total FROM marketplace_orders WHERE id = ?
    )sql");
    stored.bind_all(order_id);
    // Nothing can be carried when the seller gave no word, when the stored order had no stated
    // payable to give it on, or when the marketplace no longer states one.
    if (!stored.step() || stored.is_null(0) || stored.is_null(1) || !order.stated_payable)
        return std::nullopt;
    const std::string word = stored.column_text(0);
    if (differs(stored.column_double(1), *order.stated_payable)) return std::nullopt;
    // This word puts the stated payable first, so changed line figures do not end it. The lines
    // just received have to be settled to that payable again, and if they cannot be, the word is
    // dropped.
    if (word == kPayableStatedConfirmed)
        return settle_to_stated(order, order.lines, *order.stated_payable) ? std::optional(word)
                                                                           : std::nullopt;
    // This word puts the lines first, so it holds only while gross and discount are also
    // unchanged: with the same stated payable, a gross going from 120.00 to 121.00 ends it.
    if (word == kPayableLinesConfirmed && !differs(stored.column_double(2), order.gross_total) &&
        !differs(stored.column_double(3), order.discount_total))
        return word;
    return std::nullopt;
}

// One order and its lines in one transaction; a stored order keeps its id, creation
// time and invoice status, and its lines are replaced (unless its invoice is issued).
// A line is linked to the catalogue variant its barcode or SKU names.
StoreOutcome store_order(const db::Pool& pool, const db::Pool& catalog, const OrderImportAccountRow& account,
                         marketplace::NormalizedMarketplaceOrder order) {
    // Read before the own write transaction: the catalogue may be another profile's file.
    const std::vector<PoolVariant> variants = pool_variants_of(catalog, order.lines);
    const std::string now = clock::now_rfc3339();
    db::Transaction tx = pool.begin_write();
    std::optional<std::int64_t> order_id;
    bool invoiced = false;
    bool has_draft = false;
    std::string invoice_status;
    {
        // An order is known by its marketplace and the marketplace's order id, not by the account,
        // so two accounts of one marketplace that list the same id lead to the same row. The first
        // EXISTS asks for an invoice past the draft, the second for any invoice at all.
        db::Statement find = tx.prepare(R"sql(
            SELECT o.id, EXISTS (SELECT 1 FROM invoices i WHERE i.order_id = o.id AND i.status <> 'draft'),
                   EXISTS (SELECT 1 FROM invoices i WHERE i.order_id = o.id), o.invoice_status
            FROM marketplace_orders o WHERE o.marketplace_id = ? AND o.marketplace_order_id = ?
        )sql");
        find.bind_all(account.marketplace_id, order.marketplace_order_id);
        if (find.step()) {
            order_id = find.column_int64(0);
            invoiced = find.column_int64(1) != 0;
            has_draft = find.column_int64(2) != 0;
            invoice_status = find.column_text(3);
        }
    }
    const OrderState state = state_of(order);
    // One invoice past the draft is enough to freeze the figures, even if a draft exists beside
    // it. Below this branch any invoice found can only be a draft, which is what has_draft then
    // means.
    if (order_id && invoiced) {
        const StoreOutcome outcome = keep_invoiced_order(tx, *order_id, account, order, now);
        // This path has written the status and the notice, so it needs its own commit before it
        // returns.
        tx.commit();
        return outcome;
    }
    if (order_id) {
        // Has to run before the update, which overwrites the stored word and the figures it was
        // given on. It may also settle the order's lines anew, so the totals and the lines written
        // below must be taken from the order after this call.
        const std::optional<std::string> confirmed = carried_payable_word(tx, *order_id, order);
        // The id and creation time are left out of the update and so survive. A word that was not
        // carried over is written as null, which withdraws the seller's earlier confirmation, and
        // any notice left from before is cleared.
        tx.execute(R"sql(
            UPDATE marketplace_orders SET marketplace_code = ?, order_number = ?, status = ?, buyer_name = ?,
                buyer_tax_number = ?, buyer_email = ?, buyer_phone = ?, shipping_address = ?,
                billing_address = ?, currency = ?, gross_total = ?, tax_total = ?, discount_total = ?,
                ordered_at = ?, ordered_at_text = ?, order_state = ?, invoice_status = ?,
                invoice_change_message = NULL, updated_at = ?,
                payable_confirmed = ?, stated_payable = ?
            WHERE id = ?
        )sql",
                   account.marketplace_code, order.order_number, order.status, order.buyer_name,
                   order.buyer_tax_number, order.buyer_email, order.buyer_phone, order.shipping_address,
                   order.billing_address, order.currency, order.gross_total, order.tax_total,
                   order.discount_total, order.ordered_at, order.ordered_at_text, order_state_word(state),
                   waiting_invoice_status(state, has_draft, invoice_status), now, confirmed,
                   order.stated_payable, *order_id);
        // Lines are replaced as a whole instead of being matched one by one. Deleting and
        // inserting share the transaction, so no committed state has the order without its lines.
        tx.execute(R"sql(DELETE FROM marketplace_order_items WHERE order_id = ?)sql", *order_id);
    } else {
        // A new order has no confirmed payable and no invoice, so the confirmation column is not
        // named and the waiting status is worked out without a draft or an earlier status.
        tx.execute(R"sql(
            INSERT INTO marketplace_orders (marketplace_id, marketplace_code, marketplace_order_id, order_number,
                status, buyer_name, buyer_tax_number, buyer_email, buyer_phone, shipping_address,
                billing_address, currency, gross_total, tax_total, discount_total, invoice_status, ordered_at,
                order_state, ordered_at_text, created_at, updated_at, stated_payable)
            VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)
        )sql",
                   account.marketplace_id, account.marketplace_code, order.marketplace_order_id,
                   order.order_number, order.status, order.buyer_name, order.buyer_tax_number,
                   order.buyer_email, order.buyer_phone, order.shipping_address, order.billing_address,
                   order.currency, order.gross_total, order.tax_total, order.discount_total,
                   waiting_invoice_status(state, false, {}), order.ordered_at, order_state_word(state),
                   order.ordered_at_text, now, now, order.stated_payable);
        // Must be read before the line inserts below, which would each replace the connection's
        // last row id with their own.
        order_id = tx.connection().last_insert_rowid();
    }
    // One prepared statement per line from the connection's cache.
    for (std::size_t i = 0; i < order.lines.size(); ++i) {
        const auto& line = order.lines[i];
        // Uses the index of the line, so nothing between the catalogue lookup and this loop may
        // add, remove or reorder lines.
        const PoolVariant& variant = variants[i];
        // Inserting in received order matters: a later import of the invoiced order reads the
        // lines back by id and compares them by position. A line without a matching variant is
        // stored all the same, with null product and variant ids.
        tx.execute(R"sql(
            INSERT INTO marketplace_order_items (order_id, product_id, variant_id, marketplace_line_id, sku, barcode,
                product_name, quantity, unit_price, tax_rate, tax_amount, line_total, line_status, discount_amount,
                created_at)
            VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)
        )sql",
                   *order_id, variant ? std::optional(variant->second) : std::nullopt,
                   variant ? std::optional(variant->first) : std::nullopt, line.marketplace_line_id, line.sku,
                   line.barcode, line.product_name, line.quantity, line.unit_price, line.tax_rate,
                   line.tax_amount, line.line_total, line.line_status, line.discount_amount, now);
    }
    tx.commit();
    return StoreOutcome::Written;
}

// The process events go out at most a few a second; an account's first and last always.
// The throttle reads the system's one clock, so a test that holds it gets exactly those.
ProgressThrottle order_progress_throttle() {
    using namespace std::chrono_literals;
    return ProgressThrottle(250ms, [] {
        return ProgressThrottle::Clock::time_point(
            std::chrono::duration_cast<ProgressThrottle::Clock::duration>(clock::now().time_since_epoch()));
    });
}

}  // namespace

// Brings a caller's wishes into range instead of refusing them: 0 days becomes 1 and 365 becomes
// 90, a limit of 9000 becomes 5000. The limit in the request wins over the separate argument, and
// the default applies only when both are absent.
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
        // A blank status and "all" in any ASCII case both mean no filter, so neither reaches the
        // adapter as a status to search for.
        if (!trimmed.empty() && !text::equals_ascii_ci(trimmed, "all")) status = std::string(trimmed);
    }
    return window_of(days, rows, std::move(status));
}

// Uses the default span of days without a status filter, and passes the limit on as given.
OrderImportWindow workflow_order_import_window(std::int64_t limit) {
    return window_of(kDefaultDays, limit, std::nullopt);
}

// Resolves the stored credentials for this profile and account and packs them with the settings
// into the form the adapters take. A failure to resolve them raised as an Error is caught in
// read_account_orders and noted against that account alone.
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
    // Capped because current may exceed the total: 3 of 0 is first made 3 of 1 and then shown as
    // 100 percent, while 1 of 4 gives 25.
    const double percent = std::min(100.0, static_cast<double>(current) / static_cast<double>(total) * 100.0);
    try {
        emit_event(*events, kMarketplaceOrdersImportProgress,
                   OrderImportProgress{std::string(phase), std::move(message), current, total, percent});
    } catch (...) {
        // Progress is best effort: a page that cannot take it does not stop the import.
    }
}

namespace {

// Both the account and its marketplace must be active. The account id as last sort key keeps the
// order fixed when names are equal, so progress positions are steady between runs.
std::vector<OrderImportAccountRow> active_order_accounts(const db::Pool& pool) {
    db::Connection connection = pool.acquire();
    return db::query_rows<OrderImportAccountRow>(connection, R"sql(
        SELECT m.id AS marketplace_id, m.code AS marketplace_code, m.name AS marketplace_name,
               a.id AS account_id, a.name AS account_name, a.credentials_encrypted, a.settings
        FROM marketplace_accounts a JOIN marketplaces m ON m.id = a.marketplace_id
        WHERE a.is_active = 1 AND m.is_active = 1
        ORDER BY m.name ASC, a.name ASC, a.id ASC
    )sql");
}

constexpr std::string_view kHeldReason =
    "pazaryeri bu hesaba istekleri bir süre bekletmemizi istedi (Retry-After); siparişler bekleme bitince "
    "okunabilir.";

// One account's live read; none for an account in local order mode or one that could not
// be read, each noted in `result` (one account that cannot be read never stops the others).
std::optional<marketplace::OrderPagesRead> read_account_orders(const ActiveCatalogLink& link,
                                                               const OrderImportAccountRow& account,
                                                               const OrderImportWindow& window,
                                                               OrderImportResult& result, EventSink* events,
                                                               std::size_t position, std::size_t accounts) {
    const auto& adapter = marketplace::adapter_for_code(account.marketplace_code);
    try {
        const auto adapter_account = load_order_import_account(account, link.profile_code);
        // Asked before any page is read, so an account in local mode is listed in the result and
        // none of its demo orders reach the database.
        if (!adapter.reads_orders_live(adapter_account)) {
            result.demo_accounts.push_back({account.marketplace_name, account.account_name,
                                            "Sipariş modu yerel: hesap yalnızca demo sipariş verisi üretir; "
                                            "demo siparişler kaydedilmedi."});
            return std::nullopt;
        }
        return marketplace::watch_account_key(
            link.pool, account.account_id, marketplace::kKeyRoadOrders,
            [&] { return adapter.read_order_pages(adapter_account, window); });
    } catch (const Error& e) {
        // A hold the marketplace asked for (now or before) is a wait, not a failure.
        if (const auto until = marketplace::account_held_until(link.pool, account.account_id)) {
            // The result carries the time the hold ends, while the progress message below gives
            // only the general reason.
            result.held_accounts.push_back(
                {account.marketplace_name, account.account_name, clock::format_rfc3339(*until)});
            emit_order_import_progress(
                events, "fetch",
                fmt::format("{} - {}: {}", account.marketplace_name, account.account_name, kHeldReason),
                position + 1, accounts);
            return std::nullopt;
        }
        // Reached only when no hold is in force, so the error text itself is what the user gets to
        // see, both in the result and in the progress event.
        result.failed_accounts.push_back({account.marketplace_name, account.account_name, e.what()});
        emit_order_import_progress(events, "fetch",
                                   fmt::format("{} - {} hesabının siparişleri okunamadı: {}",
                                               account.marketplace_name, account.account_name, e.what()),
                                   position + 1, accounts);
        return std::nullopt;
    }
}

// What storing one account's orders keeps apart: the copies listed again, and the
// invoiced orders kept as invoiced.
struct StoredTally {
    std::uint64_t repeated = 0;
    std::vector<KeptOrder> kept;
};

// Stores the orders one account read, each settled to its open lines first, and counts
// them in `result`.
void store_account_orders(const ActiveCatalogLink& link, const db::Pool& catalog,
                          const OrderImportAccountRow& account, marketplace::OrderList& orders,
                          OrderImportResult& result, StoredTally& tally, ProgressThrottle& throttle,
                          EventSink* events) {
    // Each order as it is invoiced: its figures those of its open lines, net of discounts.
    for (auto& order : orders)
        if (!order.unreadable_reason) settle_order_figures(order, order.lines);
    const std::uint64_t fetched = at_least_one(orders.size());
    // An order listed on two pages (it changed while they were read) is stored and
    // counted once, as its newer copy.
    const std::vector<bool> kept_copy = kept_copies(orders);
    for (std::size_t index = 0; index < orders.size(); ++index) {
        const auto& order = orders[index];
        // With three orders the first and third are edges and send their event whatever the
        // throttle says; the second is sent only when enough time has passed. A single order is
        // both edges at once and sends one event.
        const bool edge = index == 0 || index + 1 == orders.size();
        if (edge || throttle.due()) {
            // An edge skips the due() check, so the throttle has to be told of the event here;
            // otherwise the next order could send another right behind it.
            if (edge) throttle.sent();
            emit_order_import_progress(events, "process",
                                       fmt::format("{} hesabı işleniyor. {} / {} sipariş kontrol edildi.",
                                                   account.marketplace_name, index + 1, fetched),
                                       index + 1, fetched);
        }
        // Comes before the refusal check, so a dropped copy is only tallied and never listed as
        // skipped, even if it could not have been stored.
        if (!kept_copy[index]) {
            ++tally.repeated;
            continue;
        }
        if (auto reason = refusal_of(order)) {
            if (order.unreadable_reason)
                emit_order_import_progress(
                    events, "process",
                    fmt::format("{} siparişi atlandı ({}): {}", account.marketplace_name,
                                order.marketplace_order_id.empty() ? "id yok" : order.marketplace_order_id,
                                *reason),
                    index + 1, fetched);
            // The reason is moved into the result last, after the progress message above has used
            // its text.
            result.skipped_orders.push_back({account.marketplace_name, account.account_name,
                                             order.marketplace_order_id, std::move(*reason)});
            continue;
        }
        // The order is handed over by value, so any settling to the stated payable inside
        // store_order changes that copy and not the list held here.
        if (store_order(link.pool, catalog, account, order) == StoreOutcome::KeptInvoiced) {
            tally.kept.push_back({account.marketplace_name, order.marketplace_order_id});
            continue;
        }
        result.order_count += 1;
        result.item_count += order.lines.size();
    }
}

}  // namespace

OrderImportResult import_orders_for_accounts(const ActiveCatalogLink& link, const db::Pool& catalog,
                                             const OrderImportWindow& window, EventSink* events) {
    emit_order_import_progress(
        events, "start",
        fmt::format("Aktif pazaryeri hesapları aranıyor. Hesap başına en fazla {} sipariş kontrol edilecek.",
                    std::clamp(window.limit, kMinLimit, kMaxLimit)),
        0, 1);
    const std::vector<OrderImportAccountRow> accounts = active_order_accounts(link.pool);

    OrderImportResult result;
    // Counts active accounts, so two accounts of the same marketplace add 2.
    result.marketplace_count = accounts.size();
    ProgressThrottle throttle = order_progress_throttle();
    StoredTally tally;
    for (std::size_t position = 0; position < accounts.size(); ++position) {
        const OrderImportAccountRow& account = accounts[position];
        // Sent with the position before the read and, for an account held, failed or unfinished,
        // with position + 1 after it: the second of four accounts starts at 25 percent and ends at
        // 50.
        emit_order_import_progress(
            events, "fetch",
            fmt::format("{} / {} hesap kontrol ediliyor: {} - {}.", position + 1, accounts.size(),
                        account.marketplace_name, account.account_name),
            position, accounts.size());
        std::optional<marketplace::OrderPagesRead> read =
            read_account_orders(link, account, window, result, events, position, accounts.size());
        if (!read) continue;
        // Orders are stored even when the read stopped early; the check that follows only adds a
        // note about the missing rest and takes nothing back.
        store_account_orders(link, catalog, account, read->orders, result, tally, throttle, events);
        // A read that stopped before the marketplace's last page is named with what it read.
        if (auto reason = unfinished_read_reason(*read, std::clamp(window.limit, kMinLimit, kMaxLimit))) {
            emit_order_import_progress(
                events, "fetch",
                fmt::format("{} - {}: {}.", account.marketplace_name, account.account_name, *reason),
                position + 1, accounts.size());
            result.unfinished_accounts.push_back(
                {account.marketplace_name, account.account_name, std::move(*reason)});
        }
    }

    emit_order_import_progress(events, "complete",
                               fmt::format("{} sipariş ve {} kalem aktif pazaryerlerinden içeri alındı.",
                                           result.order_count, result.item_count),
                               at_least_one(result.order_count), at_least_one(result.order_count));
    // Called once after the last account, because the kept orders and repeated copies live only in
    // the tally until they are handed over here.
    finish_import_result(result, accounts.size(), tally.kept, tally.repeated);
    return result;
}

}  // namespace velmora::orders
