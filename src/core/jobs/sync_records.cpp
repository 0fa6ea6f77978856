#include "core/jobs/sync_records.hpp"

#include "core/database/connection.hpp"
#include "platform/clock.hpp"
#include "platform/error.hpp"
#include "records/json_writer.hpp"

namespace velmora::jobs {

namespace {

// One upsert per side; only that side's status, message and time change on conflict.
void mark_sync_failed(const db::Pool& pool, std::string_view sql, std::int64_t product_id,
                      std::int64_t marketplace_id, std::string_view marketplace_code,
                      std::string_view message) {
    const std::string now = clock::now_rfc3339();
    pool.execute(sql, product_id, marketplace_id, marketplace_code, message, now);
}

}  // namespace

std::string marketplace_code_by_id(const db::Pool& pool, std::int64_t marketplace_id) {
    db::Connection connection = pool.acquire();
    db::Statement stmt = connection.prepare(R"sql(SELECT code FROM marketplaces WHERE id = ?)sql");
    stmt.bind_all(marketplace_id);
    if (!stmt.step()) throw Error("no rows returned by a query that expected to return at least one row");
    return stmt.column_text(0);
}

void mark_publish_sync_failed(const db::Pool& pool, std::int64_t product_id, std::int64_t marketplace_id,
                              std::string_view marketplace_code, std::string_view message) {
    mark_sync_failed(pool,
                     R"sql(
                         INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code,
                         last_publish_status, last_publish_message, last_published_at, created_at, updated_at)
                         VALUES (?1, ?2, ?3, 'failed', ?4, ?5, ?5, ?5)
                         ON CONFLICT (product_id, marketplace_id) DO UPDATE
                         SET marketplace_code = excluded.marketplace_code, last_publish_status = 'failed',
                         last_publish_message = excluded.last_publish_message, last_published_at =
                         excluded.last_published_at, updated_at = excluded.updated_at
                     )sql",
                     product_id, marketplace_id, marketplace_code, message);
}

void mark_price_stock_sync_failed(const db::Pool& pool, std::int64_t product_id, std::int64_t marketplace_id,
                                  std::string_view marketplace_code, std::string_view message) {
    mark_sync_failed(pool,
                     R"sql(
                         INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code,
                         last_price_stock_status, last_price_stock_message, last_price_stock_synced_at,
                         created_at, updated_at) VALUES (?1, ?2, ?3, 'failed', ?4, ?5, ?5, ?5)
                         ON CONFLICT (product_id, marketplace_id) DO UPDATE
                         SET marketplace_code = excluded.marketplace_code, last_price_stock_status = 'failed',
                         last_price_stock_message = excluded.last_price_stock_message,
                         last_price_stock_synced_at = excluded.last_price_stock_synced_at, updated_at =
                         excluded.updated_at
                     )sql",
                     product_id, marketplace_id, marketplace_code, message);
}

void update_price_stock_change_status(const db::Pool& pool, std::optional<std::int64_t> job_id,
                                      std::string_view status, std::string_view message,
                                      std::int64_t product_id) {
    if (status != "completed" && status != "failed") throw Error("Desteklenmeyen fiyat/stok değişim durumu.");
    // Members sorted by name: message, status.
    std::string result = "{\"message\":";
    append_json(result, message);
    result += ",\"status\":";
    append_json(result, status);
    result += '}';
    const std::string now = clock::now_rfc3339();
    pool.execute(
        R"sql(
            UPDATE product_changes SET status = ?1, processed_at = ?2, queued_job_id = COALESCE(queued_job_id,
            ?3), queued_job_status = ?1, queued_job_message = ?4, queued_job_updated_at = ?2, new_value =
            json_set(COALESCE(new_value, '{}'), '$.marketplace_result', json(?5)) WHERE product_id = ?6
            AND status = 'queued' AND change_type IN ('price', 'stock', 'price_stock')
        )sql",
        status, now, job_id, message, result, product_id);
}

void record_price_stock_history(const db::Pool& pool, std::optional<std::int64_t> job_id,
                                std::optional<std::int64_t> marketplace_id, std::string_view event_type,
                                std::string_view status, std::string_view message, std::int64_t product_id,
                                std::optional<std::string> batch_id,
                                std::optional<std::string> batch_status) {
    const std::string now = clock::now_rfc3339();
    pool.execute(
        R"sql(
            INSERT INTO product_change_price_stock_history (change_id, product_id, variant_id, job_id,
            marketplace_id, event_type, status, message, batch_id, batch_status, created_at)
            SELECT id, product_id, variant_id, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8 FROM product_changes
            WHERE product_id = ?9 AND status IN ('queued', 'completed', 'failed')
            AND change_type IN ('price', 'stock', 'price_stock') AND (?1 IS NULL OR queued_job_id = ?1
            OR queued_job_id IS NULL) ORDER BY id
        )sql",
        job_id, marketplace_id, event_type, status, message, batch_id, batch_status, now, product_id);
}

}  // namespace velmora::jobs
