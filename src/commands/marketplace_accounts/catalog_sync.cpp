/*
 * Brings a marketplace's categories, brands and category attributes into the active profile's
 * database, and reads the stored categories back for listing. A refresh has two phases: everything
 * is fetched first, through the marketplace's adapter or a Trendyol fetcher, and then one write
 * transaction stores the result under a single time stamp. A fetch that throws therefore leaves
 * the stored catalogue as it was. Connections taken here for short reads are given back before the
 * adapter is called, so a slow marketplace does not hold one.
 */
#include <algorithm>
#include <set>

#include "commands/marketplace_accounts.hpp"
#include "core/catalog/marketplace_attribute_writes.hpp"
#include "core/catalog/marketplace_catalog_search.hpp"
#include "core/database/known_ids.hpp"
#include "core/database/row_queries.hpp"
#include "core/marketplaces/account_key_state.hpp"
#include "core/marketplaces/credential_reference.hpp"
#include "core/marketplaces/marketplace_accounts.hpp"
#include "core/marketplaces/marketplace_adapter.hpp"
#include "platform/clock.hpp"

namespace velmora {

namespace {

// The marketplace row picks the adapter by its code, and the account row is what that adapter is
// called with. The account part is filled even without an active account; an empty account_id
// marks that case.
struct MarketplaceWithAccount {
    MarketplaceRow marketplace;
    marketplace::MarketplaceAccountCredentialsRow account;
};

// The marketplace and its newest active account as its adapter takes it, credentials
// resolved; without an active account the record carries no settings.
MarketplaceWithAccount load_marketplace_account(const ActiveCatalogLink& active,
                                                std::int64_t marketplace_id) {
    MarketplaceRow marketplace;
    std::optional<marketplace::ActiveMarketplaceAccount> account;
    {
        // The connection ends with this block: resolving the credentials further down may go to
        // the credential store, which can be slow.
        db::Connection connection = active.pool.acquire();
        known_ids::require(connection, known_ids::Kind::Marketplace, marketplace_id);
        marketplace = db::query_one_row<MarketplaceRow>(connection, R"sql(
            SELECT id, code, name, is_active FROM marketplaces WHERE id = ?
        )sql",
                                                        marketplace_id);
        account = marketplace::load_active_marketplace_account(connection, marketplace.id);
    }
    // The code and marketplace id are set either way; the three optional fields stay empty unless
    // an active account fills them below.
    marketplace::MarketplaceAccountCredentialsRow adapter_row{.account_id = std::nullopt,
                                                              .code = marketplace.code,
                                                              .credentials_encrypted = std::nullopt,
                                                              .settings = std::nullopt,
                                                              .marketplace_id = marketplace.id};
    if (account) {
        adapter_row.account_id = account->id;
        // The stored value may be only a reference to a credential store entry, and entries are
        // named by profile and account, hence the two extra arguments.
        adapter_row.credentials_encrypted = marketplace::resolve_marketplace_credentials(
            account->credentials_encrypted, active.profile_code, account->id);
        adapter_row.settings = account->settings;
    }
    return {std::move(marketplace), std::move(adapter_row)};
}

// Holds one category's fetched attributes until the transaction, so that the comparison with the
// stored rows and the write work from the same read.
struct MappedCategoryAttributes {
    std::string category_id;
    marketplace::MarketplaceCategoryAttributes attributes;
};

// The attributes of every mapped category that is a leaf of the fetched catalogue, read
// one category after another before anything is written.
std::vector<MappedCategoryAttributes> read_mapped_category_attributes(
    const db::Pool& pool, const marketplace::MarketplaceAdapter& adapter,
    const marketplace::MarketplaceAccountCredentialsRow& account,
    const marketplace::MarketplaceCatalog& catalog, catalog::CatalogProgress& progress) {
    std::vector<std::string> mapped;
    {
        // Given back before the loop below, which makes one adapter call per category.
        db::Connection connection = pool.acquire();
        mapped = catalog::mapped_marketplace_categories(connection, account.marketplace_id);
    }
    std::set<std::string> leaves;
    for (const marketplace::MarketplaceCatalogCategory& category : catalog.categories)
        if (category.is_leaf) leaves.insert(category.marketplace_category_id);
    // With A, B and C mapped and only A and C still leaves, B is dropped here: it is not asked
    // for, and the progress total becomes 2.
    std::erase_if(mapped, [&](const std::string& id) { return !leaves.contains(id); });

    std::vector<MappedCategoryAttributes> read;
    std::uint64_t done = 0;
    for (const std::string& id : mapped) {
        // Reports the number finished before each fetch. Two categories give 0 of 2 and 1 of 2
        // here, then 2 of 2 after the loop; with nothing mapped, the call after the loop alone
        // reports 0 of 0.
        progress.step("attributes", done++, mapped.size());
        // An empty answer leaves the category out of the result, so the sync neither compares nor
        // writes its attributes. It still counts as done, which lets the progress reach its total.
        if (auto attributes = adapter.fetch_category_attributes(account, id))
            read.push_back({id, std::move(*attributes)});
    }
    progress.step("attributes", done, mapped.size());
    return read;
}

// The required attribute ids the profile keeps for a category from the marketplace itself.
std::set<std::string> stored_required_attributes(db::Connection& connection, std::int64_t marketplace_id,
                                                 const std::string& category_id) {
    // Rows of another origin do not count: a built-in default is no requirement the marketplace
    // had set before.
    db::Statement stmt = connection.prepare(R"sql(
        SELECT marketplace_attribute_id FROM marketplace_category_attributes
        WHERE marketplace_id = ? AND marketplace_category_id = ? AND is_required = 1 AND origin = 'marketplace'
    )sql");
    stmt.bind_all(marketplace_id, category_id);
    std::set<std::string> ids;
    while (stmt.step()) ids.insert(stmt.column_text(0));
    return ids;
}

// The full paths of the categories whose required attributes the read changed: one
// required now that was not, or no longer required. A category read for the first time
// changed nothing the seller had.
std::vector<std::string> changed_required_categories(db::Connection& connection, std::int64_t marketplace_id,
                                                     const std::vector<MappedCategoryAttributes>& read,
                                                     const marketplace::MarketplaceCatalog& catalog) {
    std::vector<std::string> changed;
    for (const MappedCategoryAttributes& category : read) {
        const std::set<std::string> before =
            stored_required_attributes(connection, marketplace_id, category.category_id);
        // An empty set can mean two things: the category was stored with nothing required, or it
        // was never stored. The count tells them apart. With stored rows, an attribute that is
        // required now gets reported below; with none, this is a first read and is skipped.
        if (before.empty() && connection.query_int64(R"sql(
                SELECT COUNT(*) FROM marketplace_category_attributes
                WHERE marketplace_id = ? AND marketplace_category_id = ? AND origin = 'marketplace'
            )sql",
                                                     marketplace_id, category.category_id) == 0)
            continue;
        std::set<std::string> now;
        for (const auto& attribute : category.attributes)
            if (attribute.is_required) now.insert(attribute.marketplace_attribute_id);
        // Sets of ids are compared, so neither the order nor a change among optional attributes
        // matters. Stored {1, 2} against fetched {1, 3} is reported, {2, 1} against {1, 2} is not.
        if (now == before) continue;
        const auto named =
            std::find_if(catalog.categories.begin(), catalog.categories.end(),
                         [&](const auto& c) { return c.marketplace_category_id == category.category_id; });
        // Falls back to the id when the catalogue lacks the category or gives it no path, so the
        // entry still names it.
        changed.push_back(named != catalog.categories.end() && !named->full_path.empty()
                              ? named->full_path
                              : category.category_id);
    }
    return changed;
}

}  // namespace

// Refreshes the attributes of a single category without a full sync. It returns quietly, with the
// stored attributes untouched, when the adapter lists none for this account, when the category is
// not stored as a leaf, or when the fetch answers nothing.
void refresh_category_attributes(const AppState& state, std::int64_t marketplace_id,
                                 const std::string& marketplace_category_id) {
    const ActiveCatalogLink active = state.active_catalog_link();
    const auto [marketplace, account] = load_marketplace_account(active, marketplace_id);
    const marketplace::MarketplaceAdapter& adapter = marketplace::adapter_for_code(marketplace.code);
    if (!adapter.lists_category_attributes(account)) return;
    {
        db::Connection connection = active.pool.acquire();
        // Looks at the stored categories, not at a fresh catalogue, so a category has to be synced
        // before its attributes can be refreshed.
        const std::int64_t leaf = connection.query_int64(R"sql(
            SELECT COUNT(*) FROM marketplace_categories
            WHERE marketplace_id = ? AND marketplace_category_id = ? AND is_leaf = 1
        )sql",
                                                         marketplace.id, marketplace_category_id);
        if (leaf == 0) return;
    }
    auto attributes = marketplace::watch_account_key(
        active.pool, account.account_id, marketplace::kKeyRoadCategoryAttributes,
        [&] { return adapter.fetch_category_attributes(account, marketplace_category_id); });
    if (!attributes) return;
    const std::string stamp = clock::now_rfc3339();
    db::Transaction tx = active.pool.begin_write();
    // Takes no category: the defaults are removed for the marketplace as a whole. Sharing the
    // transaction with the write below means a failed write brings them back.
    catalog::remove_default_attributes(tx.connection(), marketplace.id);
    catalog::write_category_attributes(tx.connection(), marketplace.id, marketplace_category_id, *attributes,
                                       stamp);
    tx.commit();
}

MarketplaceCatalogSyncResult sync_marketplace_catalog(const AppState& state, std::int64_t marketplace_id,
                                                      catalog::CatalogProgress& progress) {
    // One profile throughout: its scope, its rows, its credentials and its transaction.
    const ActiveCatalogLink active = state.active_catalog_link();
    // Checked ahead of the fetch, so a scope that may not be edited costs no marketplace call.
    ensure_catalog_scope_editable(active.catalog_scope);

    const auto [marketplace, adapter_row] = load_marketplace_account(active, marketplace_id);
    const marketplace::MarketplaceAdapter& adapter = marketplace::adapter_for_code(marketplace.code);
    const marketplace::MarketplaceCatalog catalog =
        marketplace::watch_account_key(active.pool, adapter_row.account_id, marketplace::kKeyRoadCatalogSync,
                                       [&] { return adapter.fetch_catalog(adapter_row); });
    // Asked once and kept, because the read here and the choice of branch in the transaction must
    // agree: the branch that removes the defaults relies on the attributes having been read.
    const bool lists_attributes = adapter.lists_category_attributes(adapter_row);
    // Needs the catalogue fetched above, since its leaves decide which mapped categories are read.
    // This read is watched under a road of its own, apart from the catalogue's.
    const std::vector<MappedCategoryAttributes> attributes =
        lists_attributes ? marketplace::watch_account_key(
                               active.pool, adapter_row.account_id, marketplace::kKeyRoadCategoryAttributes,
                               [&] {
                                   return read_mapped_category_attributes(active.pool, adapter, adapter_row,
                                                                          catalog, progress);
                               })
                         : std::vector<MappedCategoryAttributes>{};
    const std::string stamp = clock::now_rfc3339();

    db::Transaction tx = active.pool.begin_write();
    // Must run before the attributes are written: it compares the read with the stored rows, and
    // afterwards the two would match and no change would show.
    std::vector<std::string> changed =
        changed_required_categories(tx.connection(), marketplace.id, attributes, catalog);
    catalog::write_marketplace_categories(tx.connection(), marketplace.id, catalog.categories, stamp,
                                          progress);
    catalog::write_marketplace_brands(tx.connection(), marketplace.id, catalog.brands, stamp, progress);
    if (lists_attributes) {
        // The marketplace's own attributes replace the built-in set, which is never sent to it.
        catalog::remove_default_attributes(tx.connection(), marketplace.id);
        // Covers just the categories whose read gave an answer; the others are not passed to the
        // write.
        for (const MappedCategoryAttributes& read : attributes)
            catalog::write_category_attributes(tx.connection(), marketplace.id, read.category_id,
                                               read.attributes, stamp);
    } else {
        // An adapter that lists no attributes leaves the built-in set as the source for the leaf
        // categories.
        catalog::seed_default_leaf_attributes(tx.connection(), marketplace.id, catalog.categories, stamp,
                                              progress);
    }
    tx.commit();

    // The counts are those of the fetched catalogue, not of rows that changed in the database.
    return {.marketplace_id = marketplace.id,
            .marketplace_name = marketplace.name,
            .adapter_code = std::string(adapter.code()),
            .account_id = adapter_row.account_id,
            .category_count = catalog.categories.size(),
            .brand_count = catalog.brands.size(),
            .synced_at = stamp,
            .changed_required_categories = std::move(changed)};
}

// Writes the fetched Trendyol categories twice in one transaction, as the marketplace's categories
// and as the local category tree, so a failure cannot leave one updated without the other. Brands
// and attributes are not written, hence the fixed brand count of 0, and the time stamp is the
// fetcher's.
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
    // A missing query and one that folds to nothing take the same path: the plain listing below
    // instead of a search. Both are limited to 500 rows.
    const std::string folded = query ? catalog_search::folded_query(*query) : std::string();
    if (!folded.empty()) return catalog_search::search_categories(connection, marketplace_id, folded, 500);
    // A category without a path sorts by its name, and the id settles ties, so the limit cuts at
    // the same row each time for the same data.
    return db::query_rows<MarketplaceCategoryRow>(connection, R"sql(
        SELECT id, marketplace_id, marketplace_category_id, parent_category_id, name, full_path, is_leaf,
               last_synced_at
        FROM marketplace_categories WHERE marketplace_id = ?
        ORDER BY COALESCE(full_path, name), id LIMIT 500
    )sql",
                                                  marketplace_id);
}

}  // namespace velmora
