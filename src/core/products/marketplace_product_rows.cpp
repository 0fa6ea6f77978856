/*
 * Reads what a marketplace send needs of a product, and condenses a product's sync records into
 * one summary row. The payload loaders each run on the caller's connection and share no state, so
 * they can be called in any order. For summaries, the SQL text is assembled from a table of
 * aggregates, the ids are bound to it, and the resulting rows can then be turned into a map by
 * product id.
 */
#include "core/products/marketplace_product_rows.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "core/catalog/catalog_matching.hpp"
#include "core/database/row_queries.hpp"
#include "core/products/marketplace_summary_sql.hpp"
#include "core/products/stored_images.hpp"

namespace velmora {

namespace products {

namespace {

// Summary field and its aggregate over the sync records of one product.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kSummaryAggregates{{
    {"marketplace_sync_count", "COUNT(DISTINCT marketplace_id)"},
    {"marketplace_codes", "group_concat(DISTINCT marketplace_code)"},
    {"marketplace_names", "group_concat(DISTINCT marketplace_name)"},
    {"marketplace_last_statuses", "group_concat(DISTINCT last_publish_status)"},
    {"marketplace_last_published_at", "MAX(last_published_at)"},
    {"marketplace_sale_prices", "group_concat(COALESCE(CAST(marketplace_sale_price AS TEXT), '-'))"},
    {"marketplace_stock_quantities", "group_concat(COALESCE(CAST(marketplace_stock_quantity AS TEXT), '-'))"},
    {"marketplace_currencies", "group_concat(COALESCE(marketplace_currency, '-'))"},
    {"marketplace_listing_statuses", "group_concat(COALESCE(marketplace_listing_status, '-'))"},
    {"marketplace_managed_flags", "group_concat(COALESCE(CAST(is_managed AS TEXT), '1'))"},
    {"marketplace_last_seen_at", "MAX(marketplace_last_seen_at)"},
}};

// The sync records with their marketplace's name (absent when the row is missing).
constexpr std::string_view kSyncRecords =
    R"sql(
        SELECT ps.product_id, ps.marketplace_id, ps.marketplace_code, m.name AS marketplace_name,
        ps.last_publish_status, ps.last_published_at, ps.marketplace_sale_price,
        ps.marketplace_stock_quantity, ps.marketplace_currency, ps.marketplace_listing_status, ps.is_managed,
        ps.marketplace_last_seen_at FROM product_marketplace_syncs ps LEFT JOIN marketplaces m
        ON m.id = ps.marketplace_id
    )sql";

}  // namespace

std::string grouped_marketplace_summary_sql(std::string_view product_ids_sql) {
    std::string sql = R"sql(SELECT product_id)sql";
    for (const auto& [field, aggregate] : kSummaryAggregates) {
        sql += ", ";
        sql += aggregate;
        sql += " AS ";
        sql += field;
    }
    sql += " FROM (";
    sql += kSyncRecords;
    // No leading space is needed only because `kSyncRecords` ends in a line break and blanks;
    // trimming that literal would fuse its last column name with WHERE.
    sql += "WHERE ps.product_id IN (";
    // Spliced in as SQL text, so callers pass placeholders or a sub-select and leave values to
    // binding.
    sql += product_ids_sql;
    sql += ") ORDER BY ps.product_id, ps.marketplace_id) GROUP BY product_id";
    return sql;
}

std::string grouped_marketplace_summary_sql(std::size_t id_count) {
    std::string ids;
    // Three ids give "?, ?, ?"; the first placeholder goes without a comma.
    for (std::size_t i = 0; i < id_count; ++i) ids += i == 0 ? "?" : ", ?";
    return grouped_marketplace_summary_sql(ids);
}

}  // namespace products

// The two marketplace ids are selected as empty strings and filled in once both mappings are
// found. With group code "G1" and product code "A1", a feed product gets "G1" and a manual one
// "A1"; blank codes count as missing. A product whose source row is gone has a NULL source type
// and so follows the feed branch. The main id stays empty when no active variant has a stock code
// either.
std::optional<PayloadProductRow> load_payload_product(db::Connection& connection, std::int64_t product_id,
                                                      std::int64_t marketplace_id) {
    // The product's group: a feed product's group code (else its product code), a typed-in
    // product's own code (else the group code it was given or got); a product with
    // neither, its first variant's stock code. Stable across a delete and a re-import.
    auto product = db::query_first_row<PayloadProductRow>(connection,
                                                          R"sql(
        SELECT p.id, p.name, p.description, p.brand, p.category_path, '' AS marketplace_category_id,
        '' AS marketplace_brand_id,
        COALESCE(
            CASE WHEN s.source_type = 'manual'
                 THEN COALESCE(NULLIF(TRIM(p.external_product_code), ''), NULLIF(TRIM(p.group_code), ''))
                 ELSE COALESCE(NULLIF(TRIM(p.group_code), ''), NULLIF(TRIM(p.external_product_code), ''))
            END,
            (SELECT NULLIF(TRIM(v.sku), '') FROM product_variants v
             WHERE v.product_id = p.id AND v.status = 'active' AND NULLIF(TRIM(v.sku), '') IS NOT NULL
             ORDER BY v.id LIMIT 1)) AS product_main_id
        FROM products p LEFT JOIN xml_sources s ON s.id = p.xml_source_id
        WHERE p.id = ?
    )sql",
                                                          product_id);
    if (!product) return std::nullopt;
    // The same keys and rows as the readiness rules match.
    const auto path = catalog::catalog_match_key(product->category_path);
    const auto brand = catalog::catalog_match_key(product->brand);
    // A product without a usable category or brand key cannot be mapped, so it ends like a missing
    // one; the caller cannot tell these cases apart from the result.
    if (!path || !brand) return std::nullopt;
    auto category_id = catalog::find_category_mapping(connection, marketplace_id, *path);
    if (!category_id) return std::nullopt;
    auto brand_id = catalog::find_brand_mapping(connection, marketplace_id, *brand);
    if (!brand_id) return std::nullopt;
    product->marketplace_category_id = std::move(*category_id);
    product->marketplace_brand_id = std::move(*brand_id);
    return product;
}

// An unknown product and one without active variants both give an empty list.
std::vector<PayloadVariantRow> load_payload_variants(db::Connection& connection, std::int64_t product_id) {
    return db::query_rows<PayloadVariantRow>(connection,
                                             R"sql(
                                                       SELECT id, sku, barcode, option_1_name, option_1_value,
                                                       option_2_name, option_2_value, option_3_name,
                                                       option_3_value, sale_price, currency, stock_quantity,
                                                       tax_rate, desi, stock_unknown FROM product_variants
                                                       WHERE product_id = ? AND status = 'active' ORDER BY id
                                                   )sql",
                                             product_id);
}

std::vector<std::string> load_payload_image_urls(db::Connection& connection, std::int64_t product_id) {
    std::vector<std::string> urls =
        products::stored_image_urls(connection, product_id, products::ImageRows::with_variants);
    // The guard matters because `resize` also grows: without it, three addresses would be padded
    // with five empty strings. A longer list loses its tail, so the first images in order are the
    // ones kept.
    if (urls.size() > static_cast<std::size_t>(kPayloadImageLimit)) urls.resize(kPayloadImageLimit);
    return urls;
}

// Does not filter by status, so an inactive variant is found too, unlike in
// `load_payload_variants`.
std::optional<StoredPriceStockRow> load_stored_price_stock(db::Connection& connection,
                                                           std::int64_t variant_id) {
    return db::query_first_row<StoredPriceStockRow>(
        connection, R"sql(SELECT sale_price, currency, stock_quantity FROM product_variants WHERE id = ?)sql",
        variant_id);
}

// The result can be shorter than `product_ids` and need not follow its order, so match rows by
// `product_id`. A repeated id still yields one row, as IN only tests membership. Each id takes one
// bound parameter, so SQLite's parameter limit caps the list.
std::vector<ProductMarketplaceSummaryRow> load_marketplace_summaries(
    db::Connection& connection, const std::vector<std::int64_t>& product_ids) {
    if (product_ids.empty()) return {};
    db::Statement stmt = connection.prepare(products::grouped_marketplace_summary_sql(product_ids.size()));
    int index = 0;
    // Parameters count from 1, hence the increment before use; the placeholders were made from the
    // same list's size, so each one gets a value.
    for (std::int64_t id : product_ids) stmt.bind(++index, id);
    return db::step_rows<ProductMarketplaceSummaryRow>(stmt);
}

std::unordered_map<std::int64_t, ProductMarketplaceSummaryRow> collect_sync_summaries(
    std::vector<ProductMarketplaceSummaryRow> rows) {
    std::unordered_map<std::int64_t, ProductMarketplaceSummaryRow> map;
    map.reserve(rows.size());
    for (auto& row : rows) {
        // The key is copied out first, so it never has to be read from a row that has been moved
        // from.
        const std::int64_t id = row.product_id;
        map.insert_or_assign(id, std::move(row));
    }
    return map;
}

}  // namespace velmora
