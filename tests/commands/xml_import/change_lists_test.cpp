// The price/stock change list with its filters, clamps and marketplace summary, and one
// change's history.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "commands/xml_import/xml_import.hpp"
#include "support/import_fixture.hpp"

namespace velmora {
namespace {

using testing::ImportFixture;

class ChangeListsTest : public ImportFixture {
protected:
    // Runs anew for each test, since gtest builds a fresh fixture object every time. The order
    // matters: the product needs the source's id and the variant needs the product's.
    ChangeListsTest() {
        source = add_source(add_supplier("Örnek Tedarik"), "Ana Kaynak");
        product = add_product(source, "Kazak");
        variant = add_variant(product, 100, 5, "SKU-1");
    }

    // The arguments are ordered by how often the tests vary them, not as in the request, which
    // takes the source first. Status and type have the same type, so swapping them would still
    // compile.
    std::vector<XmlPriceStockChangeRow> list(std::optional<std::string> status,
                                             std::optional<std::string> type = std::nullopt,
                                             std::optional<std::int64_t> limit = std::nullopt,
                                             std::optional<std::int64_t> source_id = std::nullopt) {
        return list_xml_price_stock_changes(state,
                                            ListXmlPriceStockChangesRequest{source_id, status, type, limit});
    }

    std::int64_t source = 0;
    std::int64_t product = 0;
    std::int64_t variant = 0;
};

TEST_F(ChangeListsTest, StatusAndTypeFiltersAndSourceFilter) {
    add_change(product, variant, "price", "pending");
    add_change(product, variant, "stock", "queued");
    add_change(product, variant, "price_stock", "completed");
    // No status is not the same as an empty one: it lists a single change of the three, while the
    // blank texts below list them all.
    EXPECT_EQ(list(std::nullopt).size(), 1u);
    for (const std::string every : {"all", "  all ", "", "   "}) EXPECT_EQ(list(every).size(), 3u) << every;
    // The word is matched with its case, so "ALL" is taken as a status that no change has and
    // gives an empty list, not an error.
    EXPECT_EQ(list("ALL").size(), 0u);
    // ASSERT stops the test here if nothing is found, because the next line reads the first row.
    // The spaces around the status are trimmed before matching.
    ASSERT_EQ(list(" queued ").size(), 1u);
    EXPECT_EQ(list(" queued ")[0].change_type, "stock");
    EXPECT_EQ(list("all", "price_stock").size(), 1u);
    EXPECT_EQ(list("all", " all").size(), 3u);
    EXPECT_EQ(list("all", std::nullopt, std::nullopt, source).size(), 3u);
    // One past the source's id belongs to no source in this test; the answer is an empty list and
    // not a refusal.
    EXPECT_EQ(list("all", std::nullopt, std::nullopt, source + 1).size(), 0u);
}

TEST_F(ChangeListsTest, LimitIsClampedAndNewestComesFirst) {
    // Five more than the highest limit, so a request for 5000 that returns 1000 was cut by the
    // clamp and did not just run out of rows.
    for (int i = 0; i < 1005; ++i) add_change(product, variant, "price");
    EXPECT_EQ(list(std::nullopt).size(), 200u);
    // Small, zero and negative limits are raised to 20, so none of them means "no rows" or "no
    // limit".
    for (std::int64_t small : {5, 0, -3}) EXPECT_EQ(list(std::nullopt, std::nullopt, small).size(), 20u);
    EXPECT_EQ(list(std::nullopt, std::nullopt, 300).size(), 300u);
    EXPECT_EQ(list(std::nullopt, std::nullopt, 5000).size(), 1000u);
    // Same detection time: newest id first.
    auto rows = list(std::nullopt, std::nullopt, 20);
    EXPECT_GT(rows[0].id, rows[1].id);
}

TEST_F(ChangeListsTest, RowCarriesValuesSourceSupplierJobAndMarketplaceSummary) {
    // Both marketplaces are linked but only Trendyol gets a send status below, which leaves
    // Pazarama to show the wording for a link without one.
    link(product, "trendyol");
    link(product, "pazarama");
    pool.execute(
        R"sql(
            UPDATE product_marketplace_syncs SET last_price_stock_status = 'success',
            last_price_stock_batch_status = 'COMPLETED', last_price_stock_message = 'Tamam',
            last_price_stock_batch_id = 'b-1', last_price_stock_synced_at = '2026-03-01'
            WHERE marketplace_code = 'trendyol'
        )sql");
    const std::int64_t change = add_change(product, variant, "price_stock");
    // The job and the change are given different status, message and time, such as 'j-updated'
    // against 'c-updated', so the answer shows which of the two it was read from.
    pool.execute(
        R"sql(
            INSERT INTO jobs (job_type, status, error_message, attempt_count, max_attempts, created_at,
            updated_at) VALUES ('sync_price_stock', 'failed', 'Hata', 2, 3, 't', 'j-updated')
        )sql");
    // MAX(id) is the job inserted just above, the only one this test has added so far.
    pool.execute(
        R"sql(
            UPDATE product_changes SET queued_job_id = (SELECT MAX(id)
            FROM jobs), queued_job_status = 'pending', queued_job_message = 'eski', queued_job_updated_at =
            'c-updated'
        )sql");
    auto rows = list(std::nullopt);
    ASSERT_EQ(rows.size(), 1u);
    const XmlPriceStockChangeRow& row = rows[0];
    EXPECT_EQ(row.id, change);
    EXPECT_EQ(row.xml_source_name, "Ana Kaynak");
    EXPECT_EQ(row.supplier_name, "Örnek Tedarik");
    EXPECT_EQ(row.product_name, "Kazak");
    EXPECT_EQ(row.sku, "SKU-1");
    EXPECT_EQ(row.old_sale_price, 100.0);
    EXPECT_EQ(row.new_sale_price, 120.5);
    EXPECT_EQ(row.old_stock_quantity, 5);
    EXPECT_EQ(row.new_stock_quantity, 3);
    EXPECT_EQ(row.new_currency, "TRY");
    EXPECT_EQ(row.marketplace_summary, "Trendyol: success / batch COMPLETED - Tamam | Pazarama: durum yok");
    EXPECT_EQ(row.last_price_stock_status, "success");
    EXPECT_EQ(row.last_price_stock_batch_id, "b-1");
    // The job row wins while it exists: "failed" and "Hata" are its own values, not the 'pending'
    // and 'eski' copied on the change.
    EXPECT_EQ(row.queued_job_status, "failed");
    EXPECT_EQ(row.queued_job_message, "Hata");
    EXPECT_EQ(row.queued_job_updated_at, "j-updated");
    EXPECT_EQ(row.queued_job_attempt_count, 2);
    EXPECT_EQ(row.queued_job_max_attempts, 3);
    // The only job has failed and has no next run, so there is no retry to announce.
    EXPECT_EQ(row.price_stock_retry_at, std::nullopt);

    // A send of the product that waits for its planned retry: the earliest retry time.
    pool.execute(fmt::format(R"sql(
        INSERT INTO jobs (job_type, status, payload, attempt_count, max_attempts, next_run_at, created_at,
        updated_at) VALUES
        ('sync_price_stock', 'pending', '{{"product_id":{0},"marketplace_id":1}}', 1, 3,
         '2026-03-01T15:38:00+00:00', 't', 't'),
        ('sync_price_stock', 'pending', '{{"product_id":{0},"marketplace_id":2}}', 2, 3,
         '2026-03-01T15:30:00+00:00', 't', 't'),
        ('sync_price_stock', 'pending', '{{"product_id":{0},"marketplace_id":2}}', 0, 3,
         '2026-03-01T15:00:00+00:00', 't', 't')
    )sql",
                             product));
    // The 15:00 job is the earliest but has made no attempt, so it is a first send and not a
    // retry. Of the two that have been tried, 15:30 comes before 15:38, although they belong to
    // different marketplaces.
    EXPECT_EQ(list(std::nullopt)[0].price_stock_retry_at, "2026-03-01T15:30:00+00:00");
    pool.execute(R"sql(DELETE FROM jobs WHERE job_type = 'sync_price_stock' AND status = 'pending')sql");

    // The job row deleted: the copies on the change, no attempt counts; no old value.
    pool.execute(R"sql(DELETE FROM jobs)sql");
    pool.execute(R"sql(UPDATE product_changes SET old_value = NULL)sql");
    rows = list(std::nullopt);
    EXPECT_EQ(rows[0].queued_job_status, "pending");
    EXPECT_EQ(rows[0].queued_job_message, "eski");
    EXPECT_EQ(rows[0].queued_job_updated_at, "c-updated");
    // Status, message and time have copies on the change to fall back on; the attempt counts exist
    // only on the job, so they become empty and not zero.
    EXPECT_EQ(rows[0].queued_job_attempt_count, std::nullopt);
    EXPECT_EQ(rows[0].old_sale_price, std::nullopt);
}

TEST_F(ChangeListsTest, HistoryNewestHundredAndRefusesNonPositiveIds) {
    const std::int64_t change = add_change(product, variant, "price");
    for (int i = 0; i < 105; ++i) {
        // 105 events one second apart, from 10:00:00 to 10:01:44. Only the last one, i == 104,
        // names a marketplace; the others store NULL there.
        pool.execute(
            R"sql(
                INSERT INTO product_change_price_stock_history (change_id, product_id, variant_id,
                marketplace_id, event_type, status, created_at) VALUES (?, ?, ?, ?, 'queued', 'pending', ?)
            )sql",
            change, product, variant,
            i == 104 ? std::optional<std::int64_t>(marketplace_id("trendyol")) : std::nullopt,
            fmt::format("2026-03-01T10:{:02}:{:02}+00:00", i / 60, i % 60));
    }
    auto rows = list_xml_price_stock_change_history(state, change);
    ASSERT_EQ(rows.size(), 100u);
    EXPECT_EQ(rows[0].created_at, "2026-03-01T10:01:44+00:00");
    EXPECT_EQ(rows[0].marketplace_name, "Trendyol");
    // The newest hundred are the events 104 down to 5, so the last row is second 5 and the five
    // oldest are cut off.
    EXPECT_EQ(rows[99].created_at, "2026-03-01T10:00:05+00:00");
    // A positive id without history gives an empty list; only zero and negative ids are refused.
    EXPECT_EQ(list_xml_price_stock_change_history(state, change + 1).size(), 0u);
    for (std::int64_t bad : {0, -1}) {
        try {
            list_xml_price_stock_change_history(state, bad);
            // Reached only if the call returns, so a missing refusal fails the test and does not
            // pass unnoticed.
            ADD_FAILURE() << bad;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Geçersiz değişim kaydı.");
        }
    }
}

}  // namespace
}  // namespace velmora
