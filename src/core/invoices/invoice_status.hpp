#pragma once
// The status words of orders and invoices, compared exactly (case-sensitive).
//
// An order moves pending -> draft_created -> issued -> submitted. Its invoice is born
// `draft`, is claimed `issuing` while its provider works and then holds the provider's
// status (`issued` for the built-in provider). The link's submission status moves from
// not_submitted (NULL reads the same) or failed to `sending` while the marketplace is
// called, then to `submitted`, `failed`, `local_preview` when the account's link send is
// not live and nothing reached the marketplace, or `unknown` when the send timed out or
// was cut off (also by the end of the process) and may have reached it: such a link is
// sent again only when the user confirms it.

#include <string_view>

namespace velmora::invoices {

// `invoice_status` of `marketplace_orders`.
inline constexpr std::string_view kOrderPending = "pending";
inline constexpr std::string_view kOrderDraftCreated = "draft_created";
inline constexpr std::string_view kOrderIssued = "issued";
inline constexpr std::string_view kOrderSubmitted = "submitted";

// `status` of `invoices`.
inline constexpr std::string_view kInvoiceDraft = "draft";
inline constexpr std::string_view kInvoiceIssuing = "issuing";
inline constexpr std::string_view kInvoiceIssued = "issued";

// `marketplace_submission_status` of `invoices`.
inline constexpr std::string_view kNotSubmitted = "not_submitted";
inline constexpr std::string_view kSending = "sending";
inline constexpr std::string_view kSubmitted = "submitted";
inline constexpr std::string_view kSubmissionFailed = "failed";
inline constexpr std::string_view kLocalPreview = "local_preview";
inline constexpr std::string_view kOutcomeUnknown = "unknown";

//! The invoice type of every draft.
inline constexpr std::string_view kEArsiv = "e_arsiv";

}  // namespace velmora::invoices
