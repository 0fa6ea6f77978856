#pragma once
// The `sync_price_stock` job: the current prices and stock of one product's variants to
// one marketplace (or stock 0 with held prices when its sale is closed), recorded in the
// product's sync row and price/stock history.

#include <string>
#include <vector>

#include "core/app_state.hpp"
#include "core/jobs/sync_records.hpp"
#include "core/marketplaces/marketplace_records.hpp"
#include "records/rows/job_rows.hpp"

namespace velmora::jobs {

//! What the listing shows after the items are accepted: the lowest price, the stock sum,
//! the first item's currency, and "on_sale" from a stock sum of 1 on ("not_on_sale" below).
//! `items` is not empty.
MarketplaceLiveSnapshot variant_stock_summary(
    const std::vector<marketplace::MarketplacePriceStockItem>& items);

//! Runs the job in `link`'s profile. The listing's management is checked again here: a
//! listing taken out of management since the job was queued refuses it. An automatic job
//! (no trigger) leaves a listing whose sale the user closed as it is. Only a live send
//! through an active account counts as sent: without one the payload is only prepared,
//! the sync row says so ("local") and the queued changes stay queued.
std::string handle_sync_price_stock_job(const AppState& state, const ActiveCatalogLink& link,
                                        const JobRow& job);

}  // namespace velmora::jobs
