/*
 * Turns the request into an import window and runs the import for the active profile. The
 * catalogue is resolved from the same link that is passed on, so both belong to one profile.
 */
#include "core/orders/order_import.hpp"

#include "commands/orders/orders.hpp"

namespace velmora {

OrderImportResult import_marketplace_orders(const AppState& state,
                                            const std::optional<MarketplaceOrderImportRequest>& request,
                                            std::optional<std::int64_t> limit, EventSink& events) {
    const orders::OrderImportWindow window = orders::order_import_window(request, limit);
    const ActiveCatalogLink link = state.active_catalog_link();
    return orders::import_orders_for_accounts(link, resolve_catalog_database(state, link), window, &events);
}

}  // namespace velmora
