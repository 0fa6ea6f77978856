#include "core/marketplaces/order_amounts.hpp"

#include <cmath>

namespace velmora::marketplace {

namespace {

// Far beyond any order (10^15 kuruş), and far inside the 64-bit range.
constexpr double kKurusBound = 1e15;

}  // namespace

Kurus to_kurus(double amount) {
    if (std::isnan(amount)) return 0;
    const double kurus = std::round(amount * 100);
    return static_cast<Kurus>(std::clamp(kurus, -kKurusBound, kKurusBound));
}

double from_kurus(Kurus amount) { return static_cast<double>(amount) / 100; }

double round_money(double amount) { return from_kurus(to_kurus(amount)); }

double included_vat(double amount, double rate) {
    if (!(rate > 0)) return 0;
    const Kurus kurus = to_kurus(amount);
    return from_kurus(static_cast<Kurus>(std::llround(static_cast<double>(kurus) * rate / (100 + rate))));
}

LineMoney read_line_money(const LineMoneyInput& input) {
    const Kurus quantity = std::max<std::int64_t>(0, input.quantity);
    const bool has_unit = input.unit_price.has_value();
    const bool has_total = input.line_total.has_value();
    const Kurus unit = has_unit ? to_kurus(*input.unit_price) : 0;
    const Kurus total = has_total ? to_kurus(*input.line_total) : 0;
    Kurus discount = input.discount ? std::max<Kurus>(0, to_kurus(*input.discount)) : 0;
    LineMoney money;
    money.gross = std::max<Kurus>(0, has_unit ? unit * quantity : total + discount);
    if (has_total && has_unit && total >= 0 && total != money.gross - discount && total != money.gross) {
        // Any other total is the net the customer paid: below the gross it nets a discount
        // of the difference, above it the gross is the net and the discount.
        if (total < money.gross) {
            discount = money.gross - total;
        } else {
            money.gross = total + discount;
        }
    }
    money.discount = std::min(discount, money.gross);
    money.net = money.gross - money.discount;
    return money;
}

}  // namespace velmora::marketplace
