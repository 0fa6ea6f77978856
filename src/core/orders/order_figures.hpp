#pragma once
// What an order is invoiced on: the gross, discount and VAT of its open lines, summed in
// whole kuruş. A cancelled or returned line, or one of quantity 0, stays on the order but
// counts in none of its figures; the payable total is the gross less the discount, the
// sum of the open lines' net amounts.

#include <optional>
#include <vector>

#include "core/marketplaces/marketplace_records.hpp"
#include "core/marketplaces/order_amounts.hpp"
#include "core/orders/order_status.hpp"

namespace velmora::orders {

//! True for a line that goes on no invoice: closed by its own status, or of quantity 0.
template <typename Line>
bool is_left_out_line(const Line& line) {
    return line.quantity <= 0 || is_closed_line_status(line.line_status);
}

//! The invoiced figures of an order's open lines.
struct OpenLineFigures {
    double gross_total = 0;
    double discount_total = 0;
    double tax_total = 0;
    //! Whether the lines' own VAT amounts made `tax_total` (else the order's stands).
    bool lines_carry_tax = false;
};

//! The figures of the open lines (`line_total` the net amount, `discount_amount` the
//! discount, `tax_amount` the VAT), summed in kuruş; none for an order without lines.
template <typename Line>
std::optional<OpenLineFigures> open_line_figures(const std::vector<Line>& lines) {
    using marketplace::to_kurus;
    bool carry_tax = false;
    marketplace::Kurus gross = 0, discount = 0, tax = 0;
    for (const Line& line : lines) {
        if (is_left_out_line(line)) continue;
        carry_tax = carry_tax || line.tax_amount != 0 || (line.tax_rate && *line.tax_rate == 0);
        gross += to_kurus(line.line_total) + to_kurus(line.discount_amount);
        discount += to_kurus(line.discount_amount);
        tax += to_kurus(line.tax_amount);
    }
    if (lines.empty()) return std::nullopt;
    return OpenLineFigures{.gross_total = marketplace::from_kurus(gross),
                           .discount_total = marketplace::from_kurus(discount),
                           .tax_total = marketplace::from_kurus(tax),
                           .lines_carry_tax = carry_tax};
}

//! Makes `figures` those the order is invoiced on: the part of an order discount its
//! lines do not carry is shared over the billed lines first (a left-out line takes no
//! share, and its own discount goes with it); each open line with a VAT rate and no VAT
//! amount gets the VAT its net holds at that rate (VAT included, rounded once per line);
//! then the gross and discount are those of the open lines, and so is the VAT wherever a
//! line carries it (else the order's own VAT total stands). An order discount the lines
//! cannot carry stays out of the lines: the order's stated payable then disagrees with
//! them, and drafting stops there.
template <typename Line>
void settle_order_figures(OrderInvoiceFigures& figures, std::vector<Line>& lines) {
    marketplace::share_order_discount(figures.discount_total, lines,
                                      [](const Line& line) { return !is_left_out_line(line); });
    for (Line& line : lines)
        if (!is_left_out_line(line) && line.tax_amount == 0 && line.tax_rate && *line.tax_rate > 0 &&
            *line.tax_rate < 100)
            line.tax_amount = marketplace::included_vat(line.line_total, *line.tax_rate);
    const auto open = open_line_figures(lines);
    if (!open) return;
    figures.gross_total = open->gross_total;
    figures.discount_total = open->discount_total;
    if (open->lines_carry_tax) figures.tax_total = open->tax_total;
}

}  // namespace velmora::orders
