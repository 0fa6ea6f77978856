/*
 * Connects each invoice command to the matching operation in core/invoices, which does the work.
 * Drafting, issuing and saving a document link need only the active profile's pool; sending links
 * to a marketplace also needs the profile code, which submission_scope supplies.
 */
#include "commands/orders_invoices/invoice_commands.hpp"
#include "core/invoices/invoice_drafts.hpp"
#include "core/invoices/invoice_issue.hpp"
#include "core/invoices/invoice_links.hpp"
#include "core/invoices/invoice_submission.hpp"

namespace velmora {

namespace {

invoices::SubmissionScope submission_scope(const AppState& state) {
    // Pool and code come from a single read of the active link, so they belong to the same profile
    // even if the active one changes meanwhile. Both are moved out of this local copy.
    ActiveCatalogLink active = state.active_catalog_link();
    return {std::move(active.pool), std::move(active.profile_code)};
}

}  // namespace

InvoiceStatusResult create_invoice_draft_for_order(const AppState& state, std::int64_t order_id) {
    return invoices::create_invoice_draft(state.active_pool(), order_id);
}

InvoiceDraftBatchResult create_invoice_drafts_for_pending_orders(const AppState& state, std::int64_t limit) {
    return invoices::create_invoice_drafts_for_orders(state.active_pool(), limit);
}

InvoiceDocumentResult issue_invoice(const AppState& state, std::int64_t invoice_id) {
    return invoices::issue_draft_invoice(state.active_pool(), invoice_id);
}

InvoiceIssueBatchResult issue_draft_invoices(const AppState& state, std::int64_t limit) {
    return invoices::issue_draft_invoices_batch(state.active_pool(), limit);
}

InvoiceStatusResult submit_invoice_to_marketplace(const AppState& state, std::int64_t invoice_id,
                                                  bool confirm_resend) {
    return invoices::submit_invoice(submission_scope(state), invoice_id, confirm_resend);
}

InvoiceDocumentLinkResult set_invoice_document_link(const AppState& state, std::int64_t invoice_id,
                                                    const std::string& url) {
    // The address answered is the one the save returns, not the argument, so the caller shows the
    // outcome of saving.
    return {.invoice_id = invoice_id,
            .seller_document_url = invoices::save_seller_document_link(state.active_pool(), invoice_id, url)};
}

InvoiceSubmitBatchResult submit_issued_invoices_to_marketplace(const AppState& state, std::int64_t limit) {
    return invoices::submit_invoice_links_batch(submission_scope(state), limit);
}

}  // namespace velmora
