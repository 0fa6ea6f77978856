/*
 * Follows a marketplace batch after it was sent: queues the later check and writes what became of
 * the batch to the product's product_marketplace_syncs row. The operation name picks the columns,
 * those of the publish or those of the price/stock send, and an unknown name throws. The batch id
 * on the row ties a result to the latest send, so closing a batch or noting it unanswered changes
 * a row only while it still names that batch. apply_batch_operation_result makes no such test
 * itself; is_current_batch answers that question separately.
 */
#include "core/jobs/batch_checks.hpp"

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <optional>

#include "core/jobs/job_table.hpp"
#include "core/jobs/publish_sync.hpp"
#include "platform/clock.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"
#include "records/json_writer.hpp"
#include "records/requests/job_payloads.hpp"

namespace velmora::jobs {

namespace {

// The price/stock side as a batch check writes it: no snapshot, so the listing's live
// values stay as the send stored them.
void record_price_stock_batch_result(const ActiveCatalogLink& link, std::string_view marketplace_code,
                                     std::string_view status, std::string_view message,
                                     std::int64_t product_id, std::int64_t marketplace_id,
                                     const std::string& batch_id, const std::string& batch_status) {
    // Comes before the write, as in the other functions here that write sync rows themselves, so a
    // throw from it leaves the row unchanged.
    ensure_sync_rows_owned(link);
    const std::string now = clock::now_rfc3339();
    // The first result for a product and marketplace creates the row; later ones replace the
    // price/stock columns and the marketplace code but leave created_at and the publish columns
    // alone. ?6 is one timestamp for all the time columns.
    link.pool.execute(
        R"sql(
            INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code,
            last_price_stock_status, last_price_stock_message, last_price_stock_synced_at,
            last_price_stock_batch_id, last_price_stock_batch_status, last_price_stock_batch_checked_at,
            created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?6, ?6, ?6)
            ON CONFLICT (product_id, marketplace_id) DO UPDATE SET marketplace_code = excluded.marketplace_code,
            last_price_stock_status = excluded.last_price_stock_status, last_price_stock_message =
            excluded.last_price_stock_message, last_price_stock_synced_at = excluded.last_price_stock_synced_at,
            last_price_stock_batch_id = excluded.last_price_stock_batch_id, last_price_stock_batch_status =
            excluded.last_price_stock_batch_status, last_price_stock_batch_checked_at =
            excluded.last_price_stock_batch_checked_at, updated_at = excluded.updated_at
        )sql",
        product_id, marketplace_id, marketplace_code, status, message, now, batch_id, batch_status);
}

// Shared so that an unknown operation is refused with the same text wherever it turns up.
std::string unsupported_operation(std::string_view operation) {
    return fmt::format("Desteklenmeyen batch operasyonu: {}", operation);
}

}  // namespace

bool is_open_batch_status(std::string_view status) {
    // The words are looked for anywhere in the lowercased status, so `IN_PROGRESS` is open through
    // `progress`. A status with none of them, such as `COMPLETED` or an empty one, counts as
    // closed.
    const std::string lowered = text::to_lower(status);
    constexpr std::array<std::string_view, 4> kOpenWords = {"pending", "submitted", "progress", "created"};
    for (std::string_view word : kOpenWords)
        if (lowered.find(word) != std::string::npos) return true;
    return false;
}

void enqueue_batch_check_job(const db::Pool& pool, std::string_view operation, const std::string& batch_id,
                             std::int64_t product_id, std::int64_t marketplace_id, std::int64_t check_count) {
    // One reading of the clock, so the check is due exactly the delay after it was queued.
    const auto now = clock::now();
    const std::string due = clock::format_rfc3339(now + std::chrono::seconds(kBatchCheckDelaySeconds));
    // Carries what the later check needs to find the row and the batch again. check_count is
    // stored as given, so counting up is left to the caller.
    const std::string payload = write_json(CheckMarketplaceBatchJobPayload{
        product_id, marketplace_id, std::string(operation), batch_id, check_count});
    db::Connection connection = pool.acquire();
    // The job is filed under the product; the marketplace is named only in the payload.
    insert_job(connection,
               NewJob{kCheckMarketplaceBatch, kCheckMarketplaceBatchPriority, payload, kEntityProduct,
                      product_id, due},
               clock::format_rfc3339(now));
}

// Each operation writes its own side of the row. The price/stock side is written without comparing
// batch ids and stores the given id, so a result of an older batch would replace that of a newer
// send; is_current_batch tells the two apart beforehand.
void apply_batch_operation_result(const ActiveCatalogLink& link, std::string_view marketplace_code,
                                  std::string_view operation, std::string_view status,
                                  std::string_view message, const std::string& batch_id,
                                  const std::string& batch_status, std::int64_t product_id,
                                  std::int64_t marketplace_id) {
    if (operation == kBatchPublish) {
        record_publish_sync(link, marketplace_code, status, message, product_id, marketplace_id, std::nullopt,
                            batch_id, batch_status);
    } else if (operation == kBatchPriceStock) {
        record_price_stock_batch_result(link, marketplace_code, status, message, product_id, marketplace_id,
                                        batch_id, batch_status);
    } else {
        throw Error(unsupported_operation(operation));
    }
}

bool is_current_batch(const ActiveCatalogLink& link, std::string_view operation, const std::string& batch_id,
                      std::int64_t product_id, std::int64_t marketplace_id) {
    // Refused before the query is chosen, because the choice below would take any name other than
    // publish for price/stock.
    if (operation != kBatchPublish && operation != kBatchPriceStock)
        throw Error(unsupported_operation(operation));
    db::Connection connection = link.pool.acquire();
    db::Statement stmt = connection.prepare(operation == kBatchPublish ? R"sql(
        SELECT 1 FROM product_marketplace_syncs WHERE product_id = ? AND marketplace_id = ?
        AND last_publish_batch_id = ?
    )sql"
                                                                       : R"sql(
        SELECT 1 FROM product_marketplace_syncs WHERE product_id = ? AND marketplace_id = ?
        AND last_price_stock_batch_id = ?
    )sql");
    stmt.bind_all(product_id, marketplace_id, batch_id);
    // False when the row is missing, holds no batch id or already names a newer batch.
    return stmt.step();
}

// Only a status still `pending` becomes `unconfirmed`; a `success` recorded earlier stays, while
// the batch status and check time are updated either way. The message is left as it was.
void note_batch_unanswered(const ActiveCatalogLink& link, std::string_view operation,
                           const std::string& batch_id, const std::string& batch_status,
                           std::int64_t product_id, std::int64_t marketplace_id) {
    ensure_sync_rows_owned(link);
    const std::string now = clock::now_rfc3339();
    if (operation == kBatchPublish) {
        // SQLite evaluates the right-hand sides against the row as it was before the update, so
        // the CASE tests the old status.
        link.pool.execute(
            R"sql(
                UPDATE product_marketplace_syncs SET last_publish_status = CASE WHEN last_publish_status = 'pending'
                THEN 'unconfirmed' ELSE last_publish_status END, last_publish_batch_status = ?1,
                last_publish_batch_checked_at = ?2, updated_at = ?2 WHERE product_id = ?3 AND marketplace_id = ?4
                AND last_publish_batch_id = ?5
            )sql",
            batch_status, now, product_id, marketplace_id, batch_id);
    } else if (operation == kBatchPriceStock) {
        // The same rule on the price/stock columns; the publish status of the row is not touched,
        // even if it is pending too.
        link.pool.execute(
            R"sql(
                UPDATE product_marketplace_syncs SET last_price_stock_status = CASE WHEN last_price_stock_status =
                'pending' THEN 'unconfirmed' ELSE last_price_stock_status END, last_price_stock_batch_status = ?1,
                last_price_stock_batch_checked_at = ?2, updated_at = ?2 WHERE product_id = ?3 AND marketplace_id = ?4
                AND last_price_stock_batch_id = ?5
            )sql",
            batch_status, now, product_id, marketplace_id, batch_id);
    } else {
        throw Error(unsupported_operation(operation));
    }
}

// Unlike note_batch_unanswered, this sets `failed` whatever the status was and replaces the
// message. The batch status column keeps its last value.
void close_failed_batch(const ActiveCatalogLink& link, std::string_view operation,
                        const std::string& batch_id, std::string_view message, std::int64_t product_id,
                        std::int64_t marketplace_id) {
    ensure_sync_rows_owned(link);
    const std::string now = clock::now_rfc3339();
    if (operation == kBatchPublish) {
        // The batch id is tested in the UPDATE itself, so check and write are one step: if the row
        // has moved on from batch A to batch B, a failure of A changes nothing and raises no
        // error.
        link.pool.execute(
            R"sql(
                UPDATE product_marketplace_syncs SET last_publish_status = 'failed', last_publish_message = ?1,
                last_publish_batch_checked_at = ?2, updated_at = ?2 WHERE product_id = ?3 AND marketplace_id = ?4
                AND last_publish_batch_id = ?5
            )sql",
            message, now, product_id, marketplace_id, batch_id);
    } else if (operation == kBatchPriceStock) {
        link.pool.execute(
            R"sql(
                UPDATE product_marketplace_syncs SET last_price_stock_status = 'failed',
                last_price_stock_message = ?1, last_price_stock_batch_checked_at = ?2, updated_at = ?2
                WHERE product_id = ?3 AND marketplace_id = ?4 AND last_price_stock_batch_id = ?5
            )sql",
            message, now, product_id, marketplace_id, batch_id);
    } else {
        // Reached before any update of the row, so an unknown operation leaves the recorded result
        // as it was.
        throw Error(unsupported_operation(operation));
    }
}

}  // namespace velmora::jobs
