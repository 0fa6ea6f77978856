#pragma once
// The product pool list: at most 200 products, newest first, with their supplier and
// source, variant summary and marketplace summary, filtered inside SQLite by status, XML
// source, a search text, a data-quality issue and a marketplace state.
//
// The page of matching products is found first, by ids only, and the summaries are read
// for the rows of that page alone, with one grouped read over its variants and one over
// its sync records. The page is found one of two ways, chosen from estimated sizes: a walk
// of an index newest first until the page is full (or the index ends), or the sorted rows
// of the cheapest set that the filters' own indexes find (the search's trigram indexes,
// the variant problem indexes, the products without images, the sync records).
//
// The search folds case the Turkish way on both sides: the pattern here, the searched
// texts in their folded copies beside the rows (kept by triggers).

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/database/connection.hpp"
#include "core/products/product_search.hpp"
#include "records/requests/product_pool_requests.hpp"
#include "records/rows/product_rows.hpp"

namespace velmora {

//! Rows the list answers at most.
inline constexpr int kProductListLimit = 200;

//! The filter values of one list request; each absent value filters nothing.
struct ProductListFilters {
    std::optional<std::string> status;             // exact product status
    std::optional<std::int64_t> xml_source_id;     // products of one source
    std::optional<std::string> text_pattern;       // "%<folded query>%", LIKE wildcards kept
    std::optional<std::string> issue;              // lower-cased issue key
    std::optional<std::string> marketplace_state;  // lower-cased marketplace state key
    ProductSearchIndexes search;                   // for the text pattern
};

//! The filters of a request (none: no filter): trimmed, blank as absent; the query folded
//! the Turkish way, the issue and marketplace keys lower-cased; both search indexes read
//! with the pattern's trigrams.
ProductListFilters product_list_filters(const std::optional<ProductListRequest>& request);

//! Reads the search's indexes as `narrowed_product_search` chooses from the data.
void narrow_product_search(db::Connection& connection, ProductListFilters& filters);

//! How the page of matching products is found.
enum class ProductListPage {
    Walk,        // newest first through the ordering index, until the page is full
    Candidates,  // the rows of one candidate set, sorted
};

//! The way one list finds its page: a walk, or the candidate set of that number (an index
//! into the sets `product_list_candidate_sets` gives for the same filters).
struct ProductListPlan {
    ProductListPage page = ProductListPage::Walk;
    std::size_t candidates = 0;
};

//! True when an issue or marketplace key is none of the known ones: the list is empty.
bool product_list_selects_nothing(const ProductListFilters& filters);

//! The sets of product ids that the filters' own indexes find: every product the filters
//! select is in each of them (a product may appear more than once).
std::vector<std::string> product_list_candidate_sets(const ProductListFilters& filters);

//! Chooses the plan from estimated sizes: the ordering index's rows, and each candidate
//! set's rows counted up to a cap (the search narrowed as `narrow_product_search` does).
ProductListPlan choose_product_list_plan(db::Connection& connection, const ProductListFilters& filters);

//! The list statement's text for these filters and this plan.
std::string product_list_sql(const ProductListFilters& filters, const ProductListPlan& plan);

//! Binds the filters to a prepared list, count or totals statement.
void bind_product_list(db::Statement& stmt, const ProductListFilters& filters);

//! Runs the list on `connection`, its search narrowed, with the plan chosen for it or the
//! one given.
std::vector<ProductListRow> query_product_list(db::Connection& connection, const ProductListFilters& filters,
                                               std::optional<ProductListPlan> plan = std::nullopt);

//! How many products the filters select in all, with their variants and stock, and how
//! many of those products are active.
struct ProductListTotals {
    std::int64_t products = 0;
    std::int64_t variants = 0;
    std::int64_t stock = 0;
    std::int64_t active_products = 0;
    //! Variants whose stock the feed did not say (their stock counts as none).
    std::int64_t unknown_stock_variants = 0;
};

//! The statement that counts the totals (one row of products, variants, stock, active
//! products and variants of unknown stock), over the candidate set of the plan when it has one.
std::string product_list_totals_sql(const ProductListFilters& filters, const ProductListPlan& plan);

//! The ids (column `id`) of every product the filters select, without a row limit; bound
//! with `bind_product_list`, its search narrowed first.
std::string product_list_ids_sql(const ProductListFilters& filters);

//! Counts what the list statement would answer without its row limit.
ProductListTotals query_product_list_totals(db::Connection& connection, const ProductListFilters& filters);

//! Replaces each row's marketplace summary by the summary of the map (a profile's own
//! records), or by none when the map has no entry for the row.
void replace_marketplace_summaries(
    std::vector<ProductListRow>& rows,
    const std::unordered_map<std::int64_t, ProductMarketplaceSummaryRow>& summaries);

}  // namespace velmora
