#include "commands/publication/matrix_states.hpp"

#include <optional>
#include <utility>

#include "core/products/content_fingerprint.hpp"
#include "records/rows/product_rows.hpp"
#include "records/rows/publication_rows.hpp"

namespace velmora::publication_matrix {

namespace {

std::optional<std::int64_t> optional_int(const db::Statement& stmt, int column) {
    if (stmt.is_null(column)) return std::nullopt;
    return stmt.column_int64(column);
}

std::optional<double> optional_double(const db::Statement& stmt, int column) {
    if (stmt.is_null(column)) return std::nullopt;
    return stmt.column_double(column);
}

// A product's cells with the fields their states are decided on, and the fingerprints of
// the sends its marketplaces accepted.
struct LeanProduct {
    std::vector<MarketplacePublicationCell> cells;
    std::vector<std::optional<std::string>> accepted_hashes;
};

// The sync records of the columns' marketplaces, by product: every field the full cell
// fills that a state reads, and only those.
std::unordered_map<std::int64_t, LeanProduct> read_lean_cells(
    const db::Pool& profile, std::size_t column_count,
    const std::unordered_map<std::int64_t, std::vector<std::size_t>>& columns_of,
    const std::string& marketplaces) {
    db::Connection connection = profile.acquire();
    db::Statement stmt = connection.prepare(R"sql(
        SELECT s.product_id, s.marketplace_id, s.id, s.marketplace_sale_price, s.marketplace_stock_quantity,
               s.marketplace_listing_status, s.marketplace_last_seen_at, s.is_managed, s.last_publish_status,
               s.last_price_stock_status,
               CASE WHEN s.last_publish_status = 'partial' THEN
                 (SELECT COUNT(*) FROM product_marketplace_sync_variants v
                  WHERE v.product_id = s.product_id AND v.marketplace_id = s.marketplace_id AND v.status = 'success')
               ELSE 0 END AS accepted_variant_count,
               (s.marketplace_code = 'trendyol' AND s.marketplace_approved_at IS NULL
                AND s.marketplace_rejected_at IS NULL) AS awaiting_approval,
               s.marketplace_rejected_at IS NOT NULL AS rejected, s.accepted_content_hash
        FROM product_marketplace_syncs s
        WHERE s.marketplace_id IN (SELECT value FROM json_each(?1))
    )sql");
    stmt.bind_all(marketplaces);
    std::unordered_map<std::int64_t, LeanProduct> products;
    while (stmt.step()) {
        const auto columns = columns_of.find(stmt.column_int64(1));
        if (columns == columns_of.end()) continue;
        MarketplacePublicationCell cell;
        cell.sync_id = stmt.column_int64(2);
        cell.marketplace_sale_price = optional_double(stmt, 3);
        cell.marketplace_stock_quantity = optional_int(stmt, 4);
        cell.marketplace_listing_status = stmt.column_optional_text(5);
        cell.marketplace_last_seen_at = stmt.column_optional_text(6);
        cell.is_managed = stmt.column_int64(7);
        cell.last_publish_status = stmt.column_optional_text(8);
        cell.last_price_stock_status = stmt.column_optional_text(9);
        cell.accepted_variant_count = stmt.column_int64(10);
        cell.awaiting_approval = stmt.column_int64(11);
        if (stmt.column_int64(12) != 0) cell.rejection_reasons = "[]";
        LeanProduct& product = products[stmt.column_int64(0)];
        if (product.cells.empty()) {
            product.cells.resize(column_count);
            product.accepted_hashes.resize(column_count);
        }
        const std::optional<std::string> hash = stmt.column_optional_text(13);
        for (const std::size_t i : columns->second) {
            product.cells[i] = cell;
            product.accepted_hashes[i] = hash;
        }
    }
    return products;
}

// The stock and price span of each product, as the full row sums them.
std::unordered_map<std::int64_t, ProductSearchRow> read_spans(db::Connection& catalog,
                                                              const std::string& ids) {
    db::Statement stmt = catalog.prepare(R"sql(
        SELECT product_id, CAST(TOTAL(stock_quantity) AS INTEGER), MIN(sale_price), MAX(sale_price)
        FROM product_variants WHERE product_id IN (SELECT value FROM json_each(?1)) GROUP BY product_id
    )sql");
    stmt.bind_all(ids);
    std::unordered_map<std::int64_t, ProductSearchRow> spans;
    while (stmt.step()) {
        ProductSearchRow& span = spans[stmt.column_int64(0)];
        span.total_stock = stmt.column_int64(1);
        span.min_sale_price = optional_double(stmt, 2);
        span.max_sale_price = optional_double(stmt, 3);
    }
    return spans;
}

// The fingerprint of each given product's content now.
std::unordered_map<std::int64_t, std::string> read_fingerprints(db::Connection& catalog,
                                                                const std::string& ids) {
    db::Statement stmt = catalog.prepare("SELECT p.id, " + products::content_text_sql("p") +
                                         " FROM products p WHERE p.id IN (SELECT value FROM json_each(?1))");
    stmt.bind_all(ids);
    std::unordered_map<std::int64_t, std::string> fingerprints;
    while (stmt.step())
        fingerprints.emplace(stmt.column_int64(0), products::content_fingerprint(stmt.column_text(1)));
    return fingerprints;
}

}  // namespace

std::string id_array(const std::vector<std::int64_t>& ids) {
    std::string out = "[";
    for (const std::int64_t id : ids) {
        if (out.size() > 1) out += ',';
        out += std::to_string(id);
    }
    out += ']';
    return out;
}

ProductCellStates read_cell_states(
    const db::Pool& catalog, const db::Pool& profile, std::size_t column_count,
    const std::unordered_map<std::int64_t, std::vector<std::size_t>>& columns_of,
    const std::string& marketplaces) {
    ProductCellStates states;
    if (column_count == 0) return states;
    std::unordered_map<std::int64_t, LeanProduct> lean =
        read_lean_cells(profile, column_count, columns_of, marketplaces);
    std::vector<std::int64_t> ids;
    std::vector<std::int64_t> accepted;
    for (const auto& [id, product] : lean) {
        ids.push_back(id);
        for (const auto& hash : product.accepted_hashes)
            if (hash) {
                accepted.push_back(id);
                break;
            }
    }
    std::unordered_map<std::int64_t, ProductSearchRow> spans;
    std::unordered_map<std::int64_t, std::string> fingerprints;
    {
        db::Connection connection = catalog.acquire();
        spans = read_spans(connection, id_array(ids));
        if (!accepted.empty()) fingerprints = read_fingerprints(connection, id_array(accepted));
    }
    const ProductSearchRow no_variants;
    for (auto& [id, product] : lean) {
        const auto span = spans.find(id);
        const ProductSearchRow& row = span == spans.end() ? no_variants : span->second;
        const auto fingerprint = fingerprints.find(id);
        std::vector<marketplace::PublicationCellState>& out = states[id];
        out.reserve(column_count);
        for (std::size_t i = 0; i < column_count; ++i) {
            const std::optional<std::string>& hash = product.accepted_hashes[i];
            if (hash && fingerprint != fingerprints.end() && *hash != fingerprint->second)
                product.cells[i].content_differs = 1;
            out.push_back(marketplace::publication_cell_state(product.cells[i], row));
        }
    }
    return states;
}

}  // namespace velmora::publication_matrix
