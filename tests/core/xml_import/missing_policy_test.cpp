// The missing-product policy over a sequence of imports with a moved clock, and the
// price/stock step after an import.

#include "core/xml_import/missing_policy.hpp"

#include <gtest/gtest.h>

#include "core/xml_import/price_stock_auto_queue.hpp"
#include "support/import_fixture.hpp"

namespace velmora {
namespace {

using testing::ImportFixture;
using namespace xml_import;
using std::chrono::hours;

// Runs two steps that follow an import against a real database and checks their summaries,
// messages and stored rows. In the first, products and variants whose last-seen stamp was not
// renewed by the run are marked missing, then made passive and set to zero stock once the grace
// period is over, unless the feed shrank too much. In the second, price and stock changes recorded
// since the run's start are counted and queued as marketplace jobs according to the source's
// policy. Both depend on the run's start time, so stamps must be written before the step is
// called.
class MissingPolicyTest : public ImportFixture {
protected:
    MissingPolicyTest() {
        source = add_source(add_supplier());
        // The defaults are a grace of 2 days, a drop threshold of 70 percent and both automatic
        // actions switched on; tests change single fields from here.
        settings = {source, "passive_stock_zero_after_grace", 2, 70.0, 1, 1};
    }

    // One "import" that sees only the products in `seen` (by stamping them now).
    XmlMissingSummary import_seeing(const std::vector<std::int64_t>& seen, std::uint64_t feed,
                                    PreviousCounts previous) {
        // The start time is taken before the stamping and used as the stamp, so a seen row carries
        // exactly this run's start, while an unseen row keeps what it had.
        const std::string started = clock::now_rfc3339();
        for (std::int64_t id : seen) {
            pool.execute(R"sql(UPDATE products SET last_seen_at = ?, missing_since = NULL WHERE id = ?)sql",
                         started, id);
            pool.execute(
                R"sql(
                    UPDATE product_variants SET last_seen_at = ?, missing_since = NULL WHERE product_id = ?
                )sql",
                started, id);
        }
        // Moves the clock on so that the next call gets a later start; a product seen now but
        // absent then holds an older stamp.
        advance(std::chrono::seconds(1));
        return apply_missing_product_policy(pool, settings, started, feed, previous);
    }

    std::int64_t source = 0;
    MissingPolicySettings settings;
};

TEST_F(MissingPolicyTest, FirstImportAndShrinkStopsWriteNothing) {
    // Zero stored products and a previous feed of zero count as a first import.
    auto summary = apply_missing_product_policy(pool, settings, "s", 5, {0, 0});
    EXPECT_EQ(summary.message, "İlk import olduğu için eksik ürün kontrolü uygulanmadı.");
    add_product(source, "A", std::nullopt);
    // 29 items after 100 is a drop of 71 percent, which is over the threshold of 70 and blocks the
    // run.
    summary = apply_missing_product_policy(pool, settings, "s", 29, {1, 100});
    EXPECT_TRUE(summary.safety_blocked);
    EXPECT_EQ(summary.previous_product_count, 100u);
    EXPECT_EQ(
        summary.message,
        "XML ürün sayısı önceki başarılı import'a göre %70+ düştüğü için otomatik pasife alma durduruldu.");
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM products WHERE missing_since IS NOT NULL)sql"), 0);
    // 30 items after 100 is a drop of exactly 70 percent. The limit itself still passes, and the
    // product is now reported missing.
    summary = apply_missing_product_policy(pool, settings, "s", 30, {1, 100});
    EXPECT_FALSE(summary.safety_blocked);
    EXPECT_EQ(summary.missing_products, 1u);
    // The message shows the threshold without its fraction, so 70.5 still reads as 70.
    settings.missing_drop_threshold_percent = 70.5;
    EXPECT_EQ(
        *apply_missing_product_policy(pool, settings, "s", 1, {1, 100}).message,
        "XML ürün sayısı önceki başarılı import'a göre %70+ düştüğü için otomatik pasife alma durduruldu.");
}

TEST_F(MissingPolicyTest, PreviousCountsComeFromTheLastSuccessfulBatch) {
    add_product(source, "A");
    // Without any batch, the number of stored products, here 1, stands in for the last feed size.
    EXPECT_EQ(read_previous_counts(pool, source).last_successful_feed, 1u);
    pool.execute(
        R"sql(
            INSERT INTO import_batches (xml_source_id, status, total_items, started_at, created_at)
            VALUES (?, 'success', 40, '2026-01-01', 't'), (?, 'failed', 2, '2026-02-01', 't')
        )sql",
        source, source);
    // The failed batch started later but is passed over, so the feed size is 40 and not 2.
    const PreviousCounts counts = read_previous_counts(pool, source);
    EXPECT_EQ(counts.products, 1u);
    EXPECT_EQ(counts.last_successful_feed, 40u);
}

TEST_F(MissingPolicyTest, GraceZeroActsAtOnceAndGraceTwoWaitsTwoDays) {
    const std::int64_t kept = add_product(source, "Kalan");
    const std::int64_t gone = add_product(source, "Giden");
    add_variant(kept, 10, 4);
    const std::int64_t gone_variant = add_variant(gone, 10, 4);
    link(gone, "trendyol");

    // A feed of 1 after 2 is a drop of 50 percent, which keeps the shrink stop out of this test.
    auto summary = import_seeing({kept}, 1, {2, 2});
    EXPECT_EQ(summary.missing_products, 1u);
    EXPECT_EQ(summary.missing_variants, 1u);
    EXPECT_EQ(summary.passive_products, 0u);  // grace 2: not yet
    EXPECT_EQ(summary.message,
              "1 ürün / 1 varyant XML'de görülmedi. 0 ürün pasife alındı, 0 varyantın stoğu "
              "sıfırlandı, 0 pazaryeri stok güncelleme job'u kuyruğa alındı.");
    // With the second added by each import, the next run starts 47 hours and 1 second after the
    // first, still short of the 48 hours of grace. One more hour takes the run after it past them.
    advance(hours(47));
    EXPECT_EQ(import_seeing({kept}, 1, {2, 1}).passive_products, 0u);
    advance(hours(1));
    summary = import_seeing({kept}, 1, {2, 1});
    EXPECT_EQ(summary.passive_products, 1u);
    EXPECT_EQ(summary.stock_zero_variants, 1u);
    EXPECT_EQ(summary.marketplace_jobs_queued, 1u);
    // The count is 3 because the two runs inside the grace period also raised it, although they
    // changed no status.
    EXPECT_EQ(text("SELECT missing_count || ' ' || status FROM products WHERE id = " + std::to_string(gone)),
              "3 passive");
    EXPECT_EQ(text("SELECT stock_quantity || ' ' || status FROM product_variants WHERE id = " +
                   std::to_string(gone_variant)),
              "0 passive");
    EXPECT_EQ(text(R"sql(SELECT payload FROM jobs)sql"),
              R"({"force_stock_zero":true,"marketplace_id":)" + std::to_string(marketplace_id("trendyol")) +
                  R"(,"product_id":)" + std::to_string(gone) + "}");
    // The waiting zero-stock job is not queued twice.
    EXPECT_EQ(import_seeing({kept}, 1, {2, 1}).marketplace_jobs_queued, 0u);
    // Back in the feed: markers cleared by the writer, status stays passive (not touched here).
    EXPECT_EQ(import_seeing({kept, gone}, 2, {2, 1}).message,
              "Bu importta XML'de kaybolan ürün veya varyant bulunmadı.");

    // The roles are swapped: the product seen so far is now the absent one, and with no grace it
    // turns passive in the same run that first misses it.
    settings.missing_grace_days = 0;
    summary = import_seeing({gone}, 1, {2, 2});
    EXPECT_EQ(summary.passive_products, 1u);
    EXPECT_EQ(text("SELECT status FROM products WHERE id = " + std::to_string(kept)), "passive");
}

TEST_F(MissingPolicyTest, ReportOnlyMarksAndStopsFlagsAreIndependent) {
    const std::int64_t kept = add_product(source, "Kalan");
    const std::int64_t gone = add_product(source, "Giden");
    const std::int64_t gone_variant = add_variant(gone, 10, 4);
    settings.missing_grace_days = 0;
    settings.missing_product_policy = "report_only";
    auto summary = import_seeing({kept}, 1, {2, 2});
    EXPECT_EQ(summary.message,
              "Eksik ürünler raporlandı; kaynak politikası gereği otomatik işlem yapılmadı.");
    // Even with a grace of zero, this policy only raises the missing count; the status stays
    // active.
    EXPECT_EQ(text("SELECT missing_count || ' ' || status FROM products WHERE id = " + std::to_string(gone)),
              "1 active");
    settings.missing_product_policy = "passive_stock_zero_after_grace";
    // With only the passive switch off, the stock still goes to zero while product and variant
    // stay active.
    settings.missing_auto_passive = 0;
    summary = import_seeing({kept}, 1, {2, 2});
    EXPECT_EQ(summary.stock_zero_variants, 1u);
    EXPECT_EQ(summary.marketplace_jobs_queued, 0u);  // no marketplace link
    EXPECT_EQ(text("SELECT stock_quantity || ' ' || status FROM product_variants WHERE id = " +
                   std::to_string(gone_variant)),
              "0 active");
    EXPECT_EQ(text("SELECT status FROM products WHERE id = " + std::to_string(gone)), "active");
}

class AutoQueueTest : public ImportFixture {
protected:
    AutoQueueTest() {
        source = add_source(add_supplier());
        a = add_product(source, "A");
        b = add_product(source, "B");
    }
    std::int64_t source = 0, a = 0, b = 0;
    // Changes are compared with this run start; one recorded a second earlier is left out of the
    // counts below.
    const std::string started = "2026-03-01T10:00:00+00:00";
};

TEST_F(AutoQueueTest, PoliciesDecideWhatIsCountedAndQueued) {
    EXPECT_EQ(queue_import_price_stock_changes(pool, source, "auto_price_stock", started).message,
              "Bu importta fiyat/stok değişimi bulunmadı.");
    add_change(a, std::nullopt, "price");
    add_change(a, std::nullopt, "stock");
    add_change(b, std::nullopt, "price_stock");
    add_change(b, std::nullopt, "price", "pending", "2026-03-01T09:59:59+00:00");  // an earlier run's
    // Three changes count as three variants although none of them names a variant: price and stock
    // of A, and price_stock of B.
    auto summary = queue_import_price_stock_changes(pool, source, "report_only", started);
    EXPECT_EQ(summary.message,
              "2 ürün / 3 varyantta fiyat-stok değişimi bulundu; kaynak politikası gereği kuyruğa alınmadı.");
    summary = queue_import_price_stock_changes(pool, source, "auto_price_stock", started);
    EXPECT_EQ(summary.message,
              "2 ürün / 3 varyantta fiyat-stok değişimi bulundu. 0 pazaryeri job'u kuyruğa "
              "alındı. Politika: fiyat ve stok.");
    // Neither product has a marketplace link yet, so no job was made and all four changes, the
    // earlier one included, are still pending.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_changes WHERE status = 'pending')sql"), 4);

    link(a, "trendyol");
    link(a, "pazarama");
    // Under stock_only, the stock change of A and the price_stock change of B are counted. Only A
    // is linked, to two marketplaces, which gives two jobs.
    summary = queue_import_price_stock_changes(pool, source, "stock_only", started);
    EXPECT_EQ(summary.changed_variants, 2u);  // the price change of A is not considered
    EXPECT_EQ(summary.marketplace_jobs_queued, 2u);
    EXPECT_EQ(summary.message,
              "2 ürün / 2 varyantta fiyat-stok değişimi bulundu. 2 pazaryeri job'u kuyruğa "
              "alındı. Politika: sadece stok.");
    const std::int64_t last_job = count(R"sql(SELECT MAX(id) FROM jobs)sql");
    // A change holds a single job id, so with two jobs it keeps the last one. B's change is not
    // queued, as no job was made for it.
    EXPECT_EQ(text(
                  R"sql(
                      SELECT change_type || ' ' || queued_job_id FROM product_changes WHERE status = 'queued'
                  )sql"),
              "stock " + std::to_string(last_job));
    // The history gets one row for the queued change, not one per marketplace, which is why its
    // marketplace is NULL.
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM product_change_price_stock_history WHERE event_type = 'auto_queued' "
              "AND marketplace_id IS NULL AND job_id = " +
              std::to_string(last_job)),
        1);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM jobs WHERE payload LIKE '%"scope":"stock_only"}')sql"), 2);
    // Again over the same pending price change: no second equal job.
    EXPECT_EQ(queue_import_price_stock_changes(pool, source, "stock_only", started).marketplace_jobs_queued,
              0u);
}

}  // namespace
}  // namespace velmora
