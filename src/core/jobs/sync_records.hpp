#pragma once
// What the job queue records about a product's marketplace sends: the failure marks of
// its sync row, the final status of its queued price/stock changes and their history.
// Each writer is one statement stamped once; none opens a transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/connection.hpp"
#include "core/jobs/live_snapshot.hpp"
#include "core/marketplaces/listing_codes.hpp"

namespace velmora::jobs {

//! The marketplace's code; the driver's no-rows text when the id is unknown.
std::string marketplace_code_by_id(const db::Pool& pool, std::int64_t marketplace_id);

//! Upserts the publish side of the product's sync row as failed with `message`.
void mark_publish_sync_failed(const db::Pool& pool, std::int64_t product_id, std::int64_t marketplace_id,
                              std::string_view marketplace_code, std::string_view message);

//! Upserts the price/stock side of the product's sync row as failed with `message`.
void mark_price_stock_sync_failed(const db::Pool& pool, std::int64_t product_id, std::int64_t marketplace_id,
                                  std::string_view marketplace_code, std::string_view message);

//! Upserts the price/stock side of the product's sync row: status, message and time, the
//! batch id and status (kept when absent, unless `replace_batch`: a fresh send's batch, or
//! none, replaces an earlier send's; the check time NULL without a batch id) and, with a
//! snapshot, the live price, stock, currency, listing status and seen time.
void record_price_stock_sync(const db::Pool& pool, std::string_view marketplace_code, std::string_view status,
                             std::string_view message, std::int64_t product_id, std::int64_t marketplace_id,
                             std::optional<std::string> batch_id, std::optional<std::string> batch_status,
                             std::optional<MarketplaceLiveSnapshot> snapshot, bool replace_batch = false);

//! Keeps the figures a send awaiting its batch went out with, and the variants it named,
//! in place of any kept before (none clears them); the row must exist.
void stash_pending_price_stock(const db::Pool& pool, std::int64_t product_id, std::int64_t marketplace_id,
                               const std::optional<MarketplaceLiveSnapshot>& snapshot,
                               const std::vector<marketplace::SentVariantCodes>& sent);

//! The variants the send awaiting its batch named; none when nothing is kept.
std::optional<std::vector<marketplace::SentVariantCodes>> pending_price_stock_variants(
    const db::Pool& pool, std::int64_t product_id, std::int64_t marketplace_id);

//! Closes the kept figures of a batch: with `taken` they become the marketplace's live
//! figures (seen now); either way they are kept no longer.
void close_pending_price_stock(const db::Pool& pool, std::int64_t product_id, std::int64_t marketplace_id,
                               bool taken);

//! Marks the listing's sale closed by the user (`closed`) or open again; a product never
//! synced with the marketplace has no row and nothing changes.
void record_sale_closed(const db::Pool& pool, std::int64_t product_id, std::int64_t marketplace_id,
                        bool closed);

//! Which of a product's price/stock changes a writer touches: all of them, or those of
//! the listed variants (and those of no variant when `product_level`).
struct ChangeScope {
    std::optional<std::vector<std::int64_t>> variant_ids;
    bool product_level = true;
};

//! The outcome of one marketplace for the product's queued price/stock changes
//! ("completed", "failed" or "unconfirmed"; anything else is refused and nothing is
//! written). A change goes out to every marketplace it was queued for, so:
//! - "failed" fails the queued changes at once, the marketplace's name before `message`;
//! - "completed" completes them only when no other price/stock job or batch check of the
//!   product is still waiting or running; otherwise they stay queued for the others;
//! - "unconfirmed" (the marketplace took the send and did not say how it came out) leaves
//!   them queued, with the outcome and `message` noted on them.
//! The job id is kept when one is set; the outcome goes under `marketplace_result` of
//! `new_value`, with the marketplace's code.
void update_price_stock_change_status(const db::Pool& pool, std::optional<std::int64_t> job_id,
                                      std::int64_t marketplace_id, std::string_view status,
                                      std::string_view message, std::int64_t product_id,
                                      const ChangeScope& scope = {});

//! Appends one history row per queued, completed or failed price/stock change of the
//! product in `scope`; with a job id, only changes of that job or of none.
void record_price_stock_history(const db::Pool& pool, std::optional<std::int64_t> job_id,
                                std::optional<std::int64_t> marketplace_id, std::string_view event_type,
                                std::string_view status, std::string_view message, std::int64_t product_id,
                                std::optional<std::string> batch_id, std::optional<std::string> batch_status,
                                const ChangeScope& scope = {});

}  // namespace velmora::jobs
