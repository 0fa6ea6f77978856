#pragma once
// Issuing draft invoices through their provider. A draft is claimed (`issuing`) in one
// write transaction before its provider is called outside any transaction, so two
// overlapping calls never both issue it; the answer is recorded on the claim, and a
// provider's refusal gives the draft back. Failures throw velmora::Error with the text
// the user sees.

#include <cstdint>

#include "core/database/connection.hpp"
#include "records/results/order_results.hpp"

namespace velmora::invoices {

//! Issues one draft. Refusals: "Fatura bulunamadı.", "Taslak olmayan fatura belgeye
//! çevrilemez." (also for a draft another call has claimed), OrderNotInvoiceable when
//! the order's marketplace status now says it is cancelled, returned or undeliverable
//! (the draft stays a draft), the provider lookup's and the provider's texts. A draft whose stored provider
//! cannot issue takes the code of the newest active provider account (the built-in provider when there is
//! none), as a new draft would.
InvoiceDocumentResult issue_draft_invoice(const db::Pool& pool, std::int64_t invoice_id);

//! Issues up to `limit` (clamped to 1..100) drafts, oldest update first; a refusal that
//! contains "Taslak" is skipped, a draft of a closed order is skipped with its reason
//! (and not counted against the limit), any other refusal ends the batch with its text.
InvoiceIssueBatchResult issue_draft_invoices_batch(const db::Pool& pool, std::int64_t limit);

}  // namespace velmora::invoices
