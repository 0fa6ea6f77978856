#pragma once
// The job queue of a profile database: job types with their priorities, statuses, the
// one job row query with the names of its product, marketplace and XML source, payload
// reading, and the job log.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/database/connection.hpp"
#include "records/json_reader.hpp"
#include "records/rows/job_rows.hpp"

namespace velmora::jobs {

// Job types; the runner chooses the handler by the exact text.
inline constexpr std::string_view kImportXml = "import_xml";
inline constexpr std::string_view kPublishProduct = "publish_product";
inline constexpr std::string_view kSyncPriceStock = "sync_price_stock";
inline constexpr std::string_view kCheckMarketplaceBatch = "check_marketplace_batch";
inline constexpr std::string_view kImportOrders = "import_orders";
inline constexpr std::string_view kCreateInvoiceDrafts = "create_invoice_drafts";
inline constexpr std::string_view kIssueDraftInvoices = "issue_draft_invoices";
inline constexpr std::string_view kSubmitInvoiceLinks = "submit_invoice_links";
inline constexpr std::string_view kReadTrendyolApprovals = "read_trendyol_approvals";

// Statuses of a job row.
inline constexpr std::string_view kPending = "pending";
inline constexpr std::string_view kRunning = "running";
inline constexpr std::string_view kSuccess = "success";
inline constexpr std::string_view kFailed = "failed";

// Priorities by job type (lower runs first).
inline constexpr std::int64_t kImportXmlPriority = 50;
inline constexpr std::int64_t kScheduledImportXmlPriority = 60;
inline constexpr std::int64_t kPublishProductPriority = 60;
inline constexpr std::int64_t kSyncPriceStockPriority = 70;
inline constexpr std::int64_t kCheckMarketplaceBatchPriority = 75;
inline constexpr std::int64_t kReadTrendyolApprovalsPriority = 76;
inline constexpr std::int64_t kImportOrdersPriority = 80;
inline constexpr std::int64_t kCreateInvoiceDraftsPriority = 81;
inline constexpr std::int64_t kIssueDraftInvoicesPriority = 82;
inline constexpr std::int64_t kSubmitInvoiceLinksPriority = 83;

// What a job works on (`related_entity_type`).
inline constexpr std::string_view kEntityProduct = "product";
inline constexpr std::string_view kEntityXmlSource = "xml_source";
inline constexpr std::string_view kEntityWorkflow = "orders_invoice_workflow";
inline constexpr std::string_view kEntityMarketplace = "marketplace";

//! Source of every job log line.
inline constexpr std::string_view kLogSource = "job_runner";

//! SELECT list and joins that give a `JobRow` (alias `j` for `jobs`); callers append
//! their WHERE, ORDER and LIMIT. The names are looked up from the payload on every read, and
//! so are the refused items of a finished batch check, while its batch is the product's last.
inline constexpr std::string_view kJobRowSelect =
    R"sql(
        SELECT j.id, j.job_type, j.status, j.priority, j.payload, j.related_entity_type, j.related_entity_id,
        j.attempt_count, j.max_attempts, j.next_run_at, j.locked_at, j.locked_by, j.error_message, p.name AS
        product_name, m.name AS marketplace_name, s.name AS xml_source_name, j.created_at, j.updated_at,
        CASE WHEN j.job_type = 'check_marketplace_batch' AND j.status = 'success' THEN (
            SELECT CASE WHEN json_extract(j.payload, '$.operation') = 'sync_price_stock'
            THEN (CASE WHEN y.last_price_stock_status = 'failed' THEN 1 ELSE 0 END)
            ELSE MAX((SELECT COUNT(*) FROM product_marketplace_sync_variants v WHERE v.product_id = y.product_id
            AND v.marketplace_id = y.marketplace_id AND v.batch_id = json_extract(j.payload, '$.batch_request_id')
            AND v.status = 'failed'), CASE WHEN y.last_publish_status = 'failed' THEN 1 ELSE 0 END) END
            FROM product_marketplace_syncs y
            WHERE y.product_id = CAST(json_extract(j.payload, '$.product_id') AS INTEGER)
            AND y.marketplace_id = CAST(json_extract(j.payload, '$.marketplace_id') AS INTEGER)
            AND json_extract(j.payload, '$.batch_request_id') = CASE
            WHEN json_extract(j.payload, '$.operation') = 'sync_price_stock' THEN y.last_price_stock_batch_id
            ELSE y.last_publish_batch_id END) END AS failed_item_count
        FROM jobs j LEFT JOIN products p ON p.id = CAST(json_extract(j.payload, '$.product_id') AS INTEGER)
        LEFT JOIN marketplaces m ON m.id = CAST(json_extract(j.payload, '$.marketplace_id') AS INTEGER) LEFT
        JOIN xml_sources s ON s.id = CAST(json_extract(j.payload, '$.source_id') AS INTEGER)
    )sql";

//! One job by id; the driver's no-rows text when it does not exist.
JobRow get_job(const db::Pool& pool, std::int64_t job_id);

//! Inserts one job log line stamped now, outside any transaction of the caller.
void write_app_log(const db::Pool& pool, std::string_view level, std::string_view source,
                   std::string_view message, std::optional<std::string_view> context);

//! Reads the job's payload into its record; `missing_text` when the job has none, the
//! reader's positioned error text when it does not fit.
template <Record T>
T read_job_payload(const JobRow& job, std::string_view missing_text) {
    if (!job.payload) throw Error(std::string(missing_text));
    return read_record_from_text<T>(*job.payload);
}

//! A new job row as the enqueue operations insert it: status `pending`, the given
//! priority, entity and payload; `next_run_at`, `created_at` and `updated_at` from `now`
//! unless `next_run_at` is given. Answers the new id.
struct NewJob {
    std::string_view job_type;
    std::int64_t priority = 0;
    std::string payload;
    std::optional<std::string_view> related_entity_type;
    std::optional<std::int64_t> related_entity_id;
    std::optional<std::string> next_run_at;
};
std::int64_t insert_job(db::Connection& connection, const NewJob& job, const std::string& now);

}  // namespace velmora::jobs
