#pragma once
// The money rules of an order's lines: amounts in cents rounded half away from zero, VAT
// as the share a VAT-inclusive amount holds, and an order discount given only as a total
// shared over the lines by their amounts.

#include <algorithm>
#include <vector>

namespace velmora::marketplace {

//! `amount` rounded to cents, halves away from zero (1.005 is 1.01 only where the double
//! holds it above the half).
double round_money(double amount);

//! The VAT a VAT-inclusive `amount` holds at `rate` percent, in cents: 1,049.90 at 20 %
//! holds 174.98.
double included_vat(double amount, double rate);

//! An order discount the answer gives only as `discount_total`, with no line naming a
//! discount of its own, is shared over the lines by their amounts (in cents, the rest of
//! the rounding on the largest line): each line's `line_total` becomes its net amount,
//! `unit_price` its unit share and `discount_amount` its share. Nothing for a discount
//! larger than the lines' sum.
template <typename Line>
void share_order_discount(double discount_total, std::vector<Line>& lines) {
    const double discount = round_money(discount_total);
    if (!(discount > 0) || lines.empty()) return;
    double sum = 0;
    for (const Line& line : lines) {
        if (line.discount_amount != 0) return;
        sum += line.line_total;
    }
    if (!(sum > 0) || discount > round_money(sum)) return;
    const auto largest = std::max_element(
        lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.line_total < b.line_total; });
    double shared = 0;
    for (auto at = lines.begin(); at != lines.end(); ++at) {
        if (at == largest) continue;
        at->discount_amount = round_money(discount * at->line_total / sum);
        shared += at->discount_amount;
    }
    largest->discount_amount = round_money(discount - shared);
    for (Line& line : lines) {
        if (line.discount_amount == 0) continue;
        line.line_total = round_money(line.line_total - line.discount_amount);
        line.unit_price = line.line_total / static_cast<double>(line.quantity > 1 ? line.quantity : 1);
    }
}

}  // namespace velmora::marketplace
