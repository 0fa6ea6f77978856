#pragma once
// The order import: the orders of every active account of every active marketplace into
// one profile's `marketplace_orders` and `marketplace_order_items`, one transaction per
// order, each line linked to the variant its barcode or SKU names in the catalogue the
// profile reads. An order whose
// invoice has been issued keeps the figures it was invoiced on, and what a later import
// reports differently is recorded on it. The command sends its progress to the page, a
// few events a second; the `import_orders` job sends none.
//
//   OrderImportWindow window = order_import_window(request, limit);
//   const ActiveCatalogLink link = state.active_catalog_link();
//   OrderImportResult result =
//       import_orders_for_accounts(link, resolve_catalog_database(state, link), window, &events);

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/app_state.hpp"
#include "core/event_sink.hpp"
#include "core/marketplaces/marketplace_records.hpp"
#include "records/requests/marketplace_requests.hpp"
#include "records/results/order_results.hpp"
#include "records/rows/order_rows.hpp"

namespace velmora::orders {

//! The time span (epoch milliseconds, both always set), status filter and per-account
//! limit every adapter's order fetch receives.
using OrderImportWindow = marketplace::MarketplaceOrderPageRequest;

//! The command's window: `days_back` clamped to 1..90 (7 without one) back from now; the
//! request's `limit`, else `limit`, clamped to 1..5000 (500 without either); the
//! request's status trimmed, none when blank or "all" in any letter case.
OrderImportWindow order_import_window(const std::optional<MarketplaceOrderImportRequest>& request,
                                      std::optional<std::int64_t> limit);

//! The job's window: the last seven days up to now, every status, `limit` as given.
OrderImportWindow workflow_order_import_window(std::int64_t limit);

//! The adapters' account record of one account row, its credentials resolved for
//! `profile_code`. Throws the resolver's text.
marketplace::MarketplaceAccountCredentialsRow load_order_import_account(const OrderImportAccountRow& row,
                                                                        std::string_view profile_code);

//! Sends one `marketplace-orders-import-progress` event; nothing without a sink. A total
//! of 0 is sent as 1; the percent is capped at 100.
void emit_order_import_progress(EventSink* events, std::string_view phase, std::string message,
                                std::uint64_t current, std::uint64_t total);

//! Imports into `link`'s profile throughout, whatever profile becomes active meanwhile;
//! lines are linked to the variants of `catalog`, the catalogue the profile reads (its own
//! pool, or its main catalogue's).
//! An order that cannot be read, has a blank id or no lines is skipped and named in the
//! result; an order an account lists twice is stored and counted once, as its newer copy
//! (the one the marketplace says it changed last, else the one listed later); an invoiced
//! order the marketplace now reports differently is kept, named in the message and not
//! counted. An account whose credentials or fetch fail is named with its reason and the
//! others go on; one in local order mode stores no demo orders and is named too. An
//! account whose read ended before the marketplace's last page (the window's limit, or a
//! later page that failed) keeps the orders read and is named with how many, in the
//! answer and in a progress event. The import fails when every account failed, or on a
//! failure of the account query or of a statement, the orders committed before it
//! staying stored. Each order's state
//! (open, awaiting payment, the seller's decision, closed) moves its invoice status, and
//! its figures are those of its open lines, net of their discounts.
OrderImportResult import_orders_for_accounts(const ActiveCatalogLink& link, const db::Pool& catalog,
                                             const OrderImportWindow& window, EventSink* events);

}  // namespace velmora::orders
