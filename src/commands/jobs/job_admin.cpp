/*
 * Reads and maintains the active profile's job queue with short SQL statements on its pool. The
 * newest-jobs list and the totals are both built on the shared select kJobRowSelect, so they draw
 * on the same columns. Clearing and retrying write to the table directly with the status tested in
 * the WHERE clause, and a retry ends by reading the job back.
 */
#include <fmt/format.h>

#include <string>

#include "commands/jobs/job_commands.hpp"
#include "core/database/row_queries.hpp"
#include "core/jobs/job_table.hpp"
#include "platform/clock.hpp"

namespace velmora {

std::vector<JobRow> list_jobs(const AppState& state) {
    db::Connection connection = state.active_pool().acquire();
    return db::query_rows<JobRow>(
        connection, std::string(jobs::kJobRowSelect) + "ORDER BY j.created_at DESC, j.id DESC LIMIT 100");
}

JobCounts count_jobs(const AppState& state) {
    // A job with status 'success' and 2 failed items adds to failed, not to success; a NULL item
    // count is read as 0. SUM over no rows gives NULL, so COALESCE turns an empty queue into
    // zeros.
    return db::query_one_row<JobCounts>(state.active_pool(), R"sql(
        SELECT COUNT(*) AS total, COALESCE(SUM(status = 'pending'), 0) AS pending,
        COALESCE(SUM(status = 'running'), 0) AS running,
        COALESCE(SUM(status = 'success' AND COALESCE(failed_item_count, 0) = 0), 0) AS success,
        COALESCE(SUM(status = 'failed' OR (status = 'success' AND COALESCE(failed_item_count, 0) > 0)), 0) AS failed
        FROM ()sql" + std::string(jobs::kJobRowSelect) + ")");
}

DeletedCountResult clear_jobs(const AppState& state) {
    const std::int64_t deleted =
        state.active_pool().execute(R"sql(DELETE FROM jobs WHERE status <> 'running')sql");
    return DeletedCountResult{static_cast<std::uint64_t>(deleted)};
}

JobRow retry_failed_job(const AppState& state, std::int64_t job_id) {
    const db::Pool pool = state.active_pool();
    std::optional<std::string> status;
    {
        // The block gives the connection back before the pool is used again below.
        db::Connection connection = pool.acquire();
        db::Statement stmt = connection.prepare(R"sql(SELECT status FROM jobs WHERE id = ?)sql");
        stmt.bind_all(job_id);
        if (stmt.step()) status = stmt.column_text(0);
    }
    if (!status) throw Error("Job bulunamadı.");
    if (*status != jobs::kFailed) throw Error("Yalnızca hatalı job kayıtları tekrar denenebilir.");

    // The reset repeats the status test, so a job that changed in between keeps its status.
    const std::string now = clock::now_rfc3339();
    // Clears the lock and the old error along with the attempts, so the row looks like a job that
    // was never taken.
    pool.execute(
        R"sql(
            UPDATE jobs SET status = 'pending', attempt_count = 0, next_run_at = ?, locked_at = NULL,
            locked_by = NULL, error_message = NULL, updated_at = ? WHERE id = ? AND status = 'failed'
        )sql",
        now, now, job_id);
    jobs::write_app_log(pool, "info", jobs::kLogSource,
                        fmt::format("Job #{} manuel tekrar deneme için kuyruğa alındı", job_id),
                        std::nullopt);
    return jobs::get_job(pool, job_id);
}

}  // namespace velmora
