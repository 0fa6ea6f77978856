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
//! formatter writes it, from any form `time_text::read_time` reads (a text without a
//! zone is Türkiye's local time); none for none and for a text no form reads.
std::optional<std::string> order_time_rfc3339(const std::optional<std::string>& text);

//! One order; its lines are the first array among `lines_path`, "items", "lines" and
//! "orderLines". Throws the text of the first missing required value.
NormalizedMarketplaceOrder normalize_marketplace_order(const Json& order, const std::string& lines_path);

//! Every element of an order array, in order; an element that cannot be read stands in
//! the list with its `unreadable_reason`, so the others are still read.
std::vector<NormalizedMarketplaceOrder> normalize_marketplace_orders(const Json& orders,
                                                                     const std::string& lines_path);

}  // namespace velmora::marketplace
