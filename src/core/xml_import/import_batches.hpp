#pragma once
// The record of import runs: one `import_batches` row per run and one `raw_import_items`
// row per product node read, with the node's JSON text and its content hash.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/database/connection.hpp"
#include "core/database/live_rows.hpp"

namespace velmora::xml_import {

//! The outcome counters of one run.
struct BatchCounters {
    std::uint64_t total_items = 0;
    std::uint64_t imported_items = 0;
    std::uint64_t failed_items = 0;
    std::uint64_t created_items = 0;
    std::uint64_t updated_items = 0;
    std::uint64_t skipped_items = 0;
    //! Items imported with a warning (item_warnings.hpp).
    std::uint64_t warning_items = 0;
    //! Variants written with their stock unknown (an "in stock" word without a quantity).
    std::uint64_t stock_unknown_variants = 0;
};

//! Lower-case hexadecimal SHA-256 of the bytes (content hashes of raw items, products
//! and variants).
std::string sha256_digest(std::string_view bytes);

//! Inserts the batch of a run as `running`; answers its id.
std::int64_t insert_import_batch(const db::Pool& pool, std::int64_t source_id, const std::string& started_at);

//! Marks the batch `failed` with the message and end time; its counters stay.
void fail_import_batch(const db::Pool& pool, std::int64_t batch_id, const std::string& message,
                       const std::string& finished_at);

//! Writes the counters of the batch so far on the run's transaction connection, so they
//! are committed with the chunk they count and stay when the run is cut short.
void write_batch_counters(db::Connection& connection, std::int64_t batch_id, const BatchCounters& counters);

//! Closes the batch with its status, counters and end time; `error_message` is set too
//! (null when absent).
void close_import_batch(const db::Pool& pool, std::int64_t batch_id, std::string_view status,
                        const BatchCounters& counters, const std::optional<std::string>& error_message,
                        const std::string& finished_at);

//! Inserts one raw item as `pending` on the run's transaction connection; answers its id.
std::int64_t insert_raw_import_item(db::Connection& connection, std::int64_t batch_id, std::int64_t source_id,
                                    const std::optional<std::string>& external_product_code,
                                    const std::optional<std::string>& external_variant_code,
                                    const std::optional<std::string>& group_code, const std::string& payload,
                                    const std::string& payload_hash, const std::string& created_at);

//! Inserts one raw item already settled: its status, message and warning (null when
//! absent) are known, so the row with its payload is written once.
std::int64_t insert_settled_raw_import_item(
    db::Connection& connection, std::int64_t batch_id, std::int64_t source_id,
    const std::optional<std::string>& external_product_code,
    const std::optional<std::string>& external_variant_code, const std::optional<std::string>& group_code,
    const std::string& payload, const std::string& payload_hash, std::string_view status,
    const std::optional<std::string>& error_message, const std::string& created_at,
    const std::optional<std::string>& warning_message = std::nullopt);

//! Sets the raw item's status and message (null when absent).
void mark_raw_import_item(db::Connection& connection, std::int64_t raw_item_id, std::string_view status,
                          const std::optional<std::string>& error_message);

//! The message of the batch's first failed raw item by id, if any.
std::optional<std::string> first_batch_error(const db::Pool& pool, std::int64_t batch_id);

//! Registers a run's batch as under way in this process for as long as the guard lives,
//! so a profile opened again meanwhile does not take it for interrupted.
class LiveBatch : public db::LiveRow {
public:
    LiveBatch(const std::filesystem::path& database, std::int64_t batch_id)
        : LiveRow("import_batches", database, batch_id) {}
};

}  // namespace velmora::xml_import
