/*
 * Puts background jobs into the active profile's job table: a single XML import, or the four steps
 * of the order and invoice workflow. Both functions insert first and then read the jobs back by
 * id, so callers receive the stored rows. Nothing here runs a job.
 */
#include <algorithm>
#include <utility>

#include "commands/jobs/job_commands.hpp"
#include "core/database/known_ids.hpp"
#include "core/jobs/job_table.hpp"
#include "platform/clock.hpp"
#include "records/json_writer.hpp"
#include "records/requests/job_payloads.hpp"

namespace velmora {

JobRow enqueue_import_xml_source(const AppState& state, std::int64_t source_id) {
    ensure_catalog_editable(state);
    const db::Pool pool = state.active_pool();
    const std::string now = clock::now_rfc3339();
    std::int64_t id = 0;
    {
        db::Connection connection = pool.acquire();
        // The source must exist before its job is inserted, so an unknown id queues nothing.
        known_ids::require(connection, known_ids::Kind::XmlSource, source_id);
        id = jobs::insert_job(
            connection,
            jobs::NewJob{jobs::kImportXml, jobs::kImportXmlPriority, write_json(ImportJobPayload{source_id}),
                         jobs::kEntityXmlSource, source_id, std::nullopt},
            now);
    }
    return jobs::get_job(pool, id);
}

std::vector<JobRow> enqueue_orders_invoice_workflow(const AppState& state, std::int64_t limit) {
    const db::Pool pool = state.active_pool();
    const std::string payload =
        write_json(OrdersInvoiceWorkflowJobPayload{std::clamp<std::int64_t>(limit, 1, 100)});
    const std::string now = clock::now_rfc3339();
    // Listed in workflow order, which is also the order of insertion and of the returned rows.
    const std::pair<std::string_view, std::int64_t> steps[] = {
        {jobs::kImportOrders, jobs::kImportOrdersPriority},
        {jobs::kCreateInvoiceDrafts, jobs::kCreateInvoiceDraftsPriority},
        {jobs::kIssueDraftInvoices, jobs::kIssueDraftInvoicesPriority},
        {jobs::kSubmitInvoiceLinks, jobs::kSubmitInvoiceLinksPriority}};
    std::vector<std::int64_t> ids;
    {
        // One statement per job: the jobs inserted before a failing one stay queued.
        db::Connection connection = pool.acquire();
        for (const auto& [type, priority] : steps) {
            // The jobs concern the workflow as a whole, so they carry no entity id.
            ids.push_back(jobs::insert_job(
                connection,
                jobs::NewJob{type, priority, payload, jobs::kEntityWorkflow, std::nullopt, std::nullopt},
                now));
        }
    }
    std::vector<JobRow> rows;
    for (std::int64_t id : ids) rows.push_back(jobs::get_job(pool, id));
    return rows;
}

}  // namespace velmora
