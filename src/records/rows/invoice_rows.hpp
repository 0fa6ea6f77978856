#pragma once
// Row records of the invoice operations, read by column name: an invoice with its order
// for issuing or for sending its link, and the order lines an invoice carries. (The
// provider accounts' row is in job_rows.hpp.)

#include <cstdint>
#include <optional>
#include <string>

#include "records/record.hpp"
#include "records/rows/order_rows.hpp"

namespace velmora {

//! One invoice joined with its order, as issuing reads it.
struct InvoiceIssueRow : OrderInvoiceFigures {
    std::int64_t invoice_id = 0;
    std::int64_t order_id = 0;
    std::optional<std::string> provider_code;
    std::string invoice_type;
    std::string status;
    std::string marketplace_order_id;
};
VELMORA_RECORD_EXTENDS(InvoiceIssueRow, OrderInvoiceFigures, invoice_id, order_id, provider_code,
                       invoice_type, status, marketplace_order_id)

//! One order line as an invoice carries it.
struct InvoiceLineRow {
    std::optional<std::string> marketplace_line_id;
    std::optional<std::string> sku;
    std::optional<std::string> barcode;
    std::string product_name;
    std::int64_t quantity = 0;
    double unit_price = 0.0;
    std::optional<double> tax_rate;
    double tax_amount = 0.0;
    double line_total = 0.0;
    //! What was taken off the line's gross; `line_total` is its net amount.
    double discount_amount = 0.0;
};
VELMORA_RECORD(InvoiceLineRow, marketplace_line_id, sku, barcode, product_name, quantity, unit_price,
               tax_rate, tax_amount, line_total, discount_amount)

//! One invoice joined with its order, as sending its link reads it.
struct InvoiceSubmissionRow {
    std::int64_t invoice_id = 0;
    std::int64_t order_id = 0;
    std::int64_t marketplace_id = 0;
    std::string marketplace_code;
    std::string marketplace_order_id;
    std::optional<std::string> invoice_number;
    std::string status;
    //! The link the send carries: the one the seller gave, else the provider's.
    std::optional<std::string> document_url;
    std::optional<std::string> marketplace_submission_status;
};
VELMORA_RECORD(InvoiceSubmissionRow, invoice_id, order_id, marketplace_id, marketplace_code,
               marketplace_order_id, invoice_number, status, document_url, marketplace_submission_status)

}  // namespace velmora
