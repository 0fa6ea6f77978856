#include "core/marketplaces/publication_matrix.hpp"

namespace velmora::marketplace {

MarketplacePublicationCell build_publication_matrix_cell(std::int64_t product_id,
                                                         const MarketplaceAccountOptionRow& column,
                                                         const PublicationSyncMap& syncs) {
    MarketplacePublicationCell cell;
    static_cast<MarketplaceAccountOptionRow&>(cell) = column;
    const auto found = syncs.find({product_id, column.marketplace_id});
    if (found == syncs.end()) return cell;
    const ProductMarketplaceSyncBriefRow& sync = found->second;
    cell.sync_id = sync.id;
    cell.external_product_id = sync.external_product_id;
    cell.marketplace_sale_price = sync.marketplace_sale_price;
    cell.marketplace_stock_quantity = sync.marketplace_stock_quantity;
    cell.marketplace_currency = sync.marketplace_currency;
    cell.marketplace_listing_status = sync.marketplace_listing_status;
    cell.marketplace_last_seen_at = sync.marketplace_last_seen_at;
    cell.is_managed = sync.is_managed;
    cell.last_publish_status = sync.last_publish_status;
    cell.last_publish_message = sync.last_publish_message;
    cell.last_published_at = sync.last_published_at;
    cell.last_price_stock_status = sync.last_price_stock_status;
    cell.last_price_stock_message = sync.last_price_stock_message;
    cell.last_price_stock_synced_at = sync.last_price_stock_synced_at;
    cell.updated_at = sync.updated_at;
    return cell;
}

}  // namespace velmora::marketplace
