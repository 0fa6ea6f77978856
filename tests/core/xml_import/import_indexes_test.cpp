// The statements an import runs per item or per product, each answered through an index
// instead of a scan of the source's products, the batch history or the job table.

#include <gtest/gtest.h>

#include "core/database/database.hpp"
#include "support/temp_folder.hpp"

namespace velmora {
namespace {

// Checks that SQLite answers a fixed list of lookup statements through the intended indexes. Each
// statement is prefixed with EXPLAIN QUERY PLAN, so stepping it yields plan rows and the statement
// itself does not run. The fourth result column, the plan's detail text, is joined line by line,
// and the test searches it for the expected index with its bound columns. The schema comes from a
// profile database in a temporary folder, which the test does not fill.
std::string plan(db::Connection& connection, const std::string& sql) {
    db::Statement stmt = connection.prepare("EXPLAIN QUERY PLAN " + sql);
    std::string details;
    while (stmt.step()) details += stmt.column_text(3) + "\n";
    return details;
}

TEST(ImportIndexes, HotStatementsSearchByIndex) {
    testing::TempFolder folder;
    db::Pool pool = db::open_profile_database(folder / "quorrin.sqlite");
    db::Connection connection = pool.acquire();
    struct Case {
        const char* sql;
        const char* index;
    };
    // The bracketed columns are part of the expected text, so an index that is used with fewer of
    // them fails too. Conditions outside the brackets, such as job_type and payload for jobs, are
    // filtered on the rows the index finds.
    const Case cases[] = {
        {R"sql(SELECT id FROM products WHERE xml_source_id = 1 AND external_product_code = 'a' LIMIT 1)sql",
         "idx_products_source_code (xml_source_id=? AND external_product_code=?)"},
        {R"sql(SELECT id FROM products WHERE xml_source_id = 1 AND group_code = 'a' LIMIT 1)sql",
         "idx_products_source_group (xml_source_id=? AND group_code=?)"},
        {R"sql(SELECT id FROM products WHERE xml_source_id = 1 AND name = 'a' LIMIT 1)sql",
         "idx_products_source_name (xml_source_id=? AND name=?)"},
        {R"sql(
            SELECT error_message FROM raw_import_items WHERE import_batch_id = 1 AND status = 'failed'
            AND error_message IS NOT NULL ORDER BY id ASC LIMIT 1
        )sql",
         "idx_raw_import_items_batch (import_batch_id=? AND status=?)"},
        {R"sql(SELECT id FROM product_changes WHERE product_id = 1 AND status = 'queued')sql",
         "idx_product_changes_product (product_id=? AND status=?)"},
        {R"sql(
            SELECT COUNT(*) FROM jobs WHERE job_type = 'sync_price_stock' AND status IN ('pending', 'running')
            AND related_entity_type = 'product' AND related_entity_id = 1 AND payload = 'x'
        )sql",
         "idx_jobs_related_entity (related_entity_type=? AND related_entity_id=?)"},
        {R"sql(
            SELECT id, variant_id, image_url, status, sort_order FROM product_images WHERE product_id = 1
            ORDER BY sort_order ASC, id ASC
        )sql",
         "idx_product_images_product (product_id=?)"},
    };
    for (const Case& c : cases) {
        const std::string details = plan(connection, c.sql);
        EXPECT_NE(details.find(c.index), std::string::npos) << c.sql << "\n" << details;
    }
}

}  // namespace
}  // namespace velmora
