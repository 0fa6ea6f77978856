#include <unordered_map>

#include "commands/catalog.hpp"
#include "commands/catalog/catalog_sql.hpp"
#include "core/catalog/catalog_keys.hpp"
#include "core/catalog/catalog_writes.hpp"

namespace velmora {

using catalog_sql::query_rows;

std::vector<MarketplaceRow> list_marketplaces(const AppState& state) {
    return query_rows<MarketplaceRow>(
        state.active_pool(),
        R"sql(SELECT id, code, name, is_active FROM marketplaces WHERE is_active = 1 ORDER BY name)sql");
}

std::vector<MarketplaceBrandRow> list_marketplace_brands(const AppState& state, std::int64_t marketplace_id) {
    return query_rows<MarketplaceBrandRow>(state.active_pool(),
                                           R"sql(
                                               SELECT id, marketplace_id, marketplace_brand_id, name,
                                               normalized_name, is_active, last_synced_at
                                               FROM marketplace_brands WHERE marketplace_id = ?
                                               AND is_active = 1 ORDER BY name, id LIMIT 500
                                           )sql",
                                           marketplace_id);
}

std::vector<MarketplaceCategoryAttributeRow> list_marketplace_category_attributes(
    const AppState& state, std::int64_t marketplace_id, const std::string& marketplace_category_id) {
    return query_rows<MarketplaceCategoryAttributeRow>(state.active_pool(),
                                                       R"sql(
                                                           SELECT id, marketplace_id, marketplace_category_id,
                                                           marketplace_attribute_id, name, is_required,
                                                           is_variant_attribute, allows_custom_value,
                                                           last_synced_at FROM marketplace_category_attributes
                                                           WHERE marketplace_id = ? AND
                                                           marketplace_category_id = ?
                                                           ORDER BY is_required DESC, is_variant_attribute
                                                           DESC, name, id
                                                       )sql",
                                                       marketplace_id, marketplace_category_id);
}

std::vector<MarketplaceAttributeValueRow> list_marketplace_attribute_values(
    const AppState& state, std::int64_t marketplace_id, const std::string& marketplace_attribute_id) {
    return query_rows<MarketplaceAttributeValueRow>(state.active_pool(),
                                                    R"sql(
                                                        SELECT id, marketplace_id, marketplace_attribute_id,
                                                        marketplace_value_id, value_name, normalized_value
                                                        FROM marketplace_attribute_values
                                                        WHERE marketplace_id = ? AND marketplace_attribute_id
                                                        = ? ORDER BY value_name, id LIMIT 500
                                                    )sql",
                                                    marketplace_id, marketplace_attribute_id);
}

TrendyolCatalogSyncResult sync_trendyol_brands_to_local(const AppState& state,
                                                        const catalog::TrendyolCatalogFetcher& fetcher) {
    ensure_catalog_editable(state);
    const catalog::FetchedMarketplaceCatalog fetched = fetcher.fetch_trendyol_catalog(state);
    const db::Pool pool = state.active_pool();
    db::Transaction tx = pool.begin_write();
    db::Connection& connection = tx.connection();
    // The marketplace's rows by its brand identifier, read once: the table has no index
    // on the identifier, and a lookup per brand would scan the marketplace's rows each time.
    std::unordered_map<std::string, std::int64_t> known;
    {
        db::Statement stmt = connection.prepare(
            R"sql(
                SELECT id, marketplace_brand_id FROM marketplace_brands WHERE marketplace_id = ? ORDER BY id
            )sql");
        stmt.bind_all(fetched.marketplace_id);
        while (stmt.step()) known.try_emplace(stmt.column_text(1), stmt.column_int64(0));
    }
    for (const catalog::FetchedMarketplaceBrand& brand : fetched.brands) {
        const std::string key = catalog::local_brand_key(brand.name);
        const auto found = known.find(brand.marketplace_brand_id);
        if (found != known.end()) {
            connection.execute(
                R"sql(
                    UPDATE marketplace_brands SET name = ?, normalized_name = ?, is_active = 1, last_synced_at
                    = ? WHERE id = ?
                )sql",
                brand.name, key, fetched.synced_at, found->second);
        } else {
            connection.execute(
                R"sql(
                    INSERT INTO marketplace_brands (marketplace_id, marketplace_brand_id, name,
                    normalized_name, is_active, last_synced_at) VALUES (?, ?, ?, ?, 1, ?)
                )sql",
                fetched.marketplace_id, brand.marketplace_brand_id, brand.name, key, fetched.synced_at);
            known.emplace(brand.marketplace_brand_id, connection.last_insert_rowid());
        }
    }
    for (const catalog::FetchedMarketplaceBrand& brand : fetched.brands) {
        catalog::save_local_brand_row(connection, brand.name, fetched.synced_at);
    }
    tx.commit();
    return TrendyolCatalogSyncResult{fetched.marketplace_id, fetched.marketplace_name, 0,
                                     fetched.brands.size(), fetched.synced_at};
}

}  // namespace velmora
