// Wall time of the readiness list (`list_product_readiness`, its body and the writing of
// its answer) over a catalogue of 100,000 products, for Trendyol and for Pazarama, side by
// side with its bare SQL: one statement that reads the same facts for the same page of
// products (each product with its image count, category and brand mapping and the mapped
// category's required attribute count, joined to every variant's columns the rules read),
// stepped through sqlite3 directly, each column read as its own storage class. Then queues
// 10,000 ready products for publish as 20 `enqueue_publish_products_batch` calls of 500 and
// counts their statements, beside a bare writer of the same job rows in one transaction.
//
//   bench_readiness [products [runs]]   (default: 100000 5)

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench_line.hpp"
#include "commands/jobs/job_commands.hpp"
#include "commands/readiness/readiness_commands.hpp"
#include "core/database/connection_settings.hpp"
#include "lib/startup.hpp"
#include "records/json_writer.hpp"
#include "source_products.hpp"
#include "statement_counter.hpp"
#include "support/temp_folder.hpp"

namespace {

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The best time of each of two pieces of work over `runs` rounds, taken in turns so that
// a busy moment of the machine falls on both alike.
template <typename F, typename G>
std::pair<double, double> best_ms_in_turns(int runs, F&& first, G&& second) {
    std::pair<double, double> best{1e300, 1e300};
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        first();
        best.first = std::min(best.first, ms_since(start));
        start = std::chrono::steady_clock::now();
        second();
        best.second = std::min(best.second, ms_since(start));
    }
    return best;
}

// The page of the list (same filter, order and limit), each product with its image count,
// joined to the first active category mapping and approved brand mapping of its trimmed
// texts, the mapped category's required attribute count and its variants. The mappings are
// read once per call, as the list reads each distinct key once. No ORDER BY on the join:
// the nested loop already gives the page's order with each product's variants by id, and
// the list sorts nothing either.
constexpr const char* kBareSql = R"sql(
    WITH categories AS (
        SELECT source_category_path, marketplace_category_id, MIN(id) FROM category_mappings
        WHERE marketplace_id = ?1 AND is_active = 1 GROUP BY source_category_path
    ), brands AS (
        SELECT source_brand, marketplace_brand_id, MIN(id) FROM brand_mappings
        WHERE marketplace_id = ?1 AND is_approved = 1 GROUP BY source_brand
    ), required AS (
        SELECT marketplace_category_id, COUNT(*) AS attributes FROM marketplace_category_attributes
        WHERE marketplace_id = ?1 AND is_required = 1 GROUP BY marketplace_category_id
    ), page AS (
        SELECT p.id, p.name, p.description, p.brand, p.category_path, p.status, p.updated_at,
        (SELECT COUNT(*) FROM product_images i WHERE i.product_id = p.id AND TRIM(i.image_url) <> '')
        AS images
        FROM products p LEFT JOIN xml_sources xs ON xs.id = p.xml_source_id
        WHERE COALESCE(xs.source_type, '') <> 'marketplace' ORDER BY p.updated_at DESC, p.id DESC LIMIT 2000
    )
    SELECT page.id, page.name, page.description, page.brand, page.category_path, page.status, page.images,
    c.marketplace_category_id, b.marketplace_brand_id, r.attributes, v.sku, v.barcode, v.option_1_value,
    v.option_2_value, v.option_3_value, v.tax_rate, v.desi, v.sale_price, v.stock_quantity, v.status
    FROM page LEFT JOIN categories c ON c.source_category_path = TRIM(page.category_path)
    LEFT JOIN brands b ON b.source_brand = TRIM(page.brand)
    LEFT JOIN required r ON r.marketplace_category_id = c.marketplace_category_id
    LEFT JOIN product_variants v ON v.product_id = page.id
)sql";

// Steps the bare statement through, reading each column as its storage class.
[[gnu::noinline]] std::int64_t bare_read(sqlite3_stmt* stmt, std::int64_t marketplace) {
    sqlite3_reset(stmt);
    sqlite3_bind_int64(stmt, 1, marketplace);
    std::int64_t sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER:
                    sum += sqlite3_column_int64(stmt, i);
                    break;
                case SQLITE_FLOAT:
                    sum += static_cast<std::int64_t>(sqlite3_column_double(stmt, i));
                    break;
                case SQLITE_TEXT:
                    sum += sqlite3_column_bytes(stmt, i) + (sqlite3_column_text(stmt, i) != nullptr);
                    break;
                default:
                    break;
            }
        }
    }
    return sum;
}

[[gnu::noinline]] std::int64_t list_and_write(const velmora::AppState& state, std::int64_t marketplace) {
    const auto summary = velmora::list_product_readiness(
        state, velmora::ListProductReadinessRequest{.marketplace_id = marketplace, .limit = 2000});
    return summary.ready_count + (velmora::write_json(summary).empty() ? 1 : 0);
}

// The job rows the publish enqueue writes, through one prepared insert in one transaction.
[[gnu::noinline]] void bare_job_writer(sqlite3* db, const std::vector<std::int64_t>& ids,
                                       const std::string& now) {
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       R"sql(
                           INSERT INTO jobs (job_type, status, priority, payload, related_entity_type,
                           related_entity_id, next_run_at, created_at, updated_at)
                           VALUES ('publish_product', 'pending', 60, ?, 'product', ?, ?, ?, ?)
                       )sql",
                       -1, &insert, nullptr);
    char payload[96];
    for (const std::int64_t id : ids) {
        std::snprintf(payload, sizeof payload, R"({"product_id":%lld,"marketplace_id":1})",
                      static_cast<long long>(id));
        sqlite3_reset(insert);
        sqlite3_bind_text(insert, 1, payload, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, id);
        for (int column = 3; column <= 5; ++column)
            sqlite3_bind_text(insert, column, now.c_str(), static_cast<int>(now.size()), SQLITE_STATIC);
        sqlite3_step(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    const int products = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    velmora::bench::install_statement_counter();
    velmora::testing::TempFolder folder;
    auto state = velmora::start_up(folder / "data");
    const velmora::db::Pool pool = state->active_pool();
    // Products in 50 categories and 20 brands, one active variant and one image each; both
    // marketplaces map every category and brand; Trendyol's account carries a cargo company.
    velmora::bench::insert_source_products(pool, products);
    {
        velmora::db::Transaction tx = pool.begin_write();
        tx.execute(
            R"sql(
                INSERT INTO product_variants (product_id, sku, barcode, sale_price, stock_quantity, tax_rate,
                desi, status, created_at, updated_at) SELECT id, 'SKU-' || id, '869' || id, 100, 5, 20, 2,
                'active', 't', 't' FROM products
            )sql");
        tx.execute(
            R"sql(
                INSERT INTO product_images (product_id, image_url, sort_order, created_at)
                SELECT id, 'https://img/' || id, 0, 't' FROM products
            )sql");
        for (int marketplace = 1; marketplace <= 2; ++marketplace) {
            tx.execute(
                R"sql(
                    WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 49)
                    INSERT INTO category_mappings (marketplace_id, source_category_path, marketplace_category_id,
                    is_active, created_at, updated_at) SELECT ?, 'Giyim > Kategori ' || i, 'c' || i, 1, 't', 't'
                    FROM n
                )sql",
                marketplace);
            tx.execute(
                R"sql(
                    WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19)
                    INSERT INTO brand_mappings (marketplace_id, source_brand, marketplace_brand_id, is_approved,
                    created_at, updated_at) SELECT ?, 'Marka ' || i, 'b' || i, 1, 't', 't' FROM n
                )sql",
                marketplace);
        }
        tx.execute(
            R"sql(
                INSERT INTO marketplace_accounts (marketplace_id, name, settings, is_active, created_at, updated_at)
                VALUES (1, 'TY', '{"default_cargo_company_id":"17"}', 1, 't', 't')
            )sql");
        tx.commit();
    }

    sqlite3* bare = nullptr;
    sqlite3_open_v2(pool.path().c_str(), &bare, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(bare, 5000);
    // The bare side reads with the pool's cache settings.
    sqlite3_exec(bare, velmora::db::kConnectionCachePragmas, nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(bare, kBareSql, -1, &stmt, nullptr);

    std::fprintf(stderr, "%d products, 2,000 evaluated per call, best of %d runs; SQLite %s\n", products,
                 runs, sqlite3_libversion());
    std::fprintf(stderr, "%-12s %14s %12s %7s\n", "marketplace", "command (ms)", "bare (ms)", "ratio");
    double first_ms = 0, first_bare_ms = 0;
    for (const std::int64_t marketplace : {1, 2}) {
        std::int64_t ready = 0;
        std::int64_t sink = 0;
        const auto [command_ms, bare_ms] = best_ms_in_turns(
            runs, [&] { ready = list_and_write(*state, marketplace); },
            [&] { sink += bare_read(stmt, marketplace); });
        std::fprintf(stderr, "%-12s %14.1f %12.1f %6.2fx   (%lld ready)\n",
                     marketplace == 1 ? "trendyol" : "pazarama", command_ms, bare_ms, command_ms / bare_ms,
                     static_cast<long long>(ready + (sink == 0)));
        if (marketplace == 1) {
            first_ms = command_ms;
            first_bare_ms = bare_ms;
        }
    }
    sqlite3_finalize(stmt);

    // 10,000 ready products queued for publish on Trendyol as 20 calls of the largest batch a
    // call takes (500); every product is checked, gated and queued. The bare writer inserts
    // the same job rows first and they are removed again before the calls.
    constexpr std::size_t kBatch = 500;
    std::vector<std::int64_t> all_ids;
    for (std::int64_t id = 1; id <= std::min(products, 10000); ++id) all_ids.push_back(id);
    const std::string now = "2026-03-01T10:00:00+00:00";
    auto start = std::chrono::steady_clock::now();
    bare_job_writer(bare, all_ids, now);
    const double writer_ms = ms_since(start);
    sqlite3_exec(bare, "DELETE FROM jobs", nullptr, nullptr, nullptr);
    sqlite3_close(bare);

    velmora::bench::take_statements();
    std::int64_t queued = 0;
    start = std::chrono::steady_clock::now();
    for (std::size_t first = 0; first < all_ids.size(); first += kBatch) {
        const std::vector<std::int64_t> ids(
            all_ids.begin() + static_cast<std::ptrdiff_t>(first),
            all_ids.begin() + static_cast<std::ptrdiff_t>(std::min(first + kBatch, all_ids.size())));
        queued += velmora::enqueue_publish_products_batch(*state, {.product_ids = ids, .marketplace_id = 1})
                      .queued_count;
    }
    const double enqueue_ms = ms_since(start);
    const std::uint64_t statements = velmora::bench::take_statements();
    const double count = static_cast<double>(all_ids.size());
    std::fprintf(stderr,
                 "enqueue_publish_products_batch, %zu products in %zu calls: %.1f ms (%.3f ms per product), "
                 "%lld queued, %.2f statements per product; bare job writer, one transaction: %.1f ms "
                 "(%.3f ms per product, 1 statement per product); ratio %.2fx\n",
                 all_ids.size(), (all_ids.size() + kBatch - 1) / kBatch, enqueue_ms, enqueue_ms / count,
                 static_cast<long long>(queued), static_cast<double>(statements) / count, writer_ms,
                 writer_ms / count, enqueue_ms / writer_ms);

    const double peak = velmora::bench::peak_rss_mib();
    const double own = velmora::bench::private_rss_mib();
    velmora::bench::print_bench_line(
        "readiness", "list_product_readiness (trendyol, 2000 of " + std::to_string(products) + ")",
        {first_ms / 1000.0, peak, own}, "bare SQL of the same facts", {first_bare_ms / 1000.0, peak, own});
    return 0;
}
