// The sync-row writers, the account look-up and the batch-check helpers of the job queue
// on a real profile database.

#include <gtest/gtest.h>

#include "core/jobs/batch_checks.hpp"
#include "core/jobs/job_runner.hpp"
#include "core/jobs/job_table.hpp"
#include "core/jobs/marketplace_lookup.hpp"
#include "core/jobs/publish_sync.hpp"
#include "fakes/fake_marketplace.hpp"
#include "support/error_of.hpp"
#include "support/import_fixture.hpp"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// The raw SQL in the tests below writes this id as a literal 1, so the two must change together.
constexpr std::int64_t kTrendyol = 1;

// Adds shortcuts over the import fixture: the publish side of the sync row as one string, the
// fixture's clock as a stored timestamp, and the active catalog link that the job functions take.
class BatchRecords : public ImportFixture {
protected:
    // Joins the columns with '|' so one comparison covers them all. In SQL a NULL operand makes
    // the whole concatenation NULL, hence the '-' for columns that may be empty. There is no
    // WHERE, so a test using it should keep a single sync row.
    std::string sync_row() {
        return text(R"sql(
            SELECT last_publish_status || '|' || last_publish_message || '|' || coalesce(external_product_id, '-')
            || '|' || coalesce(last_publish_batch_id, '-') || '|' || coalesce(last_publish_batch_status, '-')
            || '|' || coalesce(last_publish_batch_checked_at, '-') || '|' || created_at || '|' || updated_at
            FROM product_marketplace_syncs
        )sql");
    }
    // Follows the fixture's clock, so a test that needs an earlier time must save the string
    // before it advances.
    std::string stamp() const { return clock::format_rfc3339(now); }

    ActiveCatalogLink link() const { return state.active_catalog_link(); }
};

// Writes the same sync row several times and compares it after each write, to show which columns a
// later write replaces, which it keeps and which it clears.
TEST_F(BatchRecords, APublishRecordKeepsWhatANewOneDoesNotCarry) {
    const std::int64_t product = add_product(add_source(add_supplier()), "Kupa");
    // The three optional values at the end are the external product id, the batch id and the batch
    // status. With a batch id given, the check time is set to now, as are created_at and
    // updated_at.
    jobs::record_publish_sync(link(), "trendyol", "pending", "Gönderim", product, kTrendyol,
                              std::string("ty-5"), std::string("b-1"), std::string("submitted"));
    const std::string first = stamp();
    EXPECT_EQ(sync_row(), "pending|Gönderim|ty-5|b-1|submitted|" + first + "|" + first + "|" + first);

    // Moves the clock so that created_at, which must keep the first stamp, can be told apart from
    // updated_at.
    advance(5s);
    jobs::record_publish_sync(link(), "trendyol", "success", "Tamam", product, kTrendyol, std::nullopt,
                              std::nullopt, std::nullopt);
    // The external id and the batch stay; the check time goes with the missing batch id.
    EXPECT_EQ(sync_row(), "success|Tamam|ty-5|b-1|submitted|-|" + first + "|" + stamp());

    // A batch outcome writes the publish side through the same writer; any other operation nothing.
    jobs::apply_batch_operation_result(link(), "trendyol", "publish_product", "failed", "Red", "b-2",
                                       "FAILED", product, kTrendyol);
    // The batch id, status and check time are replaced, while ty-5 survives because a batch
    // outcome brings no external id.
    EXPECT_EQ(sync_row(), "failed|Red|ty-5|b-2|FAILED|" + stamp() + "|" + first + "|" + stamp());
    // An operation other than the two supported ones throws, and the row is read again below to
    // show that nothing was written before the throw.
    EXPECT_EQ(error_of([&] {
                  jobs::apply_batch_operation_result(link(), "trendyol", "import_xml", "success", "x", "b-3",
                                                     "OK", product, kTrendyol);
              }),
              "Desteklenmeyen batch operasyonu: import_xml");
    EXPECT_EQ(sync_row(), "failed|Red|ty-5|b-2|FAILED|" + stamp() + "|" + first + "|" + stamp());

    // The price/stock side of a batch outcome leaves the publish side and the live values alone.
    pool.execute(R"sql(UPDATE product_marketplace_syncs SET marketplace_stock_quantity = 4)sql");
    // The stock of 4 set just above stands for a value read from the marketplace; a pending batch
    // must not overwrite it.
    jobs::apply_batch_operation_result(link(), "trendyol", "sync_price_stock", "pending", "Sürüyor", "p-1",
                                       "IN_PROGRESS", product, kTrendyol);
    // last_publish_status is still the "failed" of the earlier publish outcome, so the two sides
    // of the row stay independent.
    EXPECT_EQ(text(R"sql(
        SELECT last_price_stock_status || '|' || last_price_stock_batch_id || '|' || last_price_stock_batch_status
        || '|' || marketplace_stock_quantity || '|' || last_publish_status FROM product_marketplace_syncs
    )sql"),
              "pending|p-1|IN_PROGRESS|4|failed");
}

// Each block uses another marketplace id, so accounts added earlier cannot influence the next
// look-up.
TEST_F(BatchRecords, TheAccountLookUpTakesTheNewestActiveAccount) {
    // Only the marketplace, active flag, updated_at and credentials vary. The id is returned so a
    // test can name the row it expects to win.
    const auto add = [&](std::int64_t marketplace, int active, const char* updated_at,
                         const char* credentials) {
        pool.execute(R"sql(
            INSERT INTO marketplace_accounts (marketplace_id, name, credentials_encrypted, settings, is_active,
            created_at, updated_at) VALUES (?, 'H', ?, '{"submit_mode":"live"}', ?, 't', ?)
        )sql",
                     marketplace, credentials, active, updated_at);
        return pool.query_int64(R"sql(SELECT MAX(id) FROM marketplace_accounts)sql");
    };
    add(3, 1, "2026-01-01", R"({"api_key":"old"})");
    add(3, 1, "2026-02-01", " {\"api_key\":\"a\"} ");
    // Ties with the account before it on updated_at, so the higher id has to decide; the January
    // account loses on its date.
    const std::int64_t same_stamp = add(3, 1, "2026-02-01", " {\"api_key\":\"b\"} ");
    auto account = jobs::load_marketplace_with_account(link(), 3);
    EXPECT_EQ(account.account_id, same_stamp);
    EXPECT_EQ(account.code, "opencart");
    EXPECT_EQ(account.marketplace_id, 3);
    // The credentials were stored with a space on either side and come back trimmed.
    EXPECT_EQ(account.credentials_encrypted, R"({"api_key":"b"})");
    EXPECT_EQ(account.settings, R"({"submit_mode":"live"})");

    // Blank credentials are none; an inactive marketplace is found like an active one.
    add(2, 1, "2026-01-01", "  ");
    pool.execute(R"sql(UPDATE marketplaces SET is_active = 0 WHERE id = 2)sql");
    account = jobs::load_marketplace_with_account(link(), 2);
    // The account itself is still returned; only its credentials become nullopt, so callers must
    // check the two separately.
    EXPECT_TRUE(account.account_id);
    EXPECT_EQ(account.credentials_encrypted, std::nullopt);

    // Only an inactive account: the marketplace alone.
    add(4, 0, "2026-01-01", R"({"api_key":"x"})");
    // The look-up does not fail here: the marketplace code is filled and every account field is
    // empty, which a caller has to handle before using the account.
    account = jobs::load_marketplace_with_account(link(), 4);
    EXPECT_EQ(account.code, "woocommerce");
    EXPECT_EQ(account.account_id, std::nullopt);
    EXPECT_EQ(account.credentials_encrypted, std::nullopt);
    EXPECT_EQ(account.settings, std::nullopt);

    // Another profile's reference is refused with the text asking for the details again.
    add(1, 1, "2026-01-01", "keyring:v1:marketplace-account:baska:1");
    EXPECT_FALSE(error_of([&] { jobs::load_marketplace_with_account(link(), 1); }).empty());
    // An unknown marketplace id throws, unlike a known marketplace without an active account,
    // which returns normally.
    EXPECT_EQ(error_of([&] { jobs::load_marketplace_with_account(link(), 99); }),
              "İstenen kayıt bulunamadı; silinmiş ya da başka bir profile ait olabilir. Listeyi yenileyip "
              "yeniden deneyin.");
}

// The match is on part of the word and ignores case, so NOT_CREATED counts as open because it
// contains CREATED. Unknown words and an empty status count as closed, so a batch with such a
// status is not treated as still running.
TEST(BatchStatus, OpenWordsAnywhereInAnyCase) {
    for (const auto& [status, open] : std::vector<std::pair<std::string, bool>>{{"IN_PROGRESS", true},
                                                                                {"PENDING", true},
                                                                                {"submitted", true},
                                                                                {"Created", true},
                                                                                {"NOT_CREATED", true},
                                                                                {"COMPLETED", false},
                                                                                {"SUCCESS", false},
                                                                                {"FAILED", false},
                                                                                {"unsupported", false},
                                                                                {"", false}})
        EXPECT_EQ(jobs::is_open_batch_status(status), open) << status;
}

// Pins every column the helper fills. The delay matters to callers: a runner that looks for due
// work before the 30 seconds have passed will not pick the check up.
TEST_F(BatchRecords, ACheckJobIsDueThirtySecondsAfterItIsQueued) {
    jobs::enqueue_batch_check_job(pool, "sync_price_stock", "b-7", 5, kTrendyol, 4);
    // Id 1 relies on the job table being empty before this test's only enqueue.
    const JobRow job = jobs::get_job(pool, 1);
    EXPECT_EQ(job.job_type, "check_marketplace_batch");
    EXPECT_EQ(job.priority, 75);
    EXPECT_EQ(job.related_entity_type, "product");
    EXPECT_EQ(job.related_entity_id, 5);
    // The payload is compared as text, so the order of the keys is part of the expectation, and
    // the last argument, 4, lands in check_count.
    EXPECT_EQ(job.payload,
              R"({"product_id":5,"marketplace_id":1,"operation":"sync_price_stock","batch_request_id":"b-7",)"
              R"("check_count":4})");
    EXPECT_EQ(job.created_at, stamp());
    EXPECT_EQ(job.next_run_at, clock::format_rfc3339(now + 30s));
}

// Runs a real check job against the fake twice, once for a completed and once for a failed batch,
// and follows the outcome into the job, the sync row, the queued change and the change's history.
TEST_F(BatchRecords, AFinishedPriceStockBatchClosesTheQueuedChangesWithItsHistory) {
    FakeMarketplace fake;
    fake.start();
    const std::int64_t product = add_product(add_source(add_supplier()), "Kupa");
    const std::int64_t variant = add_variant(product, 10, 1);
    // The settings turn on live batch results and point base_url at the fake, so the check's
    // request goes there; supplier 77 reappears in the path scripted below.
    pool.execute(R"sql(
        INSERT INTO marketplace_accounts (marketplace_id, name, settings, is_active, created_at, updated_at)
        VALUES (1, 'H', ?, 1, 't', 't')
    )sql",
                 R"({"batch_result_mode":"live","supplier_id":"77","base_url":")" + fake.base() + R"("})");
    for (const auto& [answer, outcome] : std::vector<std::pair<std::string, std::string>>{
             {R"({"status":"COMPLETED"})", "completed"}, {R"({"status":"FAILED"})", "failed"}}) {
        // Each pass needs its own queued change, since the previous one was already closed by the
        // first batch.
        const std::int64_t change = add_change(product, variant, "price", "queued");
        // The first pass inserts the row. The second hits the conflict and rewrites only the batch
        // id, so the status left by the first pass stays until the check changes it from success
        // to failed.
        pool.execute(R"sql(
            INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code,
            last_price_stock_status, last_price_stock_batch_id, last_price_stock_batch_status, created_at,
            updated_at) VALUES (?, 1, 'trendyol', 'pending', 'p-1', 'submitted', 't', 't')
            ON CONFLICT (product_id, marketplace_id) DO UPDATE SET last_price_stock_batch_id = 'p-1'
        )sql",
                     product);
        fake.on("GET", "/integration/product/sellers/77/products/batch-requests/p-1", FakeAnswer(answer));
        jobs::enqueue_batch_check_job(pool, "sync_price_stock", "p-1", product, kTrendyol, 1);
        // The check is due 30 seconds after it is queued; without this step run_one_job would find
        // nothing due and the assertion on run would stop the test.
        advance(30s);
        const auto run = jobs::run_one_job(state, link());
        ASSERT_TRUE(run);
        // A refused batch is no completed work for its check either.
        EXPECT_EQ(run->job.status, outcome == "completed" ? "success" : "failed") << run->message;
        EXPECT_EQ(text("SELECT last_price_stock_status FROM product_marketplace_syncs"),
                  outcome == "completed" ? "success" : "failed");
        // The change must carry the id of the check job that closed it, not just the final status.
        EXPECT_EQ(text("SELECT status || '|' || queued_job_id FROM product_changes WHERE id = " +
                       std::to_string(change)),
                  outcome + "|" + std::to_string(run->job.id));
        // Filtering by change_id keeps the first pass's history out of the second. The row holds
        // both words: status is the queue's own "completed" or "failed", batch_status the
        // marketplace's answer in capitals.
        EXPECT_EQ(
            text("SELECT event_type || '|' || status || '|' || batch_id || '|' || batch_status || '|' || "
                 "marketplace_id FROM product_change_price_stock_history WHERE change_id = " +
                 std::to_string(change)),
            "batch_result|" + outcome + "|p-1|" + (outcome == "completed" ? "COMPLETED" : "FAILED") + "|1");
    }
}

}  // namespace
}  // namespace velmora::testing
