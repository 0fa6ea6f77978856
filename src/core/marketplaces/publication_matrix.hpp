#pragma once
// The cells of the publication matrix: what one product's sync record with a marketplace
// holds, shown under each account of that marketplace.

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "records/rows/publication_rows.hpp"

namespace velmora::marketplace {

//! A sync record's owner: a product and a marketplace (never an account).
struct ProductMarketplaceKey {
    std::int64_t product_id = 0;
    std::int64_t marketplace_id = 0;
    bool operator==(const ProductMarketplaceKey&) const = default;
};

struct ProductMarketplaceKeyHash {
    std::size_t operator()(const ProductMarketplaceKey& key) const noexcept {
        const std::size_t a = std::hash<std::int64_t>{}(key.product_id);
        return a ^
               (std::hash<std::int64_t>{}(key.marketplace_id) + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    }
};

//! The sync records of the matrix's products, at most one per product and marketplace.
using PublicationSyncMap =
    std::unordered_map<ProductMarketplaceKey, ProductMarketplaceSyncBriefRow, ProductMarketplaceKeyHash>;

//! Writes the sync record's fields into the cell; its account fields stay.
void fill_publication_matrix_cell(MarketplacePublicationCell& cell,
                                  const ProductMarketplaceSyncBriefRow& sync);
void fill_publication_matrix_cell(MarketplacePublicationCell& cell, ProductMarketplaceSyncBriefRow&& sync);

//! The column's account fields, then the product's sync record for the column's
//! marketplace as it stands; without one every sync field is none and `is_managed` is 1.
MarketplacePublicationCell build_publication_matrix_cell(std::int64_t product_id,
                                                         const MarketplaceAccountOptionRow& column,
                                                         const PublicationSyncMap& syncs);

}  // namespace velmora::marketplace
