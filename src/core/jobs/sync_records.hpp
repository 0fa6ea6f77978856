#pragma once
// What the job queue records about a product's marketplace sends: the failure marks of
// its sync row, the final status of its queued price/stock changes and their history.
// Each writer is one statement stamped once; none opens a transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/database/connection.hpp"

namespace velmora::jobs {

//! The marketplace's code; the driver's no-rows text when the id is unknown.
std::string marketplace_code_by_id(const db::Pool& pool, std::int64_t marketplace_id);

//! Upserts the publish side of the product's sync row as failed with `message`.
void mark_publish_sync_failed(const db::Pool& pool, std::int64_t product_id, std::int64_t marketplace_id,
                              std::string_view marketplace_code, std::string_view message);

//! Upserts the price/stock side of the product's sync row as failed with `message`.
void mark_price_stock_sync_failed(const db::Pool& pool, std::int64_t product_id, std::int64_t marketplace_id,
                                  std::string_view marketplace_code, std::string_view message);

//! Moves every queued price/stock change of the product to `status` ("completed" or
//! "failed"; anything else is refused and nothing is written), keeping an earlier job id
//! and recording the outcome under `marketplace_result` of `new_value`.
void update_price_stock_change_status(const db::Pool& pool, std::optional<std::int64_t> job_id,
                                      std::string_view status, std::string_view message,
                                      std::int64_t product_id);

//! Appends one history row per queued, completed or failed price/stock change of the
//! product; with a job id, only changes of that job or of none.
void record_price_stock_history(const db::Pool& pool, std::optional<std::int64_t> job_id,
                                std::optional<std::int64_t> marketplace_id, std::string_view event_type,
                                std::string_view status, std::string_view message, std::int64_t product_id,
                                std::optional<std::string> batch_id, std::optional<std::string> batch_status);

}  // namespace velmora::jobs
