#pragma once
// Row records of the order tables as the order import and the invoice drafting read them,
// by column name.

#include <cstdint>
#include <optional>
#include <string>

#include "records/record.hpp"

namespace velmora {

//! An order's invoice figures: its number, buyer, addresses, currency and totals, as the
//! marketplace sends them, the order row keeps them and an invoice is made from them.
struct OrderInvoiceFigures {
    std::optional<std::string> order_number;
    std::optional<std::string> buyer_name;
    std::optional<std::string> buyer_tax_number;
    std::optional<std::string> buyer_email;
    std::optional<std::string> buyer_phone;
    std::optional<std::string> shipping_address;
    std::optional<std::string> billing_address;
    std::string currency;
    double gross_total = 0.0;
    double tax_total = 0.0;
    double discount_total = 0.0;
};
VELMORA_RECORD(OrderInvoiceFigures, order_number, buyer_name, buyer_tax_number, buyer_email, buyer_phone,
               shipping_address, billing_address, currency, gross_total, tax_total, discount_total)

//! One active account of an active marketplace, as the order import reads it.
struct OrderImportAccountRow {
    std::int64_t marketplace_id = 0;
    std::string marketplace_code;
    std::string marketplace_name;
    std::int64_t account_id = 0;
    std::string account_name;
    std::optional<std::string> credentials_encrypted;
    std::optional<std::string> settings;
};
VELMORA_RECORD(OrderImportAccountRow, marketplace_id, marketplace_code, marketplace_name, account_id,
               account_name, credentials_encrypted, settings)

//! What an order holds for its invoice: the buyer, addresses, currency, total and how many
//! of its lines there are and how many of them cannot go on an invoice.
struct OrderInvoiceReadinessRow {
    std::optional<std::string> buyer_name;
    std::optional<std::string> shipping_address;
    std::optional<std::string> billing_address;
    std::string currency;
    double gross_total = 0.0;
    std::int64_t item_count = 0;
    std::int64_t invalid_item_count = 0;
};
VELMORA_RECORD(OrderInvoiceReadinessRow, buyer_name, shipping_address, billing_address, currency, gross_total,
               item_count, invalid_item_count)

}  // namespace velmora
