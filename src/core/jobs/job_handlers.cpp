/*
 * Routes a claimed job by its type to the handler that does the work, and runs XML imports itself.
 * A returned text means success and is logged by the runner; an exception's type decides whether
 * the job waits, is retried or fails for good.
 */
#include "core/jobs/job_handlers.hpp"

#include <fmt/format.h>

#include "core/jobs/approval_reads.hpp"
#include "core/jobs/job_table.hpp"
#include "core/jobs/marketplace_handlers.hpp"
#include "core/jobs/price_stock_handler.hpp"
#include "core/jobs/product_deletion_job.hpp"
#include "core/xml_import/import_run.hpp"
#include "core/xml_import/source_imports.hpp"
#include "records/requests/job_payloads.hpp"

namespace velmora::jobs {

std::string handle_import_xml_job(const ActiveCatalogLink& link, const JobRow& job) {
    const auto payload = read_job_payload<ImportJobPayload>(job, "Import job payload bulunamadi.");
    xml_import::XmlImportResult result;
    try {
        result = xml_import::run_xml_import(link, payload.source_id);
    } catch (const xml_import::ImportAlreadyRunning&) {
        // As JobMustWait the clash costs no attempt: the runner sets the job back to pending, due
        // again after 60 seconds.
        throw JobMustWait("Bu XML kaynağı şu anda içe aktarılıyor; job aktarım bittikten sonra çalışacak.");
    } catch (const xml_import::SourceProductsBeingDeleted&) {
        throw JobMustWait(
            "Bu XML kaynağının ürünleri şu anda siliniyor; job silme bittikten sonra çalışacak.");
    }
    // Failed items do not fail the job: 8 imported and 2 failed still end in success, with the
    // first error added to the text.
    std::string message = fmt::format("Import tamamlandi: {} basarili, {} hatali, batch #{}",
                                      result.imported_items, result.failed_items, result.batch_id);
    if (result.first_error_message) message += fmt::format(" Ilk hata: {}", *result.first_error_message);
    // Reading front() relies on first_warnings holding an entry whenever warning_items is above
    // zero.
    if (result.warning_items > 0) {
        message += fmt::format(" {} ürün uyarıyla aktarıldı; ilk uyarı: {}", result.warning_items,
                               result.first_warnings.front());
    }
    if (result.hand_edits.message) message += " " + *result.hand_edits.message;
    return message;
}

std::string run_job_handler(const AppState& state, const ActiveCatalogLink& link, const JobRow& job) {
    if (job.job_type == kImportXml) return handle_import_xml_job(link, job);
    if (job.job_type == kPublishProduct) return handle_publish_product_job(state, link, job);
    if (job.job_type == kCheckMarketplaceBatch) return handle_check_marketplace_batch_job(state, link, job);
    if (job.job_type == kImportOrders) return handle_import_orders_job(state, link, job);
    if (job.job_type == kCreateInvoiceDrafts) return handle_create_invoice_drafts_job(link, job);
    if (job.job_type == kIssueDraftInvoices) return handle_issue_draft_invoices_job(link, job);
    if (job.job_type == kSubmitInvoiceLinks) return handle_submit_invoice_links_job(link, job);
    if (job.job_type == kSyncPriceStock) return handle_sync_price_stock_job(state, link, job);
    if (job.job_type == kDeleteProducts) return handle_delete_products_job(link, job);
    if (job.job_type == kReadTrendyolApprovals) return handle_read_trendyol_approvals_job(link, job);
    // A plain Error counts as an ordinary failure, so an unknown type is retried until its
    // attempts are spent: with max_attempts 3, after 60 and then 120 seconds, and the third run
    // marks it failed.
    throw Error(fmt::format("Desteklenmeyen job tipi: {}", job.job_type));
}

}  // namespace velmora::jobs
