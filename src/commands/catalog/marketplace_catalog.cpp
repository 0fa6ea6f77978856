/*
 * Answers the list requests for marketplaces, brands, category attributes and attribute values
 * from the active profile's database, and copies fetched Trendyol brands into it. The lists only
 * read. Brand and value lists take an optional search text, which is folded first; when nothing is
 * left after folding, they fall back to a plain SQL list in name order. The brand sync is the one
 * writer here: it checks the scope, fetches, and only then opens a write transaction.
 */
#include "commands/catalog.hpp"
#include "core/catalog/catalog_keys.hpp"
#include "core/catalog/catalog_writes.hpp"
#include "core/catalog/marketplace_catalog_search.hpp"
#include "core/catalog/marketplace_catalog_writes.hpp"
#include "core/database/row_queries.hpp"
#include "platform/text.hpp"

namespace velmora {

using db::query_rows;

std::vector<MarketplaceRow> list_marketplaces(const AppState& state) {
    return query_rows<MarketplaceRow>(
        state.active_pool(),
        R"sql(SELECT id, code, name, is_active FROM marketplaces WHERE is_active = 1 ORDER BY name)sql");
}

std::vector<MarketplaceBrandRow> list_marketplace_brands(const AppState& state, std::int64_t marketplace_id,
                                                         const std::optional<std::string>& query) {
    // The same connection serves both branches, the text search and the plain list.
    db::Connection connection = state.active_pool().acquire();
    // A missing query and one that folds to nothing both give an empty string, so both lead to the
    // plain list below.
    const std::string folded = query ? catalog_search::folded_query(*query) : std::string();
    // The limit of 500 matches the LIMIT of the plain list; change the two together.
    if (!folded.empty()) return catalog_search::search_brands(connection, marketplace_id, folded, 500);
    // The id after the name settles the order of equal names, so the cut at 500 rows falls at the
    // same place on each call over unchanged data.
    return query_rows<MarketplaceBrandRow>(connection,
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
    // Required attributes come first, and within each group the variant attributes lead; name and
    // id order the rest. No LIMIT applies, so a category's whole set is returned.
    return query_rows<MarketplaceCategoryAttributeRow>(state.active_pool(),
                                                       R"sql(
                                                           SELECT id, marketplace_id, marketplace_category_id,
                                                           marketplace_attribute_id, name, is_required,
                                                           is_variant_attribute, allows_custom_value,
                                                           last_synced_at, origin
                                                           FROM marketplace_category_attributes
                                                           WHERE marketplace_id = ? AND
                                                           marketplace_category_id = ?
                                                           ORDER BY is_required DESC, is_variant_attribute
                                                           DESC, name, id
                                                       )sql",
                                                       marketplace_id, marketplace_category_id);
}

std::vector<MarketplaceAttributeValueRow> list_marketplace_attribute_values(
    const AppState& state, std::int64_t marketplace_id, const std::string& marketplace_attribute_id,
    const std::optional<std::string>& query) {
    // Caps the searched list only. The plain list below has its own literal LIMIT 500, which must
    // be kept equal by hand.
    constexpr std::size_t kListed = 500;
    const std::string folded = query ? catalog_search::folded_query(*query) : std::string();
    if (folded.empty())
        return query_rows<MarketplaceAttributeValueRow>(state.active_pool(),
                                                        R"sql(
                                                        SELECT id, marketplace_id, marketplace_attribute_id,
                                                        marketplace_value_id, value_name, normalized_value
                                                        FROM marketplace_attribute_values
                                                        WHERE marketplace_id = ? AND marketplace_attribute_id
                                                        = ? ORDER BY value_name, id LIMIT 500
                                                    )sql",
                                                        marketplace_id, marketplace_attribute_id);
    // One attribute holds at most a few thousand values: all of them are searched, folded
    // as Turkish text, those starting with the text first, then those holding it.
    std::vector<MarketplaceAttributeValueRow> all =
        query_rows<MarketplaceAttributeValueRow>(state.active_pool(), R"sql(
            SELECT id, marketplace_id, marketplace_attribute_id, marketplace_value_id, value_name, normalized_value
            FROM marketplace_attribute_values WHERE marketplace_id = ? AND marketplace_attribute_id = ?
            ORDER BY value_name, id
        )sql",
                                                 marketplace_id, marketplace_attribute_id);
    // Two buckets rank the matches without a second sort: rows are visited in the query's
    // value_name, id order, so each bucket keeps that order.
    std::vector<MarketplaceAttributeValueRow> starting;
    std::vector<MarketplaceAttributeValueRow> holding;
    for (MarketplaceAttributeValueRow& row : all) {
        // The stored name goes through trimming and Turkish folding before the comparison, because
        // the search text is already folded; comparing it with the raw name would miss names that
        // differ only in case.
        const std::string name = text::fold_turkish(text::trim(row.value_name));
        // With the folded text "mavi", a name folding to "mavi" gives 0 and goes to the first
        // bucket, "koyu mavi" gives 5 and goes to the second, and a name without it gives npos and
        // is dropped.
        const std::size_t at = name.find(folded);
        if (at == 0) {
            // Rows are moved out of the full list, which is not read again after this loop.
            starting.push_back(std::move(row));
        } else if (at != std::string::npos) {
            holding.push_back(std::move(row));
        }
    }
    for (MarketplaceAttributeValueRow& row : holding) starting.push_back(std::move(row));
    // The cut comes after joining, so it drops the weaker matches first: 480 starting and 60
    // holding rows make 540, of which all 480 and the first 20 holding ones stay.
    if (starting.size() > kListed) starting.resize(kListed);
    return starting;
}

TrendyolCatalogSyncResult sync_trendyol_brands_to_local(const AppState& state,
                                                        const catalog::TrendyolCatalogFetcher& fetcher) {
    // One profile throughout: its scope, its account and its transaction.
    const ActiveCatalogLink active = state.active_catalog_link();
    // Checked before the fetch, so a scope that may not be edited ends the call before anything is
    // requested or written.
    ensure_catalog_scope_editable(active.catalog_scope);
    // The fetch finishes before the write transaction begins, so the transaction is not held open
    // while the catalogue is being collected.
    const catalog::TrendyolCatalogFetch fetched =
        fetcher.fetch_trendyol_catalog(active.pool, active.profile_code);
    const auto& brands = fetched.catalog.brands;
    // Marketplace brands and local brands are written on this one transaction and take effect
    // together at the commit.
    db::Transaction tx = active.pool.begin_write();
    // The writer takes a progress object; its contents are not read here.
    catalog::CatalogProgress progress;
    catalog::write_marketplace_brands(tx.connection(), fetched.marketplace.id, brands, fetched.synced_at,
                                      progress);
    // Each fetched brand is also saved as a local brand, by name alone, with the same sync time as
    // its marketplace row.
    for (const marketplace::MarketplaceCatalogBrand& brand : brands) {
        catalog::save_local_brand_row(tx.connection(), brand.name, fetched.synced_at);
    }
    tx.commit();
    // The brand figure is the number fetched, not the number of rows that were new or changed.
    return TrendyolCatalogSyncResult{fetched.marketplace.id, fetched.marketplace.name, 0, brands.size(),
                                     fetched.synced_at};
}

}  // namespace velmora
