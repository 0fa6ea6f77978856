#pragma once
// The live read of the Trendyol catalogue that the two Trendyol catalogue commands build
// on: the active Trendyol marketplace, its newest active account with live catalogue
// settings, the account's credentials, and the adapter's catalogue. It writes nothing.

#include <string_view>

#include "core/catalog/brand_import.hpp"

namespace velmora::marketplace {

//! Throws, in this order: the driver's row-not-found text (no active "trendyol" row),
//! "Aktif Trendyol hesabı bulunamadı.", the texts of require_trendyol_catalog_settings,
//! those of resolve_marketplace_credentials, and the adapter's text unchanged.
catalog::TrendyolCatalogFetch fetch_trendyol_catalog(const db::Pool& pool, std::string_view profile_code);

//! The fetcher of the commands: fetch_trendyol_catalog above.
class LiveTrendyolCatalogFetcher final : public catalog::TrendyolCatalogFetcher {
public:
    catalog::TrendyolCatalogFetch fetch_trendyol_catalog(const db::Pool& pool,
                                                         std::string_view profile_code) const override {
        return marketplace::fetch_trendyol_catalog(pool, profile_code);
    }
};

}  // namespace velmora::marketplace
