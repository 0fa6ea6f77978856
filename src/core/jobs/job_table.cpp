/*
 * Reads single job rows and adds rows to the job queue and the log table. `get_job` and
 * `write_app_log` each take their own pool connection for one statement, while `insert_job` works
 * on the caller's, so a new job commits or rolls back with the caller's transaction.
 */
#include "core/jobs/job_table.hpp"

#include <string>

#include "core/database/row_queries.hpp"
#include "platform/clock.hpp"

namespace velmora::jobs {

JobRow get_job(const db::Pool& pool, std::int64_t job_id) {
    db::Connection connection = pool.acquire();
    // The `j.` is needed: the joined tables have an `id` too.
    return db::query_one_row<JobRow>(connection, std::string(kJobRowSelect) + "WHERE j.id = ?", job_id);
}

void write_app_log(const db::Pool& pool, std::string_view level, std::string_view source,
                   std::string_view message, std::optional<std::string_view> context) {
    db::Connection connection = pool.acquire();
    db::Statement stmt = connection.prepare(
        R"sql(INSERT INTO app_logs (level, source, message, context, created_at) VALUES (?, ?, ?, ?, ?))sql");
    stmt.bind_all(std::string(level), std::string(source), std::string(message),
                  context ? std::optional<std::string>(std::string(*context)) : std::nullopt,
                  clock::now_rfc3339());
    stmt.run();
}

std::int64_t insert_job(db::Connection& connection, const NewJob& job, const std::string& now) {
    db::Statement stmt = connection.prepare(
        R"sql(
            INSERT INTO jobs (job_type, status, priority, payload, related_entity_type, related_entity_id,
            next_run_at, created_at, updated_at) VALUES (?, 'pending', ?, ?, ?, ?, ?, ?, ?)
        )sql");
    // `status` is a literal in the SQL, so `priority`, the third column, is the second bound
    // value.
    stmt.bind_all(std::string(job.job_type), job.priority, job.payload,
                  job.related_entity_type ? std::optional<std::string>(std::string(*job.related_entity_type))
                                          : std::nullopt,
                  job.related_entity_id, job.next_run_at.value_or(now), now, now);
    stmt.run();
    // SQLite keeps this id per connection, so it is read on the one that ran the insert.
    return connection.last_insert_rowid();
}

}  // namespace velmora::jobs
