#pragma once
// Invoice drafts: the one `invoices` row of an order that holds what an invoice needs,
// born `draft`/`not_submitted` together with the order's move to `draft_created`, and
// the batch that drafts the oldest pending orders. Every operation works on the pool it
// is given (the profile the command or job was started in). Failures throw
// velmora::Error with the text the user sees.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/database/connection.hpp"
#include "platform/error.hpp"
#include "records/results/order_results.hpp"

namespace velmora::invoices {

//! The refusal of an order that will not be invoiced (cancelled, returned,
//! undeliverable): the batches count it as skipped with its reason.
class OrderNotInvoiceable : public Error {
public:
    OrderNotInvoiceable(const std::string& text, const std::string& reason) : Error(text), reason_(reason) {}
    //! "sipariş iptal edilmiş (durum: Cancelled)".
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

//! " Faturası kesilmeyecek {} sipariş atlandı: {id} ({reason}), …." naming the first
//! five; the empty text for none.
std::string skipped_orders_summary(const std::vector<SkippedInvoiceOrder>& skipped);

//! The invoice row a draft inserts.
struct InvoiceDraft {
    std::string invoice_type;
    std::string status;
    std::string marketplace_submission_status;
    std::optional<std::string> provider_code;
    std::int64_t order_id = 0;
};

//! Throws "Sipariş id geçersiz." / "Fatura tipi boş olamaz.".
InvoiceDraft new_invoice_draft(std::int64_t order_id, const std::string& invoice_type,
                               const std::optional<std::string>& provider_code);

//! The provider code of the active provider account updated last (higher id on equal
//! stamps); none when there is none or its code is blank.
std::optional<std::string> active_invoice_provider_code(const db::Pool& pool);

//! Drafts the order's invoice. Refusals: "Sipariş bulunamadı.", "Bu sipariş için fatura
//! taslağı zaten var: #{}" (also when an overlapping draft wins), OrderNotInvoiceable
//! for an order whose marketplace status says it is cancelled, returned or undeliverable,
//! "Fatura taslağı oluşturulamaz. Eksik/hatalı alanlar: {}".
InvoiceStatusResult create_invoice_draft(const db::Pool& pool, std::int64_t order_id);

//! Drafts up to `limit` (clamped to 1..100) pending orders, oldest first; an order that
//! has an invoice already is skipped, and so is one that will not be invoiced (listed
//! with its reason, and not counted against the limit, so it never holds the orders
//! behind it); any other refusal ends the batch with its text.
InvoiceDraftBatchResult create_invoice_drafts_for_orders(const db::Pool& pool, std::int64_t limit);

//! `limit` clamped to 1..100, as every batch takes it.
std::int64_t clamp_batch_limit(std::int64_t limit);

}  // namespace velmora::invoices
