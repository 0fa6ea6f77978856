#include "core/orders/order_import.hpp"

#include "commands/orders/orders.hpp"

namespace velmora {

OrderImportResult import_marketplace_orders(const AppState& state,
                                            const std::optional<MarketplaceOrderImportRequest>& request,
                                            std::optional<std::int64_t> limit, EventSink& events) {
    const orders::OrderImportWindow window = orders::order_import_window(request, limit);
    return orders::import_orders_for_accounts(state.active_catalog_link(), window, &events);
}

}  // namespace velmora
