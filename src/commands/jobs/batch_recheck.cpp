/*
 * Queues a new check of a marketplace batch that is still open for a given product. It validates
 * the operation and batch ID, confirms in the sync table that the batch belongs to this product
 * and marketplace, then inserts a job and answers with the stored job row.
 */
#include "commands/jobs/job_commands.hpp"
#include "core/jobs/batch_checks.hpp"
#include "core/jobs/job_table.hpp"
#include "platform/clock.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"
#include "records/json_writer.hpp"
#include "records/requests/job_payloads.hpp"

namespace velmora {

JobRow enqueue_marketplace_batch_recheck(const AppState& state, std::int64_t product_id,
                                         std::int64_t marketplace_id, const std::string& operation,
                                         const std::string& batch_request_id) {
    // The flag selects both the accepted operation and the column pair read below, so a publish
    // batch ID is never looked up among price and stock batches.
    const bool publish = operation == jobs::kBatchPublish;
    if (!publish && operation != jobs::kBatchPriceStock) throw Error("Desteklenmeyen batch operasyonu.");
    const std::string batch_id(text::trim(batch_request_id));
    if (batch_id.empty()) throw Error("Batch ID zorunlu.");

    const db::Pool pool = state.active_pool();
    std::optional<std::string> batch_status;
    {
        db::Connection connection = pool.acquire();
        db::Statement stmt = connection.prepare(publish ? R"sql(
                          SELECT last_publish_batch_status FROM product_marketplace_syncs WHERE product_id = ?
                          AND marketplace_id = ? AND last_publish_batch_id = ? LIMIT 1
                      )sql"
                                                        : R"sql(
                          SELECT last_price_stock_batch_status FROM product_marketplace_syncs WHERE product_id = ?
                          AND marketplace_id = ? AND last_price_stock_batch_id = ? LIMIT 1
                      )sql");
        stmt.bind_all(product_id, marketplace_id, batch_id);
        // The status stays empty both when no row matches and when the matching row's status is
        // NULL; either way the batch is reported as not found.
        if (stmt.step()) batch_status = stmt.column_optional_text(0);
    }
    if (!batch_status) throw Error("Batch kaydı bu ürün ve pazaryeri için bulunamadı.");
    // A batch whose status is no longer open is refused, so no job is queued for it.
    if (!jobs::is_open_batch_status(*batch_status))
        throw Error("Yalnızca bekleyen batch kayıtları tekrar kontrol edilebilir.");

    // The payload carries the trimmed batch ID, the same text that was matched in the table.
    const std::string payload =
        write_json(CheckMarketplaceBatchJobPayload{product_id, marketplace_id, operation, batch_id, 1});
    std::int64_t id = 0;
    {
        db::Connection connection = pool.acquire();
        id = jobs::insert_job(connection,
                              jobs::NewJob{jobs::kCheckMarketplaceBatch, jobs::kCheckMarketplaceBatchPriority,
                                           payload, jobs::kEntityProduct, product_id, std::nullopt},
                              clock::now_rfc3339());
    }
    // Reads the row back by id, so the caller gets the job as stored.
    return jobs::get_job(pool, id);
}

}  // namespace velmora
