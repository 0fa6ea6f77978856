#pragma once
// What follows a marketplace batch after the send that opened it: the chain of check
// jobs (at most 10, each due 30 seconds after the run that queued it), one check's
// outcome written into the product's sync row, and the test whether a stored batch
// status still counts as open.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/app_state.hpp"
#include "core/database/connection.hpp"

namespace velmora::jobs {

// The two operations that open batches; each names one side of the sync row.
inline constexpr std::string_view kBatchPublish = "publish_product";
inline constexpr std::string_view kBatchPriceStock = "sync_price_stock";

//! Checks of one automatic chain; the last one closes the batch whatever it finds.
inline constexpr std::int64_t kMaxBatchChecks = 10;
//! Seconds between the run that queues a check and the check.
inline constexpr std::int64_t kBatchCheckDelaySeconds = 30;

//! True when the lower-cased status holds "pending", "submitted", "progress" or "created".
bool is_open_batch_status(std::string_view status);

//! Queues a `check_marketplace_batch` job (priority 75, entity the product) with the
//! given check count, due 30 seconds after now.
void enqueue_batch_check_job(const db::Pool& pool, std::string_view operation, const std::string& batch_id,
                             std::int64_t product_id, std::int64_t marketplace_id, std::int64_t check_count);

//! Writes one check's outcome into the operation's side of the sync row of `link`'s
//! profile (no external id, no snapshot). Any other operation throws "Desteklenmeyen
//! batch operasyonu: {}" and writes nothing.
void apply_batch_operation_result(const ActiveCatalogLink& link, std::string_view marketplace_code,
                                  std::string_view operation, std::string_view status,
                                  std::string_view message, const std::string& batch_id,
                                  const std::string& batch_status, std::int64_t product_id,
                                  std::int64_t marketplace_id);

//! True while `batch_id` is the batch the operation's side of the sync row holds; a later
//! send that opened another batch, or none, has superseded it.
bool is_current_batch(const ActiveCatalogLink& link, std::string_view operation, const std::string& batch_id,
                      std::int64_t product_id, std::int64_t marketplace_id);

//! For a marketplace that answers no batch queries (a check queued before its sends were
//! judged by their own answers): nothing more can be learnt, so the side keeps its
//! message (the send's reasons stay); a side still pending becomes unconfirmed, and the
//! batch status and check time take the answer. Only the row that still holds the batch
//! changes.
void note_batch_unanswered(const ActiveCatalogLink& link, std::string_view operation,
                           const std::string& batch_id, const std::string& batch_status,
                           std::int64_t product_id, std::int64_t marketplace_id);

//! A check chain that failed for good closes what its send opened: the operation's side
//! is marked failed with `message` (batch id and status kept, so the user may check again),
//! unless a later send has superseded the batch.
void close_failed_batch(const ActiveCatalogLink& link, std::string_view operation,
                        const std::string& batch_id, std::string_view message, std::int64_t product_id,
                        std::int64_t marketplace_id);

}  // namespace velmora::jobs
