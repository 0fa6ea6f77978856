// Deleting many products as a job: batches with progress, every product of a list's
// filter rather than its shown page, and a run cut short between two batches that the
// next start finishes.

#include "core/jobs/product_deletion_job.hpp"

#include <gtest/gtest.h>

#include <mutex>

#include "commands/products/products.hpp"
#include "core/database/interrupted_runs.hpp"
#include "support/product_session.hpp"

namespace velmora {
namespace {

using nlohmann::json;

// Fills the catalog with thousands of products, deletes them through the commands or the job
// functions, and checks what is left. The products to delete are first queued under a job and then
// removed in batches, with progress reported along the way. The sink records those reports so that
// a test can compare their sequence. After each large deletion the counts must show that unrelated
// products survive, and where the queue and orphans are checked, both must be empty.
class CapturingSink final : public EventSink {
public:
    void emit(std::string_view event, std::string payload) override {
        // Guards concurrent emits only. The tests read the public vector without the lock, so they
        // must do so after the command has returned.
        const std::lock_guard lock(mutex_);
        if (event == kProductDeletionProgress) payloads.push_back(json::parse(payload));
    }
    std::vector<json> payloads;

private:
    std::mutex mutex_;
};

class ProductDeletionJob : public testing::ProductSession {
protected:
    // `products` products of `source`, each with two variants, an image and a change record.
    void many(std::int64_t source, int products, const std::string& name) {
        // The recursive query counts 1, 2, 3 up to ?2 and turns each number into a product. Its
        // first row is produced before the limit is tested, so the count must be at least 1. The
        // supplier is looked up from the source so that the two agree.
        active_.execute(R"sql(
            WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?2)
            INSERT INTO products (supplier_id, xml_source_id, name, created_at, updated_at)
            SELECT (SELECT supplier_id FROM xml_sources WHERE id = ?1), ?1, ?3 || ' ' || i, 't', 't' FROM n
        )sql",
                        source, products, name);
        // Two rows per product, so 2500 products get 5000 variants. This and the next inserts pick
        // products by source, so a second call for the same source would add to the earlier
        // products again.
        active_.execute(R"sql(
            INSERT INTO product_variants (product_id, sku, sale_price, currency, stock_quantity, created_at,
            updated_at) SELECT p.id, 'S-' || p.id || '-' || k.k, 10, 'TRY', 1, 't', 't'
            FROM products p, (SELECT 1 AS k UNION ALL SELECT 2) k WHERE p.xml_source_id = ?1
        )sql",
                        source);
        active_.execute(R"sql(
            INSERT INTO product_images (product_id, image_url, sort_order, status, created_at)
            SELECT id, 'https://img.test/' || id, 0, 'remote', 't' FROM products WHERE xml_source_id = ?1
        )sql",
                        source);
        // Grouping with MIN(id) picks the first variant, giving one change record per product.
        active_.execute(R"sql(
            INSERT INTO product_changes (product_id, variant_id, change_type, detected_at)
            SELECT product_id, MIN(id), 'stock', 't' FROM product_variants GROUP BY product_id
            HAVING product_id IN (SELECT id FROM products WHERE xml_source_id = ?1)
        )sql",
                        source);
    }
    std::int64_t count(std::string_view query) { return active_.query_int64(query); }
    // Rows left behind by a product that is gone.
    std::int64_t orphans() {
        // Adds up three tables, so 0 means that none of them has such a row.
        return count(R"sql(
            SELECT (SELECT COUNT(*) FROM product_variants WHERE product_id NOT IN (SELECT id FROM products))
            + (SELECT COUNT(*) FROM product_images WHERE product_id NOT IN (SELECT id FROM products))
            + (SELECT COUNT(*) FROM product_changes WHERE product_id NOT IN (SELECT id FROM products))
        )sql");
    }
};

TEST_F(ProductDeletionJob, ASourcesProductsGoInBatchesWithProgressAsOneFinishedJob) {
    const std::int64_t source = seed().source();
    const std::int64_t other = seed().source("Başka", "Başka Kaynak");
    many(source, 2500, "Silinen");
    many(other, 30, "Kalan");

    // The command is called directly instead of through ok(), so that it reports to this sink.
    CapturingSink sink;
    const DeletedCountResult result =
        delete_products_by_xml_source(*state_, sink, DeleteProductsByXmlSourceRequest{source});
    EXPECT_EQ(result.deleted_count, 2500u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM products"), 30);
    // The 30 products of the other source keep their two variants each.
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_variants"), 60);
    EXPECT_EQ(orphans(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_deletion_queue"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM jobs WHERE job_type = 'delete_products' AND status = 'success'"),
              1);

    // One event before the first batch, one after each of the three, and the last.
    std::vector<std::uint64_t> current;
    for (const json& payload : sink.payloads) current.push_back(payload["current"]);
    // Batches hold 1000 products, so 2500 take three: 1000, 1000 and 500. The second 2500 is the
    // closing "done" event.
    EXPECT_EQ(current, (std::vector<std::uint64_t>{0, 1000, 2000, 2500, 2500}));
    EXPECT_EQ(sink.payloads.back()["phase"], "done");
    EXPECT_EQ(sink.payloads.back()["message"], "2500 / 2500 ürün silindi.");
    EXPECT_EQ(sink.payloads.back()["total"], 2500);
}

TEST_F(ProductDeletionJob, EveryProductOfTheListsFilterGoesNotOnlyTheShownPage) {
    const std::int64_t source = seed().source();
    many(source, 450, "Kupa");
    many(seed().source("Başka", "Başka Kaynak"), 20, "Tabak");
    // The list stops at 200 of the 450 matches, which gives the deletion below something to miss
    // if it used the shown page.
    EXPECT_EQ(ok("list_products", {{"request", {{"query", "kupa"}}}}).size(), 200u);
    EXPECT_EQ(ok("delete_products", {{"request", {{"ids", json::array()}, {"filter", {{"query", "kupa"}}}}}}),
              json({{"deleted_count", 450}}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM products"), 20);
    // A filter that matches nothing is a success with 0 deleted; sending neither ids nor a filter
    // is an error.
    EXPECT_EQ(ok("delete_products", {{"request", {{"ids", json::array()}, {"filter", {{"query", "yok"}}}}}}),
              json({{"deleted_count", 0}}));
    EXPECT_EQ(error("delete_products", {{"request", {{"ids", json::array()}}}}), "Silinecek ürün seçilmeli.");
}

TEST_F(ProductDeletionJob, ARunCutShortBetweenBatchesIsFinishedAfterTheNextStart) {
    const std::int64_t source = seed().source();
    many(source, 2200, "Silinen");
    // Only queues the ids and creates the job; no product is deleted until the run below.
    const jobs::QueuedDeletion queued = jobs::queue_product_deletion(
        active_, "SELECT id FROM products WHERE xml_source_id = ?1",
        [&](db::Statement& stmt) { stmt.bind_all(source); }, source);
    ASSERT_EQ(queued.total, 2200u);

    // The process is asked to stop after the first batch.
    int batches = 0;
    // The stop check turns true once progress has been reported, so one batch of 1000 goes and
    // 2200 - 1000 = 1200 products remain.
    const jobs::DeletionRun cut = jobs::run_product_deletion(
        active_, queued.job_id, [&] { return batches > 0; },
        [&](const jobs::DeletionProgress&) { ++batches; });
    EXPECT_FALSE(cut.finished);
    EXPECT_EQ(count("SELECT COUNT(*) FROM products"), 1200);
    EXPECT_EQ(orphans(), 0);

    // The next start finds the job running and queues it again; the job runner finishes it.
    EXPECT_EQ(db::mend_interrupted_jobs(active_), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM jobs WHERE status = 'pending' AND job_type = 'delete_products'"),
              1);
    const json run = ok("run_next_job");
    EXPECT_EQ(run["job"]["status"], "success") << run.dump();
    // The message counts the whole job, 2200, although this second run had only 1200 products left
    // to delete.
    EXPECT_EQ(run["message"], "Ürün silme tamamlandı: 2200 ürün silindi.");
    EXPECT_EQ(count("SELECT COUNT(*) FROM products"), 0);
    EXPECT_EQ(orphans(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_deletion_queue"), 0);
}

}  // namespace
}  // namespace velmora
