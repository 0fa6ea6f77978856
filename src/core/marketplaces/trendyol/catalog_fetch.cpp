/*
 * Reads the active marketplace row and its account from the database, checks the account's
 * settings, resolves its credentials and has the adapter fetch the catalogue. The connection lives
 * only in the inner block, so it is destroyed before those later steps and is not held during the
 * fetch.
 */
#include "core/marketplaces/trendyol/catalog_fetch.hpp"

#include "core/database/row_queries.hpp"
#include "core/marketplaces/account_key_state.hpp"
#include "core/marketplaces/credential_reference.hpp"
#include "core/marketplaces/marketplace_accounts.hpp"
#include "core/marketplaces/marketplace_adapter.hpp"
#include "platform/clock.hpp"
#include "platform/error.hpp"

namespace velmora::marketplace {

catalog::TrendyolCatalogFetch fetch_trendyol_catalog(const db::Pool& pool, std::string_view profile_code) {
    MarketplaceRow trendyol;
    std::optional<ActiveMarketplaceAccount> account;
    {
        db::Connection connection = pool.acquire();
        trendyol = db::query_one_row<MarketplaceRow>(connection, R"sql(
            SELECT id, code, name, is_active FROM marketplaces WHERE code = 'trendyol' AND is_active = 1 LIMIT
            1
        )sql");
        account = load_active_marketplace_account(connection, trendyol.id);
    }
    if (!account) throw Error("Aktif Trendyol hesabı bulunamadı.");
    catalog::require_trendyol_catalog_settings(account->settings);
    const MarketplaceAccountCredentialsRow adapter_row{
        .account_id = account->id,
        .code = trendyol.code,
        .credentials_encrypted =
            resolve_marketplace_credentials(account->credentials_encrypted, profile_code, account->id),
        .settings = account->settings,
        .marketplace_id = trendyol.id};
    // The fetch runs inside watch_account_key under this account's id; calling the adapter
    // directly would bypass that watch.
    MarketplaceCatalog catalog = watch_account_key(pool, account->id, kKeyRoadCatalogSync, [&] {
        return adapter_for_code("trendyol").fetch_catalog(adapter_row);
    });
    // The clock is read after the fetch has returned, so the stamp marks its end, not its start.
    return {std::move(trendyol), std::move(catalog), clock::now_rfc3339()};
}

}  // namespace velmora::marketplace
