#pragma once
// What the brand import needs of the marketplace side: the fetched Trendyol catalogue
// and the interface that fetches it, plus the check of a Trendyol account's catalogue
// settings that comes before every Trendyol catalogue refresh.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora {
class AppState;
}

namespace velmora::catalog {

//! One brand of a marketplace brand catalogue, as the marketplace sent it.
struct FetchedMarketplaceBrand {
    std::string marketplace_brand_id;
    std::string name;
};

//! One category of a marketplace catalogue, as the marketplace sent it.
struct FetchedMarketplaceCategory {
    std::string marketplace_category_id;
    std::optional<std::string> parent_category_id;
    std::string name;
    std::optional<std::string> full_path;
    bool is_leaf = false;
};

//! A marketplace catalogue as fetched: its marketplace, categories and brands in the
//! order sent, and the RFC 3339 UTC time taken when it arrived.
struct FetchedMarketplaceCatalog {
    std::int64_t marketplace_id = 0;
    std::string marketplace_name;
    std::vector<FetchedMarketplaceCategory> categories;
    std::vector<FetchedMarketplaceBrand> brands;
    std::string synced_at;
};

//! Fetches the catalogue of the active Trendyol marketplace through its most recently
//! updated active account; writes nothing. Failures are thrown as velmora::Error with
//! the user's text.
class TrendyolCatalogFetcher {
public:
    virtual ~TrendyolCatalogFetcher() = default;
    virtual FetchedMarketplaceCatalog fetch_trendyol_catalog(const AppState& state) const = 0;
};

//! Refuses a Trendyol account's catalogue settings unless they are a JSON object whose
//! `catalog_mode` is exactly "live" and whose `base_url` is a non-blank string: no text
//! or no JSON throws "Trendyol katalog ayarları bulunamadı.", anything else "Trendyol
//! kategori/marka güncellemesi için canlı katalog modu ve base URL gerekli.".
void require_trendyol_catalog_settings(const std::optional<std::string>& settings);

}  // namespace velmora::catalog
