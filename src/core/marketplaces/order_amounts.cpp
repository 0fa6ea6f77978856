#include "core/marketplaces/order_amounts.hpp"

#include <cmath>

namespace velmora::marketplace {

double round_money(double amount) { return std::round(amount * 100) / 100; }

double included_vat(double amount, double rate) { return round_money(amount * rate / (100 + rate)); }

}  // namespace velmora::marketplace
