/*
 * Reports how ready a catalog's products are for one marketplace, with totals over the checked
 * products and one page of detail rows. One query reads the most recently updated products, a
 * second reads their variants in bulk, and an evaluator judges each product in turn. Totals for
 * blocked products and kinds of issue are raised before the filter and paging apply, so they
 * describe the whole checked set and not just the returned page.
 */
#include <algorithm>
#include <unordered_map>

#include "core/database/row_queries.hpp"
#include "core/readiness/readiness.hpp"
#include "platform/clock.hpp"
#include "records/json_writer.hpp"

namespace velmora::readiness {

namespace {

// The fields of PublishVariantRow plus product_id, which the grouping below needs because rows of
// many products arrive in one result.
struct ListVariantRow {
    std::int64_t product_id = 0;
    std::int64_t id = 0;
    std::optional<std::string> sku;
    std::optional<std::string> barcode;
    std::optional<std::string> option_1_value;
    std::optional<std::string> option_2_value;
    std::optional<std::string> option_3_value;
    std::optional<double> tax_rate;
    std::optional<double> desi;
    std::optional<double> sale_price;
    std::int64_t stock_quantity = 0;
    std::string status;
    std::string currency;
    std::int64_t stock_unknown = 0;
    std::optional<std::string> tax_rate_unread;
};
VELMORA_RECORD(ListVariantRow, product_id, id, sku, barcode, option_1_value, option_2_value, option_3_value,
               tax_rate, desi, sale_price, stock_quantity, status, currency, stock_unknown, tax_rate_unread)

// Every variant of the listed products in one read, by product and then variant id.
std::unordered_map<std::int64_t, std::vector<PublishVariantRow>> load_listed_variants(
    db::Connection& catalog, const std::vector<std::int64_t>& product_ids) {
    std::unordered_map<std::int64_t, std::vector<PublishVariantRow>> variants;
    // With no products there is nothing to look up, so the query is skipped.
    if (product_ids.empty()) return variants;
    // The ids travel as one bound JSON array, such as [7,9], which json_each unfolds into rows.
    // The statement text therefore stays the same whatever the number of ids.
    const auto rows = db::query_rows<ListVariantRow>(catalog,
                                                     R"sql(
        SELECT product_id, id, sku, barcode, option_1_value, option_2_value, option_3_value, tax_rate, desi,
        sale_price, stock_quantity, status, currency, stock_unknown, tax_rate_unread FROM product_variants
        WHERE product_id IN (SELECT value FROM json_each(?)) ORDER BY product_id, id
    )sql",
                                                     write_json(product_ids));
    for (const ListVariantRow& row : rows) {
        // The initialiser is positional, so its order must follow the fields of PublishVariantRow.
        // A product without variants gets no map entry, and the caller has to allow for that.
        variants[row.product_id].push_back(
            PublishVariantRow{row.id, row.sku, row.barcode, row.option_1_value, row.option_2_value,
                              row.option_3_value, row.tax_rate, row.desi, row.sale_price, row.stock_quantity,
                              row.status, row.currency, row.stock_unknown, row.tax_rate_unread});
    }
    return variants;
}

// The search is case-sensitive, which is why a caller passes both "attribute" and "Attribute".
// Warnings are skipped, so an issue that leaves a product ready raises no counter through this
// function.
bool any_contains(const std::vector<std::string>& issues, std::initializer_list<std::string_view> words) {
    for (const std::string& issue : issues) {
        if (issue.starts_with(kWarningPrefix)) continue;
        for (std::string_view word : words) {
            if (issue.find(word) != std::string::npos) return true;
        }
    }
    return false;
}

}  // namespace

// The request's limit caps how many products are evaluated, while offset and item_limit page
// through those that pass the filter. A matching product that falls outside the limit is not part
// of filtered_count.
ProductReadinessSummary list_product_readiness(db::Connection& active, db::Connection& catalog,
                                               const ListProductReadinessRequest& request) {
    // An absent limit gives 500, 0 or a negative one gives 1, and 5000 is cut to 2000.
    const std::int64_t limit = std::clamp<std::int64_t>(request.limit.value_or(500), 1, 2000);
    const std::int64_t item_limit = std::clamp<std::int64_t>(request.item_limit.value_or(100), 1, 500);
    // A negative offset becomes 0. One past the last match yields no items, yet the totals are
    // still filled.
    const std::int64_t offset = std::max<std::int64_t>(request.offset.value_or(0), 0);
    const std::string filter = request.filter.value_or("all");

    // The source filter is bound as NULL when absent, so one statement serves both cases.
    auto rows = db::query_rows<ReadinessProduct>(catalog,
                                                 R"sql(
        SELECT p.id, p.name, p.description, p.brand, p.category_path, p.status, xs.source_type,
        (SELECT COUNT(DISTINCT TRIM(i.image_url)) FROM product_images i WHERE i.product_id = p.id
         AND TRIM(i.image_url) <> '')
        AS image_count
        FROM products p LEFT JOIN xml_sources xs ON xs.id = p.xml_source_id
        WHERE COALESCE(xs.source_type, '') <> 'marketplace' AND (?1 IS NULL OR p.xml_source_id = ?1)
        ORDER BY p.updated_at DESC, p.id DESC LIMIT ?2
    )sql",
                                                 request.xml_source_id, limit);

    ProductReadinessSummary summary;
    summary.marketplace_id = request.marketplace_id;
    summary.offset = offset;
    summary.item_limit = item_limit;
    summary.checked_at = clock::now_rfc3339();

    std::vector<std::int64_t> ids;
    ids.reserve(rows.size());
    for (const ReadinessProduct& row : rows) ids.push_back(row.id);
    const auto variants = load_listed_variants(catalog, ids);
    // Declared outside the loop so that the reference chosen for a product without variants has an
    // object to bind to, and no vector is copied.
    const std::vector<PublishVariantRow> no_variants;

    // The page holds managed products only (watch-only ones are filtered out above), so the
    // rules run on what the two reads know.
    ReadinessEvaluator evaluator(active, catalog, request.marketplace_id);
    for (ReadinessProduct& product : rows) {
        const auto found = variants.find(product.id);
        const std::vector<PublishVariantRow>& product_variants =
            found != variants.end() ? found->second : no_variants;
        // Evaluation needs the complete product, so it must come before the product's strings are
        // moved into the result row.
        ReadinessOutcome outcome = evaluator.evaluate(product, {product_variants, product.image_count});
        const std::vector<std::string>& issues = outcome.missing_fields;
        // A warning stays among the issues but leaves the product ready.
        const bool ready = outcome.status == kReady;
        if (ready) {
            ++summary.ready_count;
        } else {
            ++summary.blocked_count;
        }
        // The counters below are independent: a product lacking both a brand mapping and an image
        // raises two of them, but each by one at most.
        if (any_contains(issues, {"kategori eşleşmesi", "Kaynak kategori"}))
            ++summary.missing_category_mapping_count;
        if (any_contains(issues, {"marka eşleşmesi", "Kaynak marka"})) ++summary.missing_brand_mapping_count;
        if (any_contains(issues, {"attribute", "Attribute"})) ++summary.missing_attribute_mapping_count;
        if (any_contains(issues, {"görsel"})) ++summary.missing_image_count;
        if (any_contains(issues, {"Varyant", "varyant"})) ++summary.invalid_variant_count;

        const std::string status(ready ? kReady : kBlocked);
        if (!readiness_filter_matches(filter, status, issues)) continue;
        // The position is the zero-based rank among matches. With offset 20 and item_limit 10,
        // matches 20 to 29 are stored; the loop still runs on, because the totals need the
        // remaining products.
        const std::int64_t position = summary.filtered_count++;
        if (position < offset || static_cast<std::int64_t>(summary.items.size()) >= item_limit) continue;
        // The moves empty the product and the outcome, which is fine only because nothing reads
        // them afterwards. The filter and counters have already used the issues.
        summary.items.push_back(ProductReadinessRow{
            .product_id = product.id,
            .name = std::move(product.name),
            .brand = std::move(product.brand),
            .category_path = std::move(product.category_path),
            .status = std::move(product.status),
            .variant_count =
                std::count_if(product_variants.begin(), product_variants.end(),
                              [](const PublishVariantRow& variant) { return variant.status == "active"; }),
            .image_count = product.image_count,
            .readiness_status = status,
            .missing_fields = std::move(outcome.missing_fields)});
    }
    // Each product raised exactly one of the two counters, so the sum equals the number of
    // products read.
    summary.checked_count = summary.ready_count + summary.blocked_count;
    return summary;
}

}  // namespace velmora::readiness
