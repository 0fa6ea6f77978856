// A process killed in the middle of a large import: after the restart the database is
// intact, every product written is whole, and the batch is no longer `running`.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "core/app_state.hpp"
#include "core/database/connection.hpp"
#include "core/database/interrupted_runs.hpp"
#include "core/profiles/registry.hpp"
#include "core/xml_import/import_batches.hpp"
#include "core/xml_import/import_run.hpp"
#include "support/temp_folder.hpp"

namespace velmora {
namespace {

// Each product has two images of its own and three variants with one image each, so a whole
// product means 3 variant rows and 5 image rows. Product 1 has the code P1 and the variants P1-0
// to P1-2, with prices 100 to 102 and stocks 0 to 2.
void write_feed(const std::filesystem::path& path, int products) {
    std::ofstream out(path, std::ios::binary);
    out << "<Urunler>";
    for (int p = 1; p <= products; ++p) {
        const std::string k = std::to_string(p);
        out << "<Urun><Kod>P" << k << "</Kod><Ad>Ürün " << k << "</Ad><Resim>https://i.test/" << k
            << "-a.jpg</Resim><Resim2>https://i.test/" << k << "-b.jpg</Resim2><Varyantlar>";
        for (int v = 0; v < 3; ++v) {
            out << "<Varyant><VKod>P" << k << "-" << v << "</VKod><Fiyat>" << 100 + v << "</Fiyat><Stok>" << v
                << "</Stok><VResim>https://i.test/" << k << "-" << v << ".jpg</VResim></Varyant>";
        }
        out << "</Varyantlar></Urun>\n";
    }
    out << "</Urunler>";
}

// Prepares the database in this process, runs the import in a forked child, kills the child once
// enough products are visible, and reopens the profile to check what was left.
TEST(ImportCrash, KilledMidImportLeavesWholeItemsAndNoRunningBatch) {
    testing::TempFolder folder;
    const std::filesystem::path data = folder / "data";
    const std::filesystem::path feed = folder / "feed.xml";
    // The feed is large so that the import is still running when the kill arrives; the checks
    // below fail if it finished first.
    write_feed(feed, 40000);
    std::filesystem::path database;
    {
        AppState state(init_registry(data));
        database = state.active_database_path();
        db::Connection connection = state.active_pool().acquire();
        // The ids are fixed at 1 because the mappings and the child's import refer to the source
        // by that number.
        connection.execute(
            R"sql(INSERT INTO suppliers (id, name, created_at, updated_at) VALUES (1, 'T', 't', 't'))sql");
        connection.execute(
            R"sql(
                INSERT INTO xml_sources (id, supplier_id, name, source_type, file_path, product_node_path,
                created_at, updated_at) VALUES (1, 1, 'F', 'file', ?, '/Urunler/Urun', 't', 't')
            )sql",
            feed.string());
        const std::pair<const char*, const char*> fields[] = {
            {"/Urunler/Urun/Kod", "external_product_code"},
            {"/Urunler/Urun/Ad", "name"},
            {"/Urunler/Urun/Resim", "image_url"},
            {"/Urunler/Urun/Resim2", "image_url_2"},
            {"/Urunler/Urun/Varyantlar/Varyant/VKod", "external_variant_code"},
            {"/Urunler/Urun/Varyantlar/Varyant/Fiyat", "sale_price"},
            {"/Urunler/Urun/Varyantlar/Varyant/Stok", "stock_quantity"},
            {"/Urunler/Urun/Varyantlar/Varyant/VResim", "variant_image_url"}};
        for (const auto& [path, target] : fields) {
            connection.execute(
                R"sql(
                    INSERT INTO xml_field_mappings (xml_source_id, source_field_path, target_field,
                    is_required, created_at, updated_at) VALUES (1, ?, ?, 0, 't', 't')
                )sql",
                std::string(path), std::string(target));
        }
    }

    // The state and the connection used for the preparation went out of scope before this point.
    // An open SQLite connection must not be carried over a fork into the child.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child must never return into the test runner, or the rest of the tests would run
        // twice. So exceptions are swallowed and _exit ends it without the parent's exit handlers.
        try {
            AppState state(init_registry(data));
            xml_import::run_xml_import(state, 1);
        } catch (...) {
        }
        ::_exit(0);
    }
    // Kill it once a few chunks are committed, well before the end.
    std::int64_t written = 0;
    {
        db::Pool watch = db::connect_sqlite_pool(database);
        // Waits at least 30 seconds (6000 times 5 ms) before giving up. With 500 products to a
        // commit the loop can stop at 1500 at the earliest.
        for (int i = 0; i < 6000 && written < 1200; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // A read that fails while the child is writing keeps the last count and is tried again
            // on the next turn.
            try {
                written = watch.query_int64(R"sql(SELECT COUNT(*) FROM products)sql");
            } catch (const std::exception&) {
            }
        }
    }
    ::kill(child, SIGKILL);
    // Waiting also makes sure the child is gone before the database is opened again. A child that
    // ended by itself is not reported as signalled.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the import ended before it was killed";
    ASSERT_GE(written, 1200);

    // The restart opens the profile as the application does.
    AppState state(init_registry(data));
    db::Pool pool = state.active_pool();
    db::Connection connection = pool.acquire();
    {
        // SQLite answers with the single row "ok" when it finds no damage.
        db::Statement check = connection.prepare(R"sql(PRAGMA integrity_check)sql");
        ASSERT_TRUE(check.step());
        EXPECT_EQ(check.column_text(0), "ok");
    }
    const std::int64_t products = connection.query_int64(R"sql(SELECT COUNT(*) FROM products)sql");
    // More chunks may have been committed between the last count and the kill, so the number may
    // be higher than the one seen.
    EXPECT_GE(products, written);
    EXPECT_LT(products, 40000);
    EXPECT_EQ(products % 500, 0) << "only whole chunks are committed";
    EXPECT_EQ(connection.query_int64(R"sql(SELECT COUNT(*) FROM product_variants)sql"), products * 3);
    EXPECT_EQ(connection.query_int64(R"sql(SELECT COUNT(*) FROM product_images)sql"), products * 5);
    // The total alone could hide a product with two variants beside one with four, so each product
    // is counted by itself.
    EXPECT_EQ(connection.query_int64(
                  R"sql(
                      SELECT COUNT(*) FROM products p WHERE (SELECT COUNT(*) FROM product_variants v
                      WHERE v.product_id = p.id) <> 3
                  )sql"),
              0);
    // One raw item for each product, all marked as successful: the raw rows and the products they
    // led to were committed together, and none is left halfway.
    EXPECT_EQ(
        connection.query_int64(R"sql(SELECT COUNT(*) FROM raw_import_items WHERE status = 'success')sql"),
        products);
    EXPECT_EQ(
        connection.query_int64(R"sql(SELECT COUNT(*) FROM raw_import_items WHERE status <> 'success')sql"),
        0);
    // The import ran once, so the table holds a single batch and the query needs no condition.
    db::Statement batch = connection.prepare(
        R"sql(SELECT status, error_message, finished_at, total_items, imported_items, created_items,
                     failed_items FROM import_batches)sql");
    ASSERT_TRUE(batch.step());
    EXPECT_EQ(batch.column_text(0), "failed");
    EXPECT_EQ(batch.column_text(1), std::string(db::kInterruptedBatchMessage));
    EXPECT_FALSE(batch.is_null(2));
    // The counters were committed with the chunks they count.
    EXPECT_EQ(batch.column_int64(3), products);
    EXPECT_EQ(batch.column_int64(4), products);
    EXPECT_EQ(batch.column_int64(5), products);
    EXPECT_EQ(batch.column_int64(6), 0);
}

}  // namespace
}  // namespace velmora
