#pragma once
// Bodies of the publication commands: the matrix of products against marketplace
// accounts, the sync-record listings, the management switch of a listing, and the
// variant links of an account with their removal. Each takes the active profile's pool
// once, at its start; failures are thrown as velmora::Error with the text the user sees.

#include <cstdint>
#include <vector>

#include "core/app_state.hpp"
#include "records/requests/marketplace_requests.hpp"
#include "records/rows/job_rows.hpp"
#include "records/rows/publication_rows.hpp"
#include "records/rows/shared_rows.hpp"

namespace velmora {

//! `list_marketplace_publication_matrix`: one column per active account with stored
//! credentials; the catalogue's products the search finds and whose cells pass the status
//! filter, most recently changed first, one page of them (200 at most) with one cell per
//! product and column from the product's sync record with the column's marketplace; the
//! figures over every product the search finds.
MarketplacePublicationMatrix list_marketplace_publication_matrix(
    const AppState& state, const std::optional<PublicationMatrixRequest>& request = std::nullopt);

//! `count_failed_publications`: the publications whose last send was refused in whole or
//! in part, and those the marketplace rejected after taking them, for the dashboard's
//! critical figures (the matrix's "Hatalı gönderim" counts the same records).
FailedPublicationCounts count_failed_publications(const AppState& state);

//! `list_marketplace_publish_syncs`: the publish records of one marketplace, optionally
//! of one publish status (any letter case), newest first, 1 to 500 rows (100 by default).
std::vector<PublishSyncRow> list_marketplace_publish_syncs(const AppState& state,
                                                           const ListMarketplacePublishSyncsRequest& request);

//! `list_product_marketplace_syncs`: the product's 50 most recently changed sync records.
std::vector<ProductMarketplaceSyncRow> list_product_marketplace_syncs(const AppState& state,
                                                                      std::int64_t product_id);

//! `update_product_marketplace_management`: takes the listing in or out of management
//! with a note (a default one when blank) and answers the record as it now stands.
ProductMarketplaceSyncRow update_product_marketplace_management(
    const AppState& state, const UpdateProductMarketplaceManagementRequest& request);

//! `list_marketplace_variant_links`: the links the account sees (its own and those of no
//! account on its marketplace), newest first, at most 500.
std::vector<MarketplaceVariantLinkRow> list_marketplace_variant_links(
    const AppState& state, const ListMarketplaceVariantLinksRequest& request);

//! `delete_marketplace_variant_link`: removes one link that belongs to an account and
//! answers the links that account still sees. The product's sync record stays.
std::vector<MarketplaceVariantLinkRow> delete_marketplace_variant_link(
    const AppState& state, const DeleteMarketplaceVariantLinkRequest& request);

//! `refresh_trendyol_approvals`: queues a read of Trendyol's word, due at once, on the
//! account's chosen products (none: every one) that wait for it; answers the job.
JobRow refresh_trendyol_approvals(const AppState& state, const RefreshTrendyolApprovalsRequest& request);

}  // namespace velmora
