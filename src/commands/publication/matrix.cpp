/*
 * Builds the publication matrix: products as rows, connected marketplace accounts as columns, and
 * the state of each pair as a cell. Products come from the catalogue database and sync records
 * from the active profile's, so the two are read apart and joined in memory by id. The states of
 * all searched products are counted and filtered first; only the ids of the requested page are
 * then loaded in full and their cells filled. The position of an account in the column list is its
 * index in every row of cells and states, so that order must not change on the way.
 */
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "commands/publication/matrix_states.hpp"
#include "commands/publication/publication.hpp"
#include "core/database/row_queries.hpp"
#include "core/marketplaces/publication_cell_state.hpp"
#include "core/marketplaces/publication_matrix.hpp"
#include "core/products/content_fingerprint.hpp"
#include "core/products/product_list.hpp"
#include "core/text_utils.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"
#include "records/row_mapper.hpp"

namespace velmora {

namespace {

// Both the size of a page when none is asked for and the largest one allowed.
constexpr std::int64_t kMatrixPageLimit = 200;

using publication_matrix::id_array;

// The connected accounts: the matrix's columns.
std::vector<MarketplaceAccountOptionRow> load_matrix_columns(const db::Pool& profile) {
    db::Connection connection = profile.acquire();
    // Accounts without stored credentials, or switched off on either the account or the
    // marketplace, get no column. The order by names fixes the index by which cells and states are
    // later addressed.
    return db::query_rows<MarketplaceAccountOptionRow>(connection, R"sql(
        SELECT ma.marketplace_id, m.code AS marketplace_code, m.name AS marketplace_name,
               ma.id AS account_id, ma.name AS account_name
        FROM marketplace_accounts ma JOIN marketplaces m ON m.id = ma.marketplace_id
        WHERE ma.is_active = 1 AND m.is_active = 1 AND ma.credentials_encrypted IS NOT NULL
          AND TRIM(ma.credentials_encrypted) <> ''
        ORDER BY m.name, ma.name
    )sql");
}

// The ids of the catalogue's products (deleted ones aside) that the search finds, the most
// recently changed first: the product pool's own search.
std::vector<std::int64_t> searched_product_ids(db::Connection& catalog,
                                               const std::optional<std::string>& query) {
    ProductListRequest list;
    list.query = query;
    ProductListFilters filters = product_list_filters(list);
    std::string sql = "SELECT p.id FROM products p WHERE p.status <> 'deleted'";
    // The SQL has parameters only when there is a search text, so this condition and the one
    // before bind_product_list must stay the same.
    if (filters.text_pattern) {
        // Has to run before the SQL is built, because it may change the filters that the text and
        // the bound values are both made from.
        narrow_product_search(catalog, filters);
        sql += " AND p.id IN (" + product_list_ids_sql(filters) + ")";
    }
    // The id settles ties between products changed at the same time. Without it their order could
    // differ from call to call, and a product could show up on two pages or on none.
    db::Statement stmt = catalog.prepare(sql + " ORDER BY p.updated_at DESC, p.id DESC");
    if (filters.text_pattern) bind_product_list(stmt, filters);
    std::vector<std::int64_t> ids;
    while (stmt.step()) ids.push_back(stmt.column_int64(0));
    return ids;
}

// The rows of the given products with their variant summary, each with one empty cell per
// column, in no set order; the fingerprint of each one's content beside it.
std::vector<MarketplacePublicationProductRow> load_matrix_products(
    db::Connection& catalog, const std::vector<std::int64_t>& ids,
    const std::vector<MarketplacePublicationCell>& empty_cells, std::vector<std::string>& fingerprints) {
    std::vector<MarketplacePublicationProductRow> products;
    if (ids.empty()) return products;
    // The chosen ids travel as one JSON parameter, so the statement is the same for any page size.
    // Variants are summed up per product first and joined with LEFT JOIN, which keeps a product
    // without variants, with 0 for count and stock. NULLIF takes empty strings out of the MIN:
    // SKUs '', 'B2' and 'A1' give 'A1'. TOTAL adds as floating point, so a large sum does not
    // raise SQLite's integer overflow error.
    db::Statement stmt = catalog.prepare(R"sql(
        WITH chosen AS (SELECT value AS id FROM json_each(?1)),
        summary AS (
            SELECT product_id, COUNT(id) AS variant_count, CAST(TOTAL(stock_quantity) AS INTEGER) AS total_stock,
                   MIN(NULLIF(sku, '')) AS sku, MIN(NULLIF(barcode, '')) AS barcode,
                   MIN(sale_price) AS min_sale_price, MAX(sale_price) AS max_sale_price,
                   MIN(currency) AS currency
            FROM product_variants WHERE product_id IN (SELECT id FROM chosen) GROUP BY product_id
        )
        SELECT p.id AS product_id, p.name AS product_name, p.brand, p.category_path, s.sku, s.barcode,
               COALESCE(s.variant_count, 0) AS variant_count, COALESCE(s.total_stock, 0) AS total_stock,
               s.min_sale_price, s.max_sale_price, s.currency, p.status,
               )sql" + products::content_text_sql("p") +
                                         R"sql( AS content_text
        FROM products p LEFT JOIN summary s ON s.product_id = p.id WHERE p.id IN (SELECT id FROM chosen)
    )sql");
    stmt.bind_all(id_array(ids));
    // The first row is fetched before the mapper and the column index are set up, which is why the
    // loop below reads first and steps afterwards.
    if (!stmt.step()) return products;
    RowMapper<ProductSearchRow> mapper(stmt.raw());
    const int content_text = stmt.column_index("content_text");
    products.reserve(ids.size());
    do {
        MarketplacePublicationProductRow& product = products.emplace_back();
        // Only the base part is filled from the row; the cells are a separate member and start as
        // copies of the empty ones.
        static_cast<ProductSearchRow&>(product) = mapper.read();
        product.marketplaces = empty_cells;
        // Pushed once per product, so fingerprint i belongs to products[i]. The cell filling
        // relies on this pairing.
        fingerprints.push_back(products::content_fingerprint(stmt.column_text(content_text)));
    } while (stmt.step());
    return products;
}

// Fills the cells of the given products from their sync records: a record under every
// account of its marketplace.
void fill_matrix_cells(const db::Pool& profile, std::vector<MarketplacePublicationProductRow>& products,
                       const std::string& product_ids, const std::string& marketplaces,
                       const std::unordered_map<std::int64_t, std::vector<std::size_t>>& columns_of,
                       const std::vector<std::string>& fingerprints) {
    // Maps a product's id to its index, which serves both the products and the fingerprints beside
    // them.
    std::unordered_map<std::int64_t, std::size_t> product_at;
    product_at.reserve(products.size());
    for (std::size_t i = 0; i < products.size(); ++i) product_at.emplace(products[i].product_id, i);
    db::Connection connection = profile.acquire();
    // One row per sync record, with its sent variants counted through the join: two accepted and
    // one failed give 3, 2 and 1, and a record without variants gives 0 three times. The retry
    // time is the earliest among pending price and stock jobs that were already tried, so a job
    // still waiting for its first run shows none. The approval columns are filled only while the
    // marketplace has neither approved nor rejected the product.
    db::Statement stmt = connection.prepare(R"sql(
        SELECT s.id, s.product_id, s.marketplace_id, s.external_product_id, s.marketplace_sale_price,
               s.marketplace_stock_quantity, s.marketplace_currency, s.marketplace_listing_status,
               s.marketplace_last_seen_at, s.is_managed, s.last_publish_status, s.last_publish_message,
               s.last_published_at, s.last_price_stock_status, s.last_price_stock_message,
               s.last_price_stock_synced_at, s.updated_at, COUNT(v.variant_id) AS sent_variant_count,
               COALESCE(SUM(v.status = 'success'), 0) AS accepted_variant_count,
               COALESCE(SUM(v.status = 'failed'), 0) AS refused_variant_count,
               (s.marketplace_code = 'trendyol' AND s.marketplace_approved_at IS NULL
                AND s.marketplace_rejected_at IS NULL) AS awaiting_approval,
               CASE WHEN s.marketplace_rejected_at IS NOT NULL
                 THEN COALESCE(s.marketplace_rejection_reasons, '[]') END AS rejection_reasons,
               s.approval_read_error, s.accepted_content_hash,
               (SELECT MIN(j.next_run_at) FROM jobs j
                WHERE j.job_type = 'sync_price_stock' AND j.status = 'pending' AND j.attempt_count > 0
                  AND j.next_run_at IS NOT NULL AND json_extract(j.payload, '$.product_id') = s.product_id
                  AND json_extract(j.payload, '$.marketplace_id') = s.marketplace_id) AS price_stock_retry_at,
               CASE WHEN s.marketplace_approved_at IS NULL AND s.marketplace_rejected_at IS NULL
                 AND s.approval_not_listed_at IS NOT NULL
                 THEN COALESCE(s.approval_wait_since, s.approval_not_listed_at) END AS approval_not_listed_at,
               CASE WHEN s.marketplace_approved_at IS NULL AND s.marketplace_rejected_at IS NULL
                 AND s.approval_unanswered_at IS NOT NULL THEN s.approval_wait_since END AS approval_unanswered_since
        FROM product_marketplace_syncs s
        LEFT JOIN product_marketplace_sync_variants v
          ON v.product_id = s.product_id AND v.marketplace_id = s.marketplace_id
        WHERE s.marketplace_id IN (SELECT value FROM json_each(?1))
          AND s.product_id IN (SELECT value FROM json_each(?2))
        GROUP BY s.id
    )sql");
    // The marketplaces are ?1 and the products ?2, the reverse of this function's parameters. Both
    // are JSON strings, so a swap would compile and simply match the wrong ids.
    stmt.bind_all(marketplaces, product_ids);
    if (!stmt.step()) return;
    RowMapper<ProductMarketplaceSyncBriefRow> mapper(stmt.raw());
    do {
        ProductMarketplaceSyncBriefRow sync = mapper.read();
        const auto product = product_at.find(sync.product_id);
        const auto columns = columns_of.find(sync.marketplace_id);
        if (product == product_at.end() || columns == columns_of.end()) continue;
        std::vector<MarketplacePublicationCell>& cells = products[product->second].marketplaces;
        // The content differs from the last send the marketplace accepted.
        const bool differs =
            sync.accepted_content_hash && *sync.accepted_content_hash != fingerprints[product->second];
        // Under every account of the marketplace; the last one takes the record's texts.
        const std::vector<std::size_t>& at = columns->second;
        // Copied out before the record is moved away below, since it is needed once more for every
        // column.
        const std::optional<std::string> retry_at = sync.price_stock_retry_at;
        // Each column but the last gets a copy, and the last takes the record itself. With columns
        // 1 and 4, cell 1 is filled by copy and cell 4 by move. The list is never empty, as an
        // entry in columns_of comes into being together with its first index, so at.back() is
        // valid.
        for (std::size_t i = 0; i + 1 < at.size(); ++i)
            marketplace::fill_publication_matrix_cell(cells[at[i]], sync);
        marketplace::fill_publication_matrix_cell(cells[at.back()], std::move(sync));
        for (const std::size_t i : at) {
            // Without a hash of accepted content there is nothing to compare with, and the cell is
            // not shown as different.
            cells[i].content_differs = differs ? 1 : 0;
            cells[i].price_stock_retry_at = retry_at;
        }
    } while (stmt.step());
}

// The matrix's request checked: a known status filter, a page of 1 to 200 rows from 0 on.
struct MatrixQuery {
    // The defaults here are the answer to a call without a request: all products, all
    // marketplaces, the first page at full size.
    std::optional<std::string> query;
    std::string status = "all";
    std::optional<std::int64_t> marketplace_id;
    std::size_t offset = 0;
    std::size_t limit = kMatrixPageLimit;
};

MatrixQuery matrix_query(const std::optional<PublicationMatrixRequest>& request) {
    MatrixQuery q;
    if (!request) return q;
    q.query = non_empty_trimmed_text(request->query);
    // Lowered before the check, so "Failed" and "failed" are the same filter. A blank status
    // leaves "all" in place.
    if (auto status = non_empty_trimmed_text(request->status)) q.status = text::to_lower(*status);
    if (!marketplace::is_publication_status_filter(q.status)) throw Error("Yayın durumu filtresi tanınmadı.");
    q.marketplace_id = request->marketplace_id;
    // Clamped while still signed: a negative number turned into size_t first would become a huge
    // offset. -5 thus starts at 0.
    q.offset = static_cast<std::size_t>(std::max<std::int64_t>(0, request->offset.value_or(0)));
    // A limit of 0 becomes 1, and 500 becomes 200; an odd value is brought into range instead of
    // refused.
    q.limit = static_cast<std::size_t>(
        std::clamp<std::int64_t>(request->limit.value_or(kMatrixPageLimit), 1, kMatrixPageLimit));
    return q;
}

// Whether one of the product's cells (of the chosen marketplace) passes the status filter.
bool product_passes(const std::vector<marketplace::PublicationCellState>& states,
                    const std::vector<MarketplaceAccountOptionRow>& columns, const MatrixQuery& q) {
    // Both filters must hold for the same cell. A product that failed on one marketplace and
    // succeeded on the chosen one does not pass "failed" for the chosen one.
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (q.marketplace_id && columns[i].marketplace_id != *q.marketplace_id) continue;
        if (marketplace::publication_cell_passes(states[i], q.status)) return true;
    }
    return false;
}

// The matrix's columns with one empty cell each, and where each marketplace's records go.
struct MatrixColumns {
    std::vector<MarketplacePublicationCell> empty_cells;
    // Lists the columns of each marketplace, because a sync record belongs to the marketplace and
    // not to one account. Columns of marketplaces 3, 3 and 5 give 3 with indexes 0 and 1, and 5
    // with index 2.
    std::unordered_map<std::int64_t, std::vector<std::size_t>> columns_of;
    std::string marketplaces;  // the columns' marketplace ids as a JSON array
};

MatrixColumns matrix_columns(const std::vector<MarketplaceAccountOptionRow>& columns) {
    MatrixColumns m;
    m.empty_cells.resize(columns.size());
    std::vector<std::int64_t> marketplace_ids;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Copies only the account's part into the cell; the publication fields keep their defaults
        // and so describe a product without a record.
        static_cast<MarketplaceAccountOptionRow&>(m.empty_cells[i]) = columns[i];
        m.columns_of[columns[i].marketplace_id].push_back(i);
        // A marketplace with two accounts is listed twice, which does no harm: the list is used
        // for IN tests in the cell query, where a repeat adds no rows.
        marketplace_ids.push_back(columns[i].marketplace_id);
    }
    m.marketplaces = id_array(marketplace_ids);
    return m;
}

// Counts every cell of every searched product into the matrix and answers the ids of the
// products that pass the filters, in the search's order.
std::vector<std::int64_t> count_and_filter(MarketplacePublicationMatrix& matrix,
                                           const std::vector<std::int64_t>& searched,
                                           const publication_matrix::ProductCellStates& synced,
                                           const MatrixQuery& q) {
    // A cell without a sync record, as a state.
    const marketplace::PublicationCellState none =
        marketplace::publication_cell_state(MarketplacePublicationCell{}, ProductSearchRow{});
    // One shared row of states for products without any sync record, so none has to be built for
    // each of them.
    const std::vector<marketplace::PublicationCellState> unlinked(matrix.columns.size(), none);
    std::vector<std::int64_t> passing;
    for (const std::int64_t id : searched) {
        const auto found = synced.find(id);
        const std::vector<marketplace::PublicationCellState>& states =
            found == synced.end() ? unlinked : found->second;
        // Counted before the filters are applied, so the totals describe everything the search
        // found and do not change with the chosen status, marketplace or page.
        for (const auto& s : states) marketplace::count_publication_cell(matrix.counts, s);
        // A matrix without columns lists every product the search finds.
        if (states.empty() ? q.status == "all" : product_passes(states, matrix.columns, q))
            passing.push_back(id);
    }
    return passing;
}

// The rows of the page, whole and in its order.
std::vector<MarketplacePublicationProductRow> page_rows(const db::Pool& catalog, const db::Pool& profile,
                                                        const std::vector<std::int64_t>& page,
                                                        const MatrixColumns& m) {
    // Filled by load_matrix_products in the order of the rows read, and handed on before those
    // rows are put in page order; sorting first would break the pairing.
    std::vector<std::string> fingerprints;
    std::vector<MarketplacePublicationProductRow> read;
    {
        // The catalogue's connection is given back at the end of this block, before the profile's
        // pool is asked for one.
        db::Connection connection = catalog.acquire();
        read = load_matrix_products(connection, page, m.empty_cells, fingerprints);
    }
    // Without columns there are no cells to fill, so the sync query is left out.
    if (!m.empty_cells.empty() && !read.empty())
        fill_matrix_cells(profile, read, id_array(page), m.marketplaces, m.columns_of, fingerprints);
    // The rows were read with an IN test and come in no set order, so they are looked up by id to
    // bring back the order of the search.
    std::unordered_map<std::int64_t, std::size_t> read_at;
    for (std::size_t i = 0; i < read.size(); ++i) read_at.emplace(read[i].product_id, i);
    std::vector<MarketplacePublicationProductRow> rows;
    rows.reserve(page.size());
    // An id whose row could not be read, such as a product removed since the search, is skipped,
    // and the page is then shorter. Ids do not repeat within a page, so no row is moved from
    // twice.
    for (const std::int64_t id : page)
        if (const auto r = read_at.find(id); r != read_at.end()) rows.push_back(std::move(read[r->second]));
    return rows;
}

}  // namespace

MarketplacePublicationMatrix list_marketplace_publication_matrix(
    const AppState& state, const std::optional<PublicationMatrixRequest>& request) {
    const MatrixQuery q = matrix_query(request);
    const ActiveCatalogLink link = state.active_catalog_link();
    // The catalogue may be another database than the active profile's, which is why both pools are
    // carried through the calls below.
    const db::Pool catalog = resolve_catalog_database(state, link);

    MarketplacePublicationMatrix matrix;
    // Loaded once and kept in the answer; the indexes in m and in the cell states refer to this
    // very list.
    matrix.columns = load_matrix_columns(link.pool);
    const MatrixColumns m = matrix_columns(matrix.columns);
    std::vector<std::int64_t> searched;
    {
        db::Connection connection = catalog.acquire();
        // Counts the whole catalogue, whatever was searched, so the caller can tell an empty
        // catalogue from a search without hits.
        matrix.catalog_product_count =
            connection.query_int64(R"sql(SELECT COUNT(*) FROM products WHERE status <> 'deleted')sql");
        searched = searched_product_ids(connection, q.query);
    }
    matrix.counts.products = static_cast<std::int64_t>(searched.size());

    // States are read for more than the page, because counts and filters need every searched
    // product before it is known which ones the page holds.
    const publication_matrix::ProductCellStates synced = publication_matrix::read_cell_states(
        catalog, link.pool, matrix.columns.size(), m.columns_of, m.marketplaces);
    const std::vector<std::int64_t> passing = count_and_filter(matrix, searched, synced, q);
    matrix.matching_product_count = static_cast<std::int64_t>(passing.size());
    // An offset past the end is drawn back to the end and reported as such. With 450 matches,
    // offset 900 becomes 450 and the page is empty.
    const std::size_t offset = std::min(q.offset, passing.size());
    matrix.offset = static_cast<std::int64_t>(offset);
    const auto first = passing.begin() + static_cast<std::ptrdiff_t>(offset);
    // The offset is at most the number of matches, so the subtraction cannot wrap below zero. With
    // 450 matches, offset 400 and limit 200, the page takes the remaining 50.
    const std::vector<std::int64_t> page(
        first, first + static_cast<std::ptrdiff_t>(std::min(q.limit, passing.size() - offset)));
    matrix.products = page_rows(catalog, link.pool, page, m);
    return matrix;
}

}  // namespace velmora
