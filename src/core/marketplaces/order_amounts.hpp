#pragma once
// The money rules of an order's lines, in whole kuruş (the smallest unit of the currency,
// integers): an amount read from an answer becomes kuruş once, rounded half away from
// zero; VAT is the share a VAT-inclusive amount holds, rounded once per line; and an
// order discount is shared over the lines only for the part the lines do not already
// carry, so no discount is counted twice and no share turns a line negative.

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <optional>
#include <vector>

namespace velmora::marketplace {

using Kurus = std::int64_t;

//! `amount` in kuruş, halves away from zero; 0 for NaN, clamped far outside any order.
Kurus to_kurus(double amount);
//! Kuruş back to the decimal amount the records store.
double from_kurus(Kurus amount);

//! `amount` rounded to kuruş, halves away from zero.
double round_money(double amount);

//! The VAT a VAT-inclusive `amount` holds at `rate` percent, in kuruş rounded once:
//! 1,049.90 at 20 % holds 174.98.
double included_vat(double amount, double rate);

//! One line's money as an answer gives it: its unit price, quantity, own discount and
//! total, any of which may be missing.
struct LineMoneyInput {
    std::optional<double> unit_price;
    std::int64_t quantity = 1;
    std::optional<double> discount;
    std::optional<double> line_total;
};

//! A line's gross, own discount and net, in kuruş: net = gross − discount, none negative.
struct LineMoney {
    Kurus gross = 0;
    Kurus discount = 0;
    Kurus net = 0;
};

//! Reads a line's money by one rule. The gross is unit × quantity (else the total plus
//! the discount). A total equal to the gross less the discount already nets it, and is
//! kept; a total equal to the gross is the gross, and the discount comes off it; any other
//! total is the net the customer paid (below the gross, the difference is the line's
//! discount). A discount never exceeds the gross.
LineMoney read_line_money(const LineMoneyInput& input);

//! Shares an order discount over `lines` for the part their own discounts do not carry
//! (every line's own discount counts, a line not billed keeps its own and takes it along):
//! the billed lines (`is_billed`) get the rest in proportion to their net amounts, in whole
//! kuruş, the last kuruş by the largest remainders, each share at most the line's net.
//! Each line's `line_total` becomes its net, `discount_amount` its discount and
//! `unit_price` its unit share in whole kuruş; a line with a VAT rate gets the VAT its new
//! net holds.
//! Nothing for a rest larger than the lines' nets.
template <typename Line, typename IsBilled>
void share_order_discount(double discount_total, std::vector<Line>& lines, IsBilled&& is_billed) {
    std::vector<Line*> open;
    Kurus carried = 0;
    Kurus nets = 0;
    for (Line& line : lines) {
        carried += std::max<Kurus>(0, to_kurus(line.discount_amount));
        if (!is_billed(line)) continue;
        open.push_back(&line);
        nets += std::max<Kurus>(0, to_kurus(line.line_total));
    }
    const Kurus rest = to_kurus(discount_total) - carried;
    if (rest <= 0 || open.empty() || nets <= 0 || rest > nets) return;
    std::vector<Kurus> shares(open.size());
    std::vector<__int128> remainders(open.size());
    Kurus given = 0;
    for (std::size_t i = 0; i < open.size(); ++i) {
        const __int128 scaled =
            static_cast<__int128>(rest) * std::max<Kurus>(0, to_kurus(open[i]->line_total));
        shares[i] = static_cast<Kurus>(scaled / nets);
        remainders[i] = scaled % nets;
        given += shares[i];
    }
    std::vector<std::size_t> order(open.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return remainders[a] > remainders[b]; });
    for (std::size_t k = 0; given < rest && k < order.size(); ++k, ++given) ++shares[order[k]];
    for (std::size_t i = 0; i < open.size(); ++i) {
        if (shares[i] == 0) continue;
        Line& line = *open[i];
        const Kurus net = to_kurus(line.line_total) - shares[i];
        line.line_total = from_kurus(net);
        line.discount_amount = from_kurus(to_kurus(line.discount_amount) + shares[i]);
        line.unit_price =
            round_money(line.line_total / static_cast<double>(line.quantity > 1 ? line.quantity : 1));
        if (line.tax_rate && *line.tax_rate > 0 && *line.tax_rate < 100)
            line.tax_amount = included_vat(line.line_total, *line.tax_rate);
    }
}

}  // namespace velmora::marketplace
