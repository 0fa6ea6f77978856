#pragma once
// What an order is invoiced on: the gross, discount and VAT of its open lines. A
// cancelled or returned line stays on the order but counts in none of its figures; the
// payable total is the gross less the discount, the sum of the open lines' net amounts.

#include <optional>
#include <vector>

#include "core/marketplaces/marketplace_records.hpp"
#include "core/marketplaces/order_amounts.hpp"
#include "core/orders/order_status.hpp"

namespace velmora::orders {

//! The invoiced figures of an order's open lines.
struct OpenLineFigures {
    double gross_total = 0;
    double discount_total = 0;
    double tax_total = 0;
    //! Whether the lines' own VAT amounts made `tax_total` (else the order's stands).
    bool lines_carry_tax = false;
};

//! The figures of the open lines (`line_total` the net amount, `discount_amount` the
//! discount, `tax_amount` the VAT, `line_status` the word that may close a line), summed
//! in cents; none when no line is closed and none carries a discount, so the order's own
//! figures stand.
template <typename Line>
std::optional<OpenLineFigures> open_line_figures(const std::vector<Line>& lines) {
    bool counts = false;
    OpenLineFigures figures;
    for (const Line& line : lines) {
        const bool closed = is_closed_line_status(line.line_status);
        counts = counts || closed || line.discount_amount != 0;
        figures.lines_carry_tax = figures.lines_carry_tax || line.tax_amount != 0;
        if (closed) continue;
        figures.gross_total += line.line_total + line.discount_amount;
        figures.discount_total += line.discount_amount;
        figures.tax_total += line.tax_amount;
    }
    if (!counts || lines.empty()) return std::nullopt;
    figures.gross_total = marketplace::round_money(figures.gross_total);
    figures.discount_total = marketplace::round_money(figures.discount_total);
    figures.tax_total = marketplace::round_money(figures.tax_total);
    return figures;
}

//! Makes `figures` those the order is invoiced on: an order discount given only as a
//! total is shared over `lines` first; then, with a closed or discounted line, the gross,
//! discount and (when the lines carry VAT) VAT of the open lines.
template <typename Line>
void settle_order_figures(OrderInvoiceFigures& figures, std::vector<Line>& lines) {
    marketplace::share_order_discount(figures.discount_total, lines);
    const auto open = open_line_figures(lines);
    if (!open) return;
    figures.gross_total = open->gross_total;
    figures.discount_total = open->discount_total;
    if (open->lines_carry_tax) figures.tax_total = open->tax_total;
}

}  // namespace velmora::orders
