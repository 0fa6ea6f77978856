// Wall time of deleting an XML source's products as the program does it (a
// `delete_products` job noted in one statement, then deleted in batches of one short
// transaction each) beside a bare SQL delete of the same rows in one transaction: for each
// table that points at a product or a variant one DELETE (or UPDATE of an order line's
// link) over the source's products, then the products. Both start from copies of one
// generated profile database made by the real migrations; each run in a child process.
//
// The database: `products` products of the deleted source (two variants each, a product
// and a variant image, a change record with its price/stock history, a snapshot; a
// marketplace sync record, a variant link and an order line for every tenth) and a
// quarter as many of a second source that stays.
//
//   bench_product_deletion [products] [runs]   (default: 60000, 3)

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_line.hpp"
#include "core/database/database.hpp"
#include "core/jobs/product_deletion_job.hpp"

namespace fs = std::filesystem;

namespace {

void generate(const fs::path& path, int products) {
    velmora::db::Pool pool = velmora::db::open_profile_database(path);
    velmora::db::Transaction tx = pool.begin_write();
    tx.execute(R"sql(PRAGMA cache_size = -1000000)sql");
    tx.execute(R"sql(INSERT INTO suppliers (id, name, created_at, updated_at) VALUES (1, 'S', 't', 't'))sql");
    tx.execute(R"sql(
        INSERT INTO xml_sources (id, supplier_id, name, source_type, created_at, updated_at)
        VALUES (1, 1, 'Silinen', 'url', 't', 't'), (2, 1, 'Kalan', 'url', 't', 't')
    )sql");
    tx.execute(R"sql(
        INSERT INTO marketplace_orders (id, marketplace_id, marketplace_code, marketplace_order_id, status,
        created_at, updated_at) VALUES (1, 1, 'trendyol', 'O-1', 'new', 't', 't')
    )sql");
    const int kept = products / 4;
    tx.execute(R"sql(
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1 + ?2)
        INSERT INTO products (id, supplier_id, xml_source_id, name, brand, category_path, created_at, updated_at)
        SELECT i, 1, CASE WHEN i <= ?1 THEN 1 ELSE 2 END, 'Ürün ' || i, 'Marka ' || (i % 20),
        'Giyim > Kategori ' || (i % 50), 't', 't' FROM n
    )sql",
               products, kept);
    tx.execute(R"sql(
        INSERT INTO product_variants (id, product_id, sku, barcode, sale_price, currency, stock_quantity,
        created_at, updated_at) SELECT p.id * 2 - k, p.id, 'SKU-' || p.id || '-' || k, '869' || (p.id * 2 - k),
        100, 'TRY', 5, 't', 't' FROM products p, (SELECT 0 AS k UNION ALL SELECT 1)
    )sql");
    tx.execute(R"sql(
        INSERT INTO product_images (product_id, variant_id, image_url, sort_order, status, created_at)
        SELECT id, NULL, 'https://img.test/' || id || '.jpg', 0, 'remote', 't' FROM products
        UNION ALL SELECT product_id, id, 'https://img.test/v' || id || '.jpg', 0, 'remote', 't'
        FROM product_variants WHERE id % 2 = 0
    )sql");
    tx.execute(R"sql(
        INSERT INTO product_changes (product_id, variant_id, change_type, old_value, new_value, detected_at)
        SELECT product_id, id, 'stock', '{}', '{}', 't' FROM product_variants WHERE id % 2 = 0
    )sql");
    tx.execute(R"sql(
        INSERT INTO product_change_price_stock_history (change_id, product_id, variant_id, event_type, status,
        created_at) SELECT id, product_id, variant_id, 'queued', 'pending', 't' FROM product_changes
    )sql");
    tx.execute(R"sql(
        INSERT INTO product_snapshots (product_id, variant_id, snapshot_type, data_hash, snapshot_payload,
        created_at) SELECT product_id, id, 'xml', 'h', '{}', 't' FROM product_variants WHERE id % 2 = 1
    )sql");
    tx.execute(R"sql(
        INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, created_at, updated_at)
        SELECT id, 1, 'trendyol', 't', 't' FROM products WHERE id % 10 = 0
    )sql");
    tx.execute(R"sql(
        INSERT INTO marketplace_variant_links (marketplace_id, marketplace_code, product_id, variant_id,
        external_product_id, created_at, updated_at) SELECT 1, 'trendyol', product_id, id, 'TY-' || id, 't', 't'
        FROM product_variants WHERE product_id % 10 = 0 AND id % 2 = 0
    )sql");
    tx.execute(R"sql(
        INSERT INTO marketplace_order_items (order_id, product_id, variant_id, product_name, created_at)
        SELECT 1, product_id, id, 'Ürün', 't' FROM product_variants WHERE product_id % 10 = 5 AND id % 2 = 0
    )sql");
    tx.commit();
}

// The source's rows, each table once, in one transaction.
void bare_delete(const fs::path& path) {
    velmora::db::Pool pool = velmora::db::open_profile_database(path);
    velmora::db::Transaction tx = pool.begin_write();
    constexpr const char* kOfSource = "(SELECT id FROM products WHERE xml_source_id = 1)";
    constexpr const char* kVariantsOfSource =
        "(SELECT id FROM product_variants WHERE product_id IN (SELECT id FROM products WHERE xml_source_id = "
        "1))";
    tx.execute(std::string("UPDATE marketplace_order_items SET variant_id = NULL WHERE variant_id IN ") +
               kVariantsOfSource);
    tx.execute(std::string("UPDATE marketplace_order_items SET product_id = NULL WHERE product_id IN ") +
               kOfSource);
    tx.execute(std::string("DELETE FROM marketplace_variant_links WHERE product_id IN ") + kOfSource);
    tx.execute(std::string("DELETE FROM product_change_price_stock_history WHERE product_id IN ") +
               kOfSource);
    tx.execute(std::string("DELETE FROM product_marketplace_syncs WHERE product_id IN ") + kOfSource);
    tx.execute(std::string("DELETE FROM product_changes WHERE product_id IN ") + kOfSource);
    tx.execute(std::string("DELETE FROM product_snapshots WHERE product_id IN ") + kOfSource);
    tx.execute(std::string("DELETE FROM product_images WHERE product_id IN ") + kOfSource);
    tx.execute(std::string("DELETE FROM product_variants WHERE product_id IN ") + kOfSource);
    tx.execute(R"sql(DELETE FROM products WHERE xml_source_id = 1)sql");
    tx.commit();
}

// The program's deletion: the job noted, then its batches.
void job_delete(const fs::path& path) {
    velmora::db::Pool pool = velmora::db::open_profile_database(path);
    const auto queued = velmora::jobs::queue_product_deletion(
        pool, "SELECT id FROM products WHERE xml_source_id = ?1",
        [](velmora::db::Statement& stmt) { stmt.bind_all(std::int64_t{1}); }, std::int64_t{1});
    const auto run = velmora::jobs::run_product_deletion(
        pool, queued.job_id, [] { return false; }, [](const velmora::jobs::DeletionProgress&) {});
    if (!run.finished) std::fprintf(stderr, "deletion did not finish\n");
}

template <typename Work>
velmora::bench::Measured timed(const fs::path& base, const fs::path& work_path, const Work& work) {
    return velmora::bench::in_child([&] {
        fs::remove(work_path);
        fs::copy_file(base, work_path);
        const auto start = std::chrono::steady_clock::now();
        work(work_path);
        velmora::bench::Measured measured;
        measured.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        measured.peak_mib = velmora::bench::peak_rss_mib();
        velmora::db::Pool check = velmora::db::open_profile_database(work_path);
        if (check.query_int64("SELECT COUNT(*) FROM products WHERE xml_source_id = 1") != 0)
            std::fprintf(stderr, "products left\n");
        return measured;
    });
}

}  // namespace

int main(int argc, char** argv) {
    const int products = argc > 1 ? std::stoi(argv[1]) : 60000;
    const int runs = argc > 2 ? std::stoi(argv[2]) : 3;
    const fs::path folder =
        fs::temp_directory_path() / ("velmora-deletion-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path base = folder / "base.db";
    const fs::path work = folder / "work.db";
    generate(base, products);

    std::vector<double> bare_runs;
    std::vector<double> job_runs;
    velmora::bench::Measured bare{};
    velmora::bench::Measured job{};
    for (int run = 0; run < runs; ++run) {
        const auto b = timed(base, work, bare_delete);
        const auto j = timed(base, work, job_delete);
        std::printf("run %d: bare %.3f s, job %.3f s\n", run + 1, b.seconds, j.seconds);
        if (run == 0 || b.seconds < bare.seconds) bare = b;
        if (run == 0 || j.seconds < job.seconds) job = j;
    }
    const std::string figure = "delete_products_by_xml_source job, " + std::to_string(products) + " products";
    velmora::bench::print_bench_line("product_deletion", figure, job, "bare SQL delete of the same rows",
                                     bare);
    fs::remove_all(folder);
    return 0;
}
