#pragma once
// The amounts of Trendyol's order packages as its getShipmentPackages answer gives them.
// A line's amounts are per unit: the gross before discounts (`lineGrossAmount`, earlier
// `amount`), the seller's and Trendyol's discounts (`lineSellerDiscount` and
// `lineTyDiscount`, earlier `discount` and `tyDiscount`) and the net the customer paid
// (`lineUnitPrice`, earlier `price`; gross less both discounts). Prices include VAT and a
// line names its rate only (`vatRate`, earlier `vatBaseAmount`).

#include <string>

#include "core/marketplaces/answer_readers.hpp"
#include "core/marketplaces/marketplace_adapter.hpp"

namespace velmora::marketplace {

//! Reads the amounts of every package of `packages` (the answer's array, whose elements
//! `orders` holds in the same order) into its order: each line's `line_total` is its net
//! times its quantity, `unit_price` its net, `discount_amount` its discount; the package's
//! gross and discount totals where it gives them, and each line's VAT is the share its net
//! holds. A package discount no line carries is shared where the order is settled, over
//! the lines that are billed.
void read_trendyol_package_amounts(const Json& packages, const std::string& items_path, OrderList& orders);

}  // namespace velmora::marketplace
