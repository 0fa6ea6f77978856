/*
 * Works out the state of each publication matrix cell in at most three reads. It first sums stock
 * and price spans from the catalogue's variants, then turns the profile's sync records into cell
 * states, noting the cells that carry an accepted content hash. Only if there are such cells does
 * it fingerprint those products' present content and mark where it differs. A product with no sync
 * record under a column's marketplace gets no entry in the result.
 */
#include "commands/publication/matrix_states.hpp"

#include <optional>
#include <utility>

#include "core/products/content_fingerprint.hpp"
#include "records/rows/product_rows.hpp"
#include "records/rows/publication_rows.hpp"

namespace velmora::publication_matrix {

namespace {

// Keeps a NULL apart from a stored 0, so an unknown stock does not read as an empty one.
std::optional<std::int64_t> optional_int(const db::Statement& stmt, int column) {
    if (stmt.is_null(column)) return std::nullopt;
    return stmt.column_int64(column);
}

std::optional<double> optional_double(const db::Statement& stmt, int column) {
    if (stmt.is_null(column)) return std::nullopt;
    return stmt.column_double(column);
}

// A product's stock and price span, as its full row sums them.
struct Span {
    // The defaults match what a product without variants is given: stock 0 and no prices.
    std::int64_t total_stock = 0;
    std::optional<double> min_sale_price;
    std::optional<double> max_sale_price;
};

// The span of every product with variants: one pass over the variants, bounded by the catalogue.
std::unordered_map<std::int64_t, Span> read_spans(const db::Pool& catalog) {
    db::Connection connection = catalog.acquire();
    // TOTAL skips NULL stocks and gives 0.0 when there is nothing to add, where SUM would give
    // NULL; the cast brings it back to an integer. Stocks of 3, NULL and 4 give 7. MIN and MAX are
    // NULL only when no variant has a sale price.
    db::Statement stmt = connection.prepare(R"sql(
        SELECT product_id, CAST(TOTAL(stock_quantity) AS INTEGER), MIN(sale_price), MAX(sale_price)
        FROM product_variants GROUP BY product_id
    )sql");
    std::unordered_map<std::int64_t, Span> spans;
    while (stmt.step())
        spans.emplace(stmt.column_int64(0),
                      Span{stmt.column_int64(1), optional_double(stmt, 2), optional_double(stmt, 3)});
    return spans;
}

// A cell whose accepted send's fingerprint is to be checked against the content now.
struct AcceptedSend {
    std::int64_t product_id = 0;
    // An index into the product's row of cells, not a column of the SQL result.
    std::size_t column = 0;
    std::string hash;
};

// One sync record as the cell the full matrix fills, with only the fields a state reads.
MarketplacePublicationCell lean_cell(const db::Statement& stmt) {
    // The numbers are positions in the SELECT of read_states, so the two must change together.
    // Positions 0, 1 and 13 (product, marketplace and content hash) are read there and not here.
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
    // The query brings only a flag, not the reasons themselves; an empty JSON array sets the field
    // for a rejected record, and otherwise it stays untouched.
    if (stmt.column_int64(12) != 0) cell.rejection_reasons = "[]";
    return cell;
}

// The states from the columns' sync records, the content mark left for the accepted sends.
ProductCellStates read_states(const db::Pool& profile, std::size_t column_count,
                              const std::unordered_map<std::int64_t, std::vector<std::size_t>>& columns_of,
                              const std::string& marketplaces,
                              const std::unordered_map<std::int64_t, Span>& spans,
                              std::vector<AcceptedSend>& accepted) {
    // The state of an empty cell, worked out once and used to fill the columns a product has no
    // record for.
    const marketplace::PublicationCellState unlinked =
        marketplace::publication_cell_state(MarketplacePublicationCell{}, ProductSearchRow{});
    db::Connection connection = profile.acquire();
    // Accepted variants are counted only for a 'partial' send; other records skip the subquery and
    // carry 0. The unary plus on marketplace_id leaves the result alone but keeps SQLite from
    // using an index on that column for this condition. A trendyol record awaits approval while
    // both its approval and rejection times are NULL.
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
        WHERE +s.marketplace_id IN (SELECT value FROM json_each(?1))
    )sql");
    stmt.bind_all(marketplaces);
    ProductCellStates states;
    while (stmt.step()) {
        // Skipped before the product's row is created, so a record without a column adds no entry
        // for its product.
        const auto columns = columns_of.find(stmt.column_int64(1));
        if (columns == columns_of.end()) continue;
        const std::int64_t product_id = stmt.column_int64(0);
        ProductSearchRow product;
        if (const auto span = spans.find(product_id); span != spans.end()) {
            product.total_stock = span->second.total_stock;
            product.min_sale_price = span->second.min_sale_price;
            product.max_sale_price = span->second.max_sale_price;
        }
        const marketplace::PublicationCellState state =
            marketplace::publication_cell_state(lean_cell(stmt), product);
        // The first record of a product creates its row here, still empty, and fills it with
        // unlinked cells. With 3 columns and a marketplace mapped to columns 0 and 2, one record
        // gives state, unlinked, state.
        std::vector<marketplace::PublicationCellState>& row = states[product_id];
        if (row.empty()) row.assign(column_count, unlinked);
        const std::optional<std::string> hash = stmt.column_optional_text(13);
        for (const std::size_t i : columns->second) {
            // The index is not range checked: those in columns_of must be below column_count.
            row[i] = state;
            if (hash) accepted.push_back({product_id, i, *hash});
        }
    }
    return states;
}

// The fingerprint of each given product's content now.
std::unordered_map<std::int64_t, std::string> read_fingerprints(const db::Pool& catalog,
                                                                const std::vector<AcceptedSend>& accepted) {
    // A product may be listed once per column and marketplace, but IN tests membership, so its
    // content is still read once.
    std::vector<std::int64_t> ids;
    ids.reserve(accepted.size());
    for (const AcceptedSend& send : accepted) ids.push_back(send.product_id);
    db::Connection connection = catalog.acquire();
    db::Statement stmt =
        connection.prepare("SELECT p.id, " + products::content_text_sql("p") +
                           " FROM products p WHERE p.id IN (SELECT value FROM json_each(?1))");
    stmt.bind_all(id_array(ids));
    std::unordered_map<std::int64_t, std::string> fingerprints;
    // A product no longer in the catalogue gives no row and so has no fingerprint.
    while (stmt.step())
        fingerprints.emplace(stmt.column_int64(0), products::content_fingerprint(stmt.column_text(1)));
    return fingerprints;
}

}  // namespace

std::string id_array(const std::vector<std::int64_t>& ids) {
    std::string out = "[";
    for (const std::int64_t id : ids) {
        // Only the opening bracket is there before the first id, so a longer text means a comma is
        // due: no ids give [] and 4 and 9 give [4,9].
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
    // Besides saving the reads, this keeps rows from having zero cells, which read_states would
    // take for rows not yet filled.
    if (column_count == 0) return {};
    // The two pools may be one: a connection of each is held only while it reads.
    const std::unordered_map<std::int64_t, Span> spans = read_spans(catalog);
    std::vector<AcceptedSend> accepted;
    ProductCellStates states = read_states(profile, column_count, columns_of, marketplaces, spans, accepted);
    // Without an accepted hash there is nothing to compare, and the content is not read.
    if (accepted.empty()) return states;
    const std::unordered_map<std::int64_t, std::string> fingerprints = read_fingerprints(catalog, accepted);
    for (const AcceptedSend& send : accepted) {
        // A product without a fingerprint counts as not differing, as there is no content to
        // compare.
        const auto now = fingerprints.find(send.product_id);
        // The lookup adds no entry, since read_states fills a product's row before it notes the
        // send.
        marketplace::PublicationCellState& state = states[send.product_id][send.column];
        // The content differs from the last send the marketplace accepted (a linked cell).
        state.content_differs = state.linked && now != fingerprints.end() && now->second != send.hash;
    }
    return states;
}

}  // namespace velmora::publication_matrix
