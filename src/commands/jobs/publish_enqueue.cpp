#include <algorithm>
#include <optional>

#include "commands/jobs/job_commands.hpp"
#include "commands/known_entities.hpp"
#include "core/database/known_ids.hpp"
#include "core/jobs/job_table.hpp"
#include "core/jobs/publish_queue.hpp"
#include "core/readiness/readiness.hpp"
#include "platform/clock.hpp"
#include "platform/error.hpp"

namespace velmora {

namespace {

constexpr std::size_t kPublishBatchLimit = 500;

// Runs `work` with the active profile's write transaction and a catalogue connection of
// the same link (the transaction's own connection when the profile holds its catalogue).
template <typename Work>
auto in_publish_transaction(const AppState& state, Work&& work) {
    const ActiveCatalogLink link = state.active_catalog_link();
    const db::Pool catalog_pool = resolve_catalog_database(state, link);
    db::Transaction tx = link.pool.begin_write();
    std::optional<db::Connection> catalog;
    if (!catalog_pool.same_pool(link.pool)) catalog.emplace(catalog_pool.acquire());
    auto result = work(tx.connection(), catalog ? *catalog : tx.connection());
    tx.commit();
    return std::make_pair(std::move(result), link.pool);
}

// A product whose last send may have reached the marketplace, or was taken with an answer
// that could not be read, goes again only on its own, when the user asks for it; a batch
// passes it over.
bool last_send_unknown(db::Connection& active, std::int64_t product_id, std::int64_t marketplace_id) {
    db::Statement stmt = active.prepare(R"sql(
        SELECT 1 FROM product_marketplace_syncs WHERE product_id = ? AND marketplace_id = ?
        AND last_publish_status IN ('unknown', 'sending', 'unconfirmed')
    )sql");
    stmt.bind_all(product_id, marketplace_id);
    return stmt.step();
}

}  // namespace

JobRow enqueue_publish_product(const AppState& state, std::int64_t product_id, std::int64_t marketplace_id) {
    require_known_product_and_marketplace(state, product_id, marketplace_id);
    const std::string now = clock::now_rfc3339();
    // A refusal still keeps the check that led to it, as a batch keeps its refused checks.
    std::optional<std::string> refusal;
    auto [job_id, pool] = in_publish_transaction(state, [&](db::Connection& active, db::Connection& catalog) {
        try {
            readiness::ReadinessEvaluator evaluator(active, catalog, marketplace_id);
            return jobs::queue_ready_product(evaluator, product_id, now);
        } catch (const Error& e) {
            refusal = e.what();
            return std::int64_t{0};
        }
    });
    if (refusal) throw Error(*refusal);
    return jobs::get_job(pool, job_id);
}

EnqueuePublishProductsBatchResult enqueue_publish_products_batch(
    const AppState& state, const EnqueuePublishProductsBatchRequest& request) {
    std::vector<std::int64_t> ids = request.product_ids;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.empty()) throw Error("Kuyruğa alınacak ürün seçilmedi.");
    if (ids.size() > kPublishBatchLimit) throw Error("Tek seferde en fazla 500 ürün kuyruğa alınabilir.");
    require_known_marketplace(state, request.marketplace_id);

    const std::string now = clock::now_rfc3339();
    auto [result, pool] = in_publish_transaction(state, [&](db::Connection& active, db::Connection& catalog) {
        EnqueuePublishProductsBatchResult out;
        out.requested_count = static_cast<std::int64_t>(ids.size());
        // One evaluator for the batch: the marketplace's facts and mappings are read once.
        readiness::ReadinessEvaluator evaluator(active, catalog, request.marketplace_id);
        for (const std::int64_t id : ids) {
            if (!known_ids::exists(catalog, known_ids::Kind::Product, id)) {
                out.failures.push_back(
                    PublishEnqueueFailure{id, known_ids::not_found_text(known_ids::Kind::Product, id)});
                continue;
            }
            try {
                if (last_send_unknown(active, id, request.marketplace_id))
                    throw Error(
                        "Ürünün son gönderiminin sonucu bilinmiyor; toplu gönderime alınmadı. Pazaryerinde "
                        "kontrol edin, gerekiyorsa ürünü tek başına yeniden gönderin.");
                out.job_ids.push_back(jobs::queue_ready_product(evaluator, id, now));
            } catch (const std::exception& e) {
                out.failures.push_back(PublishEnqueueFailure{id, e.what()});
            }
        }
        out.queued_count = static_cast<std::int64_t>(out.job_ids.size());
        out.failed_count = static_cast<std::int64_t>(out.failures.size());
        return out;
    });
    return result;
}

}  // namespace velmora
