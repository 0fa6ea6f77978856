/*
 * Serves the commands that put work into the job queue, run it, list it and clear it. The enqueue
 * entries read ids or a request and pass them to a body that queues the work; run_next_job and
 * run_due_jobs are the entries that start it. Queue and entries meet only through call.state, so
 * the reply to an enqueue command describes the queueing, not the outcome of the job.
 */
#include "commands/jobs/job_commands.hpp"
#include "commands/jobs/job_runs.hpp"
#include "lib/entries/entries.hpp"
#include "records/json_writer.hpp"

namespace velmora::entries {

std::string run_next_job(const CommandCall& call) { return write_json(velmora::run_next_job(call.state)); }

std::string run_due_jobs(const CommandCall& call) {
    // An absent limit stays an empty optional and is not replaced by a number here, so the body
    // chooses what no limit means.
    const std::optional<std::int64_t> limit = call.args.optional_i64("limit");
    return write_json(velmora::run_due_jobs(call.state, limit, call.events));
}

std::string enqueue_import_xml_source(const CommandCall& call) {
    const std::int64_t source_id = call.args.i64("sourceId");
    return write_json(velmora::enqueue_import_xml_source(call.state, source_id));
}

std::string enqueue_marketplace_batch_recheck(const CommandCall& call) {
    const std::int64_t product_id = call.args.i64("productId");
    const std::int64_t marketplace_id = call.args.i64("marketplaceId");
    // operation is passed on as plain text without a check against known names, so accepting or
    // refusing it falls to the body.
    const std::string operation = call.args.text("operation");
    const std::string batch_request_id = call.args.text("batchRequestId");
    // Both ids are 64-bit integers and both texts are strings, so a swap within either pair would
    // still compile. Keep the order product, marketplace, operation, batch.
    return write_json(velmora::enqueue_marketplace_batch_recheck(call.state, product_id, marketplace_id,
                                                                 operation, batch_request_id));
}

std::string enqueue_publish_product(const CommandCall& call) {
    const std::int64_t product_id = call.args.i64("productId");
    const std::int64_t marketplace_id = call.args.i64("marketplaceId");
    return write_json(velmora::enqueue_publish_product(call.state, product_id, marketplace_id));
}

std::string enqueue_publish_products_batch(const CommandCall& call) {
    // The batch comes as one request object and is read completely before the body runs, so a
    // request that cannot be read queues nothing.
    const auto request = call.args.request<EnqueuePublishProductsBatchRequest>();
    return write_json(velmora::enqueue_publish_products_batch(call.state, request));
}

std::string enqueue_orders_invoice_workflow(const CommandCall& call) {
    const std::int64_t limit = call.args.i64("limit");
    return write_json(velmora::enqueue_orders_invoice_workflow(call.state, limit));
}

std::string enqueue_sync_price_stock(const CommandCall& call) {
    // productId is read before marketplaceId, as in the other product entries here; if both are
    // bad, the product is the one reported.
    const std::int64_t product_id = call.args.i64("productId");
    const std::int64_t marketplace_id = call.args.i64("marketplaceId");
    return write_json(velmora::enqueue_sync_price_stock(call.state, product_id, marketplace_id));
}

std::string enqueue_open_marketplace_product_sale(const CommandCall& call) {
    const std::int64_t product_id = call.args.i64("productId");
    const std::int64_t marketplace_id = call.args.i64("marketplaceId");
    // Differs from the close entry below only in the body it calls, so a change to the arguments
    // of one usually belongs in both.
    return write_json(velmora::enqueue_open_marketplace_product_sale(call.state, product_id, marketplace_id));
}

std::string enqueue_close_marketplace_product_sale(const CommandCall& call) {
    const std::int64_t product_id = call.args.i64("productId");
    const std::int64_t marketplace_id = call.args.i64("marketplaceId");
    return write_json(
        velmora::enqueue_close_marketplace_product_sale(call.state, product_id, marketplace_id));
}

std::string list_jobs(const CommandCall& call) { return write_json(velmora::list_jobs(call.state)); }

std::string count_jobs(const CommandCall& call) { return write_json(velmora::count_jobs(call.state)); }

std::string clear_jobs(const CommandCall& call) { return write_json(velmora::clear_jobs(call.state)); }

std::string retry_failed_job(const CommandCall& call) {
    // The entry does not look at the state of the job; whether this id may be retried is settled
    // in the body.
    const std::int64_t job_id = call.args.i64("jobId");
    return write_json(velmora::retry_failed_job(call.state, job_id));
}

}  // namespace velmora::entries
