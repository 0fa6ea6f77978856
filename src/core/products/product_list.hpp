#pragma once
// The product pool list: at most 200 products, newest first, with their supplier and
// source, variant summary and marketplace summary, filtered inside SQLite by status, XML
// source, a search text, a data-quality issue and a marketplace state.
//
// The page of matching products is found first, by ids only, and the summaries are read
// for the rows of that page alone. A filter that matches many products is answered by
// walking an index newest first until the page is full; one that matches few is answered
// from the rows its own index finds (the search's trigram index, the variant problem
// indexes, the sync records), sorted. Which of the two runs is decided by walking at most
// `kProductListWalkRows` rows first: a walk that fills the page there is the answer.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/database/connection.hpp"
#include "records/requests/product_pool_requests.hpp"
#include "records/rows/product_rows.hpp"

namespace velmora {

//! Rows the list answers at most.
inline constexpr int kProductListLimit = 200;

//! Rows a bounded walk visits before the list turns to the matches' own indexes.
inline constexpr std::int64_t kProductListWalkRows = 5000;

//! The filter values of one list request; each absent value filters nothing.
struct ProductListFilters {
    std::optional<std::string> status;             // exact product status
    std::optional<std::int64_t> xml_source_id;     // products of one source
    std::optional<std::string> text_pattern;       // "%<query>%", LIKE wildcards kept
    std::optional<std::string> issue;              // lower-cased issue key
    std::optional<std::string> marketplace_state;  // lower-cased marketplace state key
};

//! The filters of a request (none: no filter): trimmed, blank as absent; the issue and
//! marketplace keys lower-cased.
ProductListFilters product_list_filters(const std::optional<ProductListRequest>& request);

//! How the page of matching products is found.
enum class ProductListPage {
    Walk,         // newest first through the ordering index, until the page is full
    BoundedWalk,  // the same, over the rows from the newest down to the boundary row
    Candidates,   // the rows the filters' own indexes find, sorted
};

//! The row of the ordering index a bounded walk stops at.
struct ProductListBoundary {
    std::string updated_at;
    std::int64_t id = 0;
};

//! True when an issue or marketplace key is none of the known ones: the list is empty.
bool product_list_selects_nothing(const ProductListFilters& filters);

//! True when the filters may skip rows of the ordering index, so a walk may need to go
//! far: the list then walks a bounded stretch first.
bool product_list_needs_bound(const ProductListFilters& filters);

//! The statement that reads the boundary row: the walk-rows-th newest row of the ordering
//! index (no row when the index holds fewer).
std::string product_list_boundary_sql(const ProductListFilters& filters);

//! The list statement's text for these filters and this way of finding the page.
std::string product_list_sql(const ProductListFilters& filters, ProductListPage page);

//! The trigram search expression that every row matching the text pattern also matches,
//! or none when the pattern has no run of three literal characters.
std::optional<std::string> product_search_trigrams(const std::string& text_pattern);

//! Binds the filters (and the boundary, and the walk length for the boundary statement)
//! to a prepared list or boundary statement.
void bind_product_list(db::Statement& stmt, const ProductListFilters& filters,
                       const ProductListBoundary* boundary = nullptr,
                       std::int64_t walk_rows = kProductListWalkRows);

//! Runs the list on `connection`; `walk_rows` bounds the first walk.
std::vector<ProductListRow> query_product_list(db::Connection& connection, const ProductListFilters& filters,
                                               std::int64_t walk_rows = kProductListWalkRows);

//! How many products the filters select in all, with their variants and stock, and how
//! many of those products are active.
struct ProductListTotals {
    std::int64_t products = 0;
    std::int64_t variants = 0;
    std::int64_t stock = 0;
    std::int64_t active_products = 0;
};

//! The statement that counts the totals: one row of products, variants, stock and active
//! products.
std::string product_list_totals_sql(const ProductListFilters& filters);

//! Counts what the list statement would answer without its row limit.
ProductListTotals query_product_list_totals(db::Connection& connection, const ProductListFilters& filters);

//! Replaces each row's marketplace summary by the summary of the map (a profile's own
//! records), or by none when the map has no entry for the row.
void replace_marketplace_summaries(
    std::vector<ProductListRow>& rows,
    const std::unordered_map<std::int64_t, ProductMarketplaceSummaryRow>& summaries);

}  // namespace velmora
