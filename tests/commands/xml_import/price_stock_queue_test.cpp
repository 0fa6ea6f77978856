// The shared job step (payload bytes, duplicate test) and the manual queueing of
// selected price/stock changes, on a real profile database.

#include <gtest/gtest.h>

#include "commands/xml_import/xml_import.hpp"
#include "core/xml_import/price_stock_jobs.hpp"
#include "support/error_of.hpp"
#include "support/import_fixture.hpp"

namespace velmora {
namespace {

using testing::ImportFixture;
using velmora::testing::error_of;
using xml_import::queue_sync_price_stock_job;
using xml_import::sync_price_stock_payload;

// Checks how price and stock changes become marketplace jobs, from the payload text of one job up
// to a selection of 2,102 changes. sync_price_stock_payload builds the text,
// queue_sync_price_stock_job adds a row to jobs unless a waiting row asks for the same work, and
// queue_price_stock_changes takes change ids, gathers them by product and queues a job per managed
// listing. The last one also marks the changes as queued and writes their history. The tests read
// the rows back with SQL, so stored values are checked as well as returned counts.
TEST(SyncPriceStockPayload, KeysInByteOrderCompact) {
    EXPECT_EQ(sync_price_stock_payload(7, 2, "price_stock", false),
              R"({"force_stock_zero":false,"marketplace_id":2,"product_id":7,"scope":"price_stock"})");
    // Without a scope the key is left out, not written as null, so a job without a scope and one
    // with "price_stock" have different payloads.
    EXPECT_EQ(sync_price_stock_payload(7, 2, std::nullopt, true),
              R"({"force_stock_zero":true,"marketplace_id":2,"product_id":7})");
}

class PriceStockQueueTest : public ImportFixture {
protected:
    // The rows are made in the constructor, which GoogleTest runs before SetUp, so the base
    // constructor must already have made the database usable. The product starts without a
    // marketplace listing; tests that need one call link themselves.
    PriceStockQueueTest() {
        source = add_source(add_supplier());
        product = add_product(source, "Kazak");
        variant = add_variant(product, 100, 5);
    }
    std::int64_t source = 0;
    std::int64_t product = 0;
    std::int64_t variant = 0;
};

// The steps build on each other: each call meets the jobs that the calls before it left behind, so
// moving a step changes what the later ones prove.
TEST_F(PriceStockQueueTest, DuplicateTestComparesTheWorkOfWaitingJobs) {
    const std::int64_t trendyol = marketplace_id("trendyol");
    const std::string at = "2026-03-01T10:00:00+00:00";
    // The result is an optional job id: set when a job was added, empty when none was. The
    // asserted value is used below to address this job's row.
    auto first = queue_sync_price_stock_job(pool, product, trendyol, "price_stock", false, at);
    ASSERT_TRUE(first);
    // The columns are joined into one string, and a NULL in one of them would make the whole
    // result NULL. next_run_at equals the time passed in, so the job is due at once.
    EXPECT_EQ(text(R"sql(
        SELECT job_type || '|' || status || '|' || priority || '|' || related_entity_type || '|' ||
        related_entity_id || '|' || next_run_at || '|' || attempt_count || '|' || max_attempts FROM jobs
    )sql"),
              "sync_price_stock|pending|70|product|" + std::to_string(product) + "|" + at + "|0|3");
    EXPECT_FALSE(queue_sync_price_stock_job(pool, product, trendyol, "price_stock", false, at));
    // Another scope, another flag or another marketplace is another job.
    EXPECT_TRUE(queue_sync_price_stock_job(pool, product, trendyol, "stock_only", false, at));
    // This call differs from the first in both scope and flag, and from the stock_only job as
    // well, so none of the waiting jobs matches it.
    EXPECT_TRUE(queue_sync_price_stock_job(pool, product, trendyol, std::nullopt, true, at));
    // The product has no Pazarama listing yet, and the job is still added: this step does not ask
    // for a listing. Finding the listings is left to queue_price_stock_changes.
    EXPECT_TRUE(
        queue_sync_price_stock_job(pool, product, marketplace_id("pazarama"), "price_stock", false, at));
    // Only a job that has not started is the same work: a running one may have read the old
    // values, so the change gets a job after it, and that waiting job then takes the next one.
    pool.execute(R"sql(UPDATE jobs SET status = 'running' WHERE id = ?)sql", *first);
    const auto after_running = queue_sync_price_stock_job(pool, product, trendyol, "price_stock", false, at);
    ASSERT_TRUE(after_running);
    EXPECT_NE(*after_running, *first);
    EXPECT_FALSE(queue_sync_price_stock_job(pool, product, trendyol, "price_stock", false, at));
    // A finished or failed job does not count either.
    pool.execute(R"sql(UPDATE jobs SET status = 'failed' WHERE id IN (?, ?))sql", *first, *after_running);
    // Three other jobs for this product are still pending here, but each differs in scope, flag or
    // marketplace, so none of them stands in the way.
    EXPECT_TRUE(queue_sync_price_stock_job(pool, product, trendyol, "price_stock", false, at));
    // A payload of another writer's key order is the same work.
    pool.execute(R"sql(UPDATE jobs SET status = 'success')sql");
    // The payload starts with product_id where the builder would start with force_stock_zero. A
    // comparison of payload text would miss it, so the duplicate test has to compare the values.
    pool.execute(
        R"sql(
            INSERT INTO jobs (job_type, status, payload, related_entity_type, related_entity_id, created_at,
            updated_at) VALUES ('sync_price_stock', 'pending', ?, 'product', ?, 't', 't')
        )sql",
        "{\"product_id\":" + std::to_string(product) + ",\"marketplace_id\":" + std::to_string(trendyol) +
            ",\"force_stock_zero\":false,\"scope\":\"price_stock\"}",
        product);
    EXPECT_FALSE(queue_sync_price_stock_job(pool, product, trendyol, "price_stock", false, at));
    // A listing taken out of management gets no job.
    pool.execute(R"sql(UPDATE jobs SET status = 'success')sql");
    // The earlier Pazarama job was just set to success, so it cannot be the reason for the refusal
    // below. What remains is the is_managed flag of this new listing.
    link(product, "pazarama");
    pool.execute(R"sql(UPDATE product_marketplace_syncs SET is_managed = 0)sql");
    EXPECT_FALSE(
        queue_sync_price_stock_job(pool, product, marketplace_id("pazarama"), "price_stock", false, at));
}

TEST_F(PriceStockQueueTest, RefusalsInOrderBeforeAnythingIsRead) {
    EnqueueXmlPriceStockChangesRequest request;
    // Ids of zero or less are dropped first, which leaves nothing selected, so this gives the same
    // message as an empty list would.
    request.change_ids = {0, -5};
    EXPECT_EQ(error_of([&] { queue_price_stock_changes(state, request); }),
              "Kuyruğa alınacak değişim seçilmedi.");
    request.change_ids = {1};
    // The scope must match exactly: another letter case or a leading space is refused, not
    // corrected. No change with id 1 exists, so the refusal comes before the change is looked up.
    for (const std::string bad : {"STOCK_ONLY", " stock_only", "all"}) {
        request.scope = bad;
        EXPECT_EQ(error_of([&] { queue_price_stock_changes(state, request); }),
                  "Desteklenmeyen fiyat/stok gönderim kapsamı.")
            << bad;
    }
    use_main_catalog();
    // The scope is still "all" from the loop and the list is now empty, yet the error is the one
    // about the main catalogue. That check therefore comes before the other two.
    request.change_ids = {};
    // Comparing the first 40 bytes on both sides leaves the rest of the message free to change.
    EXPECT_EQ(error_of([&] { queue_price_stock_changes(state, request); }).substr(0, 40),
              std::string("Bu profil ana katalogdan ürün kullanıyor. Ürün, XML").substr(0, 40));
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM jobs)sql"), 0);
}

TEST_F(PriceStockQueueTest, SkipsMissingProcessedAndUnlinkedChanges) {
    const std::int64_t pending = add_change(product, variant, "price");
    const std::int64_t completed = add_change(product, variant, "stock", "completed");
    EnqueueXmlPriceStockChangesRequest request;
    // The repeated id counts once and 0 is dropped, so five entries become three: pending,
    // completed and 999. The items come back in that order.
    request.change_ids = {pending, pending, 0, completed, 999};
    request.scope = std::string();
    auto result = queue_price_stock_changes(state, request);
    // The pending change could be queued by its status, but its product has no listing, so it is
    // not counted as selected.
    EXPECT_EQ(result.selected_changes, 0u);
    EXPECT_EQ(result.affected_products, 0u);
    // This counts skipped entries, not distinct products: two of the three changes belong to the
    // same product and 999 to none.
    EXPECT_EQ(result.skipped_products, 3u);
    EXPECT_EQ(result.message, "3 değişim incelendi, 0 ürün için 0 pazaryeri job'u kuyruğa alındı.");
    ASSERT_EQ(result.items.size(), 3u);
    EXPECT_EQ(result.items[0].reason, "Bu ürün için pazaryeri bağlantısı yok.");
    EXPECT_EQ(result.items[0].product_name, "Kazak");
    EXPECT_EQ(result.items[0].marketplace_names, std::nullopt);
    EXPECT_EQ(result.items[1].reason, "Kuyruğa alınabilir değişim bulunamadı veya daha önce işlenmiş.");
    // The completed change does have a product, but an entry that cannot be queued is reported
    // without one.
    EXPECT_EQ(result.items[1].product_id, std::nullopt);
    EXPECT_EQ(result.items[2].change_id, 999);
    // A skipped change keeps its status, so it can be queued once the product has a listing.
    EXPECT_EQ(text("SELECT status FROM product_changes WHERE id = " + std::to_string(pending)), "pending");
}

TEST_F(PriceStockQueueTest, ListingsOutOfManagementGetNoJob) {
    link(product, "trendyol");
    link(product, "pazarama");
    const std::int64_t other = add_product(source, "Hırka");
    add_variant(other, 50, 1);
    link(other, "pazarama");
    // This takes both products' Pazarama listings out of management. The first product keeps its
    // Trendyol listing; the other has no managed one left.
    pool.execute(
        R"sql(UPDATE product_marketplace_syncs SET is_managed = 0 WHERE marketplace_code = 'pazarama')sql");
    const std::int64_t managed = add_change(product, variant, "price");
    const std::int64_t unmanaged = add_change(other, std::nullopt, "price");
    EnqueueXmlPriceStockChangesRequest request;
    request.change_ids = {managed, unmanaged};
    const auto result = queue_price_stock_changes(state, request);
    EXPECT_EQ(result.marketplace_jobs_queued, 1u);
    ASSERT_EQ(result.items.size(), 2u);
    EXPECT_EQ(result.items[0].reason, "1 pazaryeri job'u oluşturuldu.");
    EXPECT_EQ(result.items[1].status, "skipped");
    // The reason differs from that of a product without a listing: here one exists, but it is out
    // of management.
    EXPECT_EQ(result.items[1].reason, "Bu ürünün pazaryeri yayınları yönetim dışı.");
    EXPECT_EQ(text("SELECT json_extract(payload, '$.marketplace_id') FROM jobs"),
              std::to_string(marketplace_id("trendyol")));
    EXPECT_EQ(text("SELECT status FROM product_changes WHERE id = " + std::to_string(unmanaged)), "pending");
}

TEST_F(PriceStockQueueTest, TwoChangesTwoMarketplacesThenAgainAndAFailedOneWithAWaitingJob) {
    link(product, "trendyol");
    link(product, "pazarama");
    const std::int64_t a = add_change(product, variant, "price");
    const std::int64_t b = add_change(product, variant, "stock");
    // With the clock 90 seconds on, the expected processed_at of 10:01:30 means that the fixture's
    // clock starts at 10:00:00.
    set_clock(std::chrono::seconds(90));
    EnqueueXmlPriceStockChangesRequest request;
    request.change_ids = {a, b};
    auto result = queue_price_stock_changes(state, request);
    EXPECT_EQ(result.selected_changes, 2u);
    EXPECT_EQ(result.affected_products, 1u);
    // Jobs belong to a product and a marketplace, not to a change: two changes on two marketplaces
    // give 2 jobs, not 4. Both items then report the product's total.
    EXPECT_EQ(result.marketplace_jobs_queued, 2u);
    EXPECT_EQ(result.skipped_products, 0u);
    for (const auto& item : result.items) {
        EXPECT_EQ(item.status, "queued");
        EXPECT_EQ(item.queued_job_count, 2u);
        EXPECT_EQ(item.marketplace_count, 2u);
        EXPECT_EQ(item.reason, "2 pazaryeri job'u oluşturuldu.");
    }
    // A change has room for one job id, so with two jobs it keeps the later one, which is the
    // highest id in the table.
    const std::int64_t last_job = count(R"sql(SELECT MAX(id) FROM jobs)sql");
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_changes WHERE status = 'queued' AND queued_job_id = " +
                    std::to_string(last_job) + " AND processed_at = '2026-03-01T10:01:30+00:00'"),
              2);
    // History gets one row per change, not per marketplace, which is why marketplace_id is NULL
    // and the count is 2. The doubled quote is SQL's way to write one apostrophe.
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_change_price_stock_history WHERE event_type = 'queued' AND "
                    "marketplace_id IS NULL AND message = 'Fiyat/stok job''u kuyruğa alındı.' AND job_id = " +
                    std::to_string(last_job)),
              2);
    // The request names no scope, yet the payload says price_stock: that is the default for manual
    // queueing. Trendyol's job has the lower id.
    EXPECT_EQ(text(R"sql(SELECT payload FROM jobs ORDER BY id LIMIT 1)sql"),
              R"({"force_stock_zero":false,"marketplace_id":)" + std::to_string(marketplace_id("trendyol")) +
                  R"(,"product_id":)" + std::to_string(product) + R"(,"scope":"price_stock"})");

    // Called again: both are queued now and skipped.
    result = queue_price_stock_changes(state, request);
    EXPECT_EQ(result.selected_changes, 0u);
    EXPECT_EQ(result.items[0].reason, "Kuyruğa alınabilir değişim bulunamadı veya daha önce işlenmiş.");

    // A failed change whose jobs are still pending is queued again without a new job.
    pool.execute(R"sql(UPDATE product_changes SET status = 'failed' WHERE id = ?)sql", a);
    request.change_ids = {a};
    result = queue_price_stock_changes(state, request);
    EXPECT_EQ(result.marketplace_jobs_queued, 0u);
    EXPECT_EQ(result.items[0].queued_job_count, 0u);
    EXPECT_EQ(result.items[0].reason, "Pazaryeri job'u zaten kuyrukta veya çalışıyor.");
    // The change goes back to queued and points to the job that is already waiting, so it does not
    // stay failed while its work is still to come.
    EXPECT_EQ(
        text("SELECT status || ' ' || queued_job_id FROM product_changes WHERE id = " + std::to_string(a)),
        "queued " + std::to_string(last_job));
    // No new job means no new event: the two rows are those of the first call.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_change_price_stock_history)sql"), 2);

    // stock_only is not blocked by a pending price_stock job.
    pool.execute(R"sql(UPDATE product_changes SET status = 'failed' WHERE id = ?)sql", a);
    request.scope = std::string("stock_only");
    result = queue_price_stock_changes(state, request);
    EXPECT_EQ(result.marketplace_jobs_queued, 2u);
}

// A large selection is written in several transactions. The split must fall between products, or
// the two distant changes of one product could end up with separate jobs.
TEST_F(PriceStockQueueTest, ASelectionOfMoreProductsThanOneTransactionKeepsEachProductWhole) {
    // 2,100 more products linked to Trendyol with one change each; the fixture's product has
    // the first and the last change, so its two changes lie far apart in id order.
    link(product, "trendyol");
    const std::int64_t first = add_change(product, variant, "price");
    // The recursive query counts from 1 to 2,100 and makes a product for each number. ?1 stands
    // twice in the text but is bound once.
    pool.execute(
        R"sql(
            WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2100)
            INSERT INTO products (supplier_id, xml_source_id, name, created_at, updated_at)
            SELECT (SELECT supplier_id FROM xml_sources WHERE id = ?1), ?1, 'Ürün ' || i, 't', 't' FROM n
        )sql",
        source);
    // The join is cut down to the one Trendyol row, so each new product gets a single listing.
    // is_managed is not given, so the column's default has to count as managed.
    pool.execute(
        R"sql(
            INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, created_at,
            updated_at) SELECT p.id, m.id, m.code, 't', 't' FROM products p, marketplaces m
            WHERE p.id <> ? AND m.code = 'trendyol'
        )sql",
        product);
    // Descending order makes the change ids run against the product ids. Jobs made in change order
    // would then fail the product order check below.
    pool.execute(
        R"sql(
            INSERT INTO product_changes (product_id, change_type, old_value, new_value, detected_at, status)
            SELECT id, 'stock', '{}', '{}', 't', 'pending' FROM products WHERE id <> ? ORDER BY id DESC
        )sql",
        product);
    const std::int64_t last = add_change(product, variant, "stock");
    EnqueueXmlPriceStockChangesRequest request;
    // The changes were added one after another in this table, so the ids from first to last have
    // no gaps: 1 + 2,100 + 1 = 2,102.
    for (std::int64_t id = first; id <= last; ++id) request.change_ids.push_back(id);

    const auto result = queue_price_stock_changes(state, request);
    EXPECT_EQ(result.selected_changes, 2102u);
    EXPECT_EQ(result.affected_products, 2101u);
    EXPECT_EQ(result.marketplace_jobs_queued, 2101u);
    ASSERT_EQ(result.items.size(), 2102u);
    // The items keep the order of the request even though the jobs are made in product order.
    EXPECT_EQ(result.items.front().change_id, first);
    EXPECT_EQ(result.items.back().change_id, last);
    for (const auto& item : {result.items.front(), result.items.back()}) {
        EXPECT_EQ(item.queued_job_count, 1u);
        EXPECT_EQ(item.reason, "1 pazaryeri job'u oluşturuldu.");
    }
    // Jobs in product order, one per product; both of the product's changes carry its job.
    EXPECT_EQ(count(R"sql(
        SELECT COUNT(*) FROM jobs j JOIN jobs k ON k.id = j.id + 1 WHERE k.related_entity_id <= j.related_entity_id
    )sql"),
              0);
    const std::int64_t job =
        count("SELECT id FROM jobs WHERE related_entity_id = " + std::to_string(product));
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_changes WHERE status = 'queued' AND queued_job_id = " +
                    std::to_string(job)),
              2);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_changes WHERE status = 'queued')sql"), 2102);
    // Ties each history row to its change through both job and product, so a row written with
    // another product's job would lower the count.
    EXPECT_EQ(count(R"sql(
        SELECT COUNT(*) FROM product_change_price_stock_history h JOIN product_changes c ON c.id = h.change_id
        WHERE h.job_id = c.queued_job_id AND h.product_id = c.product_id
    )sql"),
              2102);
}

}  // namespace
}  // namespace velmora
