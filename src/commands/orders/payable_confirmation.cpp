/*
 * Records the seller's decision on an order whose lines and stated payable disagree. The checks,
 * the optional rewriting of the lines and the stored decision share one write transaction, so no
 * invoice can appear between the check and the change, and the figures never change without the
 * decision beside them. The answer is then read afresh through marketplace_order_detail.
 */
#include <fmt/format.h>

#include "commands/orders/orders.hpp"
#include "core/database/row_queries.hpp"
#include "core/orders/order_payable.hpp"
#include "platform/error.hpp"
#include "records/rows/invoice_rows.hpp"
#include "records/rows/order_rows.hpp"

namespace velmora {

namespace {

// A stored line as the stated payable is settled on it.
struct StoredOrderLine : InvoiceLineRow {
    // Needed to write each settled line back to its own row.
    std::int64_t id = 0;
    std::optional<std::string> line_status;
};
VELMORA_RECORD_EXTENDS(StoredOrderLine, InvoiceLineRow, id, line_status)

// The lines made to carry what the order says is paid: the difference becomes an order
// discount shared over the open lines, written back with the order's figures.
void settle_stored_to_stated(db::Transaction& tx, std::int64_t order_id, double stated) {
    // Read through the transaction's connection, so the figures and lines settled are the ones its
    // checks saw.
    OrderInvoiceFigures figures = db::query_one_row<OrderInvoiceFigures>(tx.connection(), R"sql(
        SELECT order_number, buyer_name, buyer_tax_number, buyer_email, buyer_phone, shipping_address,
               billing_address, currency, gross_total, tax_total, discount_total
        FROM marketplace_orders WHERE id = ?
    )sql",
                                                                         order_id);
    std::vector<StoredOrderLine> lines = db::query_rows<StoredOrderLine>(tx.connection(), R"sql(
        SELECT id, marketplace_line_id, sku, barcode, product_name, quantity, unit_price, tax_rate, tax_amount,
               line_total, discount_amount, line_status
        FROM marketplace_order_items WHERE order_id = ? ORDER BY id ASC
    )sql",
                                                                         order_id);
    // Refused before the first update. With lines worth 100, a stated 90 leaves 10 to share as a
    // discount, while a stated 110 would need a negative one.
    if (!orders::settle_to_stated(figures, lines, stated))
        throw Error(
            fmt::format("Pazaryerinin bildirdiği tutar ({}) kalemlerin tutarından büyük ya da sıfırın "
                        "altında: fark hiçbir "
                        "kaleme yazılamaz. Siparişi pazaryerinde kontrol edip yeniden içe aktarın.",
                        orders::money_text(stated, figures.currency)));
    // Only the money columns are written back; quantity, tax rate and the product fields keep
    // their stored values.
    for (const StoredOrderLine& line : lines)
        tx.execute(R"sql(
            UPDATE marketplace_order_items SET unit_price = ?, tax_amount = ?, line_total = ?, discount_amount = ?
            WHERE id = ?
        )sql",
                   line.unit_price, line.tax_amount, line.line_total, line.discount_amount, line.id);
    // The order's totals must change along with its lines, or the two would disagree again.
    tx.execute(
        R"sql(UPDATE marketplace_orders SET gross_total = ?, discount_total = ?, tax_total = ? WHERE id = ?)sql",
        figures.gross_total, figures.discount_total, figures.tax_total, order_id);
}

}  // namespace

MarketplaceOrderDetail confirm_order_payable(const AppState& state, std::int64_t order_id,
                                             std::string_view stands) {
    // Checked before the transaction begins, and needed because the text itself is stored in
    // payable_confirmed further down.
    if (stands != orders::kPayableLinesConfirmed && stands != orders::kPayableStatedConfirmed)
        throw Error("Onay değeri geçersiz: kalemler (lines) ya da pazaryerinin tutarı (stated) olmalı.");
    {
        // The block ends the transaction before the detail is read on other connections, which
        // would not see uncommitted changes.
        const db::Pool pool = state.active_pool();
        db::Transaction tx = pool.begin_write();
        // One query answers two questions: no row means no such order, and the column tells
        // whether an invoice exists.
        db::Statement exists = tx.prepare(
            R"sql(SELECT EXISTS (SELECT 1 FROM invoices WHERE order_id = ?) FROM marketplace_orders WHERE id = ?)sql");
        exists.bind_all(order_id, order_id);
        if (!exists.step()) throw Error("Sipariş bulunamadı.");
        const orders::StoredPayableCheck check = orders::stored_payable_check(tx.connection(), order_id);
        // Comes before the invoice check, so an order whose figures agree gets this message even
        // if it has an invoice.
        if (!check.disagreement)
            throw Error("Siparişin kalemleri ile bildirdiği ödenecek tutar uyuşuyor; onay gerekmiyor.");
        if (exists.column_int64(0) != 0)
            throw Error("Bu siparişin faturası var; tutarı artık değiştirilemez.");
        // Choosing the lines skips this step: their figures already stand and only the decision is
        // stored.
        if (stands == orders::kPayableStatedConfirmed)
            settle_stored_to_stated(tx, order_id, check.disagreement->stated_payable);
        tx.execute(R"sql(UPDATE marketplace_orders SET payable_confirmed = ? WHERE id = ?)sql", stands,
                   order_id);
        tx.commit();
    }
    return marketplace_order_detail(state, order_id);
}

}  // namespace velmora
