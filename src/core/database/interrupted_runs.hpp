#pragma once
// Import batches and jobs left `running` by a process that ended during their run:
// never finished, a batch would read as still importing and a job would hold its
// source's scheduled checks for good. Opening a profile marks them failed, so the user
// can run or retry them again.

#include <cstdint>
#include <string_view>

#include "core/database/connection.hpp"

namespace velmora::db {

//! Text written on a batch that was still `running` when its profile was opened.
inline constexpr std::string_view kInterruptedBatchMessage =
    "Import yarıda kesildi (uygulama kapandı veya çöktü). Kaynağı yeniden içe aktarın.";

//! Error text of a job that was `running` when its profile was opened.
inline constexpr std::string_view kInterruptedJobMessage =
    "Job yarıda kesildi (uygulama kapandı veya çöktü). Tekrar denemek için kuyruğa alabilirsiniz.";

//! Text of a product deletion job that was `running` when its profile was opened: it goes
//! back to `pending` and deletes the products it has left when it runs again.
inline constexpr std::string_view kInterruptedDeletionMessage =
    "Ürün silme yarıda kesildi (uygulama kapandı veya çöktü); kalan ürünler job yeniden çalıştığında "
    "silinecek.";

//! Error text of a publish job, and message of its sync row, when the job was `running`
//! with its send under way when its profile was opened: the marketplace may have the
//! product, so it is not sent again until the user asks for it.
inline constexpr std::string_view kInterruptedPublishSendMessage =
    "Ürün gönderimi yarıda kesildi (uygulama kapandı veya çöktü); gönderimin sonucu bilinmiyor ve ürün "
    "pazaryerine ulaşmış olabilir. Kendiliğinden yeniden gönderilmez: pazaryerinde kontrol edin, gerekiyorsa "
    "job'u tekrar deneyerek yeniden gönderin.";

//! Message of an invoice link send that was under way when its profile was opened: the
//! marketplace may or may not have received it, so it waits for the user to check and
//! confirm a resend.
inline constexpr std::string_view kInterruptedInvoiceSendMessage =
    "Fatura link gönderimi yarıda kesildi (uygulama kapandı veya çöktü); link pazaryerine ulaşmış olabilir. "
    "Pazaryerinde kontrol edip yeniden göndermeyi onaylayın.";

//! Keys under which issuing and link sending register the invoice they have claimed.
inline constexpr std::string_view kInvoiceIssueClaim = "invoices.issuing";
inline constexpr std::string_view kInvoiceSendClaim = "invoices.sending";

//! Marks every `running` batch of the database failed with `kInterruptedBatchMessage`,
//! except the batches of runs still under way in this process. Best effort: errors are
//! swallowed, so opening a profile never fails for it. Answers the batches marked.
std::int64_t mend_interrupted_import_batches(const Pool& pool) noexcept;

//! Marks every `running` job of the database failed with `kInterruptedJobMessage`,
//! except jobs whose run is under way in this process; a product deletion goes back to
//! `pending` with `kInterruptedDeletionMessage`, due at once. A publish job whose sync row says
//! its send was under way gets `kInterruptedPublishSendMessage`, and its sync row the
//! status `unknown` with that message. Best effort, as above. Answers the jobs marked.
std::int64_t mend_interrupted_jobs(const Pool& pool) noexcept;

//! Releases the invoice claims no run of this process holds: an invoice left `issuing`
//! becomes a `draft` again, a link left `sending` becomes `unknown` (no batch sends it
//! again by itself) with `kInterruptedInvoiceSendMessage`. Best effort, as above. Answers the invoices
//! released.
std::int64_t mend_interrupted_invoice_claims(const Pool& pool) noexcept;

}  // namespace velmora::db
