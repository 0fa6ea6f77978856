#include "core/invoices/invoice_issue.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "core/database/interrupted_runs.hpp"
#include "core/database/live_rows.hpp"
#include "core/database/row_queries.hpp"
#include "core/invoices/invoice_drafts.hpp"
#include "core/invoices/invoice_providers.hpp"
#include "core/invoices/invoice_status.hpp"
#include "core/orders/order_figures.hpp"
#include "core/orders/order_status.hpp"
#include "platform/clock.hpp"
#include "platform/error.hpp"
#include "records/rows/invoice_rows.hpp"

namespace velmora::invoices {

namespace {

// One line as issuing reads it: the invoice line and the line's own status.
struct IssueLine : InvoiceLineRow {
    std::optional<std::string> line_status;
};
VELMORA_RECORD_EXTENDS(IssueLine, InvoiceLineRow, line_status)

// Why the order is not invoiced now, read in the claim's transaction; none when it can
// be. A draft made while the order was open meets here what a later import said.
std::optional<std::string> uninvoiceable_reason(db::Connection& connection, std::int64_t order_id) {
    db::Statement order = connection.prepare(
        R"sql(SELECT status, order_state, invoice_status FROM marketplace_orders WHERE id = ?)sql");
    order.bind_all(order_id);
    if (!order.step()) return std::nullopt;
    const std::string status = order.column_text(0);
    const std::string state = order.column_text(1);
    if (order.column_text(2) == orders::kInvoiceDemo)
        return std::string("demo sipariş (yerel sipariş modunun örnek verisi)");
    const orders::OrderState now = orders::stored_order_state(status, state);
    if (now == orders::OrderState::Closed || now == orders::OrderState::AwaitingPayment)
        return orders::stored_order_reason(status, state);
    if (order.column_text(2) == orders::kInvoiceNotInvoiceable)
        return fmt::format("sipariş faturalanmayacak (durum: {})", status);
    return std::nullopt;
}

// The lines that go on the invoice: a cancelled or returned line, or one of quantity 0,
// is left out, and with
// it its share of the totals, which then are those of the lines that remain, each net
// of its discount.
void leave_out_closed_lines(std::vector<IssueLine>& read, InvoiceIssueRequest& request) {
    orders::settle_order_figures(request, read);
    for (IssueLine& line : read) {
        if (orders::is_left_out_line(line)) continue;
        request.lines.push_back(std::move(static_cast<InvoiceLineRow&>(line)));
    }
}

[[noreturn]] void refuse_not_draft() { throw Error("Taslak olmayan fatura belgeye çevrilemez."); }

// Gives a claimed draft back after a failure; a failure of this release is left to the
// start-up mend.
void release_claim(const db::Pool& pool, std::int64_t invoice_id) noexcept {
    try {
        pool.execute(R"sql(UPDATE invoices SET status = 'draft' WHERE id = ? AND status = 'issuing')sql",
                     invoice_id);
    } catch (...) {
    }
}

// The draft with its order's figures; refused when it is no draft.
InvoiceIssueRow draft_row(const db::Pool& pool, std::int64_t invoice_id) {
    std::optional<InvoiceIssueRow> found;
    {
        db::Connection connection = pool.acquire();
        found = db::query_first_row<InvoiceIssueRow>(connection, R"sql(
            SELECT i.id AS invoice_id, i.order_id, i.provider_code, i.invoice_type, i.status,
                   o.marketplace_order_id, o.order_number, o.buyer_name, o.buyer_tax_number, o.buyer_email,
                   o.buyer_phone, o.shipping_address, o.billing_address, o.gross_total, o.tax_total,
                   o.discount_total, o.currency
            FROM invoices i JOIN marketplace_orders o ON o.id = i.order_id WHERE i.id = ? LIMIT 1
        )sql",
                                                     invoice_id);
    }
    if (!found) throw Error("Fatura bulunamadı.");
    if (found->status != kInvoiceDraft) refuse_not_draft();
    return std::move(*found);
}

std::vector<IssueLine> order_lines(const db::Pool& pool, std::int64_t order_id) {
    db::Connection connection = pool.acquire();
    return db::query_rows<IssueLine>(connection, R"sql(
        SELECT marketplace_line_id, sku, barcode, product_name, quantity, unit_price, tax_rate, tax_amount,
               line_total, discount_amount, line_status
        FROM marketplace_order_items WHERE order_id = ? ORDER BY id ASC
    )sql",
                                     order_id);
}

// Claims the draft for issuing. The order's state as it stands when the claim is taken:
// a sale cancelled, or no longer paid, after its draft was made is never issued.
void claim_draft(const db::Pool& pool, std::int64_t invoice_id, std::int64_t order_id) {
    db::Transaction claim = pool.begin_write();
    if (auto reason = uninvoiceable_reason(claim.connection(), order_id))
        throw OrderNotInvoiceable(
            fmt::format("Taslak fatura belgeye çevrilmedi: {}; faturası kesilmez.", *reason), *reason);
    if (claim.execute(R"sql(UPDATE invoices SET status = 'issuing' WHERE id = ? AND status = 'draft')sql",
                      invoice_id) != 1)
        refuse_not_draft();
    claim.commit();
}

// The provider's request: the order's figures and the lines that go on the invoice.
InvoiceIssueRequest issue_request(const InvoiceIssueRow& row, std::vector<IssueLine>& lines,
                                  const std::string& issued_at) {
    InvoiceIssueRequest request;
    static_cast<OrderInvoiceFigures&>(request) = row;
    request.invoice_id = row.invoice_id;
    request.order_id = row.order_id;
    request.invoice_type = row.invoice_type;
    request.marketplace_order_id = row.marketplace_order_id;
    request.issued_at = issued_at;
    leave_out_closed_lines(lines, request);
    return request;
}

void record_issued(const db::Pool& pool, const InvoiceIssueRow& row, const InvoiceIssueResult& issued,
                   const std::string& issued_at) {
    db::Transaction tx = pool.begin_write();
    tx.execute(R"sql(
        UPDATE invoices SET provider_code = ?, invoice_number = ?, status = ?, document_url = ?, issued_at = ?,
                            updated_at = ?
        WHERE id = ? AND status = 'issuing'
    )sql",
               issued.provider_code, issued.invoice_number, issued.status, issued.document_url, issued_at,
               issued_at, row.invoice_id);
    tx.execute(R"sql(UPDATE marketplace_orders SET invoice_status = ?, updated_at = ? WHERE id = ?)sql",
               kOrderIssued, issued_at, row.order_id);
    tx.commit();
}

}  // namespace

InvoiceDocumentResult issue_draft_invoice(const db::Pool& pool, std::int64_t invoice_id) {
    const InvoiceIssueRow row = draft_row(pool, invoice_id);
    const std::string issued_at = clock::now_rfc3339();
    // The draft's own provider issues it: a draft made for an e-invoice provider is never
    // turned into a built-in provider's local document.
    const std::unique_ptr<InvoiceProvider> provider = invoice_provider_for_code(row.provider_code);
    std::vector<IssueLine> lines = order_lines(pool, row.order_id);

    // Held before the claim is taken, so a profile opened meanwhile never releases it.
    const db::LiveRow held(db::kInvoiceIssueClaim, pool.path(), invoice_id);
    claim_draft(pool, invoice_id, row.order_id);
    InvoiceIssueResult issued;
    try {
        issued = provider->issue(issue_request(row, lines, issued_at));
        record_issued(pool, row, issued, issued_at);
    } catch (...) {
        release_claim(pool, invoice_id);
        throw;
    }
    return {.invoice_id = row.invoice_id,
            .order_id = row.order_id,
            .invoice_number = issued.invoice_number,
            .document_url = issued.document_url,
            .status = issued.status,
            .message = fmt::format("Fatura belgeye çevrildi: #{}", row.invoice_id)};
}

InvoiceIssueBatchResult issue_draft_invoices_batch(const db::Pool& pool, std::int64_t limit) {
    InvoiceIssueBatchResult result;
    struct Picked {
        std::int64_t invoice_id = 0;
        std::int64_t order_id = 0;
        std::string marketplace_order_id;
    };
    std::vector<Picked> picked;
    {
        // Drafts of closed orders stay drafts and are passed over here, not counted
        // against the limit.
        const std::size_t wanted = static_cast<std::size_t>(clamp_batch_limit(limit));
        db::Connection connection = pool.acquire();
        db::Statement stmt = connection.prepare(R"sql(
            SELECT i.id, i.order_id, o.marketplace_order_id, o.status, o.order_state, o.invoice_status
            FROM invoices i JOIN marketplace_orders o ON o.id = i.order_id
            WHERE i.status = 'draft' ORDER BY i.updated_at ASC, i.id ASC
        )sql");
        while (picked.size() < wanted && stmt.step()) {
            Picked draft{stmt.column_int64(0), stmt.column_int64(1), stmt.column_text(2)};
            // A batch issues no draft held for the seller's decision either; the seller
            // issues such a draft alone.
            std::optional<std::string> reason =
                orders::stored_order_reason(stmt.column_text(3), stmt.column_text(4));
            if (!reason && stmt.column_text(5) == orders::kInvoiceNotInvoiceable)
                reason = fmt::format("sipariş faturalanmayacak (durum: {})", stmt.column_text(3));
            if (reason) {
                result.skipped_orders.push_back(
                    {.order_id = draft.order_id,
                     .invoice_id = draft.invoice_id,
                     .marketplace_order_id = std::move(draft.marketplace_order_id),
                     .reason = std::move(*reason)});
                continue;
            }
            picked.push_back(std::move(draft));
        }
    }
    for (const Picked& draft : picked) {
        try {
            result.invoices.push_back(issue_draft_invoice(pool, draft.invoice_id));
        } catch (const OrderNotInvoiceable& e) {
            result.skipped_orders.push_back({.order_id = draft.order_id,
                                             .invoice_id = draft.invoice_id,
                                             .marketplace_order_id = draft.marketplace_order_id,
                                             .reason = e.reason()});
        } catch (const Error& e) {
            if (std::string_view(e.what()).find("Taslak") == std::string_view::npos) throw;
            ++result.skipped_count;
        }
    }
    result.skipped_count += result.skipped_orders.size();
    result.issued_count = result.invoices.size();
    result.message = fmt::format("{} fatura belgeye çevrildi.{}", result.issued_count,
                                 skipped_orders_summary(result.skipped_orders));
    return result;
}

}  // namespace velmora::invoices
