/*
 * Runs the order import job: the payload's limit sets the import window, the import runs over the
 * accounts of the job's profile, and its totals become the job's success text.
 */
#include <fmt/format.h>

#include "core/jobs/job_handlers.hpp"
#include "core/jobs/job_table.hpp"
#include "core/orders/order_import.hpp"
#include "records/requests/job_payloads.hpp"

namespace velmora::jobs {

std::string handle_import_orders_job(const AppState& state, const ActiveCatalogLink& link,
                                     const JobRow& job) {
    // A missing or unreadable payload throws here, before any order is imported.
    const std::int64_t limit =
        read_job_payload<OrdersInvoiceWorkflowJobPayload>(job, "Sipariş import job payload bulunamadi.")
            .limit;
    const OrderImportResult result = orders::import_orders_for_accounts(
        link, resolve_catalog_database(state, link), orders::workflow_order_import_window(limit), nullptr);
    return fmt::format("Sipariş import tamamlandı: limit={}, {} pazaryeri, {} sipariş, {} kalem. {}", limit,
                       result.marketplace_count, result.order_count, result.item_count, result.message);
}

}  // namespace velmora::jobs
