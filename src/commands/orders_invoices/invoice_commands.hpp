#pragma once
// Bodies of the invoice commands: drafting, issuing and sending the link of one invoice,
// and the batches of each step. Each takes the active profile's pool (and code) once, at
// its start, and hands them to the invoice operations of core/invoices. Failures are
// thrown as velmora::Error with the text the user sees.

#include <cstdint>

#include "core/app_state.hpp"
#include "records/results/order_results.hpp"

namespace velmora {

//! `create_invoice_draft_for_order`.
InvoiceStatusResult create_invoice_draft_for_order(const AppState& state, std::int64_t order_id);
//! `create_invoice_drafts_for_pending_orders`.
InvoiceDraftBatchResult create_invoice_drafts_for_pending_orders(const AppState& state, std::int64_t limit);
//! `issue_invoice`.
InvoiceDocumentResult issue_invoice(const AppState& state, std::int64_t invoice_id);
//! `issue_draft_invoices`.
InvoiceIssueBatchResult issue_draft_invoices(const AppState& state, std::int64_t limit);
//! `submit_invoice_to_marketplace`; `confirm_resend` lets a link whose earlier send has an
//! unknown outcome go again.
InvoiceStatusResult submit_invoice_to_marketplace(const AppState& state, std::int64_t invoice_id,
                                                  bool confirm_resend);
//! `set_invoice_document_link`: the seller's https address of an issued invoice's document
//! (typed or pasted on its row); a blank one clears it.
InvoiceDocumentLinkResult set_invoice_document_link(const AppState& state, std::int64_t invoice_id,
                                                    const std::string& url);
//! `submit_issued_invoices_to_marketplace`.
InvoiceSubmitBatchResult submit_issued_invoices_to_marketplace(const AppState& state, std::int64_t limit);

}  // namespace velmora
