#pragma once
// The words of an order's `invoice_status`, its place in the invoicing flow, and what a
// marketplace's own status word says of an order or of one of its lines: open, awaiting
// payment, held for the seller's decision, or closed (never invoiced). The stems that
// decide it are listed once, in order_status.cpp.

#include <optional>
#include <string>
#include <string_view>

namespace velmora::orders {

inline constexpr std::string_view kInvoicePending = "pending";
inline constexpr std::string_view kInvoiceDraftCreated = "draft_created";
inline constexpr std::string_view kInvoiceIssued = "issued";
inline constexpr std::string_view kInvoiceSubmitted = "submitted";
//! A cancelled, returned or failed order without an issued invoice: never invoiced, and
//! counted in no waiting work.
inline constexpr std::string_view kInvoiceNotInvoiceable = "not_invoiceable";
//! An order whose payment the marketplace has not confirmed yet: no draft until it has.
inline constexpr std::string_view kInvoiceAwaitingPayment = "awaiting_payment";
//! A demo order an account in local order mode made, stored before such orders were
//! kept out: never invoiced.
inline constexpr std::string_view kInvoiceDemo = "demo";

//! What a marketplace status says, as `marketplace_orders.order_state` stores it.
enum class OrderState {
    Open,
    //! Payment not yet confirmed ("Awaiting", "pending_payment", "Ödeme Bekleniyor").
    AwaitingPayment,
    //! A request or a partial change the seller decides on ("İptal Talebi", "Cancel
    //! Requested", "Kısmi İade", "on-hold"): drafted, never issued by a batch.
    SellerDecision,
    //! Cancelled, returned, refunded, failed or undeliverable.
    Closed,
};

//! The stored word of a state: "open", "awaiting_payment", "seller_decision", "closed".
std::string_view order_state_word(OrderState state);
//! The state of a stored word; Open for any other text.
OrderState order_state_of_word(std::string_view word);

//! The state a status word says, on its Turkish-folded, trimmed text with everything but
//! letters and digits set aside (case, blanks, punctuation and "_" do not matter). A stem
//! counts only where a word begins, and a closing word only when no word beside it takes
//! it back ("İade Reddedildi", "Cancel Rejected" stay open). A request, a partial change or
//! a hold beside a closing word is the seller's call ("İptal Talebi", "Kısmi İade"); on
//! its own a request word says nothing ("Kargo Talebi Oluşturuldu").
OrderState order_state(std::string_view status);

//! The state of a stored order: its status word's, or the stored `order_state` (which
//! also closes an order whose every line is closed) when that says more.
OrderState stored_order_state(std::string_view status, std::string_view stored_word);

//! Why a stored order is not invoiced now: the closed reason ("sipariş iptal edilmiş
//! (durum: …)", "siparişin tüm kalemleri iptal/iade edilmiş") or the held one; none for an
//! open order.
std::optional<std::string> stored_order_reason(std::string_view status, std::string_view stored_word);

//! "iptal edilmiş", "iade edilmiş", "teslim edilememiş" or "bölünüp yeni paketlere
//! aktarılmış" (a replaced package) for a closing status; none for
//! any other.
std::optional<std::string_view> closed_order_state(std::string_view status);

//! "sipariş iptal edilmiş (durum: Cancelled)" for a closed status; none otherwise.
std::optional<std::string> closed_order_reason(std::string_view status);

//! "Ödeme onayı bekleniyor (durum: Awaiting)" or "satıcı kararı bekleniyor (durum: İptal
//! Talebi)" for the two held states; none otherwise.
std::optional<std::string> held_order_reason(std::string_view status);

//! The invoice status of an order without an issued invoice (`current` empty for a new
//! one): a closed order is never invoiced and a pending one whose payment is not confirmed
//! waits for it; an order open again goes back to its draft, or to pending. Any other
//! status stays as it is.
std::string_view waiting_invoice_status(OrderState state, bool has_draft, std::string_view current);

//! True when a line's own status closes it (a cancelled or returned line); such a line
//! stays on the order but goes on no invoice.
bool is_closed_line_status(const std::optional<std::string>& status);

}  // namespace velmora::orders
