#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/invoices/invoice_drafts.hpp"
#include "core/invoices/invoice_issue.hpp"
#include "core/invoices/invoice_status.hpp"
#include "core/invoices/invoice_submission.hpp"
#include "core/jobs/job_handlers.hpp"
#include "core/jobs/job_table.hpp"
#include "core/orders/workflow_summary.hpp"
#include "records/requests/job_payloads.hpp"

namespace velmora::jobs {

std::int64_t read_workflow_limit(const JobRow& job, std::string_view missing_text) {
    return read_job_payload<OrdersInvoiceWorkflowJobPayload>(job, missing_text).limit;
}

std::string handle_create_invoice_drafts_job(const ActiveCatalogLink& link, const JobRow& job) {
    const std::int64_t limit = read_workflow_limit(job, "Fatura taslak job payload bulunamadi.");
    const InvoiceDraftBatchResult result = invoices::create_invoice_drafts_for_orders(link.pool, limit);
    return fmt::format("Fatura taslak job tamamlandı: limit={}, {} oluşturuldu, {} atlandı. {}{}", limit,
                       result.created_count, result.skipped_count, result.message,
                       orders::workflow_step_summary(" Taslaklar", result.drafts));
}

std::string handle_issue_draft_invoices_job(const ActiveCatalogLink& link, const JobRow& job) {
    const std::int64_t limit = read_workflow_limit(job, "Fatura belge job payload bulunamadi.");
    const InvoiceIssueBatchResult result = invoices::issue_draft_invoices_batch(link.pool, limit);
    return fmt::format("Fatura belge job tamamlandı: limit={}, {} belgeye çevrildi, {} atlandı. {}{}", limit,
                       result.issued_count, result.skipped_count, result.message,
                       orders::workflow_step_summary(" Belgeler", result.invoices));
}

std::string handle_submit_invoice_links_job(const ActiveCatalogLink& link, const JobRow& job) {
    const std::int64_t limit = read_workflow_limit(job, "Fatura link gönderim job payload bulunamadi.");
    const InvoiceSubmitBatchResult result =
        invoices::submit_invoice_links_batch({link.pool, link.profile_code}, limit);
    // Only links that reached a marketplace are named as sent; local previews apart.
    std::vector<InvoiceStatusResult> sent;
    std::vector<InvoiceStatusResult> previews;
    for (const InvoiceStatusResult& invoice : result.invoices)
        (invoice.status == invoices::kSubmitted ? sent : previews).push_back(invoice);
    return fmt::format("Fatura link gönderim job tamamlandı: limit={}, {} gönderildi, {} atlandı. {}{}{}",
                       limit, result.submitted_count, result.skipped_count, result.message,
                       orders::workflow_step_summary(" Gönderimler", sent),
                       orders::workflow_step_summary(" Yerel önizlemeler", previews));
}

}  // namespace velmora::jobs
