// Wall time of the readiness list (`list_product_readiness`, its body and the writing of
// its answer) over a catalogue of 100,000 products, for Trendyol and for Pazarama, side by
// side with its bare SQL: one statement that reads the same facts (product, active
// variants, images, category and brand mappings) for the same products, stepped through
// sqlite3 directly. Also times one `enqueue_publish_products_batch` of the largest batch
// a call takes (500 products).
//
//   bench_readiness [products [runs]]   (default: 100000 5)

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_line.hpp"
#include "commands/jobs/job_commands.hpp"
#include "commands/readiness/readiness.hpp"
#include "lib/startup.hpp"
#include "records/json_writer.hpp"
#include "support/temp_folder.hpp"

namespace {

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

template <typename F>
double best_ms(int runs, F&& work) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, ms_since(start));
    }
    return best;
}

constexpr const char* kBareSql = R"sql(
    SELECT p.id, p.name, p.brand, p.category_path, p.status, xs.source_type,
    (SELECT COUNT(*) FROM product_variants v WHERE v.product_id = p.id AND v.status = 'active') AS variants,
    (SELECT group_concat(COALESCE(v.sku, '') || COALESCE(v.barcode, '') || COALESCE(v.sale_price, '')
     || v.stock_quantity || COALESCE(v.tax_rate, '') || COALESCE(v.desi, '')) FROM product_variants v
     WHERE v.product_id = p.id) AS variant_facts,
    (SELECT COUNT(*) FROM product_images i WHERE i.product_id = p.id AND TRIM(i.image_url) <> '') AS images,
    (SELECT cm.marketplace_category_id FROM category_mappings cm WHERE cm.marketplace_id = ?1
     AND cm.source_category_path = TRIM(p.category_path) AND cm.is_active = 1 ORDER BY cm.id LIMIT 1) AS category,
    (SELECT COUNT(*) FROM marketplace_category_attributes a WHERE a.marketplace_id = ?1 AND a.is_required = 1
     AND a.marketplace_category_id = (SELECT cm.marketplace_category_id FROM category_mappings cm
     WHERE cm.marketplace_id = ?1 AND cm.source_category_path = TRIM(p.category_path) AND cm.is_active = 1
     ORDER BY cm.id LIMIT 1)) AS attributes,
    (SELECT bm.marketplace_brand_id FROM brand_mappings bm WHERE bm.marketplace_id = ?1
     AND bm.source_brand = TRIM(p.brand) AND bm.is_approved = 1 ORDER BY bm.id LIMIT 1) AS brand_id
    FROM products p LEFT JOIN xml_sources xs ON xs.id = p.xml_source_id
    WHERE COALESCE(xs.source_type, '') <> 'marketplace' ORDER BY p.updated_at DESC, p.id DESC LIMIT 2000
)sql";

}  // namespace

int main(int argc, char** argv) {
    const int products = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    velmora::testing::TempFolder folder;
    auto state = velmora::start_up(folder / "data");
    const velmora::db::Pool pool = state->active_pool();

    // Products in 50 categories and 20 brands, one active variant and one image each; both
    // marketplaces map every category and brand; Trendyol's account carries a cargo company.
    pool.execute(R"sql(INSERT INTO suppliers (name, created_at, updated_at) VALUES ('S', 't', 't'))sql");
    pool.execute(
        R"sql(
            INSERT INTO xml_sources (supplier_id, name, source_type, created_at, updated_at)
            VALUES (1, 'X', 'url', 't', 't')
        )sql");
    {
        velmora::db::Transaction tx = pool.begin_write();
        tx.execute(
            R"sql(
                WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)
                INSERT INTO products (supplier_id, xml_source_id, name, brand, category_path, created_at,
                updated_at) SELECT 1, 1, 'Ürün ' || i, 'Marka ' || (i % 20), 'Giyim > Kategori ' || (i % 50),
                't', printf('2026-03-01T10:%06d', i) FROM n
            )sql",
            products);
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
    sqlite3_open_v2(pool.path().c_str(), &bare, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(bare, kBareSql, -1, &stmt, nullptr);

    std::fprintf(stderr, "%d products, 2,000 evaluated per call, best of %d runs; SQLite %s\n", products,
                 runs, sqlite3_libversion());
    std::fprintf(stderr, "%-12s %14s %12s %7s\n", "marketplace", "command (ms)", "bare (ms)", "ratio");
    double first_ms = 0, first_bare_ms = 0;
    for (const std::int64_t marketplace : {1, 2}) {
        std::int64_t ready = 0;
        const double command_ms = best_ms(runs, [&] {
            const auto summary = velmora::list_product_readiness(
                *state, velmora::ListProductReadinessRequest{.marketplace_id = marketplace, .limit = 2000});
            ready = summary.ready_count + (velmora::write_json(summary).empty() ? 1 : 0);
        });
        const double bare_ms = best_ms(runs, [&] {
            sqlite3_reset(stmt);
            sqlite3_bind_int64(stmt, 1, marketplace);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                for (int i = 0; i < sqlite3_column_count(stmt); ++i) sqlite3_column_text(stmt, i);
            }
        });
        std::fprintf(stderr, "%-12s %14.1f %12.1f %6.2fx   (%lld ready)\n",
                     marketplace == 1 ? "trendyol" : "pazarama", command_ms, bare_ms, command_ms / bare_ms,
                     static_cast<long long>(ready));
        if (marketplace == 1) {
            first_ms = command_ms;
            first_bare_ms = bare_ms;
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(bare);

    // One batch of the largest size a call takes; every product is checked, gated and queued.
    std::vector<std::int64_t> ids;
    for (std::int64_t id = 1; id <= std::min(products, 500); ++id) ids.push_back(id);
    const auto start = std::chrono::steady_clock::now();
    const auto result =
        velmora::enqueue_publish_products_batch(*state, {.product_ids = ids, .marketplace_id = 1});
    const double batch_ms = ms_since(start);
    std::fprintf(
        stderr,
        "enqueue_publish_products_batch of %zu products: %.1f ms (%.3f ms per product), %lld queued; "
        "statements per product without required attributes: 14 (check 11, gate 1, pending job 1, "
        "insert 1)\n",
        ids.size(), batch_ms, batch_ms / static_cast<double>(ids.size()),
        static_cast<long long>(result.queued_count));

    const double peak = velmora::bench::peak_rss_mib();
    velmora::bench::print_bench_line("readiness", "list_product_readiness (trendyol, 2000 of 100000)",
                                     {first_ms / 1000.0, peak}, "bare SQL of the same facts",
                                     {first_bare_ms / 1000.0, peak});
    return 0;
}
