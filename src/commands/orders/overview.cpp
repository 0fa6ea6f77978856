/*
 * Reads the figures and lists of the invoicing screen and answers order searches. The overview and
 * the search share one SELECT and one ordering, so an order row has the same columns and counts in
 * both; each adds its own filter, grouping and limit. The counters are separate statements, each
 * on its own connection, so together they are not one snapshot of the database.
 */
#include "commands/orders/orders.hpp"
#include "core/database/row_queries.hpp"
#include "core/text_bounds.hpp"
#include "platform/text.hpp"
#include "platform/text_escapes.hpp"

namespace velmora {

namespace {

// The order list's columns, one row per order with its line counts.
constexpr std::string_view kOrderListSelect = R"sql(
    SELECT o.id, m.name AS marketplace_name, o.marketplace_order_id, o.order_number, o.status,
           o.invoice_status, o.gross_total, o.currency, o.ordered_at, o.updated_at,
           COUNT(i.id) AS item_count,
           COALESCE(SUM(CASE WHEN i.product_id IS NOT NULL OR i.variant_id IS NOT NULL THEN 1 ELSE 0 END),
                    0) AS matched_item_count, o.ordered_at_text,
           ROUND(o.gross_total - o.discount_total, 2) AS payable_total
    FROM marketplace_orders o
    JOIN marketplaces m ON m.id = o.marketplace_id
    LEFT JOIN marketplace_order_items i ON i.order_id = o.id
)sql";
// Orders without an order date sort by their last update. The id settles equal dates, so the rows
// a LIMIT keeps do not vary between runs.
constexpr std::string_view kNewestFirst = "ORDER BY COALESCE(o.ordered_at, o.updated_at) DESC, o.id DESC";

// One statement on its own copy of the active pool.
std::int64_t count_of(const AppState& state, std::string_view sql) {
    // The connection is held for this one statement only, so the counters do not pile up
    // connections.
    db::Connection connection = state.active_pool().acquire();
    return connection.query_int64(sql);
}

}  // namespace

OrdersInvoicesOverview orders_invoices_overview(const AppState& state) {
    OrdersInvoicesOverview overview;
    overview.order_count = count_of(state, R"sql(SELECT COUNT(*) FROM marketplace_orders)sql");
    // Only the exact status 'pending' counts here; the order's own state is not looked at.
    overview.pending_invoice_count =
        count_of(state, R"sql(SELECT COUNT(*) FROM marketplace_orders WHERE invoice_status = 'pending')sql");
    overview.invoice_count = count_of(state, R"sql(SELECT COUNT(*) FROM invoices)sql");
    // A draft or an issued link of an order since closed (or no longer paid) is no waiting work.
    overview.draft_invoice_count = count_of(state, R"sql(
        SELECT COUNT(*) FROM invoices i JOIN marketplace_orders o ON o.id = i.order_id
        WHERE i.status = 'draft' AND o.invoice_status <> 'not_invoiceable'
          AND o.order_state NOT IN ('closed', 'awaiting_payment')
    )sql");
    // Waiting work is an issued invoice with a number and at least one document address, the
    // seller's or the provider's. A NULL submission status counts as not submitted; without the
    // COALESCE the comparison would yield NULL and drop the row.
    overview.pending_marketplace_submission_count = count_of(state, R"sql(
        SELECT COUNT(*) FROM invoices i JOIN marketplace_orders o ON o.id = i.order_id
        WHERE i.status = 'issued' AND COALESCE(i.seller_document_url, i.document_url) IS NOT NULL AND i.invoice_number IS NOT NULL
          AND COALESCE(i.marketplace_submission_status, 'not_submitted') != 'submitted'
          AND o.order_state <> 'closed'
    )sql");
    // Counts without joining the orders, so a submitted invoice still counts after its order is
    // closed.
    overview.submitted_invoice_count = count_of(
        state, R"sql(SELECT COUNT(*) FROM invoices WHERE marketplace_submission_status = 'submitted')sql");
    {
        db::Connection connection = state.active_pool().acquire();
        // The grouping folds the joined lines back into one row per order: three lines of which
        // two are linked give item_count 3 and matched_item_count 2. An order without lines stays
        // in the list with 0 and 0.
        overview.recent_orders = db::query_rows<MarketplaceOrderListItem>(
            connection,
            std::string(kOrderListSelect) + " GROUP BY o.id " + std::string(kNewestFirst) + " LIMIT 20");
    }
    {
        db::Connection connection = state.active_pool().acquire();
        // Inner joins leave out an invoice whose order or marketplace row is missing. The payable
        // total is the order's gross less its discount, rounded to two decimals as in the order
        // list.
        overview.recent_invoices = db::query_rows<InvoiceListItem>(connection, R"sql(
            SELECT inv.id, inv.order_id, m.name AS marketplace_name, o.marketplace_order_id, inv.provider_code,
                   inv.invoice_type, inv.invoice_number, inv.status, inv.marketplace_submission_status,
                   inv.issued_at, inv.updated_at, o.invoice_change_message AS order_change_message,
                   o.gross_total, o.currency, inv.seller_document_url,
                   ROUND(o.gross_total - o.discount_total, 2) AS payable_total
            FROM invoices inv
            JOIN marketplace_orders o ON o.id = inv.order_id
            JOIN marketplaces m ON m.id = o.marketplace_id
            ORDER BY COALESCE(inv.issued_at, inv.updated_at) DESC, inv.id DESC
            LIMIT 20
        )sql");
    }
    return overview;
}

// One pattern, bound once as ?1, is tested against both the order number and the marketplace id,
// so a match in either is enough and an order matching both appears once.
std::vector<MarketplaceOrderListItem> search_marketplace_orders(const AppState& state,
                                                                const std::string& query) {
    // The bound applies to the text as typed, before trimming, so an overlong text is not let
    // through because it is mostly blanks.
    text_bounds::require_search_text(query);
    const std::string needle{text::trim(query)};
    // A contains pattern around an empty text would match every order that has a number or an id.
    if (needle.empty()) return {};
    db::Connection connection = state.active_pool().acquire();
    // Order numbers and ids are digits and Latin letters: LIKE's ASCII case rule suffices.
    return db::query_rows<MarketplaceOrderListItem>(
        connection,
        std::string(kOrderListSelect) +
            " WHERE o.order_number LIKE ?1 ESCAPE '\\' OR o.marketplace_order_id LIKE ?1 ESCAPE '\\'"
            " GROUP BY o.id " +
            std::string(kNewestFirst) + " LIMIT ?2",
        text::like_contains_pattern(needle), kOrderSearchLimit);
}

}  // namespace velmora
