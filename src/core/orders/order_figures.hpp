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
//! discount, `tax_amount` the VAT), summed in kuruş; none when no line is left out and
//! none carries a discount, so the order's own figures stand.
template <typename Line>
std::optional<OpenLineFigures> open_line_figures(const std::vector<Line>& lines) {
    using marketplace::to_kurus;
    bool counts = false;
    bool carry_tax = false;
    marketplace::Kurus gross = 0, discount = 0, tax = 0;
    for (const Line& line : lines) {
        const bool left_out = is_left_out_line(line);
        counts = counts || left_out || line.discount_amount != 0;
        carry_tax = carry_tax || line.tax_amount != 0;
        if (left_out) continue;
        gross += to_kurus(line.line_total) + to_kurus(line.discount_amount);
        discount += to_kurus(line.discount_amount);
        tax += to_kurus(line.tax_amount);
    }
    if (!counts || lines.empty()) return std::nullopt;
    return OpenLineFigures{.gross_total = marketplace::from_kurus(gross),
                           .discount_total = marketplace::from_kurus(discount),
                           .tax_total = marketplace::from_kurus(tax),
                           .lines_carry_tax = carry_tax};
}

//! Makes `figures` those the order is invoiced on: the part of an order discount its
//! lines do not carry is shared over the billed lines first (a left-out line takes no
//! share, and its own discount goes with it); then, with a left-out or discounted line,
//! the gross, discount and (when the lines carry VAT) VAT of the open lines.
template <typename Line>
void settle_order_figures(OrderInvoiceFigures& figures, std::vector<Line>& lines) {
    marketplace::share_order_discount(figures.discount_total, lines,
                                      [](const Line& line) { return !is_left_out_line(line); });
    // Lines that all name their VAT rate carry the VAT their nets hold, rounded once each.
    const auto rated = [](const Line& line) {
        return line.tax_rate && *line.tax_rate >= 0 && *line.tax_rate < 100;
    };
    bool all_rated = false;
    for (const Line& line : lines) {
        if (is_left_out_line(line)) continue;
        all_rated = rated(line);
        if (!all_rated) break;
    }
    if (all_rated)
        for (Line& line : lines)
            if (!is_left_out_line(line) && line.tax_amount == 0 && *line.tax_rate > 0)
                line.tax_amount = marketplace::included_vat(line.line_total, *line.tax_rate);
    const auto open = open_line_figures(lines);
    if (!open) return;
    figures.gross_total = open->gross_total;
    figures.discount_total = open->discount_total;
    if (open->lines_carry_tax) figures.tax_total = open->tax_total;
}

}  // namespace velmora::orders
