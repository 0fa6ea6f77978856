// A marketplace that asks to be left alone (a 429 or 503 with Retry-After) holds every
// request of that account until the time has passed, bounded as the runner's retries;
// the same run goes on with other accounts' jobs.

#include <gtest/gtest.h>

#include <ctime>
#include <nlohmann/json.hpp>

#include "commands/jobs/job_runs.hpp"
#include "core/marketplaces/account_key_state.hpp"
#include "fakes/pazarama_fake.hpp"
#include "support/publish_fixture.hpp"

namespace velmora::testing {
namespace {

class AccountHold : public PublishJobs {
protected:
    //! IMF-fixdate of now + offset.
    std::string http_date(std::chrono::seconds offset) const {
        const std::time_t t = std::chrono::system_clock::to_time_t(
            std::chrono::time_point_cast<std::chrono::system_clock::duration>(now + offset));
        char out[64];
        std::tm tm{};
        gmtime_r(&t, &tm);
        std::strftime(out, sizeof out, "%a, %d %b %Y %H:%M:%S GMT", &tm);
        return out;
    }
    //! status|attempts|due of a job.
    std::string job(std::int64_t id) {
        return text(
            "SELECT status || '|' || attempt_count || '|' || coalesce(next_run_at, '-') FROM jobs "
            "WHERE id = " +
            std::to_string(id));
    }
    std::size_t requests_to(const std::string& path) {
        std::size_t n = 0;
        for (const RecordedRequest& request : fake.requests()) n += request.path == path ? 1 : 0;
        return n;
    }
};

TEST_F(AccountHold, AWaitHoldsTheWholeAccountWhileOtherAccountsGoOn) {
    add_account(kOpencart, {{"submit_mode", "live"}, {"price_stock_mode", "live"}});
    add_account(kPazarama);
    script_pazarama_results(fake);
    struct Case {
        int status;
        std::string retry_after;  // empty: an HTTP date `hold` from now
        std::chrono::seconds hold;
    };
    const std::vector<Case> cases = {
        {429, "120", 120s}, {503, "", 600s}, {429, "7200", 1800s},  // bounded as the runner's longest wait
    };
    for (Case c : cases) {
        if (c.retry_after.empty()) c.retry_after = http_date(c.hold);
        const std::string label = std::to_string(c.status) + " " + c.retry_after;
        pool.execute("DELETE FROM jobs");
        pool.execute("UPDATE marketplace_accounts SET requests_held_until = NULL");
        FakeAnswer limited(R"({"errors":["Çok fazla istek"]})", c.status);
        limited.headers.push_back({"Retry-After", c.retry_after});
        fake.on("POST", "/products", limited);
        const std::size_t creates = requests_to("/products");
        const std::size_t updates = requests_to("/products/price-stock");

        const std::int64_t limited_publish = enqueue_publish(kOpencart);
        const std::int64_t price_stock =
            enqueue("sync_price_stock", {{"product_id", product}, {"marketplace_id", kOpencart}});
        const std::int64_t check = enqueue_check(kOpencart, 1);
        const std::int64_t other = enqueue_publish(kPazarama);

        const RunDueJobsResult result = run_due_jobs(state, 10);
        EXPECT_FALSE(result.stopped_early) << label;
        EXPECT_EQ(result.processed_count, 4u) << label;
        // The limited job retries when the marketplace said; the account's other jobs wait
        // as long without using an attempt, and sent nothing.
        EXPECT_EQ(job(limited_publish), "pending|1|" + stamp(c.hold)) << label;
        EXPECT_EQ(job(price_stock), "pending|0|" + stamp(c.hold)) << label;
        EXPECT_EQ(job(check), "pending|0|" + stamp(c.hold)) << label;
        EXPECT_EQ(requests_to("/products"), creates + 1) << label;
        EXPECT_EQ(requests_to("/products/price-stock"), updates) << label;
        EXPECT_EQ(job(other).substr(0, 8), "success|") << label;

        // Every road of the account is held, orders included.
        const auto account_id = state.active_pool().query_int64(
            "SELECT id FROM marketplace_accounts WHERE marketplace_id = " + std::to_string(kOpencart));
        bool called = false;
        EXPECT_THROW(marketplace::watch_account_key(pool, account_id, marketplace::kKeyRoadOrders,
                                                    [&] {
                                                        called = true;
                                                        return 0;
                                                    }),
                     marketplace::AccountRequestsHeld)
            << label;
        EXPECT_FALSE(called) << label;

        // Once the time has passed, the account's requests go again.
        advance(c.hold);
        fake.on("POST", "/products", FakeAnswer(R"({"status":"SUCCESS"})"));
        run_due_jobs(state, 10);
        EXPECT_EQ(job(limited_publish).substr(0, 8), "success|") << label;
        EXPECT_EQ(requests_to("/products/price-stock"), updates + 1) << label;
    }
}

TEST_F(AccountHold, ALimitWithoutAWaitStillEndsTheRun) {
    add_account(kOpencart);
    add_account(kPazarama);
    script_pazarama_results(fake);
    fake.on("POST", "/products", FakeAnswer(R"({"errors":["Çok fazla istek"]})", 429));
    enqueue_publish(kOpencart);
    const std::int64_t other = enqueue_publish(kPazarama);
    const RunDueJobsResult result = run_due_jobs(state, 10);
    EXPECT_TRUE(result.stopped_early);
    EXPECT_EQ(result.processed_count, 1u);
    EXPECT_EQ(job(other), "pending|0|" + stamp());
}

}  // namespace
}  // namespace velmora::testing
