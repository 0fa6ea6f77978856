#include "commands/marketplace_accounts.hpp"
#include "core/catalog/marketplace_catalog_search.hpp"
#include "core/database/known_ids.hpp"
#include "core/database/row_queries.hpp"
#include "core/marketplaces/credential_reference.hpp"
#include "core/marketplaces/marketplace_accounts.hpp"
#include "core/marketplaces/marketplace_adapter.hpp"
#include "platform/clock.hpp"

namespace velmora {

MarketplaceCatalogSyncResult sync_marketplace_catalog(const AppState& state, std::int64_t marketplace_id,
                                                      catalog::CatalogProgress& progress) {
    // One profile throughout: its scope, its rows, its credentials and its transaction.
    const ActiveCatalogLink active = state.active_catalog_link();
    ensure_catalog_scope_editable(active.catalog_scope);

    MarketplaceRow marketplace;
    std::optional<marketplace::ActiveMarketplaceAccount> account;
    {
        db::Connection connection = active.pool.acquire();
        known_ids::require(connection, known_ids::Kind::Marketplace, marketplace_id);
        marketplace = db::query_one_row<MarketplaceRow>(connection, R"sql(
            SELECT id, code, name, is_active FROM marketplaces WHERE id = ?
        )sql",
                                                        marketplace_id);
        account = marketplace::load_active_marketplace_account(connection, marketplace.id);
    }
    marketplace::MarketplaceAccountCredentialsRow adapter_row{.account_id = std::nullopt,
                                                              .code = marketplace.code,
                                                              .credentials_encrypted = std::nullopt,
                                                              .settings = std::nullopt,
                                                              .marketplace_id = marketplace.id};
    if (account) {
        adapter_row.account_id = account->id;
        adapter_row.credentials_encrypted = marketplace::resolve_marketplace_credentials(
            account->credentials_encrypted, active.profile_code, account->id);
        adapter_row.settings = account->settings;
    }
    const marketplace::MarketplaceAdapter& adapter = marketplace::adapter_for_code(marketplace.code);
    const marketplace::MarketplaceCatalog catalog = adapter.fetch_catalog(adapter_row);
    const std::string stamp = clock::now_rfc3339();

    db::Transaction tx = active.pool.begin_write();
    catalog::write_marketplace_categories(tx.connection(), marketplace.id, catalog.categories, stamp,
                                          progress);
    catalog::write_marketplace_brands(tx.connection(), marketplace.id, catalog.brands, stamp, progress);
    catalog::seed_default_leaf_attributes(tx.connection(), marketplace.id, catalog.categories, stamp,
                                          progress);
    tx.commit();

    return {.marketplace_id = marketplace.id,
            .marketplace_name = marketplace.name,
            .adapter_code = std::string(adapter.code()),
            .account_id = adapter_row.account_id,
            .category_count = catalog.categories.size(),
            .brand_count = catalog.brands.size(),
            .synced_at = stamp};
}

TrendyolCatalogSyncResult sync_trendyol_categories_to_local(const AppState& state,
                                                            const catalog::TrendyolCatalogFetcher& fetcher,
                                                            catalog::CatalogProgress& progress) {
    const ActiveCatalogLink active = state.active_catalog_link();
    ensure_catalog_scope_editable(active.catalog_scope);
    const catalog::TrendyolCatalogFetch fetched =
        fetcher.fetch_trendyol_catalog(active.pool, active.profile_code);

    db::Transaction tx = active.pool.begin_write();
    const auto& categories = fetched.catalog.categories;
    catalog::write_marketplace_categories(tx.connection(), fetched.marketplace.id, categories,
                                          fetched.synced_at, progress);
    catalog::write_local_category_tree(tx.connection(), categories, fetched.synced_at, progress);
    tx.commit();
    return {.marketplace_id = fetched.marketplace.id,
            .marketplace_name = fetched.marketplace.name,
            .category_count = categories.size(),
            .brand_count = 0,
            .synced_at = fetched.synced_at};
}

std::vector<MarketplaceCategoryRow> list_marketplace_categories(const AppState& state,
                                                                std::int64_t marketplace_id,
                                                                const std::optional<std::string>& query) {
    db::Connection connection = state.active_pool().acquire();
    const std::string folded = query ? catalog_search::folded_query(*query) : std::string();
    if (!folded.empty()) return catalog_search::search_categories(connection, marketplace_id, folded, 500);
    return db::query_rows<MarketplaceCategoryRow>(connection, R"sql(
        SELECT id, marketplace_id, marketplace_category_id, parent_category_id, name, full_path, is_leaf,
               last_synced_at
        FROM marketplace_categories WHERE marketplace_id = ?
        ORDER BY COALESCE(full_path, name), id LIMIT 500
    )sql",
                                                  marketplace_id);
}

}  // namespace velmora
