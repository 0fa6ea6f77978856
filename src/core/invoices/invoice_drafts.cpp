/*
 * Turns orders into draft invoices, singly or as a batch. Drafting one order first runs its
 * refusals on pooled read connections: the order must exist, have no invoice, be in a state that
 * gets one, have its fields complete and have lines that agree with its payable. A write
 * transaction then repeats the invoice and state checks, inserts the invoice row and moves the
 * order's invoice_status in the same commit. The batch picks pending orders and hands each one to
 * that same path, telling skips from failures by exception type and, for an existing invoice, by
 * message text.
 */
#include "core/invoices/invoice_drafts.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "core/database/row_queries.hpp"
#include "core/invoices/invoice_status.hpp"
#include "core/orders/order_payable.hpp"
#include "core/orders/order_readiness.hpp"
#include "core/orders/order_status.hpp"
#include "core/text_utils.hpp"
#include "platform/clock.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"
#include "records/rows/invoice_rows.hpp"
#include "records/rows/order_rows.hpp"

namespace velmora::invoices {

namespace {

// The batch recognises this refusal by the word "zaten" in its text, so rewording it would turn a
// skipped order into an error that ends the batch.
[[noreturn]] void refuse_existing(std::int64_t invoice_id) {
    throw Error(fmt::format("Bu sipariş için fatura taslağı zaten var: #{}", invoice_id));
}

// Finds an invoice of the order whatever its status, so an issued one blocks a new draft as well.
// It runs once on a plain connection for an early refusal and again inside the write transaction,
// where the answer decides the insert.
std::optional<std::int64_t> existing_invoice(db::Connection& connection, std::int64_t order_id) {
    db::Statement stmt = connection.prepare(R"sql(SELECT id FROM invoices WHERE order_id = ? LIMIT 1)sql");
    stmt.bind_all(order_id);
    if (!stmt.step()) return std::nullopt;
    return stmt.column_int64(0);
}

// What drafting reads of the order first: its status words; none for no such order.
struct OrderWords {
    // The first two words are read together to derive the order's state and reason. The three
    // members are filled by position, so their order must match the SELECT in order_words.
    std::string status;
    std::string order_state;
    std::string invoice_status;
};

std::optional<OrderWords> order_words(db::Connection& connection, std::int64_t order_id) {
    db::Statement stmt = connection.prepare(
        R"sql(SELECT status, order_state, invoice_status FROM marketplace_orders WHERE id = ?)sql");
    stmt.bind_all(order_id);
    if (!stmt.step()) return std::nullopt;
    return OrderWords{stmt.column_text(0), stmt.column_text(1), stmt.column_text(2)};
}

// A demo, closed or unpaid order gets no draft; one held for the seller's decision does.
void refuse_uninvoiceable(const OrderWords& words) {
    // Tested before the state, so a demo order is refused with this reason even when its status
    // also says it is closed.
    if (words.invoice_status == orders::kInvoiceDemo) {
        const std::string reason = "demo sipariş (yerel sipariş modunun örnek verisi)";
        throw OrderNotInvoiceable(fmt::format("Fatura taslağı oluşturulmadı: {}; faturası kesilmez.", reason),
                                  reason);
    }
    const orders::OrderState state = orders::stored_order_state(words.status, words.order_state);
    if (state == orders::OrderState::Closed || words.invoice_status == orders::kInvoiceNotInvoiceable) {
        // An order can be marked not invoiceable while its state is not Closed. When no stored
        // reason exists for it, the fallback names the raw status instead.
        const std::string reason =
            orders::stored_order_reason(words.status, words.order_state)
                .value_or(fmt::format("sipariş faturalanmayacak (durum: {})", words.status));
        throw OrderNotInvoiceable(fmt::format("Fatura taslağı oluşturulmadı: {}; faturası kesilmez.", reason),
                                  reason);
    }
    if (state == orders::OrderState::AwaitingPayment) {
        // Dereferenced without a test: this relies on stored_order_reason giving a reason whenever
        // the derived state is AwaitingPayment.
        const std::string reason = *orders::stored_order_reason(words.status, words.order_state);
        throw OrderNotInvoiceable(fmt::format("Fatura taslağı oluşturulmadı: {}.", reason), reason);
    }
}

// The drafting summary over the lines that go on the invoice: a cancelled or returned
// line stays on the order and counts neither as a line nor as an invalid one, and so does
// a line of quantity 0, whose name `left_out` gets.
OrderInvoiceReadinessRow invoice_summary(db::Connection& connection, std::int64_t order_id,
                                         std::vector<std::string>& left_out) {
    // The two counts start as literal zeros to fill the row type; the loop below does the
    // counting, because closed lines are recognised in C++ and not in SQL.
    OrderInvoiceReadinessRow summary = db::query_one_row<OrderInvoiceReadinessRow>(connection, R"sql(
        SELECT buyer_name, shipping_address, billing_address, currency, gross_total, 0 AS item_count,
               0 AS invalid_item_count
        FROM marketplace_orders WHERE id = ?
    )sql",
                                                                                   order_id);
    // TRIM strips spaces only: a name of tabs is a valid line here.
    db::Statement lines = connection.prepare(R"sql(
        SELECT line_status, CASE WHEN TRIM(product_name) = '' OR quantity <= 0 OR unit_price <= 0 OR line_total <= 0
                                 THEN 1 ELSE 0 END, quantity, product_name
        FROM marketplace_order_items WHERE order_id = ? ORDER BY id
    )sql");
    lines.bind_all(order_id);
    // With four lines, one good, one priced 0, one closed and one of quantity 0, item_count ends
    // at 2, invalid_item_count at 1, and left_out holds one name.
    while (lines.step()) {
        // Tested before the quantity, so a closed line of quantity 0 is dropped silently and not
        // named to the seller.
        if (orders::is_closed_line_status(lines.column_optional_text(0))) continue;
        if (lines.column_int64(2) <= 0) {
            left_out.push_back(lines.column_text(3));
            continue;
        }
        ++summary.item_count;
        summary.invalid_item_count += lines.column_int64(1);
    }
    return summary;
}

// An order whose lines and stated payable disagree gets no draft until the seller has
// confirmed its lines stand: both figures and why, as a skip a batch lists.
void refuse_disagreeing_payable(const db::Pool& pool, std::int64_t order_id) {
    db::Connection connection = pool.acquire();
    const orders::StoredPayableCheck check = orders::stored_payable_check(connection, order_id);
    if (!check.disagreement || check.confirmed) return;
    // Two texts travel in the exception: the long one tells the caller of a single draft how to go
    // on, the short one is the reason a batch lists beside the order.
    throw OrderNotInvoiceable(
        fmt::format("Fatura taslağı oluşturulmadı: {}. Kalemlerin tutarının geçerli olduğunu sipariş "
                    "ayrıntısında onayladıktan sonra taslak oluşturulabilir.",
                    check.disagreement->reason),
        "tutar onayı bekliyor: " + check.disagreement->reason);
}

// How many skipped orders a batch's message names; the result lists them all.
constexpr std::size_t kSkippedNamed = 5;

}  // namespace

// The text starts with a space because the batches append it straight after their own sentence; an
// empty list gives an empty text, so nothing trails there.
std::string skipped_orders_summary(const std::vector<SkippedInvoiceOrder>& skipped) {
    if (skipped.empty()) return {};
    std::string named;
    // Seven skipped orders give a count of 7, five names and a closing ellipsis; exactly five give
    // five names and no ellipsis.
    for (std::size_t i = 0; i < skipped.size() && i < kSkippedNamed; ++i) {
        if (i > 0) named += ", ";
        named += fmt::format("{} ({})", skipped[i].marketplace_order_id, skipped[i].reason);
    }
    if (skipped.size() > kSkippedNamed) named += ", …";
    return fmt::format(" Faturası kesilmeyecek {} sipariş atlandı: {}.", skipped.size(), named);
}

// A limit of 0 or -3 becomes 1 and 500 becomes 100, so the batches can cast the result to size_t
// without a negative turning into a huge number.
std::int64_t clamp_batch_limit(std::int64_t limit) { return std::clamp<std::int64_t>(limit, 1, 100); }

// Builds the values without touching the database; create_invoice_draft writes them. The type is
// kept trimmed.
InvoiceDraft new_invoice_draft(std::int64_t order_id, const std::string& invoice_type,
                               const std::optional<std::string>& provider_code) {
    if (order_id < 1) throw Error("Sipariş id geçersiz.");
    const std::string_view type = text::trim(invoice_type);
    if (type.empty()) throw Error("Fatura tipi boş olamaz.");
    return {.invoice_type = std::string(type),
            .status = std::string(kInvoiceDraft),
            .marketplace_submission_status = std::string(kNotSubmitted),
            .provider_code = non_empty_trimmed_text(provider_code),
            .order_id = order_id};
}

// Looks at the newest active account alone: if its code is blank the result is none, and an older
// active account is not tried.
std::optional<std::string> active_invoice_provider_code(const db::Pool& pool) {
    db::Connection connection = pool.acquire();
    db::Statement stmt = connection.prepare(R"sql(
        SELECT provider_code FROM invoice_provider_accounts WHERE is_active = 1
        ORDER BY updated_at DESC, id DESC LIMIT 1
    )sql");
    if (!stmt.step()) return std::nullopt;
    return non_empty_trimmed_text(stmt.column_optional_text(0));
}

InvoiceStatusResult create_invoice_draft(const db::Pool& pool, std::int64_t order_id) {
    OrderInvoiceReadinessRow summary;
    std::vector<std::string> left_out;
    {
        // The block gives this connection back before the later steps take their own from the
        // pool, so the call does not hold two at once.
        db::Connection connection = pool.acquire();
        const std::optional<OrderWords> words = order_words(connection, order_id);
        if (!words) throw Error("Sipariş bulunamadı.");
        // Comes before the state check, so an order that already has an invoice is reported as
        // such, and a batch counts it without listing a reason.
        if (auto id = existing_invoice(connection, order_id)) refuse_existing(*id);
        refuse_uninvoiceable(*words);
        summary = invoice_summary(connection, order_id, left_out);
    }
    // The counts exclude closed and zero-quantity lines, so readiness is judged on what would be
    // invoiced. The refusal is a plain Error, on which a batch stops instead of listing the order.
    const std::vector<std::string> missing = orders::order_invoice_readiness(
        summary.buyer_name, summary.shipping_address, summary.billing_address, summary.currency,
        summary.gross_total, summary.item_count, summary.invalid_item_count);
    if (!missing.empty())
        throw Error(
            fmt::format("Fatura taslağı oluşturulamaz. Eksik/hatalı alanlar: {}", fmt::join(missing, ", ")));
    refuse_disagreeing_payable(pool, order_id);
    // The provider is fixed here: issuing later looks it up by the code stored in the draft.
    const InvoiceDraft draft =
        new_invoice_draft(order_id, std::string(kEArsiv), active_invoice_provider_code(pool));
    const std::string now = clock::now_rfc3339();

    // Nothing is kept until the commit, so a refusal or a failed statement in between leaves
    // neither an invoice row nor a changed order.
    db::Transaction tx = pool.begin_write();
    // An overlapping draft may have won since the check above, or an import closed the order.
    if (auto id = existing_invoice(tx.connection(), order_id)) refuse_existing(*id);
    if (auto words = order_words(tx.connection(), order_id)) refuse_uninvoiceable(*words);
    tx.execute(R"sql(
        INSERT INTO invoices (order_id, provider_code, invoice_type, status, marketplace_submission_status,
                              created_at, updated_at)
        VALUES (?, ?, ?, ?, ?, ?, ?)
    )sql",
               draft.order_id, draft.provider_code, draft.invoice_type, draft.status,
               draft.marketplace_submission_status, now, now);
    // Read on the inserting connection before any further insert there could replace the value.
    const std::int64_t invoice_id = tx.connection().last_insert_rowid();
    // Moves the order off 'pending', the word the batch selects by, so a later batch does not pick
    // it again.
    tx.execute(R"sql(UPDATE marketplace_orders SET invoice_status = ?, updated_at = ? WHERE id = ?)sql",
               kOrderDraftCreated, now, order_id);
    tx.commit();
    return {.invoice_id = invoice_id,
            .order_id = order_id,
            .status = std::string(kInvoiceDraft),
            .message = left_out.empty()
                           ? fmt::format("Fatura taslağı oluşturuldu: #{}", invoice_id)
                           : fmt::format("Fatura taslağı oluşturuldu: #{}. Adedi 0 olan kalem faturaya "
                                         "alınmadı: {}.",
                                         invoice_id, fmt::join(left_out, ", "))};
}

InvoiceDraftBatchResult create_invoice_drafts_for_orders(const db::Pool& pool, std::int64_t limit) {
    InvoiceDraftBatchResult result;
    std::vector<std::pair<std::int64_t, std::string>> picked;
    {
        // A closed or unpaid order still marked pending (written before its state was
        // kept) is passed over here, not counted against the limit.
        const std::size_t wanted = static_cast<std::size_t>(clamp_batch_limit(limit));
        // Connection and statement end with this block, so the read is over before the loop below
        // opens its write transactions.
        db::Connection connection = pool.acquire();
        db::Statement stmt = connection.prepare(R"sql(
            SELECT id, marketplace_order_id, status, order_state FROM marketplace_orders
            WHERE invoice_status = 'pending'
            ORDER BY COALESCE(ordered_at, updated_at) ASC, id ASC
        )sql");
        // The query has no LIMIT because the state is judged here. With a limit of 2 and rows that
        // are closed, open, unpaid and open, four rows are read, two picked and two listed as
        // skipped.
        while (picked.size() < wanted && stmt.step()) {
            const std::int64_t id = stmt.column_int64(0);
            const std::string status = stmt.column_text(2);
            const std::string state = stmt.column_text(3);
            const auto held = orders::stored_order_state(status, state);
            if (held == orders::OrderState::Closed || held == orders::OrderState::AwaitingPayment) {
                auto reason = orders::stored_order_reason(status, state);
                result.skipped_orders.push_back({.order_id = id,
                                                 .invoice_id = std::nullopt,
                                                 .marketplace_order_id = stmt.column_text(1),
                                                 .reason = std::move(*reason)});
                continue;
            }
            // A picked order uses up its place: if create_invoice_draft refuses it later, no other
            // order replaces it, so a limit of 10 can yield fewer than 10 drafts.
            picked.emplace_back(id, stmt.column_text(1));
        }
    }
    for (const auto& [id, marketplace_order_id] : picked) {
        try {
            // Each order commits on its own, so drafts already made stay in the database when a
            // later error ends the batch.
            result.drafts.push_back(create_invoice_draft(pool, id));
        } catch (const OrderNotInvoiceable& e) {
            // This handler must stay ahead of the one for Error, its base class; otherwise the
            // refusal would be rethrown there and its reason never listed.
            result.skipped_orders.push_back({.order_id = id,
                                             .invoice_id = std::nullopt,
                                             .marketplace_order_id = marketplace_order_id,
                                             .reason = e.reason()});
        } catch (const Error& e) {
            // Matches the text of refuse_existing. Such an order is counted but not listed;
            // anything else goes on to the caller.
            if (std::string_view(e.what()).find("zaten") == std::string_view::npos) throw;
            ++result.skipped_count;
        }
    }
    // With one order already invoiced and two listed, skipped_count is 1 + 2 = 3, while the
    // message speaks of the two listed.
    result.skipped_count += result.skipped_orders.size();
    result.created_count = result.drafts.size();
    result.message = fmt::format("{} fatura taslağı oluşturuldu.{}", result.created_count,
                                 skipped_orders_summary(result.skipped_orders));
    return result;
}

}  // namespace velmora::invoices
