#include "core/xml_import/price_stock_jobs.hpp"

#include <fmt/format.h>

#include "records/json_writer.hpp"

namespace velmora::xml_import {

std::string sync_price_stock_payload(std::int64_t product_id, std::int64_t marketplace_id,
                                     std::optional<std::string_view> scope, bool force_stock_zero) {
    std::string payload = fmt::format(R"({{"force_stock_zero":{},"marketplace_id":{},"product_id":{})",
                                      force_stock_zero ? "true" : "false", marketplace_id, product_id);
    if (scope) {
        payload += ",\"scope\":";
        append_json(payload, std::string(*scope));
    }
    payload += '}';
    return payload;
}

std::optional<std::int64_t> queue_sync_price_stock_job(const db::Pool& pool, std::int64_t product_id,
                                                       std::int64_t marketplace_id,
                                                       std::optional<std::string_view> scope,
                                                       bool force_stock_zero, const std::string& now) {
    const std::string payload = sync_price_stock_payload(product_id, marketplace_id, scope, force_stock_zero);
    db::Transaction tx = pool.begin_write();
    // A listing taken out of management gets no job; the gate and the insert share the
    // transaction, so a switch in between cannot slip through.
    const std::int64_t unmanaged = tx.connection().query_int64(
        R"sql(
            SELECT COUNT(*) FROM product_marketplace_syncs WHERE product_id = ? AND marketplace_id = ?
            AND COALESCE(is_managed, 1) = 0
        )sql",
        product_id, marketplace_id);
    if (unmanaged > 0) return std::nullopt;
    // The same work by meaning: a job the user queued writes its keys in another order.
    const std::int64_t waiting = tx.connection().query_int64(
        R"sql(
            SELECT COUNT(*) FROM jobs WHERE job_type = 'sync_price_stock' AND status IN ('pending', 'running')
            AND related_entity_type = 'product' AND related_entity_id = ?1
            AND CAST(json_extract(payload, '$.marketplace_id') AS INTEGER) = ?2
            AND COALESCE(json_extract(payload, '$.scope'), 'price_stock') = ?3
            AND COALESCE(json_extract(payload, '$.force_stock_zero'), 0) = ?4
        )sql",
        product_id, marketplace_id, std::string(scope.value_or(kScopePriceStock)), force_stock_zero);
    if (waiting > 0) return std::nullopt;
    tx.execute(
        R"sql(
            INSERT INTO jobs (job_type, status, priority, payload, related_entity_type, related_entity_id,
            next_run_at, created_at, updated_at) VALUES ('sync_price_stock', 'pending', 70, ?, 'product', ?,
            ?, ?, ?)
        )sql",
        payload, product_id, now, now, now);
    const std::int64_t id = tx.connection().last_insert_rowid();
    tx.commit();
    return id;
}

}  // namespace velmora::xml_import
