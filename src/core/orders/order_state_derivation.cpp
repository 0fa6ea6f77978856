/*
 * Brings the stored state and invoice status of orders in line with the current status rules when
 * a row in pending_rederivations asks for it. Orders and their lines are first read into memory,
 * then each order is derived and compared with what is stored. The check, the updates and the
 * removal of the request share one write transaction, with the commit as its last step.
 */
#include "core/orders/order_state_derivation.hpp"

#include <map>
#include <string>
#include <vector>

#include "core/orders/order_status.hpp"

namespace velmora::orders {

namespace {

constexpr std::string_view kOrderStates = "order_states";

struct StoredOrder {
    std::int64_t id = 0;
    std::string status;
    std::string order_state;
    std::string invoice_status;
    bool has_draft = false;
    bool has_issued = false;
    // One entry per order line; a line without a status stays as an empty optional, because it
    // still counts as a line that is not closed.
    std::vector<std::optional<std::string>> line_statuses;
};

bool owes_order_states(db::Connection& connection) {
    // The table is looked up first, since SQLite refuses to prepare a query on a table that does
    // not exist.
    if (connection.query_int64(
            R"sql(SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'pending_rederivations')sql") ==
        0)
        return false;
    return connection.query_int64(R"sql(SELECT COUNT(*) FROM pending_rederivations WHERE name = ?)sql",
                                  kOrderStates) > 0;
}

std::map<std::int64_t, StoredOrder> stored_orders(db::Connection& connection) {
    std::map<std::int64_t, StoredOrder> orders;
    db::Statement rows = connection.prepare(R"sql(
        SELECT o.id, o.status, o.order_state, o.invoice_status,
               EXISTS (SELECT 1 FROM invoices i WHERE i.order_id = o.id AND i.status = 'draft'),
               EXISTS (SELECT 1 FROM invoices i WHERE i.order_id = o.id AND i.status <> 'draft')
        FROM marketplace_orders o
    )sql");
    while (rows.step()) {
        StoredOrder order{.id = rows.column_int64(0),
                          .status = rows.column_text(1),
                          .order_state = rows.column_text(2),
                          .invoice_status = rows.column_text(3),
                          .has_draft = rows.column_int64(4) != 0,
                          .has_issued = rows.column_int64(5) != 0};
        orders.emplace(order.id, std::move(order));
    }
    db::Statement lines =
        connection.prepare(R"sql(SELECT order_id, line_status FROM marketplace_order_items)sql");
    while (lines.step())
        if (auto found = orders.find(lines.column_int64(0)); found != orders.end())
            found->second.line_statuses.push_back(lines.column_optional_text(1));
    return orders;
}

OrderState derived_state(const StoredOrder& order) {
    const OrderState state = order_state(order.status);
    // Without the test for no lines, the loop below would find nothing open and close an order
    // that has no lines at all.
    if (state == OrderState::Closed || order.line_statuses.empty()) return state;
    // "Shipped" with the lines "Cancelled" and "Returned" becomes Closed; a third line without a
    // status would leave it Open.
    for (const auto& line : order.line_statuses)
        if (!is_closed_line_status(line)) return state;
    return OrderState::Closed;
}

}  // namespace

void rederive_stored_order_states(const db::Pool& pool) {
    db::Transaction tx = pool.begin_write();
    db::Connection& connection = tx.connection();
    if (!owes_order_states(connection)) return;
    for (const auto& [id, order] : stored_orders(connection)) {
        const OrderState state = derived_state(order);
        const std::string_view word = order_state_word(state);
        // An issued invoice stays as it was issued; the import says what changed since.
        const std::string_view invoice =
            order.has_issued ? std::string_view(order.invoice_status)
                             : waiting_invoice_status(state, order.has_draft, order.invoice_status);
        if (word == order.order_state && invoice == order.invoice_status) continue;
        // `invoice` can be a view into `order`, which the map behind the loop keeps alive until
        // the statement has run.
        tx.execute(R"sql(UPDATE marketplace_orders SET order_state = ?, invoice_status = ? WHERE id = ?)sql",
                   word, invoice, id);
    }
    tx.execute(R"sql(DELETE FROM pending_rederivations WHERE name = ?)sql", kOrderStates);
    tx.commit();
}

}  // namespace velmora::orders
