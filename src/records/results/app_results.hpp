#pragma once
// Results of the job, catalogue-sync and payload-preview commands. The version
// check's records live with the central service client (core/central_api), the health
// answer with its command (commands/health).

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "records/record.hpp"
#include "records/rows/job_rows.hpp"

namespace velmora {

//! The outcome of one job run.
struct JobRunResult {
    JobRow job;
    std::string message;
};
VELMORA_RECORD(JobRunResult, job, message)

//! The payload of `job-run-progress`: `phase` is `start` (no job yet) or `run` (the job
//! named has just ended with `job_status`); `current` of at most `total` jobs have run.
struct JobRunProgress {
    std::string phase;
    std::uint64_t current = 0;
    std::uint64_t total = 0;
    std::optional<std::int64_t> job_id;
    std::optional<std::string> job_type;
    std::optional<std::string> job_status;
};
VELMORA_RECORD(JobRunProgress, phase, current, total, job_id, job_type, job_status)

//! `run_due_jobs`.
struct RunDueJobsResult {
    std::uint64_t processed_count = 0;
    //! Of `processed_count`, the jobs that came back to `pending` (a retry, a wait or a hold).
    std::uint64_t postponed_count = 0;
    bool stopped_early = false;
    std::string message;
    std::vector<JobRunResult> runs;
};
VELMORA_RECORD(RunDueJobsResult, processed_count, postponed_count, stopped_early, message, runs)

//! One product that the batch publish did not queue.
struct PublishEnqueueFailure {
    std::int64_t product_id = 0;
    std::string error;
};
VELMORA_RECORD(PublishEnqueueFailure, product_id, error)

//! `enqueue_publish_products_batch`.
struct EnqueuePublishProductsBatchResult {
    std::int64_t requested_count = 0;
    std::int64_t queued_count = 0;
    std::int64_t failed_count = 0;
    std::vector<std::int64_t> job_ids;
    std::vector<PublishEnqueueFailure> failures;
};
VELMORA_RECORD(EnqueuePublishProductsBatchResult, requested_count, queued_count, failed_count, job_ids,
               failures)

//! `sync_marketplace_catalog`.
struct MarketplaceCatalogSyncResult {
    std::int64_t marketplace_id = 0;
    std::string marketplace_name;
    std::string adapter_code;
    std::optional<std::int64_t> account_id;
    std::uint64_t category_count = 0;
    std::uint64_t brand_count = 0;
    std::string synced_at;
    //! The full paths of the mapped categories whose required attributes changed in this
    //! sync: the readiness of their products is to be checked again.
    std::vector<std::string> changed_required_categories;
};
VELMORA_RECORD(MarketplaceCatalogSyncResult, marketplace_id, marketplace_name, adapter_code, account_id,
               category_count, brand_count, synced_at, changed_required_categories)

//! Progress of `sync_marketplace_catalog` and `sync_trendyol_categories_to_local`.
struct MarketplaceCatalogSyncProgress {
    std::string phase;
    std::string message;
    std::uint64_t current = 0;
    std::uint64_t total = 0;
    double percent = 0;
};
VELMORA_RECORD(MarketplaceCatalogSyncProgress, phase, message, current, total, percent)

//! Progress of a deletion of products: `current` of `total` products deleted by its job.
struct ProductDeletionProgress {
    std::string phase;
    std::string message;
    std::uint64_t current = 0;
    std::uint64_t total = 0;
    double percent = 0;
    std::int64_t job_id = 0;
};
VELMORA_RECORD(ProductDeletionProgress, phase, message, current, total, percent, job_id)

//! `sync_trendyol_categories_to_local` and `sync_trendyol_brands_to_local`.
struct TrendyolCatalogSyncResult {
    std::int64_t marketplace_id = 0;
    std::string marketplace_name;
    std::uint64_t category_count = 0;
    std::uint64_t brand_count = 0;
    std::string synced_at;
};
VELMORA_RECORD(TrendyolCatalogSyncResult, marketplace_id, marketplace_name, category_count, brand_count,
               synced_at)

//! `preview_product_marketplace_payload`: the publish body built, not sent.
struct MarketplacePayloadPreview {
    std::int64_t product_id = 0;
    std::int64_t marketplace_id = 0;
    std::string marketplace_code;
    nlohmann::json request_body;
};
VELMORA_RECORD(MarketplacePayloadPreview, product_id, marketplace_id, marketplace_code, request_body)

//! `clear_jobs`, `delete_xml_source` and `delete_products`.
struct DeletedCountResult {
    std::uint64_t deleted_count = 0;
};
VELMORA_RECORD(DeletedCountResult, deleted_count)

}  // namespace velmora
