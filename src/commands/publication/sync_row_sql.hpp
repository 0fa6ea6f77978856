#pragma once
// The SELECT list of a `ProductMarketplaceSyncRow` (alias `pms` for the sync record,
// joined to its marketplace); callers append their WHERE, ORDER and LIMIT.

#include <string_view>

namespace velmora {

inline constexpr std::string_view kProductMarketplaceSyncSelect = R"sql(
    SELECT pms.id, pms.product_id, pms.marketplace_id, m.name AS marketplace_name, pms.marketplace_code,
           pms.external_product_id, pms.marketplace_sale_price, pms.marketplace_stock_quantity,
           pms.marketplace_currency, pms.marketplace_listing_status, pms.marketplace_last_seen_at,
           pms.is_managed, pms.management_note, pms.management_updated_at, pms.last_publish_status,
           pms.last_publish_message, pms.last_published_at, pms.last_publish_batch_id,
           pms.last_publish_batch_status, pms.last_publish_batch_checked_at, pms.last_price_stock_status,
           pms.last_price_stock_message, pms.last_price_stock_synced_at, pms.last_price_stock_batch_id,
           pms.last_price_stock_batch_status, pms.last_price_stock_batch_checked_at, pms.updated_at,
           CASE WHEN pms.marketplace_rejected_at IS NOT NULL
             THEN COALESCE(pms.marketplace_rejection_reasons, '[]') END AS rejection_reasons
    FROM product_marketplace_syncs pms JOIN marketplaces m ON m.id = pms.marketplace_id
)sql";

}  // namespace velmora
