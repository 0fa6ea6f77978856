#pragma once
// Results of the order and invoice commands.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/record.hpp"

namespace velmora {

//! An order the import passed over, and why; the other orders went on.
struct SkippedMarketplaceOrder {
    std::string marketplace_name;
    std::string account_name;
    std::string marketplace_order_id;
    std::string reason;
};
VELMORA_RECORD(SkippedMarketplaceOrder, marketplace_name, account_name, marketplace_order_id, reason)

//! An account whose orders the import did not store, and why: it failed, or its order
//! mode is local and it answers demo orders only.
struct OrderImportAccountNote {
    std::string marketplace_name;
    std::string account_name;
    std::string reason;
};
VELMORA_RECORD(OrderImportAccountNote, marketplace_name, account_name, reason)

//! An account the import did not read because its marketplace asked to leave it alone
//! (Retry-After); `held_until` (RFC 3339) is when requests may go again.
struct OrderImportHeldAccount {
    std::string marketplace_name;
    std::string account_name;
    std::string held_until;
};
VELMORA_RECORD(OrderImportHeldAccount, marketplace_name, account_name, held_until)

//! `import_marketplace_orders` and the `import_orders` job.
struct OrderImportResult {
    std::uint64_t marketplace_count = 0;
    std::uint64_t order_count = 0;
    std::uint64_t item_count = 0;
    std::string message;
    std::uint64_t skipped_order_count = 0;
    std::vector<SkippedMarketplaceOrder> skipped_orders;
    std::vector<OrderImportAccountNote> failed_accounts;
    std::vector<OrderImportAccountNote> demo_accounts;
    //! Accounts whose read ended before the marketplace's last page (the limit, or a
    //! later page that failed), with what was read; their orders read are stored.
    std::vector<OrderImportAccountNote> unfinished_accounts;
    //! Accounts not read because the marketplace asked to wait (each with `held_until`).
    std::vector<OrderImportHeldAccount> held_accounts;
};
VELMORA_RECORD(OrderImportResult, marketplace_count, order_count, item_count, message, skipped_order_count,
               skipped_orders, failed_accounts, demo_accounts, unfinished_accounts, held_accounts)

//! Payload of the `marketplace-orders-import-progress` event.
struct OrderImportProgress {
    std::string phase;
    std::string message;
    std::uint64_t current = 0;
    std::uint64_t total = 1;
    double percent = 0.0;
};
VELMORA_RECORD(OrderImportProgress, phase, message, current, total, percent)

//! One order of the overview's recent orders.
struct MarketplaceOrderListItem {
    std::int64_t id = 0;
    std::string marketplace_name;
    std::string marketplace_order_id;
    std::optional<std::string> order_number;
    std::string status;
    std::string invoice_status;
    double gross_total = 0.0;
    std::string currency;
    std::optional<std::string> ordered_at;
    std::string updated_at;
    std::int64_t item_count = 0;
    std::int64_t matched_item_count = 0;
    //! The order time as the marketplace wrote it when no form reads it (`ordered_at` is
    //! null then).
    std::optional<std::string> ordered_at_text;
    //! What the customer pays: the gross less the discounts, as the detail and the invoice.
    double payable_total = 0.0;
};
VELMORA_RECORD(MarketplaceOrderListItem, id, marketplace_name, marketplace_order_id, order_number, status,
               invoice_status, gross_total, currency, ordered_at, updated_at, item_count, matched_item_count,
               ordered_at_text, payable_total)

//! One invoice of the overview's recent invoices.
struct InvoiceListItem {
    std::int64_t id = 0;
    std::int64_t order_id = 0;
    std::string marketplace_name;
    std::string marketplace_order_id;
    std::optional<std::string> provider_code;
    std::string invoice_type;
    std::optional<std::string> invoice_number;
    std::string status;
    std::optional<std::string> marketplace_submission_status;
    std::optional<std::string> issued_at;
    std::string updated_at;
    //! What the marketplace reported on the order after its invoice (a return, a
    //! cancellation, other figures); null when nothing.
    std::optional<std::string> order_change_message;
    //! The order's total and its currency: the invoice's amount.
    double gross_total = 0.0;
    std::string currency;
    //! The document's https address as the seller gave it; none until given.
    std::optional<std::string> seller_document_url;
    //! What the invoice bills: its order's gross less the discounts.
    double payable_total = 0.0;
};
VELMORA_RECORD(InvoiceListItem, id, order_id, marketplace_name, marketplace_order_id, provider_code,
               invoice_type, invoice_number, status, marketplace_submission_status, issued_at, updated_at,
               order_change_message, gross_total, currency, seller_document_url, payable_total)

//! `orders_invoices_overview`.
struct OrdersInvoicesOverview {
    std::int64_t order_count = 0;
    std::int64_t pending_invoice_count = 0;
    std::int64_t invoice_count = 0;
    std::int64_t draft_invoice_count = 0;
    std::int64_t pending_marketplace_submission_count = 0;
    std::int64_t submitted_invoice_count = 0;
    std::vector<MarketplaceOrderListItem> recent_orders;
    std::vector<InvoiceListItem> recent_invoices;
};
VELMORA_RECORD(OrdersInvoicesOverview, order_count, pending_invoice_count, invoice_count, draft_invoice_count,
               pending_marketplace_submission_count, submitted_invoice_count, recent_orders, recent_invoices)

//! One line of an order.
struct MarketplaceOrderLine {
    std::int64_t id = 0;
    std::optional<std::int64_t> product_id;
    std::optional<std::int64_t> variant_id;
    std::optional<std::string> marketplace_line_id;
    std::optional<std::string> sku;
    std::optional<std::string> barcode;
    std::string product_name;
    std::int64_t quantity = 0;
    double unit_price = 0.0;
    std::optional<double> tax_rate;
    double tax_amount = 0.0;
    double line_total = 0.0;
    std::optional<std::string> matched_product_name;
    std::optional<std::string> matched_variant_sku;
    //! The line's own status word, and whether it closes the line (cancelled or
    //! returned: shown struck through, on no invoice).
    std::optional<std::string> line_status;
    bool line_closed = false;
    //! What was taken off the line's gross; `line_total` is its net amount.
    double discount_amount = 0.0;
};
VELMORA_RECORD(MarketplaceOrderLine, id, product_id, variant_id, marketplace_line_id, sku, barcode,
               product_name, quantity, unit_price, tax_rate, tax_amount, line_total, matched_product_name,
               matched_variant_sku, line_status, line_closed, discount_amount)

//! The header of `marketplace_order_detail`, read from the order row and its marketplace.
struct MarketplaceOrderHeader {
    std::int64_t id = 0;
    std::string marketplace_name;
    std::string marketplace_order_id;
    std::optional<std::string> order_number;
    std::string status;
    std::string invoice_status;
    std::optional<std::string> buyer_name;
    std::optional<std::string> buyer_email;
    std::optional<std::string> buyer_phone;
    std::optional<std::string> shipping_address;
    std::optional<std::string> billing_address;
    double gross_total = 0.0;
    double tax_total = 0.0;
    double discount_total = 0.0;
    std::string currency;
    std::optional<std::string> ordered_at;
    std::string updated_at;
};
VELMORA_RECORD(MarketplaceOrderHeader, id, marketplace_name, marketplace_order_id, order_number, status,
               invoice_status, buyer_name, buyer_email, buyer_phone, shipping_address, billing_address,
               gross_total, tax_total, discount_total, currency, ordered_at, updated_at)

//! `marketplace_order_detail`: the header, the lines, what the order lacks for an invoice
//! and, for an invoiced order, what a later import reported differently (null when
//! nothing); a total that is not finite is written as null.
//! `state_reason`: why the order is not invoiced now (closed, awaiting payment or held
//! for the seller's decision), null for an open order; `invoiced_total`: what an invoice
//! bills, the payable total of the open lines (their gross less their discount), with
//! the gross, discount and VAT it is made of beside it.
struct MarketplaceOrderDetail : MarketplaceOrderHeader {
    std::vector<MarketplaceOrderLine> items;
    std::vector<std::string> readiness_messages;
    std::optional<std::string> invoice_change_message;
    std::optional<std::string> state_reason;
    double invoiced_total = 0.0;
    double invoiced_gross_total = 0.0;
    double invoiced_discount_total = 0.0;
    double invoiced_tax_total = 0.0;
    //! What the order says its customer pays; null where it says nothing.
    std::optional<double> stated_payable;
    //! Why the lines and `stated_payable` make no invoice (both figures and the reason);
    //! null where they agree.
    std::optional<std::string> payable_disagreement;
    //! The seller confirmed the lines stand, so a draft is made of them.
    bool payable_confirmed = false;
};
VELMORA_RECORD_EXTENDS(MarketplaceOrderDetail, MarketplaceOrderHeader, items, readiness_messages,
                       invoice_change_message, state_reason, invoiced_total, invoiced_gross_total,
                       invoiced_discount_total, invoiced_tax_total, stated_payable, payable_disagreement,
                       payable_confirmed)

//! The state of one invoice after a draft or a marketplace submission.
struct InvoiceStatusResult {
    std::int64_t invoice_id = 0;
    std::int64_t order_id = 0;
    std::string status;
    std::string message;
};
VELMORA_RECORD(InvoiceStatusResult, invoice_id, order_id, status, message)

//! One issued invoice document.
struct InvoiceDocumentResult {
    std::int64_t invoice_id = 0;
    std::int64_t order_id = 0;
    std::string invoice_number;
    std::string document_url;
    std::string status;
    std::string message;
};
VELMORA_RECORD(InvoiceDocumentResult, invoice_id, order_id, invoice_number, document_url, status, message)

//! `set_invoice_document_link`: the address the invoice's link send now carries from the
//! seller; none once cleared.
struct InvoiceDocumentLinkResult {
    std::int64_t invoice_id = 0;
    std::optional<std::string> seller_document_url;
};
VELMORA_RECORD(InvoiceDocumentLinkResult, invoice_id, seller_document_url)

//! An order a drafting or issuing batch passed over because it will not be invoiced
//! (cancelled, returned, undeliverable), and why; `invoice_id` is its draft's, if any.
struct SkippedInvoiceOrder {
    std::int64_t order_id = 0;
    std::optional<std::int64_t> invoice_id;
    std::string marketplace_order_id;
    std::string reason;
};
VELMORA_RECORD(SkippedInvoiceOrder, order_id, invoice_id, marketplace_order_id, reason)

//! `create_invoice_drafts_for_pending_orders`. `skipped_count` counts the orders that
//! have an invoice already and those in `skipped_orders`.
struct InvoiceDraftBatchResult {
    std::uint64_t created_count = 0;
    std::uint64_t skipped_count = 0;
    std::string message;
    std::vector<InvoiceStatusResult> drafts;
    std::vector<SkippedInvoiceOrder> skipped_orders;
};
VELMORA_RECORD(InvoiceDraftBatchResult, created_count, skipped_count, message, drafts, skipped_orders)

//! `issue_draft_invoices`. `skipped_count` counts the invoices no longer drafts and those
//! in `skipped_orders`.
struct InvoiceIssueBatchResult {
    std::uint64_t issued_count = 0;
    std::uint64_t skipped_count = 0;
    std::string message;
    std::vector<InvoiceDocumentResult> invoices;
    std::vector<SkippedInvoiceOrder> skipped_orders;
};
VELMORA_RECORD(InvoiceIssueBatchResult, issued_count, skipped_count, message, invoices, skipped_orders)

//! `submit_issued_invoices_to_marketplace`.
//! `submitted_count` counts the links that reached a marketplace; the local previews of
//! accounts whose link send is not live are counted in `local_preview_count`, and both
//! are listed in `invoices` with their status.
struct InvoiceSubmitBatchResult {
    std::uint64_t submitted_count = 0;
    std::uint64_t skipped_count = 0;
    std::string message;
    std::vector<InvoiceStatusResult> invoices;
    std::uint64_t local_preview_count = 0;
    //! Each invoice the batch passed over (a link that cannot go, a closed order), and why.
    std::vector<SkippedInvoiceOrder> skipped_invoices;
};
VELMORA_RECORD(InvoiceSubmitBatchResult, submitted_count, skipped_count, message, invoices,
               local_preview_count, skipped_invoices)

}  // namespace velmora
