// The price/stock change writers of the job queue on a real profile database.

#include "core/jobs/sync_records.hpp"

#include <gtest/gtest.h>

#include "support/import_fixture.hpp"

namespace velmora::testing {
namespace {

// Each test seeds one product, calls the jobs:: writers on the fixture's pool and reads the stored
// rows back with SQL. Many checks join columns with '|' so that one string comparison covers the
// whole row. In SQLite a NULL makes the whole joined string NULL, so columns that may be empty go
// through coalesce and show as '-'.
class SyncRecords : public ImportFixture {};

TEST_F(SyncRecords, ChangeStatusRefusesOtherStatusesAndMovesQueuedChangesOnce) {
    const std::int64_t product = add_product(add_source(add_supplier()), "Kupa");
    const std::int64_t variant = add_variant(product, 10, 1);
    add_change(product, variant, "price", "queued");
    try {
        // "pending" is accepted by record_price_stock_sync but refused here, and the throw must
        // leave the queued row as it was.
        jobs::update_price_stock_change_status(pool, 5, 1, "pending", "x", product);
        FAIL();
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Desteklenmeyen fiyat/stok değişim durumu.");
    }
    EXPECT_EQ(text(R"sql(SELECT status FROM product_changes)sql"), "queued");

    // With no job id the row's queued_job_id stays NULL, hence the '-' below. The message is
    // merged into the new_value JSON under marketplace_result, beside the sale_price of 120.5 that
    // was already there.
    jobs::update_price_stock_change_status(pool, std::nullopt, 1, "completed", "Gönderildi.", product);
    EXPECT_EQ(text(R"sql(
        SELECT status || '|' || coalesce(queued_job_id, '-') || '|' || queued_job_status || '|' ||
        processed_at || '|' || json_extract(new_value, '$.marketplace_result.message') || '|' ||
        json_extract(new_value, '$.sale_price') FROM product_changes
    )sql"),
              "completed|-|completed|2026-03-01T10:00:00+00:00|Gönderildi.|120.5");
    // Nothing is queued any more: a second outcome changes nothing.
    jobs::update_price_stock_change_status(pool, 9, 1, "failed", "Hata", product);
    EXPECT_EQ(text(R"sql(SELECT status FROM product_changes)sql"), "completed");

    // Without a job id every matching change gets a row, on every call.
    jobs::record_price_stock_history(pool, std::nullopt, std::nullopt, "batch_result", "completed", "Tamam",
                                     product, std::string("b-1"), std::string("done"));
    // Product 999 has no change to match, so this call writes no row and does not fail.
    jobs::record_price_stock_history(pool, 3, std::nullopt, "batch_result", "completed", "Tamam", 999,
                                     std::nullopt, std::nullopt);
    EXPECT_EQ(
        count(R"sql(SELECT COUNT(*) FROM product_change_price_stock_history WHERE batch_id = 'b-1')sql"), 1);
    // The total equals the count for b-1, which shows that the call for product 999 added nothing.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_change_price_stock_history)sql"), 1);
}

TEST_F(SyncRecords, PriceStockRecordKeepsWhatItIsNotGiven) {
    const std::int64_t product = add_product(add_source(add_supplier()), "Kupa");
    // The query has no WHERE, so it is used only while the table holds one row. The later pazarama
    // record is checked by marketplace_id instead.
    const auto row = [&] {
        return text(R"sql(
            SELECT last_price_stock_status || '|' || coalesce(last_price_stock_batch_id, '-') || '|' ||
            coalesce(last_price_stock_batch_status, '-') || '|' || coalesce(last_price_stock_batch_checked_at, '-')
            || '|' || coalesce(marketplace_sale_price, '-') || '|' || coalesce(marketplace_stock_quantity, '-') ||
            '|' || coalesce(marketplace_listing_status, '-') || '|' || coalesce(marketplace_last_seen_at, '-') ||
            '|' || created_at || '|' || updated_at || '|' || is_managed FROM product_marketplace_syncs
        )sql");
    };
    // t0 is the fixture clock before it is moved, and t1 is the same clock 60 seconds on.
    const std::string t0 = "2026-03-01T10:00:00+00:00";
    const std::string t1 = "2026-03-01T10:01:00+00:00";
    // A first record with batch and snapshot stamps all four times with t0: batch check, last
    // seen, created and updated.
    jobs::record_price_stock_sync(pool, "trendyol", "pending", "Gönderildi", product, 1, std::string("b-1"),
                                  std::string("submitted"),
                                  jobs::MarketplaceLiveSnapshot{9.5, 3, "TRY", "on_sale"});
    EXPECT_EQ(row(), "pending|b-1|submitted|" + t0 + "|9.5|3|on_sale|" + t0 + "|" + t0 + "|" + t0 + "|1");
    // Later, without batch or snapshot: the batch id and live values stay, the check time goes.
    set_clock(std::chrono::seconds(60));
    jobs::record_price_stock_sync(pool, "trendyol", "success", "Tamam", product, 1, std::nullopt,
                                  std::nullopt, std::nullopt);
    // Against the first string only three fields differ: the status, the emptied check time and
    // updated_at, now t1. Last seen stays t0 because no new snapshot came.
    EXPECT_EQ(row(), "success|b-1|submitted|-|9.5|3|on_sale|" + t0 + "|" + t0 + "|" + t1 + "|1");
    // A first record without a snapshot leaves the live columns empty.
    jobs::record_price_stock_sync(pool, "pazarama", "failed", "x", product, 2, std::nullopt, std::nullopt,
                                  std::nullopt);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_marketplace_syncs WHERE marketplace_id = 2
                          AND marketplace_sale_price IS NULL AND marketplace_last_seen_at IS NULL)sql"),
              1);
}

// One change serves all marketplaces of the product, so a success may close it only when no other
// job for that product is still pending or running.
TEST_F(SyncRecords, ASuccessWaitsForTheProductsOtherMarketplaceJobs) {
    const std::int64_t product = add_product(add_source(add_supplier()), "Kupa");
    add_change(product, add_variant(product, 10, 1), "price", "queued");
    // In the fresh tables these jobs get ids 1 and 2, which the calls below pass as their own job
    // id, and product_id 1 in the payloads is the product added above.
    pool.execute(R"sql(
        INSERT INTO jobs (job_type, status, priority, payload, created_at, updated_at) VALUES
        ('sync_price_stock', 'running', 70, '{"product_id":1,"marketplace_id":1}', 't', 't'),
        ('check_marketplace_batch', 'pending', 75, '{"product_id":1,"marketplace_id":2,
        "operation":"sync_price_stock","batch_request_id":"b","check_count":1}', 't', 't')
    )sql");
    // The running job itself does not count; the other marketplace's batch check does.
    jobs::update_price_stock_change_status(pool, 1, 1, "completed", "Gönderildi.", product);
    EXPECT_EQ(text(R"sql(SELECT status FROM product_changes)sql"), "queued");
    // The first send is done; the batch check now runs and is the last one to come.
    pool.execute(R"sql(UPDATE jobs SET status = CASE id WHEN 1 THEN 'success' ELSE 'running' END)sql");
    // Job 2 is running but is the caller itself, and job 1 has ended in success, so nothing holds
    // the change back.
    jobs::update_price_stock_change_status(pool, 2, 2, "completed", "Gönderildi.", product);
    EXPECT_EQ(text(R"sql(SELECT status || '|' || queued_job_message FROM product_changes)sql"),
              "completed|Gönderildi.");
}

}  // namespace
}  // namespace velmora::testing
