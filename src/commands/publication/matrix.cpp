#include <string>
#include <unordered_map>
#include <vector>

#include "commands/publication/publication.hpp"
#include "core/database/row_queries.hpp"
#include "core/marketplaces/publication_matrix.hpp"
#include "core/products/content_fingerprint.hpp"
#include "records/row_mapper.hpp"

namespace velmora {

namespace {

// A JSON array of ids, bound as one parameter and opened with json_each.
std::string id_array(const auto& rows, auto id_of) {
    std::string out = "[";
    for (const auto& row : rows) {
        if (out.size() > 1) out += ',';
        out += std::to_string(id_of(row));
    }
    out += ']';
    return out;
}

// The connected accounts: the matrix's columns.
std::vector<MarketplaceAccountOptionRow> load_matrix_columns(const db::Pool& profile) {
    db::Connection connection = profile.acquire();
    return db::query_rows<MarketplaceAccountOptionRow>(connection, R"sql(
        SELECT ma.marketplace_id, m.code AS marketplace_code, m.name AS marketplace_name,
               ma.id AS account_id, ma.name AS account_name
        FROM marketplace_accounts ma JOIN marketplaces m ON m.id = ma.marketplace_id
        WHERE ma.is_active = 1 AND m.is_active = 1 AND ma.credentials_encrypted IS NOT NULL
          AND TRIM(ma.credentials_encrypted) <> ''
        ORDER BY m.name, ma.name
    )sql");
}

// The newest 200 products with their variant summary, each with one empty cell per column.
std::vector<MarketplacePublicationProductRow> load_matrix_products(
    const db::Pool& catalog, const std::vector<MarketplacePublicationCell>& empty_cells,
    std::vector<std::string>& fingerprints) {
    std::vector<MarketplacePublicationProductRow> products;
    // The 200 products first, so the variant summary reads only their variants and the
    // content text (a long description among it) is read for them alone.
    db::Connection connection = catalog.acquire();
    db::Statement stmt = connection.prepare(R"sql(
        WITH chosen AS (
            SELECT id, name, brand, category_path, status, updated_at FROM products
            WHERE status <> 'deleted' ORDER BY updated_at DESC, id DESC LIMIT 200
        ),
        summary AS (
            SELECT product_id, COUNT(id) AS variant_count, CAST(TOTAL(stock_quantity) AS INTEGER) AS total_stock,
                   MIN(NULLIF(sku, '')) AS sku, MIN(NULLIF(barcode, '')) AS barcode,
                   MIN(sale_price) AS min_sale_price, MAX(sale_price) AS max_sale_price,
                   MIN(currency) AS currency
            FROM product_variants WHERE product_id IN (SELECT id FROM chosen) GROUP BY product_id
        )
        SELECT c.id AS product_id, c.name AS product_name, c.brand, c.category_path, s.sku, s.barcode,
               COALESCE(s.variant_count, 0) AS variant_count, COALESCE(s.total_stock, 0) AS total_stock,
               s.min_sale_price, s.max_sale_price, s.currency, c.status,
               )sql" + products::content_text_sql("p") +
                                            R"sql( AS content_text
        FROM chosen c JOIN products p ON p.id = c.id LEFT JOIN summary s ON s.product_id = c.id
        ORDER BY c.updated_at DESC, c.id DESC
    )sql");
    if (!stmt.step()) return products;
    RowMapper<ProductSearchRow> mapper(stmt.raw());
    const int content_text = stmt.column_index("content_text");
    products.reserve(200);
    do {
        MarketplacePublicationProductRow& product = products.emplace_back();
        static_cast<ProductSearchRow&>(product) = mapper.read();
        product.marketplaces = empty_cells;
        fingerprints.push_back(products::content_fingerprint(stmt.column_text(content_text)));
    } while (stmt.step());
    return products;
}

// Fills the cells of the matrix's products from their sync records: a record under every
// account of its marketplace.
void fill_matrix_cells(const db::Pool& profile, MarketplacePublicationMatrix& matrix,
                       const std::unordered_map<std::int64_t, std::vector<std::size_t>>& columns_of,
                       const std::vector<std::string>& fingerprints) {
    std::unordered_map<std::int64_t, std::size_t> product_at;
    product_at.reserve(matrix.products.size());
    for (std::size_t i = 0; i < matrix.products.size(); ++i)
        product_at.emplace(matrix.products[i].product_id, i);
    db::Connection connection = profile.acquire();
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
               CASE WHEN s.marketplace_approved_at IS NULL AND s.marketplace_rejected_at IS NULL
                 AND s.approval_not_listed_at IS NOT NULL
                 THEN COALESCE(s.approval_wait_since, s.approval_not_listed_at) END AS approval_not_listed_at,
               CASE WHEN s.marketplace_approved_at IS NULL AND s.marketplace_rejected_at IS NULL
                 AND s.approval_unanswered_at IS NOT NULL THEN s.approval_wait_since END AS approval_unanswered_since
        FROM product_marketplace_syncs s
        LEFT JOIN product_marketplace_sync_variants v
          ON v.product_id = s.product_id AND v.marketplace_id = s.marketplace_id
        WHERE s.product_id IN (SELECT value FROM json_each(?1))
          AND s.marketplace_id IN (SELECT value FROM json_each(?2))
        GROUP BY s.id
    )sql");
    stmt.bind_all(id_array(matrix.products, [](const ProductSearchRow& row) { return row.product_id; }),
                  id_array(matrix.columns,
                           [](const MarketplaceAccountOptionRow& column) { return column.marketplace_id; }));
    if (!stmt.step()) return;
    RowMapper<ProductMarketplaceSyncBriefRow> mapper(stmt.raw());
    do {
        ProductMarketplaceSyncBriefRow sync = mapper.read();
        const auto product = product_at.find(sync.product_id);
        const auto columns = columns_of.find(sync.marketplace_id);
        if (product == product_at.end() || columns == columns_of.end()) continue;
        std::vector<MarketplacePublicationCell>& cells = matrix.products[product->second].marketplaces;
        // The content differs from the last send the marketplace accepted.
        const bool differs =
            sync.accepted_content_hash && *sync.accepted_content_hash != fingerprints[product->second];
        // Under every account of the marketplace; the last one takes the record's texts.
        const std::vector<std::size_t>& at = columns->second;
        for (std::size_t i = 0; i + 1 < at.size(); ++i)
            marketplace::fill_publication_matrix_cell(cells[at[i]], sync);
        marketplace::fill_publication_matrix_cell(cells[at.back()], std::move(sync));
        for (const std::size_t i : at) cells[i].content_differs = differs ? 1 : 0;
    } while (stmt.step());
}

}  // namespace

MarketplacePublicationMatrix list_marketplace_publication_matrix(const AppState& state) {
    const ActiveCatalogLink link = state.active_catalog_link();
    const db::Pool catalog = resolve_catalog_database(state, link);

    MarketplacePublicationMatrix matrix;
    matrix.columns = load_matrix_columns(link.pool);
    // One empty cell per column, copied under every product; a sync record then fills
    // the cells of its marketplace's columns.
    std::vector<MarketplacePublicationCell> empty_cells(matrix.columns.size());
    std::unordered_map<std::int64_t, std::vector<std::size_t>> columns_of;
    for (std::size_t i = 0; i < matrix.columns.size(); ++i) {
        static_cast<MarketplaceAccountOptionRow&>(empty_cells[i]) = matrix.columns[i];
        columns_of[matrix.columns[i].marketplace_id].push_back(i);
    }
    std::vector<std::string> fingerprints;
    matrix.products = load_matrix_products(catalog, empty_cells, fingerprints);
    if (matrix.columns.empty() || matrix.products.empty()) return matrix;
    fill_matrix_cells(link.pool, matrix, columns_of, fingerprints);
    return matrix;
}

}  // namespace velmora
