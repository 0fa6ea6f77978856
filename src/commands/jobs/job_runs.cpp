/*
 * Runs queued jobs and words the outcome for the user. The series first queues due price/stock
 * checks, then asks the runner for one due job at a time until the limit, an empty answer, a stop
 * request or a rate-limited run ends it. Each run is announced as an event and then kept in the
 * result, whose counts choose the closing message. One catalogue link, taken at the start, serves
 * the whole series.
 */
#include "commands/jobs/job_runs.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "core/jobs/job_runner.hpp"
#include "core/jobs/job_table.hpp"
#include "core/jobs/scheduled_checks.hpp"
#include "core/profiles/profile_rules.hpp"
#include "platform/clock.hpp"
#include "platform/runtime.hpp"

namespace velmora {

namespace {

constexpr std::int64_t kDefaultDueRuns = 5;

// The pending jobs none of which is due yet, and when the first one is.
struct WaitingJobs {
    std::int64_t count = 0;
    std::string first_due;
};

WaitingJobs waiting_jobs(const db::Pool& pool) {
    WaitingJobs waiting;
    db::Connection connection = pool.acquire();
    // MIN skips NULLs and gives NULL when no pending row has a time; first_due is then empty and
    // the message leaves the time out.
    db::Statement row =
        connection.prepare(R"sql(SELECT COUNT(*), MIN(next_run_at) FROM jobs WHERE status = 'pending')sql");
    if (row.step()) {
        waiting.count = row.column_int64(0);
        waiting.first_due = row.column_optional_text(1).value_or("");
    }
    return waiting;
}

// "N job çalıştırıldı", or with the postponed ones apart: "N job çalıştırıldı, M job ertelendi
// (tekrar deneme veya bekleme)".
std::string ran_text(std::size_t runs, std::uint64_t postponed) {
    // The postponed runs are part of runs: 5 runs with 2 postponed read as 3 run and 2 postponed.
    if (postponed == 0) return fmt::format("{} job çalıştırıldı", runs);
    if (postponed == runs) return fmt::format("{} job ertelendi (tekrar deneme veya bekleme)", postponed);
    return fmt::format("{} job çalıştırıldı, {} job ertelendi (tekrar deneme veya bekleme)", runs - postponed,
                       postponed);
}

// The cases narrow in order: nothing run or queued, with and without waiting jobs, then checks
// queued but nothing run. Past those at least one job ran, and only the rate limit is left to tell
// apart.
std::string due_jobs_message(std::size_t runs, std::uint64_t postponed, std::uint64_t queued,
                             bool stopped_early, const WaitingJobs& waiting) {
    // Jobs wait for a later time: said as the job panel says it, never as "nothing waits".
    if (runs == 0 && queued == 0 && waiting.count > 0) {
        if (waiting.first_due.empty())
            return fmt::format("Zamanı gelen iş yok; {} iş bekliyor.", waiting.count);
        return fmt::format("Zamanı gelen iş yok; {} iş bekliyor, sıradaki {}.", waiting.count,
                           waiting.first_due);
    }
    if (runs == 0 && queued == 0) return "Bekleyen job yok.";
    if (runs == 0) return fmt::format("{} XML fiyat/stok kontrol job'u kuyruğa alındı.", queued);
    if (!stopped_early)
        return fmt::format("{}. {} XML kontrol job'u planlandı.", ran_text(runs, postponed), queued);
    return fmt::format(
        "{}. {} XML kontrol job'u planlandı. Pazaryerinin istek sınırı algılandı, sıradaki işler erken "
        "durduruldu.",
        ran_text(runs, postponed), queued);
}

}  // namespace

std::optional<JobRunResult> run_next_job(const AppState& state) {
    return jobs::run_one_job(state, state.active_catalog_link());
}

RunDueJobsResult run_due_jobs(const AppState& state, std::optional<std::int64_t> limit, EventSink& events) {
    // A limit of 0 becomes 1 and 40 becomes 25; the same number is handed to the queueing of
    // checks.
    const std::int64_t runs = limit ? std::clamp<std::int64_t>(*limit, 1, 25) : kDefaultDueRuns;
    const clock::TimePoint now = clock::now();
    const ActiveCatalogLink link = state.active_catalog_link();
    const db::Pool& pool = link.pool;

    // A profile on the main catalogue imports nothing, so it gets no scheduled checks.
    const std::uint64_t queued =
        link.catalog_scope == kScopeMainCatalog ? 0 : jobs::queue_due_price_stock_checks(pool, now, runs);

    RunDueJobsResult result;
    result.runs.reserve(static_cast<std::size_t>(runs));
    const auto total = static_cast<std::uint64_t>(runs);
    emit_event(events, kJobRunProgress, JobRunProgress{"start", 0, total, {}, {}, {}});
    for (std::int64_t i = 0; i < runs && !process_stop_requested(); ++i) {
        std::optional<jobs::JobRun> run = jobs::run_due_job(state, link);
        if (!run) break;
        // Refers into run, so the event and the postponed count have to come before the result is
        // moved out below.
        const JobRow& job = run->result.job;
        emit_event(events, kJobRunProgress,
                   JobRunProgress{"run", result.runs.size() + 1, total, job.id, job.job_type, job.status});
        // A job that is pending again after its run waits for a later one; it still counts as
        // processed.
        if (job.status == jobs::kPending) ++result.postponed_count;
        result.runs.push_back(std::move(run->result));
        // Tested after the run is stored, so the run that hit the limit is in the result and its
        // counts too.
        if (run->rate_limited) {
            result.stopped_early = true;
            break;
        }
    }
    result.processed_count = result.runs.size();
    // The waiting jobs are queried just when nothing ran and nothing was queued, the one case
    // whose text uses them.
    result.message =
        due_jobs_message(result.runs.size(), result.postponed_count, queued, result.stopped_early,
                         result.runs.empty() && queued == 0 ? waiting_jobs(pool) : WaitingJobs{});
    return result;
}

}  // namespace velmora
