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
    const std::int64_t waiting = tx.connection().query_int64(
        R"sql(
            SELECT COUNT(*) FROM jobs WHERE job_type = 'sync_price_stock' AND status IN ('pending', 'running')
            AND related_entity_type = 'product' AND related_entity_id = ? AND payload = ?
        )sql",
        product_id, payload);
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
