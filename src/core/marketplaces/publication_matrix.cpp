/*
 * Copies a product's sync record with one marketplace into a matrix cell whose account fields come
 * from a column row. Both overloads go through one template, which copies from a const record and
 * can move the text out of a temporary one. The builder sets the account part first, then looks
 * the record up by product and marketplace and copies it in if there is one.
 */
#include "core/marketplaces/publication_matrix.hpp"

#include <utility>

namespace velmora::marketplace {

namespace {

template <typename Sync>
void fill(MarketplacePublicationCell& cell, Sync&& sync) {
    // Each forward is only a cast, and each assignment takes a different member, so the fields
    // still to be read stay intact after earlier moves.
    cell.sync_id = sync.id;
    cell.external_product_id = std::forward<Sync>(sync).external_product_id;
    cell.marketplace_sale_price = sync.marketplace_sale_price;
    cell.marketplace_stock_quantity = sync.marketplace_stock_quantity;
    cell.marketplace_currency = std::forward<Sync>(sync).marketplace_currency;
    cell.marketplace_listing_status = std::forward<Sync>(sync).marketplace_listing_status;
    cell.marketplace_last_seen_at = std::forward<Sync>(sync).marketplace_last_seen_at;
    cell.is_managed = sync.is_managed;
    cell.last_publish_status = std::forward<Sync>(sync).last_publish_status;
    cell.last_publish_message = std::forward<Sync>(sync).last_publish_message;
    cell.last_published_at = std::forward<Sync>(sync).last_published_at;
    cell.last_price_stock_status = std::forward<Sync>(sync).last_price_stock_status;
    cell.last_price_stock_message = std::forward<Sync>(sync).last_price_stock_message;
    cell.last_price_stock_synced_at = std::forward<Sync>(sync).last_price_stock_synced_at;
    cell.updated_at = std::forward<Sync>(sync).updated_at;
    cell.sent_variant_count = sync.sent_variant_count;
    cell.accepted_variant_count = sync.accepted_variant_count;
    cell.refused_variant_count = sync.refused_variant_count;
    cell.awaiting_approval = sync.awaiting_approval;
    cell.rejection_reasons = std::forward<Sync>(sync).rejection_reasons;
    cell.approval_read_error = std::forward<Sync>(sync).approval_read_error;
    cell.approval_not_listed_at = std::forward<Sync>(sync).approval_not_listed_at;
    cell.approval_unanswered_since = std::forward<Sync>(sync).approval_unanswered_since;
}

}  // namespace

void fill_publication_matrix_cell(MarketplacePublicationCell& cell,
                                  const ProductMarketplaceSyncBriefRow& sync) {
    fill(cell, sync);
}

void fill_publication_matrix_cell(MarketplacePublicationCell& cell, ProductMarketplaceSyncBriefRow&& sync) {
    fill(cell, std::move(sync));
}

MarketplacePublicationCell build_publication_matrix_cell(std::int64_t product_id,
                                                         const MarketplaceAccountOptionRow& column,
                                                         const PublicationSyncMap& syncs) {
    MarketplacePublicationCell cell;
    // The cast assigns only the account part of the cell, so the sync fields keep their defaults.
    static_cast<MarketplaceAccountOptionRow&>(cell) = column;
    const auto found = syncs.find({product_id, column.marketplace_id});
    // The map is const, so the record is copied: accounts of the same marketplace find the same
    // entry, and each cell needs its own copy.
    if (found != syncs.end()) fill(cell, found->second);
    return cell;
}

}  // namespace velmora::marketplace
