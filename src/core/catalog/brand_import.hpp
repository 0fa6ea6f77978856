#pragma once
// What the brand import needs of the marketplace side: the fetched Trendyol catalogue
// and the interface that fetches it, plus the check of a Trendyol account's catalogue
// settings that comes before every Trendyol catalogue refresh.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/connection.hpp"
#include "records/results/marketplace_catalog.hpp"
#include "records/rows/catalog_rows.hpp"

namespace velmora::catalog {

//! A Trendyol catalogue as fetched: the marketplace row, its categories and brands in
//! the order the adapter gave them, and the RFC 3339 UTC time taken when it arrived.
struct TrendyolCatalogFetch {
    MarketplaceRow marketplace;
    marketplace::MarketplaceCatalog catalog;
    std::string synced_at;
};

//! Fetches the catalogue of the active Trendyol marketplace of a profile's database
//! (`pool`, the profile's `profile_code`) through its most recently updated active
//! account; writes nothing. Failures are thrown as velmora::Error with the user's text.
class TrendyolCatalogFetcher {
public:
    virtual ~TrendyolCatalogFetcher() = default;
    virtual TrendyolCatalogFetch fetch_trendyol_catalog(const db::Pool& pool,
                                                        std::string_view profile_code) const = 0;
};

//! Refuses a Trendyol account's catalogue settings unless they are a JSON object whose
//! `catalog_mode` is exactly "live" and whose `base_url` is a non-blank string: no text
//! or no JSON throws "Trendyol katalog ayarları bulunamadı.", anything else "Trendyol
//! kategori/marka güncellemesi için canlı katalog modu ve base URL gerekli.".
void require_trendyol_catalog_settings(const std::optional<std::string>& settings);

}  // namespace velmora::catalog
