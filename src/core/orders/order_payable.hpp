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

namespace velmora::orders {

//! The stored word of a seller's confirmation that the lines stand.
inline constexpr std::string_view kPayableLinesConfirmed = "lines";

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

//! "1.249,90 TL", "-200,00 EUR".
std::string money_text(double amount, std::string_view currency);

}  // namespace velmora::orders
