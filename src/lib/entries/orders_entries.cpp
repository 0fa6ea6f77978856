/*
 * Serves the order commands: importing, the overview, searching, the detail of one order and
 * confirming an order as payable. Only the import receives the event sink; the others work from
 * call.state and their arguments.
 */
#include "commands/orders/orders.hpp"
#include "lib/entries/entries.hpp"
#include "records/json_writer.hpp"

namespace velmora::entries {

std::string import_marketplace_orders(const CommandCall& call) {
    // Both request and limit may be left out, and neither gets a default here.
    const auto request = call.args.optional_request<MarketplaceOrderImportRequest>();
    const std::optional<std::int64_t> limit = call.args.optional_i64("limit");
    return write_json(velmora::import_marketplace_orders(call.state, request, limit, call.events));
}

std::string orders_invoices_overview(const CommandCall& call) {
    return write_json(velmora::orders_invoices_overview(call.state));
}

std::string search_marketplace_orders(const CommandCall& call) {
    return write_json(velmora::search_marketplace_orders(call.state, call.args.text("query")));
}

std::string marketplace_order_detail(const CommandCall& call) {
    return write_json(velmora::marketplace_order_detail(call.state, call.args.i64("orderId")));
}

std::string confirm_order_payable(const CommandCall& call) {
    // Without stands the body receives "lines"; any other text goes through unchanged, for the
    // body to accept or refuse.
    return write_json(velmora::confirm_order_payable(call.state, call.args.i64("orderId"),
                                                     call.args.optional_text("stands").value_or("lines")));
}

}  // namespace velmora::entries
