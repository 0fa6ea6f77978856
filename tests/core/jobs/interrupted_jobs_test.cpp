// Jobs a crash left `running` are failed when their profile is opened, except the ones
// whose run is still under way in this process.

#include "core/jobs/interrupted_jobs.hpp"

#include <gtest/gtest.h>

#include "core/database/interrupted_runs.hpp"
#include "support/import_fixture.hpp"

namespace velmora::testing {
namespace {

class InterruptedJobs : public ImportFixture {
protected:
    std::int64_t running_job() {
        pool.execute(
            R"sql(
                INSERT INTO jobs (job_type, status, priority, attempt_count, locked_at, locked_by, created_at,
                updated_at) VALUES ('import_xml', 'running', 50, 1, 't', 'local-worker', 't', 't')
            )sql");
        return pool.query_int64(R"sql(SELECT MAX(id) FROM jobs)sql");
    }
};

TEST_F(InterruptedJobs, OpeningTheProfileFailsOnlyJobsNoRunHolds) {
    const std::int64_t crashed = running_job();
    const std::int64_t live_id = running_job();
    {
        const jobs::LiveJob live(pool.path(), live_id);
        EXPECT_EQ(db::mend_interrupted_jobs(pool), 1);
        EXPECT_EQ(text("SELECT status || '|' || error_message || '|' || coalesce(locked_by, '-') || '|' || "
                       "updated_at FROM jobs WHERE id = " +
                       std::to_string(crashed)),
                  "failed|" + std::string(db::kInterruptedJobMessage) + "|-|2026-03-01T10:00:00+00:00");
        EXPECT_EQ(text("SELECT status FROM jobs WHERE id = " + std::to_string(live_id)), "running");
    }
    // Start-up opens the active profile and mends it.
    AppState reopened(init_registry(folder.path()));
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM jobs WHERE status = 'running')sql"), 0);
}

}  // namespace
}  // namespace velmora::testing
