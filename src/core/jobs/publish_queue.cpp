#include "core/jobs/publish_queue.hpp"

#include <fmt/format.h>

#include "core/jobs/job_table.hpp"
#include "platform/error.hpp"
#include "records/json_writer.hpp"
#include "records/requests/job_payloads.hpp"

namespace velmora::jobs {

namespace {

//! Inserts one `publish_product` job, due now; answers its id.
std::int64_t enqueue_publish_job(db::Connection& active, std::int64_t product_id, std::int64_t marketplace_id,
                                 const std::string& now) {
    return insert_job(active,
                      NewJob{kPublishProduct, kPublishProductPriority,
                             write_json(PublishProductJobPayload{product_id, marketplace_id}), kEntityProduct,
                             product_id, std::nullopt},
                      now);
}

}  // namespace

std::int64_t queue_ready_product(readiness::ReadinessEvaluator& evaluator, std::int64_t product_id,
                                 const std::string& now) {
    db::Connection& active = evaluator.active();
    const std::int64_t marketplace_id = evaluator.marketplace_id();
    // The product is judged as it is now, not as a list drawn earlier showed it.
    const ProductReadinessCheck check = readiness::check_product_readiness(evaluator, product_id);
    // A watch-only product stores no check, so its refusal comes from the answer itself.
    if (check.status != readiness::kReady) {
        throw Error(fmt::format("Ürün gönderime hazır değil: {}", write_json(check.missing_fields)));
    }
    readiness::ensure_product_ready(active, product_id, marketplace_id);
    // A publish waiting or under way is the product's publish: a second one would reach the
    // marketplace as a second create.
    db::Statement queued = active.prepare(
        R"sql(
            SELECT id FROM jobs WHERE job_type = ? AND status IN (?, ?) AND related_entity_type = ?
            AND related_entity_id = ? AND CAST(json_extract(payload, '$.marketplace_id') AS INTEGER) = ?
            ORDER BY id LIMIT 1
        )sql");
    queued.bind_all(kPublishProduct, kPending, kRunning, kEntityProduct, product_id, marketplace_id);
    if (queued.step()) return queued.column_int64(0);
    return enqueue_publish_job(active, product_id, marketplace_id, now);
}

}  // namespace velmora::jobs
