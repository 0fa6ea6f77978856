/*
 * Closes jobs whose row still says running though their run was interrupted, and answers how many
 * it marked failed.
 */
#include "core/jobs/interrupted_jobs.hpp"

#include <string>
#include <vector>

#include "platform/clock.hpp"

namespace velmora::jobs {

std::int64_t mend_interrupted_jobs(const db::Pool& pool) noexcept {
    try {
        const std::vector<std::int64_t> ids = db::interrupted_row_ids(pool, "jobs");
        db::Connection connection = pool.acquire();
        const std::string now = clock::now_rfc3339();
        std::int64_t marked = 0;
        for (std::int64_t id : ids) {
            // The status condition skips a job that has left running since the ids were read; it
            // changes no row and adds nothing to the count.
            marked += connection.execute(
                "UPDATE jobs SET status = 'failed', locked_at = NULL, locked_by = NULL, error_message = ?, "
                "next_run_at = NULL, updated_at = ? WHERE id = ? AND status = 'running'",
                kInterruptedJobMessage, now, id);
        }
        return marked;
    } catch (...) {
        return 0;
    }
}

}  // namespace velmora::jobs
