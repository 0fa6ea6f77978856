#pragma once
// A price or stock the seller changes by hand on a listed variant is a price/stock change
// like one an import finds: recorded, and queued for the marketplaces it is listed on as
// its source's price/stock policy says.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/database/connection.hpp"

namespace velmora {

//! One side of a variant's price and stock.
struct PriceStockSide {
    std::optional<double> sale_price;
    std::int64_t stock_quantity = 0;
    std::string currency;
};

//! What became of a hand change: the change row, if one was recorded, and the jobs queued.
struct HandPriceStockChange {
    std::optional<std::int64_t> change_id;
    std::uint64_t queued_jobs = 0;
};

//! Inside the caller's write transaction: when `before` and `after` differ in price side or
//! stock and the product is listed on some marketplace, records a pending change and queues
//! a `sync_price_stock` job per listed marketplace under the policy of the product's source
//! (a product of no source: price and stock), marking the change queued; under
//! "report_only", or for a price change under "stock_only", the change stays pending.
HandPriceStockChange record_hand_price_stock_change(db::Connection& connection, std::int64_t product_id,
                                                    std::int64_t variant_id, const PriceStockSide& before,
                                                    const PriceStockSide& after, const std::string& now);

}  // namespace velmora
