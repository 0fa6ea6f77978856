#include "core/products/product_list.hpp"

#include "core/products/marketplace_summary_sql.hpp"
#include "core/text_utils.hpp"
#include "records/row_mapper.hpp"

namespace velmora {

namespace {

// The sync records of the listed product, for the marketplace-state tests.
constexpr const char* kSyncs =
    R"sql(SELECT 1 FROM product_marketplace_syncs ps WHERE ps.product_id = p.id AND )sql";
// Mapped on the `trendyol` marketplace: the product's category path and brand.
constexpr const char* kCategoryMapped =
    "EXISTS (SELECT 1 FROM category_mappings cm JOIN marketplaces m ON m.id = cm.marketplace_id "
    "WHERE m.code = 'trendyol' AND cm.source_category_path = p.category_path AND cm.is_active = 1)";
constexpr const char* kBrandMapped =
    "EXISTS (SELECT 1 FROM brand_mappings bm JOIN marketplaces m ON m.id = bm.marketplace_id "
    "WHERE m.code = 'trendyol' AND bm.source_brand = p.brand AND bm.is_approved = 1)";

constexpr const char* kVariants = " FROM product_variants v WHERE v.product_id = p.id)";

// The products the filters select: FROM and WHERE of the list and of its totals, with the
// 28 positional parameters of `bind_product_list`.
std::string build_filter_sql() {
    const std::string variants = kVariants;
    std::string sql =
        "FROM products p JOIN suppliers s ON s.id = p.supplier_id JOIN xml_sources x ON x.id = "
        "p.xml_source_id "
        "WHERE (? IS NULL OR p.status = ?) AND (? IS NULL OR p.xml_source_id = ?) "
        "AND (? IS NULL OR p.name LIKE ? OR p.brand LIKE ? OR p.category_path LIKE ? "
        "OR p.external_product_code LIKE ? OR p.group_code LIKE ? OR s.name LIKE ? OR x.name LIKE ?) ";
    // Issue filter; any other key selects nothing.
    sql += std::string("AND (? IS NULL") +                                   //
           " OR (? = 'category_missing' AND NOT " + kCategoryMapped + ")" +  //
           " OR (? = 'brand_missing' AND NOT " + kBrandMapped + ")" +        //
           " OR (? = 'catalog_pending' AND (NOT " + kCategoryMapped + " OR NOT " + kBrandMapped + "))" +
           " OR (? = 'image_missing' AND NOT EXISTS (SELECT 1 FROM product_images i WHERE i.product_id = "
           "p.id))" +
           " OR (? = 'price_missing' AND EXISTS (SELECT 1" + variants.substr(0, variants.size() - 1) +
           " AND (v.sale_price IS NULL OR v.sale_price <= 0)))" +
           " OR (? = 'stock_problem' AND EXISTS (SELECT 1" + variants.substr(0, variants.size() - 1) +
           " AND v.stock_quantity < 0))" + " OR (? = 'barcode_missing' AND EXISTS (SELECT 1" +
           variants.substr(0, variants.size() - 1) + " AND (v.barcode IS NULL OR TRIM(v.barcode) = '')))) ";
    // Marketplace state over the product's sync records; any other key selects nothing.
    // A list "contains" test of the summary is a LIKE test on one record's value (the
    // needles hold no comma), an "item equals" test compares one record's value.
    const std::string syncs = kSyncs;
    sql +=
        "AND (? IS NULL"
        " OR (? = 'not_sent' AND NOT EXISTS (SELECT 1 FROM product_marketplace_syncs ps "
        "WHERE ps.product_id = p.id))"
        " OR (? = 'published' AND EXISTS (" +
        syncs +
        "(lower(ps.marketplace_listing_status) = 'on_sale' OR ps.last_publish_status LIKE '%success%' "
        "OR ps.last_publish_status LIKE '%matched%' OR ps.last_publish_status LIKE '%imported%')))"
        " OR (? = 'price_stock_pending' AND EXISTS (" +
        syncs +
        "(ps.last_price_stock_status LIKE '%pending%' OR ps.last_price_stock_status LIKE '%submitted%' "
        "OR ps.last_publish_status LIKE '%pending%')))"
        " OR (? = 'price_stock_diff' AND EXISTS (" +
        syncs +
        "COALESCE(ps.is_managed, 1) = 1 AND ((ps.marketplace_sale_price IS NOT NULL "
        "AND (SELECT MIN(v.sale_price)" +
        variants +
        " IS NOT NULL "
        "AND (SELECT MAX(v.sale_price)" +
        variants +
        " IS NOT NULL "
        "AND (ps.marketplace_sale_price < (SELECT MIN(v.sale_price)" +
        variants +
        " - 0.01 "
        "OR ps.marketplace_sale_price > (SELECT MAX(v.sale_price)" +
        variants +
        " + 0.01)) "
        "OR (ps.marketplace_stock_quantity IS NOT NULL AND ps.marketplace_stock_quantity <> "
        "(SELECT COALESCE(SUM(v.stock_quantity), 0)" +
        variants +
        "))))"
        " OR (? = 'managed' AND EXISTS (" +
        syncs +
        "COALESCE(ps.is_managed, 1) = 1))"
        " OR (? = 'unmanaged' AND EXISTS (" +
        syncs +
        "ps.is_managed = 0))"
        " OR (? = 'error' AND EXISTS (" +
        syncs +
        "(ps.last_price_stock_status LIKE '%failed%' OR ps.last_publish_status LIKE '%failed%' "
        "OR ps.last_publish_status LIKE '%error%')))) ";
    return sql;
}

std::string build_list_sql(bool walk_newest_first) {
    const std::string variants = kVariants;
    std::string sql =
        "SELECT p.id, s.name AS supplier_name, x.name AS xml_source_name, x.id AS xml_source_id, "
        "p.external_product_code, p.group_code, p.name, p.description, p.brand, p.category_path, "
        "p.option_1_name, p.option_2_name, p.option_3_name, p.warranty_period_months, p.shipping_time_days, "
        "p.cargo_company, p.cargo_payment_type, p.product_condition, p.origin_country, p.gtin, p.status, "
        "(SELECT COUNT(*)" +
        variants +
        " AS variant_count, "
        "(SELECT COALESCE(SUM(v.stock_quantity), 0)" +
        variants +
        " AS total_stock, "
        "(SELECT MIN(v.sale_price)" +
        variants +
        " AS min_sale_price, "
        "(SELECT MAX(v.sale_price)" +
        variants +
        " AS max_sale_price, "
        "(SELECT MIN(v.currency)" +
        variants + " AS currency, " + products::marketplace_summary_columns("p.id") +
        ", p.last_seen_at, p.updated_at, 0 AS matching_product_count, 0 AS matching_variant_count, "
        "0 AS matching_stock_total " +
        build_filter_sql();
    // "+" keeps the planner off the updated_at index: a filter that may match few rows
    // reads the table in storage order and sorts the matches, instead of visiting every
    // row through the index in random order.
    sql += walk_newest_first ? "ORDER BY p.updated_at DESC, p.id DESC LIMIT "
                             : "ORDER BY +p.updated_at DESC, p.id DESC LIMIT ";
    sql += std::to_string(kProductListLimit);
    return sql;
}

std::optional<std::string> lower_key(const std::optional<std::string>& value) {
    auto trimmed = non_empty_trimmed_text(value);
    if (!trimmed) return std::nullopt;
    return text::to_lower(*trimmed);
}

}  // namespace

ProductListFilters product_list_filters(const std::optional<ProductListRequest>& request) {
    ProductListFilters filters;
    if (!request) return filters;
    filters.status = non_empty_trimmed_text(request->status);
    filters.xml_source_id = request->xml_source_id;
    if (auto query = non_empty_trimmed_text(request->query)) filters.text_pattern = "%" + *query + "%";
    filters.issue = lower_key(request->issue_filter);
    filters.marketplace_state = lower_key(request->marketplace_status);
    return filters;
}

const std::string& product_list_sql(const ProductListFilters& filters) {
    static const std::string newest_first = build_list_sql(true);
    static const std::string sorted_matches = build_list_sql(false);
    // Without a filter, or with the status alone (a few values, each common), the first
    // page is found by walking the updated_at index and stopping after it.
    const bool selective =
        filters.xml_source_id || filters.text_pattern || filters.issue || filters.marketplace_state;
    return selective ? sorted_matches : newest_first;
}

void bind_product_list(db::Statement& stmt, const ProductListFilters& filters) {
    int index = 0;
    const auto bind_block = [&](const auto& value, int times) {
        for (int i = 0; i < times; ++i) stmt.bind(++index, value);
    };
    bind_block(filters.status, 2);
    bind_block(filters.xml_source_id, 2);
    bind_block(filters.text_pattern, 8);
    bind_block(filters.issue, 8);
    bind_block(filters.marketplace_state, 8);
}

std::vector<ProductListRow> query_product_list(db::Connection& connection,
                                               const ProductListFilters& filters) {
    db::Statement stmt = connection.prepare(product_list_sql(filters));
    bind_product_list(stmt, filters);
    std::vector<ProductListRow> rows;
    if (!stmt.step()) return rows;
    RowMapper<ProductListRow> mapper(stmt.raw());
    rows.reserve(kProductListLimit);
    do {
        rows.push_back(mapper.read());
    } while (stmt.step());
    return rows;
}

ProductListTotals query_product_list_totals(db::Connection& connection, const ProductListFilters& filters) {
    static const std::string sql = std::string("SELECT COUNT(*), COALESCE(SUM((SELECT COUNT(*)") + kVariants +
                                   "), 0), COALESCE(SUM((SELECT COALESCE(SUM(v.stock_quantity), 0)" +
                                   kVariants + "), 0) " + build_filter_sql();
    db::Statement stmt = connection.prepare(sql);
    bind_product_list(stmt, filters);
    ProductListTotals totals;
    if (stmt.step()) {
        totals.products = stmt.column_int64(0);
        totals.variants = stmt.column_int64(1);
        totals.stock = stmt.column_int64(2);
    }
    return totals;
}

void replace_marketplace_summaries(
    std::vector<ProductListRow>& rows,
    const std::unordered_map<std::int64_t, ProductMarketplaceSummaryRow>& summaries) {
    for (auto& row : rows) {
        auto found = summaries.find(row.id);
        const ProductMarketplaceSummaryRow none{};
        const ProductMarketplaceSummaryRow& s = found == summaries.end() ? none : found->second;
        row.marketplace_sync_count = s.marketplace_sync_count;
        row.marketplace_codes = s.marketplace_codes;
        row.marketplace_names = s.marketplace_names;
        row.marketplace_last_statuses = s.marketplace_last_statuses;
        row.marketplace_last_published_at = s.marketplace_last_published_at;
        row.marketplace_sale_prices = s.marketplace_sale_prices;
        row.marketplace_stock_quantities = s.marketplace_stock_quantities;
        row.marketplace_currencies = s.marketplace_currencies;
        row.marketplace_listing_statuses = s.marketplace_listing_statuses;
        row.marketplace_managed_flags = s.marketplace_managed_flags;
        row.marketplace_last_seen_at = s.marketplace_last_seen_at;
    }
}

}  // namespace velmora
