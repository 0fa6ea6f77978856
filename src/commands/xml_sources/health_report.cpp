/*
 * Builds a read-only health report for one XML source from the products already stored, without
 * touching the feed. get_xml_source_health_report first gathers plain counts, derives the missing
 * figures from them, and then adds lists of unmatched categories and brands, sample products with
 * problems, and the warnings of the last finished import. The counts need product_count to be set
 * before the missing figures are derived.
 */
#include <fmt/format.h>

#include <algorithm>

#include "commands/xml_sources/xml_sources.hpp"
#include "core/database/row_queries.hpp"
#include "core/xml_sources/match_review.hpp"
#include "core/xml_sources/source_rows.hpp"

namespace velmora {

namespace {

// Every statement takes a fresh copy of the active pool: the report reads only and does
// not try to be one snapshot.
std::int64_t count_of(const AppState& state, std::string_view where, std::int64_t source_id) {
    // Despite its name, where holds a complete statement with one placeholder for the source id.
    return state.active_pool().query_int64(where, source_id);
}

// One distinct feed text and the number of products carrying it. The text is trimmed, and an empty
// one stands for products with no category or brand.
struct UnmappedRow {
    std::string source_value;
    std::int64_t product_count = 0;
};
VELMORA_RECORD(UnmappedRow, source_value, product_count)

struct LabelRow {
    std::int64_t id = 0;
    std::string label;
};
VELMORA_RECORD(LabelRow, id, label)

std::vector<catalog::CatalogLabel> labels(const AppState& state, std::string_view sql) {
    std::vector<catalog::CatalogLabel> out;
    for (auto& row : db::query_rows<LabelRow>(state.active_pool(), sql))
        out.push_back({row.id, std::move(row.label)});
    return out;
}

// The statement of one kind is built from fixed pieces only; the source id is bound.
std::vector<import::XmlMatchIssue> unmatched(const AppState& state, std::int64_t source_id,
                                             CatalogMatchKind kind,
                                             std::span<const catalog::CatalogLabel> candidates) {
    // The two kinds differ in more than names: a category mapping counts when it is active, a
    // brand mapping when it is approved.
    const bool category = kind == CatalogMatchKind::Category;
    const std::string_view value = category ? "p.category_path" : "p.brand";
    const std::string_view table = category ? "category_mappings" : "brand_mappings";
    const std::string_view column = category ? "source_category_path" : "source_brand";
    const std::string_view condition = category ? "cm.is_active = 1" : "cm.is_approved = 1";
    // For brands, {0} becomes p.brand, {1} brand_mappings, {2} source_brand and {3} the approval
    // test. A product is listed when its text is NULL or blank, or when no Trendyol mapping covers
    // it. NULL, '' and '  ' all fall into one group with an empty source_value. The largest groups
    // come first, so the limit of 30 drops the texts that affect the fewest products.
    const std::string sql = fmt::format(
        R"sql(
            SELECT TRIM(COALESCE({0}, '')) AS source_value, COUNT(*) AS product_count FROM products p
            WHERE p.xml_source_id = ? AND ({0} IS NULL OR TRIM({0}) = '' OR NOT EXISTS (SELECT 1 FROM {1} cm
            JOIN marketplaces m ON m.id = cm.marketplace_id AND m.code = 'trendyol' WHERE cm.{2} = {0}
            AND {3})) GROUP BY TRIM(COALESCE({0}, '')) ORDER BY product_count DESC, source_value ASC LIMIT 30
        )sql",
        value, table, column, condition);
    std::vector<import::XmlMatchIssue> issues;
    for (const auto& row : db::query_rows<UnmappedRow>(state.active_pool(), sql, source_id))
        issues.push_back(review_catalog_match_row(row.source_value, row.product_count, candidates, kind));
    return issues;
}

// The inner query yields one row per variant, and CASE names only the first failing check: a
// product without category and barcode shows as 'category'. Grouping folds variants with the same
// issue, so one unpriced variant and two without barcodes give two rows. MAX picks sku and barcode
// separately, so they may come from different variants. The LEFT JOIN keeps products without
// variants, and the pv.id tests stop their NULL columns from counting as a missing price or
// barcode. has_issue repeats the CASE conditions; change both together, or rows are lost or show
// 'unknown'.
constexpr std::string_view kIssueQuery = R"sql(
SELECT issue_type, product_id, product_name, MAX(sku) AS sku, MAX(barcode) AS barcode, category_path, brand
FROM (
  SELECT p.id AS product_id, p.name AS product_name, pv.sku AS sku, pv.barcode AS barcode,
    p.category_path AS category_path, p.brand AS brand,
    CASE
      WHEN p.local_category_id IS NULL THEN 'category'
      WHEN p.local_brand_id IS NULL THEN 'brand'
      WHEN NOT EXISTS (SELECT 1 FROM product_images i WHERE i.product_id = p.id) THEN 'image'
      WHEN pv.id IS NOT NULL AND (pv.sale_price IS NULL OR pv.sale_price <= 0) THEN 'price'
      WHEN pv.id IS NOT NULL AND (pv.barcode IS NULL OR TRIM(pv.barcode) = '') THEN 'barcode'
      ELSE 'unknown'
    END AS issue_type,
    CASE WHEN p.local_category_id IS NULL OR p.local_brand_id IS NULL
      OR NOT EXISTS (SELECT 1 FROM product_images i WHERE i.product_id = p.id)
      OR (pv.id IS NOT NULL AND (pv.sale_price IS NULL OR pv.sale_price <= 0))
      OR (pv.id IS NOT NULL AND (pv.barcode IS NULL OR TRIM(pv.barcode) = '')) THEN 1 ELSE 0 END AS has_issue
  FROM products p LEFT JOIN product_variants pv ON pv.product_id = p.id
  WHERE p.xml_source_id = ?
)
WHERE has_issue = 1
GROUP BY product_id, issue_type
ORDER BY product_id ASC, issue_type ASC
LIMIT 20
)sql";

// The warnings the report quotes of the last finished import.
constexpr std::int64_t kReportedWarnings = 50;

// The warning count and first warnings of the source's last finished import.
void read_import_warnings(const AppState& state, std::int64_t source_id, XmlSourceHealthReport& report) {
    db::Connection connection = state.active_pool().acquire();
    // The highest id among batches that are not running is taken as the last finished import,
    // whatever its final status.
    db::Statement batch = connection.prepare(
        R"sql(
            SELECT id, warning_items FROM import_batches WHERE xml_source_id = ? AND status <> 'running'
            ORDER BY id DESC LIMIT 1
        )sql");
    batch.bind_all(source_id);
    // With no finished import the report keeps the warning fields it came with.
    if (!batch.step()) return;
    const std::int64_t batch_id = batch.column_int64(0);
    // The count comes from the batch row and not from the list below, so it can exceed the number
    // of quoted messages: a batch that stored 120 reports 120 beside at most 50 texts.
    report.import_warning_count = batch.column_int64(1);
    db::Statement warnings = connection.prepare(
        R"sql(
            SELECT warning_message FROM raw_import_items WHERE import_batch_id = ? AND warning_message IS NOT NULL
            ORDER BY id LIMIT ?
        )sql");
    warnings.bind_all(batch_id, kReportedWarnings);
    while (warnings.step()) report.import_warnings.push_back(warnings.column_text(0));
}

}  // namespace

XmlSourceHealthReport get_xml_source_health_report(const AppState& state,
                                                   const XmlSourceHealthReportRequest& request) {
    const XmlSourceConfigRow config = load_xml_source_config(state.active_pool(), request.xml_source_id);
    const std::int64_t id = config.id;
    XmlSourceHealthReport report;
    report.xml_source_id = id;
    // The base of every missing figure below, so it is counted first.
    report.product_count =
        count_of(state, R"sql(SELECT COUNT(*) FROM products WHERE xml_source_id = ?)sql", id);
    report.variant_count = count_of(state,
                                    R"sql(
                                        SELECT COUNT(*) FROM product_variants WHERE product_id IN (SELECT id
                                        FROM products WHERE xml_source_id = ?)
                                    )sql",
                                    id);
    // Ready means that the product row has a local category id. The unmatched lists below test the
    // Trendyol mapping tables instead, so a product can be ready here and still have its category
    // listed as unmatched.
    report.category_ready_count = count_of(
        state,
        R"sql(SELECT COUNT(*) FROM products WHERE xml_source_id = ? AND local_category_id IS NOT NULL)sql",
        id);
    report.brand_ready_count = count_of(
        state,
        R"sql(SELECT COUNT(*) FROM products WHERE xml_source_id = ? AND local_brand_id IS NOT NULL)sql", id);
    // Needs its own query, as it cannot be worked out from the two counts above: with 10 products,
    // 7 having a category and 6 a brand, anything from 3 to 6 may have both.
    report.catalog_ready_count = count_of(state,
                                          R"sql(
                                              SELECT COUNT(*) FROM products WHERE xml_source_id = ?
                                              AND local_category_id IS NOT NULL AND local_brand_id IS NOT NULL
                                          )sql",
                                          id);
    report.image_missing_count = count_of(state,
                                          R"sql(
                                              SELECT COUNT(*) FROM products p WHERE p.xml_source_id = ?
                                              AND NOT EXISTS (SELECT 1 FROM product_images i
                                              WHERE i.product_id = p.id)
                                          )sql",
                                          id);
    // Counts variants, not products, so this figure belongs beside variant_count. A price of zero
    // or less is treated like no price.
    report.price_missing_count = count_of(state,
                                          R"sql(
                                              SELECT COUNT(*) FROM product_variants WHERE product_id IN
                                              (SELECT id FROM products WHERE xml_source_id = ?)
                                              AND (sale_price IS NULL OR sale_price <= 0)
                                          )sql",
                                          id);
    // Only a negative quantity counts as missing; zero is an ordinary stock figure for a sold-out
    // variant.
    report.stock_missing_count = count_of(state,
                                          R"sql(
                                              SELECT COUNT(*) FROM product_variants WHERE product_id IN
                                              (SELECT id FROM products WHERE xml_source_id = ?)
                                              AND stock_quantity < 0
                                          )sql",
                                          id);
    // A barcode of blanks only counts as missing, the same test that the issue query applies.
    report.barcode_missing_count = count_of(state,
                                            R"sql(
                                                SELECT COUNT(*) FROM product_variants WHERE product_id IN
                                                (SELECT id FROM products WHERE xml_source_id = ?)
                                                AND (barcode IS NULL OR TRIM(barcode) = '')
                                            )sql",
                                            id);
    // All active local categories serve as candidates here, with no need for a marketplace pair.
    // The list is read once and used for every unmatched text.
    const auto categories = labels(state,
                                   R"sql(
                                       SELECT id, full_path AS label FROM local_categories WHERE is_active = 1
                                       ORDER BY full_path
                                   )sql");
    const auto brands = labels(
        state, R"sql(SELECT id, name AS label FROM local_brands WHERE is_active = 1 ORDER BY name)sql");
    // The counts come from separate statements, so products added in between can push a ready
    // count above the total. With 100 products counted and 103 ready, the result is 0 and not -3.
    const auto missing = [&](std::int64_t ready) {
        return std::max<std::int64_t>(0, report.product_count - ready);
    };
    report.category_missing_count = missing(report.category_ready_count);
    report.brand_missing_count = missing(report.brand_ready_count);
    report.catalog_pending_count = missing(report.catalog_ready_count);
    report.unmatched_categories = unmatched(state, id, CatalogMatchKind::Category, categories);
    report.unmatched_brands = unmatched(state, id, CatalogMatchKind::Brand, brands);
    // The query returns at most 20 rows of product and issue, so a product with two kinds of issue
    // takes up two of them.
    report.sample_product_issues = import::health_issue_row(
        db::query_rows<import::HealthReportRow>(state.active_pool(), kIssueQuery, id));
    read_import_warnings(state, id, report);
    return report;
}

}  // namespace velmora
