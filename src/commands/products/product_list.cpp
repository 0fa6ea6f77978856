/*
 * Answers the product list, the pool totals and the variant list from the catalogue database that
 * the active profile resolves to, which may belong to another profile. The list also attaches
 * totals to its rows and, for a profile reading a main catalogue, swaps in marketplace summaries
 * from the profile's own database.
 */
#include "core/products/product_list.hpp"

#include "commands/products/products.hpp"
#include "core/products/marketplace_product_rows.hpp"
#include "core/products/variant_store.hpp"
#include "core/profiles/profile_rules.hpp"
#include "core/text_bounds.hpp"

namespace velmora {

namespace {

// A shorter list than the row limit is whole; a cut one counts its totals in the database
// when asked to (the interface asks once the page is shown), else carries none.
void set_list_totals(std::vector<ProductListRow>& rows, db::Connection& connection,
                     const ProductListFilters& filters, bool count_totals) {
    ProductListTotals totals;
    // A list of exactly the limit counts as cut, because its length alone cannot show whether more
    // rows match.
    if (rows.size() >= static_cast<std::size_t>(kProductListLimit)) {
        if (!count_totals) return;
        totals = query_product_list_totals(connection, filters);
    } else {
        totals.products = static_cast<std::int64_t>(rows.size());
        // Sums the rows already loaded instead of querying again: two rows with 3 and 2 variants
        // and stocks of 10 and 5 give 2 products, 5 variants and a stock of 15.
        for (const auto& row : rows) {
            totals.variants += row.variant_count;
            totals.stock += row.total_stock;
            if (row.status == "active") ++totals.active_products;
            totals.unknown_stock_variants += row.unknown_stock_variants;
        }
    }
    // Each row carries the same totals, so the caller can read them from any row; an empty list
    // has nowhere to carry them.
    for (auto& row : rows) {
        row.matching_product_count = totals.products;
        row.matching_variant_count = totals.variants;
        row.matching_stock_total = totals.stock;
        row.matching_active_product_count = totals.active_products;
        row.matching_unknown_stock_variants = totals.unknown_stock_variants;
    }
}

}  // namespace

std::vector<ProductListRow> list_products(const AppState& state,
                                          const std::optional<ProductListRequest>& request) {
    if (request && request->query) text_bounds::require_search_text(*request->query);
    const ProductListFilters filters = product_list_filters(request);
    // The same reading picks the catalogue and, further down, the profile's own pool, so both
    // belong to one profile.
    const ActiveCatalogLink link = state.active_catalog_link();
    std::vector<ProductListRow> rows;
    {
        const db::Pool catalog = resolve_catalog_database(state, link);
        db::Connection connection = catalog.acquire();
        // Rows and totals are read with the same filters on the same connection; the block gives
        // that connection up before the profile's own one is acquired.
        rows = query_product_list(connection, filters);
        set_list_totals(rows, connection, filters, request && request->count_totals.value_or(false));
    }
    if (link.catalog_scope != kScopeMainCatalog || rows.empty()) return rows;

    // A profile that reads a main catalogue shows its own publication state.
    std::vector<std::int64_t> ids;
    // The catalogue's product ids are the keys for looking up publication state in the profile's
    // own database.
    ids.reserve(rows.size());
    for (const auto& row : rows) ids.push_back(row.id);
    db::Connection own = link.pool.acquire();
    replace_marketplace_summaries(rows, collect_sync_summaries(load_marketplace_summaries(own, ids)));
    return rows;
}

ProductPoolTotals count_product_pool(const AppState& state) {
    const db::Pool catalog = resolve_catalog_database(state);
    db::Connection connection = catalog.acquire();
    // No request means the default filters of product_list_filters, the same ones list_products
    // uses when called without one.
    const ProductListTotals totals =
        query_product_list_totals(connection, product_list_filters(std::nullopt));
    // Filled by position, so the order here must follow the field order of ProductPoolTotals.
    return ProductPoolTotals{totals.products, totals.active_products, totals.variants, totals.stock,
                             totals.unknown_stock_variants};
}

std::vector<ProductVariantRow> list_product_variants(const AppState& state, std::int64_t product_id) {
    const db::Pool catalog = resolve_catalog_database(state);
    db::Connection connection = catalog.acquire();
    return load_product_variants(connection, product_id);
}

}  // namespace velmora
