#include "core/jobs/price_stock_gates.hpp"

#include <fmt/format.h>

#include "core/jobs/job_table.hpp"
#include "core/marketplaces/listing_codes.hpp"
#include "core/readiness/readiness.hpp"
#include "platform/clock.hpp"
#include "platform/error.hpp"
#include "records/json_writer.hpp"
#include "records/requests/job_payloads.hpp"

namespace velmora::jobs {

void ensure_marketplace_managed(db::Connection& connection, std::int64_t product_id,
                                std::int64_t marketplace_id) {
    db::Statement stmt = connection.prepare(R"sql(
        SELECT COALESCE(is_managed, 1) FROM product_marketplace_syncs
        WHERE product_id = ? AND marketplace_id = ? LIMIT 1
    )sql");
    stmt.bind_all(product_id, marketplace_id);
    if (stmt.step() && stmt.column_int64(0) == 0)
        throw Error(
            "Bu pazaryeri yayını yönetim dışı. Fiyat/stok güncellemesi için önce tekrar yönetime alın.");
}

void ensure_price_stock_ready(db::Connection& connection, std::int64_t product_id,
                              std::int64_t marketplace_id) {
    if (marketplace::product_listed(connection, product_id, marketplace_id)) return;
    readiness::ensure_product_ready(connection, product_id, marketplace_id, readiness::ReasonForm::sentences);
}

std::int64_t enqueue_price_stock_job(const db::Pool& pool, const PriceStockJobRequest& request) {
    db::Transaction tx = pool.begin_write();
    ensure_marketplace_managed(tx.connection(), request.product_id, request.marketplace_id);
    if (request.readiness_gate)
        ensure_price_stock_ready(tx.connection(), request.product_id, request.marketplace_id);
    UserSyncPriceStockJobPayload payload;
    payload.product_id = request.product_id;
    payload.marketplace_id = request.marketplace_id;
    payload.force_stock_zero = request.force_stock_zero;
    payload.scope = std::string(request.scope);
    payload.trigger = std::string(request.trigger);
    const std::string now = clock::now_rfc3339();
    // Only a job that has not started is the same work: the handler reads the prices and
    // stock when it runs, so it sends what is current then, while a running job may have
    // read them already. Read by meaning, not bytes: the import's queueing writes its keys
    // in another order.
    std::optional<std::int64_t> waiting;
    {
        db::Statement stmt = tx.prepare(R"sql(
            SELECT id FROM jobs WHERE job_type = 'sync_price_stock' AND status = 'pending'
            AND CAST(json_extract(payload, '$.product_id') AS INTEGER) = ?1
            AND CAST(json_extract(payload, '$.marketplace_id') AS INTEGER) = ?2
            AND COALESCE(json_extract(payload, '$.scope'), 'price_stock') = ?3
            AND COALESCE(json_extract(payload, '$.force_stock_zero'), 0) = ?4
            ORDER BY id LIMIT 1
        )sql");
        stmt.bind_all(request.product_id, request.marketplace_id, request.scope, request.force_stock_zero);
        if (stmt.step()) waiting = stmt.column_int64(0);
    }
    if (waiting) {
        // The waiting job now stands for this request too: a user's action replaces an
        // automatic one, which a closed sale would hold back.
        tx.connection().execute(R"sql(
            UPDATE jobs SET payload = ?, updated_at = ? WHERE id = ? AND json_extract(payload, '$.trigger') IS NULL
        )sql",
                                write_json(payload), now, *waiting);
        tx.commit();
        return *waiting;
    }
    const std::int64_t id = insert_job(tx.connection(),
                                       NewJob{kSyncPriceStock, kSyncPriceStockPriority, write_json(payload),
                                              kEntityProduct, request.product_id, std::nullopt},
                                       now);
    tx.commit();
    return id;
}

}  // namespace velmora::jobs
