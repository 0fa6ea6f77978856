#include "core/database/interrupted_runs.hpp"

#include <string>
#include <vector>

#include "core/database/live_rows.hpp"
#include "platform/clock.hpp"

namespace velmora::db {

namespace {

// Runs `update` (bound to message, now, id) for each row of `table` that is `running`
// without a live run in this process; a failure marks nothing.
std::int64_t mark_interrupted(const Pool& pool, std::string_view table, const char* update,
                              std::string_view message) noexcept {
    try {
        const std::vector<std::int64_t> ids = interrupted_row_ids(pool, table);
        Connection connection = pool.acquire();
        const std::string now = clock::now_rfc3339();
        std::int64_t marked = 0;
        for (std::int64_t id : ids) marked += connection.execute(update, message, now, id);
        return marked;
    } catch (...) {
        return 0;
    }
}

}  // namespace

std::int64_t mend_interrupted_import_batches(const Pool& pool) noexcept {
    return mark_interrupted(pool, "import_batches",
                            R"sql(
                                UPDATE import_batches SET status = 'failed', error_message = ?, finished_at =
                                COALESCE(finished_at, ?) WHERE id = ? AND status = 'running'
                            )sql",
                            kInterruptedBatchMessage);
}

std::int64_t mend_interrupted_jobs(const Pool& pool) noexcept {
    return mark_interrupted(pool, "jobs",
                            R"sql(
                                UPDATE jobs SET status = 'failed', locked_at = NULL, locked_by = NULL,
                                error_message = ?, next_run_at = NULL, updated_at = ? WHERE id = ?
                                AND status = 'running'
                            )sql",
                            kInterruptedJobMessage);
}

}  // namespace velmora::db
