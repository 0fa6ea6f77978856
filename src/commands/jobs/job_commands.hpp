#pragma once
// Bodies of the job queue commands that the user starts by hand: queueing an XML import,
// listing the newest jobs, clearing the queue and retrying a job that failed for good.
// Failures are thrown as velmora::Error with the text the user sees.

#include <cstdint>
#include <string>
#include <vector>

#include "core/app_state.hpp"
#include "records/requests/marketplace_requests.hpp"
#include "records/results/app_results.hpp"
#include "records/rows/job_rows.hpp"

namespace velmora {

//! `enqueue_import_xml_source`: an `import_xml` job of the source, due now (after the
//! catalogue-owner guard). The source itself is not read here; the run deals with it.
JobRow enqueue_import_xml_source(const AppState& state, std::int64_t source_id);

//! `enqueue_marketplace_batch_recheck`: a batch check due now, starting a fresh chain at
//! check 1, for a batch whose stored status on the product's sync row still counts as
//! open. The operation is taken exactly; the batch id is trimmed.
JobRow enqueue_marketplace_batch_recheck(const AppState& state, std::int64_t product_id,
                                         std::int64_t marketplace_id, const std::string& operation,
                                         const std::string& batch_request_id);

//! `enqueue_publish_product`: checks the product as it is now, runs the readiness gate and
//! queues its publish job, all in one write transaction; a publish job of the pair that is
//! still pending is answered instead of a second one.
JobRow enqueue_publish_product(const AppState& state, std::int64_t product_id, std::int64_t marketplace_id);

//! `enqueue_publish_products_batch`: the same for up to 500 distinct products in one write
//! transaction; refusals become failures of their product.
EnqueuePublishProductsBatchResult enqueue_publish_products_batch(
    const AppState& state, const EnqueuePublishProductsBatchRequest& request);

//! `enqueue_orders_invoice_workflow`: the four workflow jobs (import, drafts, issue, link
//! submission) with the `limit` clamped to 1..100, due now, in step order.
std::vector<JobRow> enqueue_orders_invoice_workflow(const AppState& state, std::int64_t limit);

//! `enqueue_sync_price_stock`: the product's current prices and stock to the marketplace,
//! behind the managed and readiness gates.
JobRow enqueue_sync_price_stock(const AppState& state, std::int64_t product_id, std::int64_t marketplace_id);

//! `enqueue_open_marketplace_product_sale`: the same send, asked as opening the sale.
JobRow enqueue_open_marketplace_product_sale(const AppState& state, std::int64_t product_id,
                                             std::int64_t marketplace_id);

//! `enqueue_close_marketplace_product_sale`: stock 0 for every variant with held prices,
//! behind the managed gate only.
JobRow enqueue_close_marketplace_product_sale(const AppState& state, std::int64_t product_id,
                                              std::int64_t marketplace_id);

//! `list_jobs`: the 100 newest jobs (by `created_at`, then id), with their names.
std::vector<JobRow> list_jobs(const AppState& state);

//! `count_jobs`: every job of the queue by the status it shows; a batch check that found
//! its items refused counts as failed, as the job list shows it.
JobCounts count_jobs(const AppState& state);

//! `clear_jobs`: deletes every job that is not running at this moment.
DeletedCountResult clear_jobs(const AppState& state);

//! `retry_failed_job`: puts a `failed` job back to `pending` with fresh attempts, due now.
JobRow retry_failed_job(const AppState& state, std::int64_t job_id);

}  // namespace velmora
