#pragma once
// The job runner: one due job per call, claimed only while still pending, handed to the
// handler of its type, and finished as success, a retry with back-off or a final failure,
// with one job log line per run.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/app_state.hpp"
#include "core/database/connection.hpp"
#include "records/results/app_results.hpp"

namespace velmora::jobs {

//! Who holds a claimed job.
inline constexpr std::string_view kLockedBy = "local-worker";

//! Seconds until the next try after failed attempt `attempt` (1 for the first):
//! 60 (300 when rate limited) doubled per attempt, at most 1800.
std::int64_t retry_delay_seconds(std::int64_t attempt, bool rate_limited);

//! Takes the job for this run only while it is still pending; false when another run
//! took it first.
bool claim_job(const db::Pool& pool, std::int64_t job_id);

//! One run: the answer, and whether the marketplace refused it with HTTP 429 (a text
//! that holds "429", a barcode or a price, says nothing of a limit).
struct JobRun {
    JobRunResult result;
    bool rate_limited = false;
};

//! `run_one_job` with what the due-job series needs to know about the run.
std::optional<JobRun> run_due_job(const AppState& state, const ActiveCatalogLink& link);

//! Runs the next due job of `link`'s pool (the active profile, read once by the caller);
//! the handler works on that same profile even when another one is activated meanwhile.
//! No value when nothing was due or the job was taken meanwhile. A failed handler is a
//! result, not an error; only the runner's own storage failures throw. A completion write
//! that keeps failing puts the job back to `pending` with a retry time; a job deleted
//! during its run is logged and answered as it was read before the run.
std::optional<JobRunResult> run_one_job(const AppState& state, const ActiveCatalogLink& link);

}  // namespace velmora::jobs
