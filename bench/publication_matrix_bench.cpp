// Wall time of the publication matrix (`list_marketplace_publication_matrix`, its body and
// the writing of its answer) over 100,000 products with three variants each and three
// linked accounts (a sync row per product and marketplace), side by side with its bare SQL:
// the same three statements (columns, the 200 newest products with their variant summary,
// their sync rows) stepped through sqlite3 directly.
//
//   bench_publication_matrix [products [runs]]   (default: 100000 5)

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "bench_line.hpp"
#include "commands/publication/publication.hpp"
#include "core/database/connection_settings.hpp"
#include "lib/startup.hpp"
#include "records/json_writer.hpp"
#include "source_products.hpp"
#include "statement_counter.hpp"
#include "support/temp_folder.hpp"

namespace {

// Fills a fresh temporary database, then times two readers of the same file: the command through
// the pool, and prepared statements on a second, read-only connection. Each side keeps the fastest
// of its runs. Order matters: the rows are committed and analysed before the second connection
// prepares its statements, and the statement count is taken before the bare side starts. The
// results go to stderr and into one bench line.
double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Keeps the minimum, so a slow first run on a cold cache does not count. `runs` must be at least
// 1: with 0, `work` is never called and the 1e300 start value comes back.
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

// `marketplace_id` has to stay the first column, because `step_all` collects column 0 and the
// result is bound as `?2` of `kSyncsSql`.
constexpr const char* kColumnsSql = R"sql(
    SELECT ma.marketplace_id, m.code, m.name, ma.id, ma.name
    FROM marketplace_accounts ma JOIN marketplaces m ON m.id = ma.marketplace_id
    WHERE ma.is_active = 1 AND m.is_active = 1 AND ma.credentials_encrypted IS NOT NULL
      AND TRIM(ma.credentials_encrypted) <> '' ORDER BY m.name, ma.name
)sql";

// The limit sits inside `chosen`, so only the variants of those 200 products are aggregated. The
// left join keeps a product without variants, with count and stock 0 and null prices. `NULLIF`
// stops an empty SKU or barcode from winning `MIN`. The outer query sorts again because a join
// does not promise to keep the order of `chosen`.
constexpr const char* kProductsSql = R"sql(
    WITH chosen AS (
        SELECT id, name, brand, category_path, status, updated_at FROM products
        WHERE status <> 'deleted' ORDER BY updated_at DESC, id DESC LIMIT 200
    ),
    summary AS (
        SELECT product_id, COUNT(id) AS variant_count, SUM(stock_quantity) AS total_stock,
               MIN(NULLIF(sku, '')) AS sku, MIN(NULLIF(barcode, '')) AS barcode,
               MIN(sale_price) AS min_sale_price, MAX(sale_price) AS max_sale_price, MIN(currency) AS currency
        FROM product_variants WHERE product_id IN (SELECT id FROM chosen) GROUP BY product_id
    )
    SELECT c.id, c.name, c.brand, c.category_path, s.sku, s.barcode, COALESCE(s.variant_count, 0),
           COALESCE(s.total_stock, 0), s.min_sale_price, s.max_sale_price, s.currency, c.status
    FROM chosen c LEFT JOIN summary s ON s.product_id = c.id ORDER BY c.updated_at DESC, c.id DESC
)sql";

// Both id lists arrive as JSON arrays, so one prepared statement serves a list of any length; `[]`
// matches no row.
constexpr const char* kSyncsSql = R"sql(
    SELECT id, product_id, marketplace_id, external_product_id, marketplace_sale_price,
           marketplace_stock_quantity, marketplace_currency, marketplace_listing_status,
           marketplace_last_seen_at, is_managed, last_publish_status, last_publish_message,
           last_published_at, last_price_stock_status, last_price_stock_message,
           last_price_stock_synced_at, updated_at
    FROM product_marketplace_syncs
    WHERE product_id IN (SELECT value FROM json_each(?1)) AND marketplace_id IN (SELECT value FROM json_each(?2))
)sql";

// Steps `stmt` to its end reading every column in its own storage class (as the command's
// rows do: a number read as text would pay a conversion the command never makes); answers
// the first column of each row as a JSON array of ids.
std::string step_all(sqlite3_stmt* stmt) {
    std::string ids = "[";
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER:
                    sqlite3_column_int64(stmt, i);
                    break;
                case SQLITE_FLOAT:
                    sqlite3_column_double(stmt, i);
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    sqlite3_column_text(stmt, i);
                    sqlite3_column_bytes(stmt, i);
            }
        }
        // A length above 1 means an id already follows the bracket: ids 7 and 9 give `[7,9]`, no
        // rows give `[]`.
        if (ids.size() > 1) ids += ',';
        ids += std::to_string(sqlite3_column_int64(stmt, 0));
    }
    // A statement must be reset before the next run can bind to it again.
    sqlite3_reset(stmt);
    return ids + "]";
}

}  // namespace

int main(int argc, char** argv) {
    const int products = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    velmora::bench::install_statement_counter();
    // Declared before `state`, so it is destroyed after it and outlives the database opened inside
    // it.
    velmora::testing::TempFolder folder;
    auto state = velmora::start_up(folder / "data");
    const velmora::db::Pool pool = state->active_pool();

    velmora::bench::insert_source_products(pool, products);
    {
        // One transaction covers all the seeding, sparing a commit per statement; it ends before
        // `ANALYZE`.
        velmora::db::Transaction tx = pool.begin_write();
        // The join with `v` has no condition, so each product gets three variants: product 7 with
        // k = 2 becomes `SKU-7-2`, barcode `86972`, price 102.
        tx.execute(
            R"sql(
                WITH v(k) AS (VALUES (0), (1), (2))
                INSERT INTO product_variants (product_id, sku, barcode, sale_price, stock_quantity, status,
                created_at, updated_at) SELECT id, 'SKU-' || id || '-' || k, '869' || id || k, 100 + k, 5,
                'active', 't', 't' FROM products, v
            )sql");
        // Trendyol, Pazarama and Opencart, each with an account holding credentials and a
        // sync row for every product.
        for (int marketplace = 1; marketplace <= 3; ++marketplace) {
            tx.execute(
                R"sql(
                    INSERT INTO marketplace_accounts (marketplace_id, name, credentials_encrypted, settings,
                    is_active, created_at, updated_at) VALUES (?, 'Mağaza', '{"api_key":"K"}', '{}', 1, 't', 't')
                )sql",
                marketplace);
            tx.execute(
                R"sql(
                    INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code,
                    external_product_id, last_publish_status, created_at, updated_at)
                    SELECT p.id, m.id, m.code, 'EXT-' || p.id, 'success', 't', 't'
                    FROM products p, marketplaces m WHERE m.id = ?
                )sql",
                marketplace);
        }
        tx.commit();
    }
    // Run after the commit, so the planner's statistics describe the filled tables.
    pool.execute(R"sql(ANALYZE)sql");

    sqlite3* bare = nullptr;
    sqlite3_open_v2(pool.path().c_str(), &bare, SQLITE_OPEN_READONLY, nullptr);
    // The bare side reads with the pool's cache settings.
    sqlite3_exec(bare, velmora::db::kConnectionCachePragmas, nullptr, nullptr, nullptr);
    sqlite3_stmt* columns = nullptr;
    sqlite3_stmt* chosen = nullptr;
    sqlite3_stmt* syncs = nullptr;
    // Prepared once outside the timed part, so the bare time holds no parsing or planning.
    sqlite3_prepare_v2(bare, kColumnsSql, -1, &columns, nullptr);
    sqlite3_prepare_v2(bare, kProductsSql, -1, &chosen, nullptr);
    sqlite3_prepare_v2(bare, kSyncsSql, -1, &syncs, nullptr);

    std::size_t cells = 0;
    // Drops the count left by the seeding, so the next take covers the command's runs.
    velmora::bench::take_statements();
    const double command_ms = best_ms(runs, [&] {
        const auto matrix = velmora::list_marketplace_publication_matrix(*state);
        // 200 products in 3 columns make 600 cells. Testing the JSON for emptiness puts its
        // writing inside the timed work and uses its result.
        cells =
            matrix.products.size() * matrix.columns.size() + (velmora::write_json(matrix).empty() ? 1 : 0);
    });
    const double statements = static_cast<double>(velmora::bench::take_statements()) / runs;
    const double bare_ms = best_ms(runs, [&] {
        const std::string marketplaces = step_all(columns);
        const std::string ids = step_all(chosen);
        // The first two statements must run first, as their ids are the parameters here.
        // `SQLITE_TRANSIENT` makes SQLite copy the text.
        sqlite3_bind_text(syncs, 1, ids.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(syncs, 2, marketplaces.c_str(), -1, SQLITE_TRANSIENT);
        step_all(syncs);
    });
    // `sqlite3_close` refuses to close a connection that still has unfinalized statements.
    sqlite3_finalize(columns);
    sqlite3_finalize(chosen);
    sqlite3_finalize(syncs);
    sqlite3_close(bare);

    std::fprintf(stderr, "%d products x 3 variants, 3 accounts, %d sync rows; best of %d runs; SQLite %s\n",
                 products, products * 3, runs, sqlite3_libversion());
    std::fprintf(stderr, "matrix command: %.2f ms (%zu cells, %.0f statements per call)\n", command_ms, cells,
                 statements);
    // A ratio above 1 means the command is slower: 12 ms against 8 ms prints 1.50x.
    std::fprintf(stderr, "bare SQL (3 statements): %.2f ms; ratio %.2fx\n", bare_ms, command_ms / bare_ms);

    // Both sides ran in this one process, so the same memory figures are reported for each and
    // only the times can be compared.
    const double peak = velmora::bench::peak_rss_mib();
    const double own = velmora::bench::private_rss_mib();
    velmora::bench::print_bench_line(
        "publication_matrix",
        "list_marketplace_publication_matrix (200 of " + std::to_string(products) + ", 3 accounts)",
        {command_ms / 1000.0, peak, own}, "bare SQL of the same statements", {bare_ms / 1000.0, peak, own});
    return 0;
}
