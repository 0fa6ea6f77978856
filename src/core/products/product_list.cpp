#include "core/products/product_list.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/products/marketplace_summary_sql.hpp"
#include "core/text_utils.hpp"
#include "platform/text.hpp"
#include "records/row_mapper.hpp"

namespace velmora {

namespace {

// Positional parameters of the list statements, by number, so that each statement binds
// only what it names.
constexpr int kStatusParam = 1;
constexpr int kSourceParam = 2;
constexpr int kPatternParam = 3;
constexpr int kTrigramsParam = 4;
constexpr int kCountCapParam = 5;
constexpr int kVariantTrigramsParam = 6;

// Mapped on the `trendyol` marketplace: a category path and a brand, given as SQL.
std::string category_mapped(std::string_view path_sql) {
    return "EXISTS (SELECT 1 FROM category_mappings cm JOIN marketplaces m ON m.id = cm.marketplace_id "
           "WHERE m.code = 'trendyol' AND cm.source_category_path = " +
           std::string(path_sql) + " AND cm.is_active = 1)";
}
std::string brand_mapped(std::string_view brand_sql) {
    return "EXISTS (SELECT 1 FROM brand_mappings bm JOIN marketplaces m ON m.id = bm.marketplace_id "
           "WHERE m.code = 'trendyol' AND bm.source_brand = " +
           std::string(brand_sql) + " AND bm.is_approved = 1)";
}

// The variant problems, each written as the partial index over it is (the planner uses
// such an index only for the same expression).
constexpr std::string_view kPriceMissing = "v.sale_price IS NULL OR v.sale_price <= 0";
constexpr std::string_view kStockProblem = "v.stock_quantity < 0";
constexpr std::string_view kBarcodeMissing = "v.barcode IS NULL OR TRIM(v.barcode) = ''";

constexpr std::string_view kVariants = " FROM product_variants v WHERE v.product_id = p.id";

std::string variant_exists(std::string_view condition) {
    return "EXISTS (SELECT 1" + std::string(kVariants) + " AND (" + std::string(condition) + "))";
}

// The distinct non-null values of one indexed products column that have no mapping,
// found by stepping the index from value to value.
std::string unmapped_values(std::string_view column, const std::string& mapped) {
    const std::string c(column);
    return "WITH RECURSIVE vals(val) AS (SELECT MIN(" + c + ") FROM products UNION ALL SELECT (SELECT MIN(" +
           c + ") FROM products WHERE " + c +
           " > vals.val) FROM vals WHERE vals.val IS NOT NULL) "
           "SELECT val FROM vals WHERE val IS NOT NULL AND NOT " +
           mapped;
}

// Products whose column is null or holds an unmapped value.
std::string unmapped_products(std::string_view column, const std::string& mapped) {
    const std::string c(column);
    return "SELECT c.id FROM products c WHERE c." + c + " IS NULL UNION ALL SELECT c.id FROM (" +
           unmapped_values(column, mapped) + ") u JOIN products c ON c." + c + " = u.val";
}

// One known issue key: its test of the listed product `p`, and the products its own
// indexes find (every product the test selects is among them), when it has such.
struct KeyTest {
    std::string_view key;
    std::string condition;
    std::optional<std::string> candidates;
};

const std::vector<KeyTest>& issue_tests() {
    static const std::vector<KeyTest> tests = [] {
        const std::string category_missing = "NOT " + category_mapped("p.category_path");
        const std::string brand_missing = "NOT " + brand_mapped("p.brand");
        const std::string category_candidates =
            unmapped_products("category_path", category_mapped("vals.val"));
        const std::string brand_candidates = unmapped_products("brand", brand_mapped("vals.val"));
        // Through the partial index by name: the product's variant index, which carries the
        // stock, would otherwise look cheaper to the planner than the few rows of the partial one.
        const auto variants_where = [](std::string_view index, std::string_view condition) {
            return "SELECT v.product_id FROM product_variants v INDEXED BY " + std::string(index) +
                   " WHERE " + std::string(condition);
        };
        return std::vector<KeyTest>{
            {"category_missing", category_missing, category_candidates},
            {"brand_missing", brand_missing, brand_candidates},
            {"catalog_pending", "(" + category_missing + " OR " + brand_missing + ")",
             category_candidates + " UNION ALL " + brand_candidates},
            {"image_missing", "NOT EXISTS (SELECT 1 FROM product_images i WHERE i.product_id = p.id)",
             "SELECT product_id FROM products_without_images"},
            {"price_missing", variant_exists(kPriceMissing),
             variants_where("idx_variants_price_missing", kPriceMissing)},
            {"stock_problem", variant_exists(kStockProblem),
             variants_where("idx_variants_stock_problem", kStockProblem)},
            {"barcode_missing", variant_exists(kBarcodeMissing),
             variants_where("idx_variants_barcode_missing", kBarcodeMissing)},
        };
    }();
    return tests;
}

// Marketplace states over the product's sync records. A list "contains" test of the
// summary is a LIKE test on one record's value (the needles hold no comma), an "item
// equals" test compares one record's value.
const std::vector<KeyTest>& marketplace_tests() {
    static const std::vector<KeyTest> tests = [] {
        const auto over_syncs = [](std::string_view condition) {
            return KeyTest{
                {},
                "EXISTS (SELECT 1 FROM product_marketplace_syncs ps WHERE ps.product_id = p.id AND (" +
                    std::string(condition) + "))",
                "SELECT ps.product_id FROM product_marketplace_syncs ps WHERE " + std::string(condition)};
        };
        const auto named = [](std::string_view key, KeyTest test) {
            test.key = key;
            return test;
        };
        const std::string min_price = "(SELECT MIN(v.sale_price)" + std::string(kVariants) + ")";
        const std::string max_price = "(SELECT MAX(v.sale_price)" + std::string(kVariants) + ")";
        const std::string total_stock =
            "(SELECT CAST(TOTAL(v.stock_quantity) AS INTEGER)" + std::string(kVariants) + ")";
        KeyTest diff = over_syncs(
            "COALESCE(ps.is_managed, 1) = 1 AND ((ps.marketplace_sale_price IS NOT NULL AND " + min_price +
            " IS NOT NULL AND " + max_price + " IS NOT NULL AND (ps.marketplace_sale_price < " + min_price +
            " - 0.01 OR ps.marketplace_sale_price > " + max_price +
            " + 0.01)) OR (ps.marketplace_stock_quantity IS NOT NULL AND ps.marketplace_stock_quantity <> " +
            total_stock + "))");
        // Its candidates are the managed records with a marketplace price or stock.
        diff.candidates =
            "SELECT ps.product_id FROM product_marketplace_syncs ps WHERE COALESCE(ps.is_managed, 1) = 1 AND "
            "(ps.marketplace_sale_price IS NOT NULL OR ps.marketplace_stock_quantity IS NOT NULL)";
        return std::vector<KeyTest>{
            {"not_sent", "NOT EXISTS (SELECT 1 FROM product_marketplace_syncs ps WHERE ps.product_id = p.id)",
             std::nullopt},
            named("published", over_syncs("lower(ps.marketplace_listing_status) = 'on_sale' OR "
                                          "ps.last_publish_status LIKE '%success%' OR ps.last_publish_status "
                                          "LIKE '%matched%' OR ps.last_publish_status LIKE '%imported%'")),
            named("price_stock_pending",
                  over_syncs("ps.last_price_stock_status LIKE '%pending%' OR ps.last_price_stock_status LIKE "
                             "'%submitted%' OR ps.last_publish_status LIKE '%pending%'")),
            named("price_stock_diff", std::move(diff)),
            named("managed", over_syncs("COALESCE(ps.is_managed, 1) = 1")),
            named("unmanaged", over_syncs("ps.is_managed = 0")),
            named("error",
                  over_syncs("ps.last_price_stock_status LIKE '%failed%' OR ps.last_publish_status LIKE "
                             "'%failed%' OR ps.last_publish_status LIKE '%error%'")),
        };
    }();
    return tests;
}

const KeyTest* find_test(const std::vector<KeyTest>& tests, const std::optional<std::string>& key) {
    if (!key) return nullptr;
    for (const KeyTest& test : tests) {
        if (test.key == *key) return &test;
    }
    return nullptr;
}

// The text test of the product `p`: its supplier's and source's names (as the sets of
// matching ids, each read once: the test needs no join), then the folded copies of its
// columns and of its variants' SKUs and barcodes (a look-up of a folded row costs a fifth
// of folding the columns again). A product's supplier and source always exist (required
// keys the connection's foreign keys enforce), as does a variant's product.
constexpr std::string_view kTextMatch =
    "(p.supplier_id IN (SELECT id FROM suppliers WHERE velmora_fold(name) LIKE ?3) "
    "OR p.xml_source_id IN (SELECT id FROM xml_sources WHERE velmora_fold(name) LIKE ?3) "
    "OR EXISTS (SELECT 1 FROM product_search_texts t WHERE t.id = p.id AND (t.name LIKE ?3 "
    "OR t.brand LIKE ?3 OR t.category_path LIKE ?3 OR t.external_product_code LIKE ?3 "
    "OR t.group_code LIKE ?3)) "
    "OR EXISTS (SELECT 1 FROM variant_search_texts vt WHERE vt.product_id = p.id AND (vt.sku LIKE ?3 OR "
    "vt.barcode LIKE ?3)))";

// The products of the suppliers and sources whose names match.
constexpr std::string_view kNamedCandidates =
    "SELECT c.id FROM products c WHERE c.supplier_id IN (SELECT id FROM suppliers WHERE "
    "velmora_fold(name) LIKE ?3) "
    "UNION ALL SELECT c.id FROM products c WHERE c.xml_source_id IN (SELECT id FROM xml_sources WHERE "
    "velmora_fold(name) LIKE ?3)";

// The products the search's trigram indexes (those that hold a match) and the names find.
std::string text_candidates(const ProductSearchIndexes& search) {
    std::string sql;
    if (search.products) sql += "SELECT rowid FROM products_search WHERE products_search MATCH ?4 UNION ALL ";
    if (search.variants) {
        sql +=
            "SELECT v.product_id FROM variants_search vs CROSS JOIN product_variants v "
            "WHERE variants_search MATCH ?6 AND v.id = vs.rowid UNION ALL ";
    }
    return sql + std::string(kNamedCandidates);
}

// The same products found by reading every folded text once, in storage order: for a
// pattern that no trigram index narrows.
const std::string& text_scan() {
    static const std::string sql =
        "SELECT t.id FROM product_search_texts t WHERE t.name LIKE ?3 OR t.brand LIKE ?3 OR t.category_path "
        "LIKE ?3 OR t.external_product_code LIKE ?3 OR t.group_code LIKE ?3 "
        "UNION ALL SELECT vt.product_id FROM variant_search_texts vt WHERE vt.sku LIKE ?3 OR vt.barcode LIKE "
        "?3 UNION ALL " +
        std::string(kNamedCandidates);
    return sql;
}

// Every filter but the text as a test of the product `p`.
std::string filter_conditions(const ProductListFilters& f) {
    std::string sql;
    if (f.status) sql += " AND p.status = ?1";
    if (f.xml_source_id) sql += " AND p.xml_source_id = ?2";
    if (const KeyTest* issue = find_test(issue_tests(), f.issue)) sql += " AND " + issue->condition;
    if (const KeyTest* state = find_test(marketplace_tests(), f.marketplace_state))
        sql += " AND " + state->condition;
    return sql;
}

// Every filter as a test of the product `p`, the cheaper tests first: the text test reads
// the most.
std::string match_conditions(const ProductListFilters& f) {
    std::string sql = filter_conditions(f);
    if (f.text_pattern) sql += " AND " + std::string(kTextMatch);
    return sql;
}

// One candidate set: its statement, whether it reads every folded text (its cost is that
// of the whole table, whatever it finds), and whether it is the search's own (its rows
// need no second text test to be found).
struct CandidateSet {
    std::string sql;
    bool scan = false;
    bool text = false;
};

std::vector<CandidateSet> candidate_sets(const ProductListFilters& f) {
    std::vector<CandidateSet> sets;
    if (const KeyTest* issue = find_test(issue_tests(), f.issue); issue && issue->candidates)
        sets.push_back({*issue->candidates});
    if (const KeyTest* state = find_test(marketplace_tests(), f.marketplace_state);
        state && state->candidates)
        sets.push_back({*state->candidates});
    if (f.text_pattern) {
        if (f.search.used)
            sets.push_back({text_candidates(f.search), false, true});
        else
            sets.push_back({text_scan(), true, true});
    }
    return sets;
}

// The estimates of one list: the rows of its ordering index, and of each candidate set
// counted up to its cap (the cap when it reached it).
struct ListEstimates {
    double walk_rows = 0;
    double all_products = 0;
    std::vector<std::int64_t> caps;
    std::vector<std::int64_t> candidate_rows;
};

// A count of the first `cap` rows of a statement (?5 is the cap).
std::int64_t capped_count(db::Connection& connection, const std::string& rows_sql,
                          const ProductListFilters& filters, std::int64_t cap) {
    db::Statement stmt = connection.prepare("SELECT COUNT(*) FROM (" + rows_sql + " LIMIT ?5)");
    bind_product_list(stmt, filters);
    stmt.bind(kCountCapParam, cap);
    return stmt.step() ? stmt.column_int64(0) : 0;
}

// A candidate row costs more than a walked one: it is read out of order and sorted. A scan
// of every folded text costs about this many walked rows per product.
constexpr double kCandidateRowCost = 2.0;
constexpr double kScanRowCost = 0.25;

ListEstimates estimate(db::Connection& connection, const ProductListFilters& f,
                       const std::vector<CandidateSet>& sets) {
    ListEstimates e;
    // The products of every source, and of the one filtered by, as the triggers count them.
    e.all_products = static_cast<double>(connection.query_int64(
        R"sql(SELECT COALESCE(SUM(product_count), 0) FROM xml_source_product_counts)sql"));
    // A candidate set is worth reading only while it is small beside a walk's length: a
    // walk for a filter that matches s of N rows visits about page × N / s of them.
    std::int64_t cap = std::clamp<std::int64_t>(
        static_cast<std::int64_t>(2.0 * std::sqrt(kProductListLimit * std::max(e.all_products, 1.0))), 2000,
        30000);
    if (f.xml_source_id) {
        db::Statement stmt = connection.prepare(
            R"sql(SELECT product_count FROM xml_source_product_counts WHERE xml_source_id = ?)sql");
        stmt.bind(1, *f.xml_source_id);
        e.walk_rows = stmt.step() ? static_cast<double>(stmt.column_int64(0)) : 0;
    } else if (f.status) {
        // A common status counts as all products.
        const std::int64_t status_cap = 4 * cap;
        const std::int64_t rows = capped_count(
            connection,
            "SELECT 1 FROM products p INDEXED BY idx_products_status_updated_at WHERE p.status = ?1", f,
            status_cap);
        e.walk_rows = rows < status_cap ? static_cast<double>(rows) : e.all_products;
    } else {
        e.walk_rows = e.all_products;
    }
    // A lone set of s rows beats the walk only while its cost is below both the walk's rows
    // and page × N / s: counting further decides nothing.
    if (sets.size() == 1) {
        const double beats = std::min(e.walk_rows / kCandidateRowCost,
                                      std::sqrt(kProductListLimit * e.all_products / kCandidateRowCost));
        cap = std::min(cap, static_cast<std::int64_t>(beats) + 1);
    }
    // A scan beats a walk only for the rarest matches (a walk for a common one ends soon):
    // it is counted no further than they go, which a common match reaches early in it.
    const auto scan_cap = static_cast<std::int64_t>(kProductListLimit / kScanRowCost);
    for (const CandidateSet& set : sets) {
        e.caps.push_back(set.scan ? std::min(cap, scan_cap) : cap);
        e.candidate_rows.push_back(capped_count(connection, set.sql, f, e.caps.back()));
    }
    return e;
}

// The plan from the estimates (the search already narrowed).
ProductListPlan choose_plan(db::Connection& connection, const ProductListFilters& f) {
    ProductListPlan plan;
    const std::vector<CandidateSet> sets = candidate_sets(f);
    if (sets.empty()) return plan;
    const ListEstimates e = estimate(connection, f, sets);
    // A walk's length: its index's rows, or fewer when the filters' fractions (each set's
    // rows of all products, independent) fill the page sooner.
    double fraction = 1;
    for (const auto rows : e.candidate_rows)
        fraction *= std::min(1.0, static_cast<double>(rows) / std::max(e.all_products, 1.0));
    const double walk = fraction > 0 ? std::min(e.walk_rows, kProductListLimit / fraction) : e.walk_rows;
    std::optional<double> cheapest;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        if (e.candidate_rows[i] >= e.caps[i]) continue;
        double cost = kCandidateRowCost * static_cast<double>(e.candidate_rows[i]);
        if (sets[i].scan) cost = std::max(cost, kScanRowCost * e.all_products);
        if (cost < walk && (!cheapest || cost < *cheapest)) {
            cheapest = cost;
            plan.page = ProductListPage::Candidates;
            plan.candidates = i;
        }
    }
    return plan;
}

}  // namespace

std::vector<std::string> product_list_candidate_sets(const ProductListFilters& f) {
    std::vector<std::string> sets;
    for (CandidateSet& set : candidate_sets(f)) sets.push_back(std::move(set.sql));
    return sets;
}

ProductListPlan choose_product_list_plan(db::Connection& connection, const ProductListFilters& filters) {
    ProductListFilters narrowed = filters;
    narrow_product_search(connection, narrowed);
    return choose_plan(connection, narrowed);
}

namespace {

// The index that gives the rows newest first.
std::string ordering_index(const ProductListFilters& f) {
    if (f.xml_source_id) return "idx_products_source_updated_at";
    if (f.status) return "idx_products_status_updated_at";
    return "idx_products_updated_at";
}

// The ids of the page, newest first.
std::string page_sql(const ProductListFilters& f, const ProductListPlan& plan) {
    std::string sql = "SELECT p.id";
    if (plan.page == ProductListPage::Candidates) {
        const CandidateSet set = candidate_sets(f).at(plan.candidates);
        // NOT INDEXED: the candidates are looked up by id, never found by walking a source's
        // or status's index, which covers every column the tests read.
        const std::string candidates = " FROM products p NOT INDEXED WHERE p.id IN (" + set.sql + ")";
        if (f.text_pattern && !set.text) {
            // The text test reads the most: the candidates that pass the other filters are
            // put in the page's order first and tested in it until the page is full. A
            // subquery with a LIMIT of its own is never merged into the query around it,
            // which reads its rows in their order.
            sql += " FROM (SELECT p.id, p.supplier_id, p.xml_source_id" + candidates + filter_conditions(f) +
                   " ORDER BY p.updated_at DESC, p.id DESC LIMIT -1) p WHERE " + std::string(kTextMatch);
        } else {
            sql += candidates + match_conditions(f);
            // "+" keeps the planner off the updated_at index: the matches are few, so they are
            // sorted instead of visiting every row through the index in random order.
            sql += " ORDER BY +p.updated_at DESC, p.id DESC";
        }
    } else {
        sql += " FROM products p INDEXED BY " + ordering_index(f) + " WHERE 1";
        sql += match_conditions(f);
        sql += " ORDER BY p.updated_at DESC, p.id DESC";
    }
    sql += " LIMIT " + std::to_string(kProductListLimit);
    return sql;
}

// The page's rows with their summaries, each summary one grouped read over the page's ids.
std::string build_list_sql(const ProductListFilters& f, const ProductListPlan& plan) {
    return "WITH page(id) AS MATERIALIZED (" + page_sql(f, plan) +
           "), variant_summary AS MATERIALIZED (SELECT v.product_id, COUNT(*) AS variant_count, "
           "CAST(TOTAL(v.stock_quantity) AS INTEGER) AS total_stock, "
           "CAST(TOTAL(v.stock_unknown) AS INTEGER) AS unknown_stock_variants, MIN(v.sale_price) AS "
           "min_sale_price, "
           "MAX(v.sale_price) AS max_sale_price, MIN(v.currency) AS currency FROM page CROSS JOIN "
           "product_variants v WHERE v.product_id = page.id GROUP BY v.product_id), "
           "sync_summary AS MATERIALIZED (" +
           products::grouped_marketplace_summary_sql(std::string_view("SELECT id FROM page")) +
           ") "
           "SELECT p.id, s.name AS supplier_name, x.name AS xml_source_name, x.id AS xml_source_id, "
           "p.external_product_code, p.group_code, p.name, p.description, p.brand, p.category_path, "
           "p.option_1_name, p.option_2_name, p.option_3_name, p.warranty_period_months, "
           "p.shipping_time_days, "
           "p.cargo_company, p.cargo_payment_type, p.product_condition, p.origin_country, p.gtin, p.status, "
           "COALESCE(vs.variant_count, 0) AS variant_count, COALESCE(vs.total_stock, 0) AS total_stock, "
           "COALESCE(vs.unknown_stock_variants, 0) AS unknown_stock_variants, "
           "vs.min_sale_price, vs.max_sale_price, vs.currency, "
           "COALESCE(ms.marketplace_sync_count, 0) AS marketplace_sync_count, ms.marketplace_codes, "
           "ms.marketplace_names, ms.marketplace_last_statuses, ms.marketplace_last_published_at, "
           "ms.marketplace_sale_prices, ms.marketplace_stock_quantities, ms.marketplace_currencies, "
           "ms.marketplace_listing_statuses, ms.marketplace_managed_flags, ms.marketplace_last_seen_at, "
           "p.last_seen_at, p.updated_at, 0 AS matching_product_count, 0 AS matching_variant_count, "
           "0 AS matching_stock_total, 0 AS matching_active_product_count, 0 AS "
           "matching_unknown_stock_variants "
           "FROM page CROSS JOIN products p CROSS JOIN suppliers s CROSS JOIN xml_sources x "
           "LEFT JOIN variant_summary vs ON vs.product_id = p.id LEFT JOIN sync_summary ms ON ms.product_id "
           "= "
           "p.id "
           "WHERE p.id = page.id AND s.id = p.supplier_id AND x.id = p.xml_source_id "
           "ORDER BY p.updated_at DESC, p.id DESC";
}

std::optional<std::string> lower_key(const std::optional<std::string>& value) {
    auto trimmed = non_empty_trimmed_text(value);
    if (!trimmed) return std::nullopt;
    return text::to_lower(*trimmed);
}

// Steps a prepared list statement into rows.
std::vector<ProductListRow> read_rows(db::Statement& stmt) {
    std::vector<ProductListRow> rows;
    if (!stmt.step()) return rows;
    RowMapper<ProductListRow> mapper(stmt.raw());
    rows.reserve(kProductListLimit);
    do {
        rows.push_back(mapper.read());
    } while (stmt.step());
    return rows;
}

// The totals visit every match: any candidate set beats reading every product, the
// smallest counted one most.
ProductListPlan totals_plan(db::Connection& connection, const ProductListFilters& f) {
    ProductListPlan plan;
    const std::vector<CandidateSet> sets = candidate_sets(f);
    if (sets.empty()) return plan;
    const ListEstimates e = estimate(connection, f, sets);
    plan.page = ProductListPage::Candidates;
    for (std::size_t i = 1; i < sets.size(); ++i) {
        if (e.candidate_rows[i] < e.candidate_rows[plan.candidates]) plan.candidates = i;
    }
    return plan;
}

}  // namespace

ProductListFilters product_list_filters(const std::optional<ProductListRequest>& request) {
    ProductListFilters filters;
    if (!request) return filters;
    filters.status = non_empty_trimmed_text(request->status);
    filters.xml_source_id = request->xml_source_id;
    if (auto query = non_empty_trimmed_text(request->query))
        filters.text_pattern = "%" + text::fold_turkish(*query) + "%";
    if (filters.text_pattern) filters.search = product_search_indexes(*filters.text_pattern);
    filters.issue = lower_key(request->issue_filter);
    filters.marketplace_state = lower_key(request->marketplace_status);
    return filters;
}

bool product_list_selects_nothing(const ProductListFilters& filters) {
    return (filters.issue && !find_test(issue_tests(), filters.issue)) ||
           (filters.marketplace_state && !find_test(marketplace_tests(), filters.marketplace_state));
}

std::string product_list_sql(const ProductListFilters& filters, const ProductListPlan& plan) {
    return build_list_sql(filters, plan);
}

void narrow_product_search(db::Connection& connection, ProductListFilters& filters) {
    if (filters.text_pattern) filters.search = narrowed_product_search(connection, *filters.text_pattern);
}

void bind_product_list(db::Statement& stmt, const ProductListFilters& filters) {
    // A statement names only some of the parameters; the others are not bound.
    const int count = sqlite3_bind_parameter_count(stmt.raw());
    const auto bind = [&](int index, const auto& value) {
        if (index <= count) stmt.bind(index, value);
    };
    bind(kStatusParam, filters.status);
    bind(kSourceParam, filters.xml_source_id);
    bind(kPatternParam, filters.text_pattern);
    bind(kTrigramsParam, filters.search.products);
    bind(kVariantTrigramsParam, filters.search.variants);
}

std::vector<ProductListRow> query_product_list(db::Connection& connection, const ProductListFilters& filters,
                                               std::optional<ProductListPlan> plan) {
    if (product_list_selects_nothing(filters)) return {};
    ProductListFilters narrowed = filters;
    narrow_product_search(connection, narrowed);
    if (!plan) plan = choose_plan(connection, narrowed);
    db::Statement stmt = connection.prepare(product_list_sql(narrowed, *plan));
    bind_product_list(stmt, narrowed);
    return read_rows(stmt);
}

std::string product_list_ids_sql(const ProductListFilters& filters) {
    return "SELECT p.id AS id FROM products p WHERE 1" + match_conditions(filters);
}

std::string product_list_totals_sql(const ProductListFilters& filters, const ProductListPlan& plan) {
    // Without any filter the totals are the tables' own (the products as their sources
    // count them).
    if (!filters.status && !filters.xml_source_id && !filters.text_pattern && !filters.issue &&
        !filters.marketplace_state) {
        return "SELECT (SELECT COALESCE(SUM(product_count), 0) FROM xml_source_product_counts), COUNT(*), "
               "CAST(TOTAL(v.stock_quantity) AS INTEGER), (SELECT COUNT(*) FROM products WHERE status = "
               "'active'), CAST(TOTAL(v.stock_unknown) AS INTEGER) "
               "FROM product_variants v";
    }
    std::string matched = "SELECT p.id, p.status = 'active' FROM products p";
    if (plan.page == ProductListPage::Candidates) {
        matched +=
            " NOT INDEXED WHERE p.id IN (" + product_list_candidate_sets(filters).at(plan.candidates) + ")";
    } else {
        matched += " WHERE 1";
    }
    matched += match_conditions(filters);
    // Each matched product's variants through the product's variant index, which also
    // carries the stock.
    return "WITH matched(id, active) AS MATERIALIZED (" + matched +
           ") SELECT (SELECT COUNT(*) FROM matched), COUNT(*), CAST(TOTAL(v.stock_quantity) AS INTEGER), "
           "(SELECT COALESCE(SUM(active), 0) FROM matched), CAST(TOTAL(v.stock_unknown) AS INTEGER) "
           "FROM matched m CROSS JOIN product_variants v WHERE v.product_id = m.id";
}

ProductListTotals query_product_list_totals(db::Connection& connection, const ProductListFilters& filters) {
    ProductListTotals totals;
    if (product_list_selects_nothing(filters)) return totals;
    ProductListFilters narrowed = filters;
    narrow_product_search(connection, narrowed);
    db::Statement stmt =
        connection.prepare(product_list_totals_sql(narrowed, totals_plan(connection, narrowed)));
    bind_product_list(stmt, narrowed);
    if (stmt.step()) {
        totals.products = stmt.column_int64(0);
        totals.variants = stmt.column_int64(1);
        totals.stock = stmt.column_int64(2);
        totals.active_products = stmt.column_int64(3);
        totals.unknown_stock_variants = stmt.column_int64(4);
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
