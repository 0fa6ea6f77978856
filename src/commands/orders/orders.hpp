#pragma once
// Bodies of the order commands: importing the orders of every active marketplace
// account, one order with its lines and what it lacks for an invoice, and the overview of
// the invoicing flow. Each takes the active profile once, at its start; failures are
// thrown as velmora::Error with the text the user sees.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

//! `confirm_order_payable`: the seller's word on an order whose lines disagree with what
//! it says its customer pays: "lines" (the lines stand and the draft is made of them) or
//! "stated" (the stated payable stands; the lines carry the difference as an order
//! discount). Answers the order's detail. Refusals: "Sipariş bulunamadı.", an order with an
//! invoice, one whose figures agree, a stated payable above the lines or below zero.
MarketplaceOrderDetail confirm_order_payable(const AppState& state, std::int64_t order_id,
                                             std::string_view stands);

//! `orders_invoices_overview`: six counters and the twenty newest orders and invoices.
OrdersInvoicesOverview orders_invoices_overview(const AppState& state);

//! The most orders a search answers.
inline constexpr std::int64_t kOrderSearchLimit = 50;

//! `search_marketplace_orders`: every order of the profile whose order number or marketplace
//! order id holds the text, newest first, at most `kOrderSearchLimit`; none for a blank text.
std::vector<MarketplaceOrderListItem> search_marketplace_orders(const AppState& state,
                                                                const std::string& query);

}  // namespace velmora
