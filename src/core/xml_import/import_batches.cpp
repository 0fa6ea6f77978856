/*
 * Runs the SQL for the batch row of an import run and for its raw item rows, and keeps no state
 * between calls. The id from insert_import_batch ties the later calls to the run: counters, raw
 * items and the closing status are written against it. Functions given a `db::Connection` write in
 * the transaction open on it, so their rows go when it is rolled back; those given a `db::Pool`
 * get a connection from the pool themselves.
 */
#include "core/xml_import/import_batches.hpp"

#include "platform/hash.hpp"

namespace velmora::xml_import {

std::string sha256_digest(std::string_view bytes) { return hash::sha256_hex(bytes); }

// `started_at` is bound twice, so `created_at` holds the same moment. Of the counters only
// `total_items` is set here; the other columns start at their table defaults.
std::int64_t insert_import_batch(const db::Pool& pool, std::int64_t source_id,
                                 const std::string& started_at) {
    // The insert and the id read below must share one connection, because SQLite keeps the last
    // rowid per connection.
    db::Connection connection = pool.acquire();
    connection.execute(
        R"sql(
            INSERT INTO import_batches (xml_source_id, status, total_items, started_at, created_at)
            VALUES (?, 'running', 0, ?, ?)
        )sql",
        source_id, started_at, started_at);
    return connection.last_insert_rowid();
}

// Touches three columns only, so the counters last committed by write_batch_counters still tell
// how far the run came. An id without a row changes nothing and raises no SQL error.
void fail_import_batch(const db::Pool& pool, std::int64_t batch_id, const std::string& message,
                       const std::string& finished_at) {
    pool.execute(
        R"sql(
            UPDATE import_batches SET status = 'failed', error_message = ?, finished_at = ? WHERE id = ?
        )sql",
        message, finished_at, batch_id);
}

// Writes run totals, not increments, so a second call with the same counters changes nothing.
// `stock_unknown_variants` is not among the stored columns.
void write_batch_counters(db::Connection& connection, std::int64_t batch_id, const BatchCounters& counters) {
    // The integers are bound by position: two swapped arguments would still compile and run, so
    // keep them in the order of the SET list.
    connection.execute(
        R"sql(UPDATE import_batches SET total_items = ?, imported_items = ?, failed_items = ?, created_items = ?,
              updated_items = ?, skipped_items = ?, warning_items = ? WHERE id = ?)sql",
        static_cast<std::int64_t>(counters.total_items), static_cast<std::int64_t>(counters.imported_items),
        static_cast<std::int64_t>(counters.failed_items), static_cast<std::int64_t>(counters.created_items),
        static_cast<std::int64_t>(counters.updated_items), static_cast<std::int64_t>(counters.skipped_items),
        static_cast<std::int64_t>(counters.warning_items), batch_id);
}

// Status and counters change in one statement, so no reader meets a closed batch with old figures.
// An absent `error_message` clears one stored before.
void close_import_batch(const db::Pool& pool, std::int64_t batch_id, std::string_view status,
                        const BatchCounters& counters, const std::optional<std::string>& error_message,
                        const std::string& finished_at) {
    pool.execute(
        R"sql(
            UPDATE import_batches SET status = ?, total_items = ?, imported_items = ?, failed_items = ?,
            created_items = ?, updated_items = ?, skipped_items = ?, warning_items = ?, error_message = ?,
            finished_at = ? WHERE id = ?
        )sql",
        status, static_cast<std::int64_t>(counters.total_items),
        static_cast<std::int64_t>(counters.imported_items), static_cast<std::int64_t>(counters.failed_items),
        static_cast<std::int64_t>(counters.created_items), static_cast<std::int64_t>(counters.updated_items),
        static_cast<std::int64_t>(counters.skipped_items), static_cast<std::int64_t>(counters.warning_items),
        error_message, finished_at, batch_id);
}

// Passes `pending` with no error and leaves the warning at its default of null;
// mark_raw_import_item can settle the row later by the id answered here.
std::int64_t insert_raw_import_item(db::Connection& connection, std::int64_t batch_id, std::int64_t source_id,
                                    const std::optional<std::string>& external_product_code,
                                    const std::optional<std::string>& external_variant_code,
                                    const std::optional<std::string>& group_code, const std::string& payload,
                                    const std::string& payload_hash, const std::string& created_at) {
    return insert_settled_raw_import_item(connection, batch_id, source_id, external_product_code,
                                          external_variant_code, group_code, payload, payload_hash, "pending",
                                          std::nullopt, created_at);
}

std::int64_t insert_settled_raw_import_item(
    db::Connection& connection, std::int64_t batch_id, std::int64_t source_id,
    const std::optional<std::string>& external_product_code,
    const std::optional<std::string>& external_variant_code, const std::optional<std::string>& group_code,
    const std::string& payload, const std::string& payload_hash, std::string_view status,
    const std::optional<std::string>& error_message, const std::string& created_at,
    const std::optional<std::string>& warning_message) {
    connection.execute(
        R"sql(
            INSERT INTO raw_import_items (import_batch_id, xml_source_id, external_product_code,
            external_variant_code, group_code, raw_payload, payload_hash, status, error_message, created_at,
            warning_message) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)
        )sql",
        batch_id, source_id, external_product_code, external_variant_code, group_code, payload, payload_hash,
        status, error_message, created_at, warning_message);
    return connection.last_insert_rowid();
}

// Replaces both columns, so passing no message clears an older one; `warning_message` keeps its
// value.
void mark_raw_import_item(db::Connection& connection, std::int64_t raw_item_id, std::string_view status,
                          const std::optional<std::string>& error_message) {
    connection.execute(R"sql(UPDATE raw_import_items SET status = ?, error_message = ? WHERE id = ?)sql",
                       status, error_message, raw_item_id);
}

// Failed rows without a message are passed over: with row 4 failed and null and row 7 failed with
// "x", the answer is "x".
std::optional<std::string> first_batch_error(const db::Pool& pool, std::int64_t batch_id) {
    // Declared before the statement and so destroyed after it, as the statement needs its
    // connection until the end.
    db::Connection connection = pool.acquire();
    db::Statement stmt = connection.prepare(
        R"sql(
            SELECT error_message FROM raw_import_items WHERE import_batch_id = ? AND status = 'failed'
            AND error_message IS NOT NULL ORDER BY id ASC LIMIT 1
        )sql");
    stmt.bind_all(batch_id);
    if (!stmt.step()) return std::nullopt;
    return stmt.column_optional_text(0);
}

}  // namespace velmora::xml_import
