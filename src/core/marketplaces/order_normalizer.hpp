#pragma once
// Turns one order object of a marketplace's order answer into the marketplace-neutral
// `NormalizedMarketplaceOrder`: every field through a fixed alias list, defaults for
// status, currency and totals; the order key, and each line's name and price, required.

#include <string>
#include <vector>

#include "core/marketplaces/answer_readers.hpp"

namespace velmora::marketplace {

//! One order; its lines are the first array among `lines_path`, "items", "lines" and
//! "orderLines". Throws the text of the first missing required value.
NormalizedMarketplaceOrder normalize_marketplace_order(const Json& order, const std::string& lines_path);

//! Every element of an order array, in order; the first failing element fails the list.
std::vector<NormalizedMarketplaceOrder> normalize_marketplace_orders(const Json& orders,
                                                                     const std::string& lines_path);

}  // namespace velmora::marketplace
