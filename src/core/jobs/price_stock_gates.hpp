#pragma once
// The gates in front of a marketplace price/stock job and its enqueueing: the listing must
// be under management, a product the marketplace does not list yet must have passed its
// latest readiness check (a listing it holds is updated whatever readiness says: readiness
// decides a create, not a price or a stock), and a job
// doing the same work that is still waiting to start is not queued again (one already
// running may have read the values it sends, so a change made meanwhile gets a job of its own).

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/database/connection.hpp"

namespace velmora::jobs {

// Why a user asked for the send; automatic sends (after an import) carry none.
inline constexpr std::string_view kTriggerManual = "manual";
inline constexpr std::string_view kTriggerOpenSale = "open_sale";
inline constexpr std::string_view kTriggerCloseSale = "close_sale";

//! Throws the management text when the product's listing on the marketplace was taken out
//! of management; a product never synced there counts as managed.
void ensure_marketplace_managed(db::Connection& connection, std::int64_t product_id,
                                std::int64_t marketplace_id);

//! The readiness gate of a price/stock send: none for a listing the marketplace already
//! holds (sent and taken, approved, or matched by the listed import); otherwise the newest
//! readiness check must have passed.
void ensure_price_stock_ready(db::Connection& connection, std::int64_t product_id,
                              std::int64_t marketplace_id);

//! What a price/stock job is asked to do.
struct PriceStockJobRequest {
    std::int64_t product_id = 0;
    std::int64_t marketplace_id = 0;
    std::string_view scope;
    bool force_stock_zero = false;
    std::string_view trigger;
    bool readiness_gate = true;
};

//! In one write transaction: the managed gate, the readiness gate when asked, then either
//! the id of a pending job of the same product, marketplace, scope and stock mode (whoever
//! queued it; an automatic one takes this request's trigger), or a new pending job
//! (priority 70, due now).
std::int64_t enqueue_price_stock_job(const db::Pool& pool, const PriceStockJobRequest& request);

}  // namespace velmora::jobs
