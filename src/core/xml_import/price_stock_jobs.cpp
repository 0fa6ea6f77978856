#include "core/xml_import/price_stock_jobs.hpp"

#include <fmt/format.h>

#include <set>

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

std::map<ProductMarketplace, std::int64_t> queue_sync_price_stock_jobs(
    db::Connection& connection, const std::vector<ProductMarketplace>& pairs,
    std::optional<std::string_view> scope, bool force_stock_zero, const std::string& now) {
    std::map<ProductMarketplace, std::int64_t> queued;
    if (pairs.empty()) return queued;
    std::set<std::int64_t> products;
    for (const auto& pair : pairs) products.insert(pair.first);
    std::string product_ids = "[";
    for (const std::int64_t id : products) {
        if (product_ids.size() > 1) product_ids += ',';
        product_ids += std::to_string(id);
    }
    product_ids += ']';

    // Refused: a listing taken out of management, and work a job that has not started yet
    // already does (read by meaning: a job the user queued writes its keys in another order).
    // A running job may have read its prices and stock already, so a change found while it
    // runs gets a job of its own after it; every job reads the values when it runs.
    std::set<ProductMarketplace> refused;
    {
        db::Statement stmt = connection.prepare(R"sql(
            SELECT product_id, marketplace_id FROM product_marketplace_syncs
            WHERE product_id IN (SELECT value FROM json_each(?1)) AND COALESCE(is_managed, 1) = 0
        )sql");
        stmt.bind_all(product_ids);
        while (stmt.step()) refused.emplace(stmt.column_int64(0), stmt.column_int64(1));
    }
    {
        db::Statement stmt = connection.prepare(R"sql(
            SELECT related_entity_id, CAST(json_extract(payload, '$.marketplace_id') AS INTEGER) FROM jobs
            WHERE related_entity_type = 'product' AND related_entity_id IN (SELECT value FROM json_each(?1))
            AND job_type = 'sync_price_stock' AND status = 'pending'
            AND COALESCE(json_extract(payload, '$.scope'), 'price_stock') = ?2
            AND COALESCE(json_extract(payload, '$.force_stock_zero'), 0) = ?3
        )sql");
        stmt.bind_all(product_ids, std::string(scope.value_or(kScopePriceStock)), force_stock_zero);
        while (stmt.step()) refused.emplace(stmt.column_int64(0), stmt.column_int64(1));
    }
    for (const auto& [product_id, marketplace_id] : pairs) {
        if (!refused.emplace(product_id, marketplace_id).second) continue;
        connection.execute(
            R"sql(
                INSERT INTO jobs (job_type, status, priority, payload, related_entity_type, related_entity_id,
                next_run_at, created_at, updated_at) VALUES ('sync_price_stock', 'pending', 70, ?, 'product', ?,
                ?, ?, ?)
            )sql",
            sync_price_stock_payload(product_id, marketplace_id, scope, force_stock_zero), product_id, now,
            now, now);
        queued.emplace(ProductMarketplace{product_id, marketplace_id}, connection.last_insert_rowid());
    }
    return queued;
}

std::optional<std::int64_t> queue_sync_price_stock_job(const db::Pool& pool, std::int64_t product_id,
                                                       std::int64_t marketplace_id,
                                                       std::optional<std::string_view> scope,
                                                       bool force_stock_zero, const std::string& now) {
    // The gates and the insert share the transaction, so a switch in between cannot slip
    // through and two callers never queue the same job twice.
    db::Transaction tx = pool.begin_write();
    const auto queued = queue_sync_price_stock_jobs(tx.connection(), {{product_id, marketplace_id}}, scope,
                                                    force_stock_zero, now);
    tx.commit();
    if (queued.empty()) return std::nullopt;
    return queued.begin()->second;
}

}  // namespace velmora::xml_import
