#pragma once
// Turns one order object of a marketplace's order answer into the marketplace-neutral
// `NormalizedMarketplaceOrder`: every field through a fixed alias list, defaults for
// status, currency and totals; the order key, and each line's name and price, required.

#include <optional>
#include <string>
#include <vector>

#include "core/marketplaces/answer_readers.hpp"

namespace velmora::marketplace {

//! An order time in the one form the schema stores, RFC 3339 in UTC as the system's
//! formatter writes it: from the digits of epoch milliseconds (up to 13 digits) or from a
//! date text the system's parser reads (an offset is turned into UTC, a text without one
//! is taken as UTC, a date alone as its midnight), years 1900 to 2199; surrounding white
//! space is dropped. Any other text is kept as given, and none stays none.
std::optional<std::string> order_time_rfc3339(const std::optional<std::string>& text);

//! One order; its lines are the first array among `lines_path`, "items", "lines" and
//! "orderLines". Throws the text of the first missing required value.
NormalizedMarketplaceOrder normalize_marketplace_order(const Json& order, const std::string& lines_path);

//! Every element of an order array, in order; the first failing element fails the list.
std::vector<NormalizedMarketplaceOrder> normalize_marketplace_orders(const Json& orders,
                                                                     const std::string& lines_path);

}  // namespace velmora::marketplace
