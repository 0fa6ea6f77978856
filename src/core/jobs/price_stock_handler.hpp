#pragma once
// The `sync_price_stock` job: the current prices and stock of one product's variants to
// one marketplace (or stock 0 with held prices when its sale is closed), recorded in the
// product's sync row and price/stock history.

#include <string>
#include <vector>

#include "core/app_state.hpp"
#include "core/jobs/sync_records.hpp"
#include "core/marketplaces/listing_codes.hpp"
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

//! Closes the product's queued price/stock changes after a completed answer (a batch's,
//! or the send's own where batches cannot be asked for), variant by variant as
//! `judge_variants` rules for the variants `sent`: a refused variant's changes fail with its
//! reasons, an unconfirmed one's stay queued, an accepted one's complete; changes of no
//! one variant follow the product. Writes their history rows under `event_type` (only
//! with `close_changes`: a closed sale's changes wait for its opening) and answers the
//! side's status: `success`, `partial`, `failed` or `unconfirmed`; `reasons`, when given,
//! receives the refused variants' distinct reasons joined by " | ".
std::string_view close_price_stock_changes(
    const db::Pool& pool, std::int64_t job_id, std::int64_t marketplace_id, std::int64_t product_id,
    const std::vector<marketplace::SentVariantCodes>& sent, const marketplace::MarketplaceBatchResult& answer,
    std::string_view event_type, const std::optional<std::string>& batch_id,
    const std::optional<std::string>& batch_status, bool close_changes, std::string* reasons = nullptr);

//! The same for a closed price/stock batch: the variants are named by the codes the send
//! goes out with (the listing's, else their own).
std::string_view close_price_stock_batch(const AppState& state, const ActiveCatalogLink& link,
                                         std::int64_t job_id, std::int64_t product_id,
                                         std::int64_t marketplace_id,
                                         const marketplace::MarketplaceBatchResult& answer);

}  // namespace velmora::jobs
