#pragma once
// Sending an issued invoice's number and document link to the marketplace of its order.
// The invoice is claimed (`sending`) in one write transaction, the adapter is called
// outside any transaction, and the answer is recorded on the claim: `submitted` (and the
// order `submitted`) when the link went to the marketplace, `local_preview` when the
// account's link send is not live and nothing left this computer, `unknown` when the
// send timed out or broke off after it went out, `failed` with the adapter's text
// otherwise. Failures throw velmora::Error with the text the user sees.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/database/connection.hpp"
#include "records/results/order_results.hpp"
#include "records/rows/invoice_rows.hpp"

namespace velmora::invoices {

//! The profile whose database and credential-store entries a send uses.
struct SubmissionScope {
    db::Pool pool;
    std::string profile_code;
};

//! Throws "Fatura linki pazaryerine gönderilemez. Eksik/hatalı alanlar: {}" naming the
//! blank fields among the marketplace order id, the invoice number and the document link.
void validate_invoice_link(const InvoiceSubmissionRow& row);

//! Sends one invoice's link. Refusals: "Fatura bulunamadı.", "Issued olmayan fatura
//! pazaryerine gönderilemez.", "Fatura pazaryerine zaten gönderilmiş.", a claim held by
//! another send, an earlier send of unknown outcome without `confirm_resend`, the link
//! test, a marketplace row whose code is not the order's, the credential resolver's
//! texts, a live send of a link that is not http/https (nothing is sent or written) and
//! the adapter's error (recorded as `failed`, or `unknown` when the send may have
//! arrived). The answer's status is `submitted` or `local_preview`.
InvoiceStatusResult submit_invoice(const SubmissionScope& scope, std::int64_t invoice_id,
                                   bool confirm_resend = false);

//! Sends up to `limit` (clamped to 1..100) links, oldest update first. Only invoices whose
//! link can go are selected: issued, number and link not blank, not sent, being sent or
//! of unknown outcome (those wait for the user),
//! the order's marketplace code that of its marketplace, and no local preview while its
//! account still sends locally. A refusal that contains "gönderilemez" is skipped, any
//! other ends the batch with its text. `submitted_count` counts only links that reached a
//! marketplace; local previews are listed with their status and named in the message.
InvoiceSubmitBatchResult submit_invoice_links_batch(const SubmissionScope& scope, std::int64_t limit);

}  // namespace velmora::invoices
