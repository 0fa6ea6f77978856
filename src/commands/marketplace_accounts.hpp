#pragma once
// Bodies of the marketplace account commands: saving and listing accounts (their
// credentials kept in the credential store, the rows holding only a reference), the
// account test, the catalogue sync of one marketplace, the Trendyol category tree into
// local categories and the list of a marketplace's synced categories. Each takes the
// active profile's pool and code once, at its start, and uses them throughout; failures
// are thrown as velmora::Error with the text the user sees.

#include <cstdint>
#include <string>
#include <vector>

#include "core/app_state.hpp"
#include "core/catalog/brand_import.hpp"
#include "core/catalog/marketplace_catalog_writes.hpp"
#include "core/event_sink.hpp"
#include "records/requests/marketplace_requests.hpp"
#include "records/results/app_results.hpp"
#include "records/results/marketplace_results.hpp"
#include "records/rows/catalog_rows.hpp"
#include "records/rows/shared_rows.hpp"

namespace velmora {

//! `save_marketplace_account`: an existing account's secret first, then its row; a new
//! account's row first (its id names the entry), then its secret. A failed second step
//! undoes the first (a failed undo is logged). New credentials that would replace working
//! ones are tested first and a failed test changes nothing. Answers the whole account list.
std::vector<MarketplaceAccountRow> save_marketplace_account(const AppState& state,
                                                            const SaveMarketplaceAccountRequest& request);

//! `list_marketplace_accounts`: every account, newest update first; the credentials
//! column shows only where they are kept (none, "local-db" or "legacy-keychain").
std::vector<MarketplaceAccountRow> list_marketplace_accounts(const AppState& state);

//! `test_marketplace_account`: one authenticated read of Trendyol's approved products,
//! or the adapter's catalogue for every other marketplace. Writes nothing.
MarketplaceAccountTestResult test_marketplace_account(const AppState& state,
                                                      const TestMarketplaceAccountRequest& request);

//! Reads the attributes of one mapped leaf category from the marketplace and stores them,
//! when the marketplace's active account lists attributes; otherwise does nothing.
void refresh_category_attributes(const AppState& state, std::int64_t marketplace_id,
                                 const std::string& marketplace_category_id);

//! `sync_marketplace_catalog`: the adapter's catalogue into the marketplace's category,
//! brand and default attribute rows, in one transaction.
MarketplaceCatalogSyncResult sync_marketplace_catalog(const AppState& state, std::int64_t marketplace_id,
                                                      catalog::CatalogProgress& progress);

//! `sync_trendyol_categories_to_local`: the live Trendyol categories into the marketplace
//! rows and the local category tree, in one transaction.
TrendyolCatalogSyncResult sync_trendyol_categories_to_local(const AppState& state,
                                                            const catalog::TrendyolCatalogFetcher& fetcher,
                                                            catalog::CatalogProgress& progress);

//! `list_marketplace_categories`: at most 500, by path (or name) and id; with a non-blank
//! `query`, up to 500 whose folded path starts with it, then those that hold it.
std::vector<MarketplaceCategoryRow> list_marketplace_categories(const AppState& state,
                                                                std::int64_t marketplace_id,
                                                                const std::optional<std::string>& query);

//! `import_trendyol_published_products`: the account's approved listings page by page,
//! each page processed as it arrives in one transaction, each listing in a savepoint of
//! its own (a failing listing is rolled back alone, counted and named). Reports its
//! progress as `published-products-import-progress`, a few times a second, the last event
//! telling how the run ended. A run cut off keeps the pages it committed and says so.
//! Refused for a profile that reads a main catalogue.
PublishedProductImportResult import_published_products(const AppState& state, EventSink& events,
                                                       const ImportPublishedProductsRequest& request);

//! `get_trendyol_published_product_counts`: three one-record reads of the listing.
PublishedProductCounts get_published_product_counts(const AppState& state,
                                                    const PublishedProductCountsRequest& request);

//! `save_published_product_manual_match`: the listing linked by hand to a local product
//! (and variant), with the product's sync row marked `manual_matched`.
PublishedProductManualMatchResult save_published_product_manual_match(
    const AppState& state, const SavePublishedProductManualMatchRequest& request);

}  // namespace velmora
