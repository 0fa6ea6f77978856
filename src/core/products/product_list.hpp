#pragma once
// The product pool list: one statement that reads at most 200 products, newest first,
// with their supplier and source, variant summary and marketplace summary, filtered
// inside SQLite by status, XML source, a search text, a data-quality issue and a
// marketplace state.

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

//! The list statement's text for these filters (28 positional parameters, see
//! `bind_product_list`); the filters choose only how the rows are found.
const std::string& product_list_sql(const ProductListFilters& filters);

//! Binds the filters to a prepared list statement.
void bind_product_list(db::Statement& stmt, const ProductListFilters& filters);

//! Runs the list statement on `connection`.
std::vector<ProductListRow> query_product_list(db::Connection& connection, const ProductListFilters& filters);

//! How many products the filters select in all, with their variants and stock.
struct ProductListTotals {
    std::int64_t products = 0;
    std::int64_t variants = 0;
    std::int64_t stock = 0;
};

//! Counts what the list statement would answer without its row limit.
ProductListTotals query_product_list_totals(db::Connection& connection, const ProductListFilters& filters);

//! Replaces each row's marketplace summary by the summary of the map (a profile's own
//! records), or by none when the map has no entry for the row.
void replace_marketplace_summaries(
    std::vector<ProductListRow>& rows,
    const std::unordered_map<std::int64_t, ProductMarketplaceSummaryRow>& summaries);

}  // namespace velmora
