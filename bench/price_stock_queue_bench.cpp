// Wall time and statements of one `enqueue_xml_price_stock_changes` call that queues the
// pending price changes of 10,000 products, each linked to Trendyol and Pazarama (one change
// per product, two jobs), side by side with a bare writer of the same rows (the jobs, the
// changes marked queued, one history event per change) through prepared statements in one
// transaction, on a database seeded alike.
//
//   bench_price_stock_queue [products]   (default: 10000)

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_line.hpp"
#include "commands/xml_import/xml_import.hpp"
#include "core/database/database.hpp"
#include "lib/startup.hpp"
#include "source_products.hpp"
#include "statement_counter.hpp"
#include "support/temp_folder.hpp"

namespace {

// Measures two ways of queueing the same pending price changes and reports their time, statement
// count and memory. Each side gets its own database in one temporary folder, filled by the same
// seeding, so neither run sees the other's rows. The bare writer goes first, then the program's
// command on a started application state. The statement count is taken just before and just after
// each timed call, so seeding stays out of the figures. Both sides rely on product, variant and
// change ids running from 1 to the product count.
double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// `products` products with one variant, a sync row on Trendyol and Pazarama and one pending
// price change each.
void seed(const velmora::db::Pool& pool, int products) {
    velmora::bench::insert_source_products(pool, products);
    velmora::db::Transaction tx = pool.begin_write();
    // Each variant takes its SKU and barcode from the product id, so they differ between products:
    // product 7 gets SKU-7 and 8697.
    tx.execute(
        R"sql(
            INSERT INTO product_variants (product_id, sku, barcode, sale_price, stock_quantity, status,
            created_at, updated_at) SELECT id, 'SKU-' || id, '869' || id, 120, 5, 'active', 't', 't' FROM products
        )sql");
    // The join without a condition pairs each product with both marketplaces, so 10,000 products
    // give 20,000 sync rows.
    tx.execute(
        R"sql(
            INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code,
            external_product_id, created_at, updated_at)
            SELECT p.id, m.id, m.code, 'EXT-' || p.id, 't', 't' FROM products p, marketplaces m WHERE m.id IN (1, 2)
        )sql");
    // The new value 120 equals the sale price the variants were just given, so this must run after
    // the variant insert, which it also reads from.
    tx.execute(
        R"sql(
            INSERT INTO product_changes (product_id, variant_id, change_type, old_value, new_value, detected_at)
            SELECT product_id, id, 'price', '100', '120', 't' FROM product_variants
        )sql");
    tx.commit();
}

// The same rows the command writes, without its checks.
void bare_queue(const velmora::db::Pool& pool, int products) {
    // One transaction holds the whole run, and its commit falls inside the caller's timed span.
    velmora::db::Transaction tx = pool.begin_write();
    for (std::int64_t product = 1; product <= products; ++product) {
        // A change row has room for one job id, so after the inner loop this holds the job of
        // marketplace 2. With an empty jobs table, product 1 gets jobs 1 and 2 and its change
        // points to 2.
        std::int64_t job = 0;
        for (std::int64_t marketplace = 1; marketplace <= 2; ++marketplace) {
            tx.execute(
                R"sql(
                    INSERT INTO jobs (job_type, status, priority, payload, related_entity_type, related_entity_id,
                    next_run_at, created_at, updated_at) VALUES ('sync_price_stock', 'pending', 70, json_object(
                    'product_id', ?1, 'marketplace_id', ?2, 'scope', 'price_stock'), 'product', ?1, 't', 't', 't')
                )sql",
                product, marketplace);
            // Read straight after the insert, because the next insert on this connection replaces
            // the value.
            job = tx.connection().last_insert_rowid();
        }
        tx.execute(
            R"sql(
                UPDATE product_changes SET status = 'queued', processed_at = 't', queued_job_id = ?,
                queued_job_status = 'pending', queued_job_updated_at = 't' WHERE id = ?
            )sql",
            job, product);
        // The loop number stands for the change, the product and the variant at once, which holds
        // only while seeding gives all three the same id. This is the fourth statement for the
        // product, after two jobs and one update.
        tx.execute(
            R"sql(
                INSERT INTO product_change_price_stock_history (change_id, product_id, variant_id, job_id,
                event_type, status, message, created_at) VALUES (?1, ?1, ?1, ?2, 'queued', 'pending',
                'Fiyat/stok job''u kuyruğa alındı.', 't')
            )sql",
            product, job);
    }
    tx.commit();
}

}  // namespace

int main(int argc, char** argv) {
    const int products = argc > 1 ? std::atoi(argv[1]) : 10000;
    velmora::bench::install_statement_counter();
    // Declared before the pool and the state, so it is destroyed after them.
    velmora::testing::TempFolder folder;

    velmora::db::Pool bare_pool = velmora::db::open_profile_database(folder / "bare.db");
    seed(bare_pool, products);
    // The result is dropped on purpose: it clears away the statements spent on seeding.
    velmora::bench::take_statements();
    const auto bare_start = std::chrono::steady_clock::now();
    bare_queue(bare_pool, products);
    const double bare_seconds = seconds_since(bare_start);
    const double bare_statements = static_cast<double>(velmora::bench::take_statements());
    // Taken before the application starts. A process peak never falls, so the later reading for
    // the command also covers this first run.
    const double bare_peak = velmora::bench::peak_rss_mib();

    auto state = velmora::start_up(folder / "data");
    seed(state->active_pool(), products);
    velmora::EnqueueXmlPriceStockChangesRequest request;
    // Change ids follow insertion order in a fresh table, so 1 to the product count names each
    // seeded change once.
    for (std::int64_t id = 1; id <= products; ++id) request.change_ids.push_back(id);
    velmora::bench::take_statements();
    const auto start = std::chrono::steady_clock::now();
    const auto result = velmora::queue_price_stock_changes(*state, request);
    const double seconds = seconds_since(start);
    const double statements = static_cast<double>(velmora::bench::take_statements());

    std::fprintf(stderr, "%d changed products, 2 linked marketplaces each; SQLite %s\n", products,
                 sqlite3_libversion());
    std::fprintf(stderr, "queue command: %.3f s (%.3f ms per product), %.2f statements per product; %s\n",
                 seconds, seconds * 1000 / products, statements / products, result.message.c_str());
    std::fprintf(stderr, "bare writer:   %.3f s (%.3f ms per product), %.2f statements per product\n",
                 bare_seconds, bare_seconds * 1000 / products, bare_statements / products);
    // The command's figure is divided by the bare writer's, so 2.00x means it took twice as much.
    std::fprintf(stderr, "ratio: time %.2fx, statements %.2fx\n", seconds / bare_seconds,
                 statements / bare_statements);

    velmora::bench::print_bench_line(
        "price_stock_queue", "enqueue_xml_price_stock_changes of " + std::to_string(products) + " products",
        {seconds, velmora::bench::peak_rss_mib()}, "bare writer of the same rows", {bare_seconds, bare_peak});
    return 0;
}
