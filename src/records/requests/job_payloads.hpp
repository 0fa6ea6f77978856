#pragma once
// The payload records a job row carries as compact JSON text. Each is written in its
// declared field order and read back from the stored text with positions in the error
// texts (read_record_from_text).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/record.hpp"

namespace velmora {

//! `import_xml`: the XML source to import.
struct ImportJobPayload {
    std::int64_t source_id = 0;
};
VELMORA_RECORD(ImportJobPayload, source_id)

//! `publish_product`: the product and the marketplace to publish it on.
struct PublishProductJobPayload {
    std::int64_t product_id = 0;
    std::int64_t marketplace_id = 0;
};
VELMORA_RECORD(PublishProductJobPayload, product_id, marketplace_id)

//! The scope a price/stock job takes when its payload names none.
inline std::string default_sync_scope() { return "price_stock"; }

//! `sync_price_stock`: "stock_only" holds the prices; any other scope sends both.
struct SyncPriceStockJobPayload {
    std::int64_t product_id = 0;
    std::int64_t marketplace_id = 0;
    Defaulted<bool> force_stock_zero = false;
    Defaulted<std::string> scope = default_sync_scope();
};
VELMORA_RECORD(SyncPriceStockJobPayload, product_id, marketplace_id, force_stock_zero, scope)

//! A `sync_price_stock` payload that the user asked for: the same members, then the
//! action (`trigger`: "manual", "open_sale" or "close_sale"). Jobs queued automatically
//! after an import carry no trigger.
struct UserSyncPriceStockJobPayload : SyncPriceStockJobPayload {
    std::string trigger;
};
VELMORA_RECORD_EXTENDS(UserSyncPriceStockJobPayload, SyncPriceStockJobPayload, trigger)

//! The trigger of a `sync_price_stock` payload, read on its own (none when automatic).
struct SyncPriceStockTrigger {
    std::optional<std::string> trigger;
};
VELMORA_RECORD(SyncPriceStockTrigger, trigger)

//! `check_marketplace_batch`: the send whose marketplace batch is followed.
struct CheckMarketplaceBatchJobPayload {
    std::int64_t product_id = 0;
    std::int64_t marketplace_id = 0;
    std::string operation;
    std::string batch_request_id;
    std::int64_t check_count = 0;
};
VELMORA_RECORD(CheckMarketplaceBatchJobPayload, product_id, marketplace_id, operation, batch_request_id,
               check_count)

//! `read_trendyol_approvals`: the Trendyol products of one marketplace account waiting for
//! Trendyol's word. Without `product_ids` the due ones (or, with `every_waiting`, all that
//! wait); with them, those of them that wait, due or not.
struct ReadTrendyolApprovalsJobPayload {
    std::int64_t marketplace_id = 0;
    std::optional<std::vector<std::int64_t>> product_ids;
    Defaulted<bool> every_waiting = false;
};
VELMORA_RECORD(ReadTrendyolApprovalsJobPayload, marketplace_id, product_ids, every_waiting)

//! The four order-to-invoice workflow jobs: how many items each step takes at most.
struct OrdersInvoiceWorkflowJobPayload {
    std::int64_t limit = 0;
};
VELMORA_RECORD(OrdersInvoiceWorkflowJobPayload, limit)

}  // namespace velmora
