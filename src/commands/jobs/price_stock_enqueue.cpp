// The user's price/stock requests for one product and marketplace: an update of its
// current price and stock, opening its sale and closing it. Each queues one
// `sync_price_stock` job behind the managed gate (and, but for closing, the readiness
// gate); a job of the same work still waiting to start is answered instead of a new one.

#include "commands/jobs/job_commands.hpp"
#include "commands/known_entities.hpp"
#include "core/jobs/job_table.hpp"
#include "core/jobs/price_stock_gates.hpp"

namespace velmora {

namespace {

JobRow queue(const AppState& state, jobs::PriceStockJobRequest request) {
    require_known_product_and_marketplace(state, request.product_id, request.marketplace_id);
    const db::Pool pool = state.active_pool();
    return jobs::get_job(pool, jobs::enqueue_price_stock_job(pool, request));
}

}  // namespace

JobRow enqueue_sync_price_stock(const AppState& state, std::int64_t product_id, std::int64_t marketplace_id) {
    return queue(state, {product_id, marketplace_id, "price_stock", false, jobs::kTriggerManual, true});
}

JobRow enqueue_open_marketplace_product_sale(const AppState& state, std::int64_t product_id,
                                             std::int64_t marketplace_id) {
    return queue(state, {product_id, marketplace_id, "price_stock", false, jobs::kTriggerOpenSale, true});
}

JobRow enqueue_close_marketplace_product_sale(const AppState& state, std::int64_t product_id,
                                              std::int64_t marketplace_id) {
    return queue(state, {product_id, marketplace_id, "stock_only", true, jobs::kTriggerCloseSale, false});
}

}  // namespace velmora
