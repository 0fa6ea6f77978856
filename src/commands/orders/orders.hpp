#pragma once
// Bodies of the order commands: importing the orders of every active marketplace
// account, one order with its lines and what it lacks for an invoice, and the overview of
// the invoicing flow. Each takes the active profile once, at its start; failures are
// thrown as velmora::Error with the text the user sees.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/app_state.hpp"
#include "core/event_sink.hpp"
#include "records/requests/marketplace_requests.hpp"
#include "records/results/order_results.hpp"

namespace velmora {

//! `import_marketplace_orders`: the window from the request (or the top-level `limit`),
//! progress sent through `events`.
OrderImportResult import_marketplace_orders(const AppState& state,
                                            const std::optional<MarketplaceOrderImportRequest>& request,
                                            std::optional<std::int64_t> limit, EventSink& events);

//! `marketplace_order_detail`: "Sipariş bulunamadı." for no such order (or one whose
//! marketplace row is gone).
MarketplaceOrderDetail marketplace_order_detail(const AppState& state, std::int64_t order_id);

//! `confirm_order_payable`: the seller's word that the order's lines stand where they
//! disagree with what the order says its customer pays, so a draft is made of them;
//! answers the order's detail. "Sipariş bulunamadı."; "Siparişin kalemleri ile bildirdiği
//! ödenecek tutar uyuşuyor; onay gerekmiyor." where nothing disagrees.
MarketplaceOrderDetail confirm_order_payable(const AppState& state, std::int64_t order_id);

//! `orders_invoices_overview`: six counters and the twenty newest orders and invoices.
OrdersInvoicesOverview orders_invoices_overview(const AppState& state);

//! The most orders a search answers.
inline constexpr std::int64_t kOrderSearchLimit = 50;

//! `search_marketplace_orders`: every order of the profile whose order number or marketplace
//! order id holds the text, newest first, at most `kOrderSearchLimit`; none for a blank text.
std::vector<MarketplaceOrderListItem> search_marketplace_orders(const AppState& state,
                                                                const std::string& query);

}  // namespace velmora
