/*
 * Builds the full view of one order by reading its header, then its lines with their matched
 * products, then working out what an invoice would show. Stored figures and lines are returned as
 * they are; the invoiced totals come from a settled copy, so both can be shown side by side. The
 * loop over the lines counts the open and the invalid ones, and the readiness messages at the end
 * depend on those counts. Nothing is written to the database.
 */
#include <algorithm>

#include "commands/orders/orders.hpp"
#include "core/database/row_queries.hpp"
#include "core/orders/order_figures.hpp"
#include "core/orders/order_payable.hpp"
#include "core/orders/order_readiness.hpp"
#include "core/orders/order_status.hpp"
#include "core/profiles/profile_rules.hpp"
#include "platform/error.hpp"

namespace velmora {

namespace {

// A profile on a main catalogue links its lines to that catalogue's products: their name
// and SKU are read there, not from the profile's own file.
void name_catalog_matches(const AppState& state, std::vector<MarketplaceOrderLine>& lines) {
    // Without a linked line there is nothing to look up, so the catalogue database is not opened
    // at all.
    const bool linked = std::any_of(lines.begin(), lines.end(),
                                    [](const auto& line) { return line.product_id || line.variant_id; });
    if (!linked) return;
    const db::Pool catalog = resolve_catalog_database(state);
    db::Connection connection = catalog.acquire();
    // Answers an empty value both for a line without an id and for an id the catalogue no longer
    // holds.
    const auto text_of = [&](std::string_view sql, const std::optional<std::int64_t>& id) {
        std::optional<std::string> found;
        if (!id) return found;
        db::Statement stmt = connection.prepare(sql);
        stmt.bind_all(*id);
        if (stmt.step()) found = stmt.column_optional_text(0);
        return found;
    };
    // Both fields are overwritten even when the lookup finds nothing, so a name joined from the
    // profile's own tables under the same id cannot remain.
    for (MarketplaceOrderLine& line : lines) {
        line.matched_product_name =
            text_of(R"sql(SELECT name FROM products WHERE id = ?)sql", line.product_id);
        line.matched_variant_sku =
            text_of(R"sql(SELECT sku FROM product_variants WHERE id = ?)sql", line.variant_id);
    }
}

}  // namespace

MarketplaceOrderDetail marketplace_order_detail(const AppState& state, std::int64_t order_id) {
    // Kept outside the block so that the header outlives the connection it was read with.
    std::optional<MarketplaceOrderHeader> header;
    {
        db::Connection connection = state.active_pool().acquire();
        header = db::query_first_row<MarketplaceOrderHeader>(connection, R"sql(
            SELECT o.id, m.name AS marketplace_name, o.marketplace_order_id, o.order_number, o.status,
                   o.invoice_status, o.buyer_name, o.buyer_email, o.buyer_phone, o.shipping_address,
                   o.billing_address, o.gross_total, o.tax_total, o.discount_total, o.currency, o.ordered_at,
                   o.updated_at
            FROM marketplace_orders o JOIN marketplaces m ON m.id = o.marketplace_id
            WHERE o.id = ? LIMIT 1
        )sql",
                                                             order_id);
    }
    if (!header) throw Error("Sipariş bulunamadı.");

    MarketplaceOrderDetail detail;
    // Fills the inherited header part of the detail; the status, totals and addresses used below
    // are read from there.
    static_cast<MarketplaceOrderHeader&>(detail) = std::move(*header);
    {
        db::Connection connection = state.active_pool().acquire();
        db::Statement change = connection.prepare(
            R"sql(SELECT invoice_change_message, order_state FROM marketplace_orders WHERE id = ?)sql");
        change.bind_all(order_id);
        if (change.step()) {
            detail.invoice_change_message = change.column_optional_text(0);
            detail.state_reason = orders::stored_order_reason(detail.status, change.column_text(1));
        }
        // line_closed is selected as a constant 0 and gets its real value in the loop below. The
        // left joins keep lines that match no product.
        detail.items = db::query_rows<MarketplaceOrderLine>(connection, R"sql(
            SELECT i.id, i.product_id, i.variant_id, i.marketplace_line_id, i.sku, i.barcode, i.product_name,
                   i.quantity, i.unit_price, i.tax_rate, i.tax_amount, i.line_total,
                   p.name AS matched_product_name, v.sku AS matched_variant_sku, i.line_status,
                   0 AS line_closed, i.discount_amount
            FROM marketplace_order_items i
            LEFT JOIN products p ON p.id = i.product_id
            LEFT JOIN product_variants v ON v.id = i.variant_id
            WHERE i.order_id = ?
            ORDER BY i.id ASC
        )sql",
                                                            order_id);
    }
    // Has to follow the line query, since it replaces the names that query joined from the
    // profile's own tables.
    if (state.active_catalog_scope() == kScopeMainCatalog) name_catalog_matches(state, detail.items);
    // A cancelled or returned line stays shown, but counts on no invoice; nor does a line
    // of quantity 0, which blocks no other line.
    std::int64_t open_lines = 0;
    std::int64_t invalid = 0;
    for (MarketplaceOrderLine& line : detail.items) {
        // Set before left-out lines are skipped, so a closed line is still shown as closed.
        line.line_closed = orders::is_closed_line_status(line.line_status);
        if (orders::is_left_out_line(line)) continue;
        ++open_lines;
        // Counted among the open lines only: three lines with one closed and one of the others
        // invalid give open_lines 2 and invalid 1.
        if (orders::is_invalid_order_line(line.product_name, line.quantity, line.unit_price, line.line_total))
            ++invalid;
    }
    // The figures the invoice is made from, as issuing settles them (the lines shown stay
    // as stored).
    OrderInvoiceFigures invoiced;
    invoiced.gross_total = detail.gross_total;
    invoiced.tax_total = detail.tax_total;
    invoiced.discount_total = detail.discount_total;
    // Settling may change the lines it is given, so it works on a copy and detail.items keeps the
    // stored values.
    std::vector<MarketplaceOrderLine> settled = detail.items;
    orders::settle_order_figures(invoiced, settled);
    detail.invoiced_gross_total = invoiced.gross_total;
    detail.invoiced_discount_total = invoiced.discount_total;
    detail.invoiced_tax_total = invoiced.tax_total;
    // Subtracted in whole kurus to keep binary rounding out of the total: 100.10 less 0.10 is
    // 10010 - 10 = 10000, shown as 100.00.
    detail.invoiced_total = marketplace::from_kurus(marketplace::to_kurus(invoiced.gross_total) -
                                                    marketplace::to_kurus(invoiced.discount_total));
    {
        db::Connection connection = state.active_pool().acquire();
        const orders::StoredPayableCheck check = orders::stored_payable_check(connection, order_id);
        // A disagreement brings the stated payable and its reason with it; otherwise the amount is
        // read from the order row.
        if (check.disagreement) {
            detail.stated_payable = check.disagreement->stated_payable;
            detail.payable_disagreement = check.disagreement->reason;
        } else {
            db::Statement stated =
                connection.prepare(R"sql(SELECT stated_payable FROM marketplace_orders WHERE id = ?)sql");
            stated.bind_all(order_id);
            // A NULL leaves the field unset, so an order that states no amount is not shown as
            // stating zero.
            if (stated.step() && !stated.is_null(0)) detail.stated_payable = stated.column_double(0);
        }
        detail.payable_confirmed = check.confirmed;
    }
    // Judged on the stored gross total and the counts of the loop above, not on the settled
    // figures.
    detail.readiness_messages =
        orders::order_invoice_readiness(detail.buyer_name, detail.shipping_address, detail.billing_address,
                                        detail.currency, detail.gross_total, open_lines, invalid);
    return detail;
}

}  // namespace velmora
