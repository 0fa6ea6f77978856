#pragma once
// Whether an order's lines agree with what the order says its customer pays. An invoice
// is made of the lines (net of their own and the order's discounts); where the order
// states a payable total (`totalPrice`, `payableAmount`, `grandTotal`, …, else its stated
// gross less its stated discount) that differs from the lines' by more than one kuruş a
// line, or one below zero, no draft is made until the seller confirms the lines stand.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/database/connection.hpp"
#include "core/orders/order_figures.hpp"

namespace velmora::orders {

//! The stored words of a seller's confirmation: the lines stand, or what the order says
//! is paid (the lines then carry the difference as an order discount).
inline constexpr std::string_view kPayableLinesConfirmed = "lines";
inline constexpr std::string_view kPayableStatedConfirmed = "stated";

//! Both figures and why they do not make an invoice.
struct PayableDisagreement {
    double lines_payable = 0;
    double stated_payable = 0;
    //! "kalemlerin net toplamı 300,00 TL, siparişin bildirdiği ödenecek tutar -200,00 TL
    //! (ödenecek tutar sıfırın altında)".
    std::string reason;
};

//! None where the order states no payable, or the two agree within one kuruş per line: the
//! open lines' payable, or that with the nets of its closed lines (`closed_net`, `closed`
//! lines), as a marketplace may state a package's total before a line of it was cancelled.
std::optional<PayableDisagreement> payable_disagreement(double lines_payable, std::optional<double> stated,
                                                        std::int64_t open_lines, std::string_view currency,
                                                        double closed_net = 0, std::int64_t closed = 0);

//! A stored order's check: its settled figures against its stored stated payable, and
//! whether the seller confirmed the lines.
struct StoredPayableCheck {
    std::optional<PayableDisagreement> disagreement;
    bool confirmed = false;
};
StoredPayableCheck stored_payable_check(db::Connection& connection, std::int64_t order_id);

//! Makes settled `figures` and `lines` carry what the order says is paid, where the seller
//! confirmed it stands: the part of the lines' payable above it is shared over the open
//! lines as an order discount, in whole kuruş. False, nothing changed, where the stated
//! payable is below zero or above the lines' (no line can carry more than it is).
template <typename Line>
bool settle_to_stated(OrderInvoiceFigures& figures, std::vector<Line>& lines, double stated) {
    using marketplace::to_kurus;
    const marketplace::Kurus payable = to_kurus(figures.gross_total) - to_kurus(figures.discount_total);
    const marketplace::Kurus said = to_kurus(stated);
    if (said < 0 || said > payable) return false;
    figures.discount_total = marketplace::from_kurus(to_kurus(figures.discount_total) + payable - said);
    settle_order_figures(figures, lines);
    return true;
}

//! "1.249,90 TL", "-200,00 EUR".
std::string money_text(double amount, std::string_view currency);

}  // namespace velmora::orders
