// The price/stock change writers of the job queue on a real profile database.

#include "core/jobs/sync_records.hpp"

#include <gtest/gtest.h>

#include "support/import_fixture.hpp"

namespace velmora::testing {
namespace {

class SyncRecords : public ImportFixture {};

TEST_F(SyncRecords, ChangeStatusRefusesOtherStatusesAndMovesQueuedChangesOnce) {
    const std::int64_t product = add_product(add_source(add_supplier()), "Kupa");
    const std::int64_t variant = add_variant(product, 10, 1);
    add_change(product, variant, "price", "queued");
    try {
        jobs::update_price_stock_change_status(pool, 5, 1, "pending", "x", product);
        FAIL();
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Desteklenmeyen fiyat/stok değişim durumu.");
    }
    EXPECT_EQ(text(R"sql(SELECT status FROM product_changes)sql"), "queued");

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
    jobs::record_price_stock_history(pool, 3, std::nullopt, "batch_result", "completed", "Tamam", 999,
                                     std::nullopt, std::nullopt);
    EXPECT_EQ(
        count(R"sql(SELECT COUNT(*) FROM product_change_price_stock_history WHERE batch_id = 'b-1')sql"), 1);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_change_price_stock_history)sql"), 1);
}

}  // namespace
}  // namespace velmora::testing
