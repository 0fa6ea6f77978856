#pragma once
// The words of an order's `invoice_status`, its place in the invoicing flow. An order is
// born `pending` by its first import and only moves forward; the comparisons are exact.

#include <string_view>

namespace velmora::orders {

inline constexpr std::string_view kInvoicePending = "pending";
inline constexpr std::string_view kInvoiceDraftCreated = "draft_created";
inline constexpr std::string_view kInvoiceIssued = "issued";
inline constexpr std::string_view kInvoiceSubmitted = "submitted";

}  // namespace velmora::orders
