#pragma once
// What a marketplace listing shows after a price/stock send.

#include <cstdint>
#include <string>

namespace velmora::jobs {

//! The lowest price and the stock sum of the items sent, the first item's currency and
//! "on_sale" or "not_on_sale".
struct MarketplaceLiveSnapshot {
    double sale_price = 0;
    std::int64_t stock_quantity = 0;
    std::string currency;
    std::string listing_status;
};

}  // namespace velmora::jobs
