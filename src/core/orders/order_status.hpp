#pragma once
// The words of an order's `invoice_status`, its place in the invoicing flow, and the
// marketplace statuses of an order that is never invoiced. An order is born `pending` by
// its first import and only moves forward; the comparisons of `invoice_status` are exact.

#include <optional>
#include <string>
#include <string_view>

namespace velmora::orders {

inline constexpr std::string_view kInvoicePending = "pending";
inline constexpr std::string_view kInvoiceDraftCreated = "draft_created";
inline constexpr std::string_view kInvoiceIssued = "issued";
inline constexpr std::string_view kInvoiceSubmitted = "submitted";

//! What a marketplace status says of a sale that will not be invoiced: "iptal edilmiş",
//! "iade edilmiş" or "teslim edilememiş" (Trendyol's Cancelled, Returned, UnDelivered,
//! UnSupplied; the generic "cancelled", "canceled", "refunded", "undeliverable"; their
//! Turkish forms "İptal Edildi", "İade Edildi", "Teslim Edilemedi", "Tedarik Edilemedi").
//! Compared with letter case, Turkish letters and blanks, "_" and "-" set aside; none for
//! any other status.
std::optional<std::string_view> closed_order_state(std::string_view status);

//! "sipariş iptal edilmiş (durum: Cancelled)" for a closed order's status; none otherwise.
std::optional<std::string> closed_order_reason(std::string_view status);

}  // namespace velmora::orders
