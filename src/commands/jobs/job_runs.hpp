#pragma once
// Bodies of the commands that run queued jobs: one run, or the due-job series with the
// scheduled price/stock checks queued first. Failures are thrown as velmora::Error.

#include <cstdint>
#include <optional>

#include "core/app_state.hpp"
#include "core/event_sink.hpp"
#include "records/results/app_results.hpp"

namespace velmora {

//! `run_next_job`: one run of the runner; no value when no job was run.
std::optional<JobRunResult> run_next_job(const AppState& state);

//! `run_due_jobs`: queues the due XML price/stock checks, then runs up to `limit`
//! (default 5, clamped to 1..25) due jobs, stopping after a failed run whose error
//! reports rate limiting; a limit that holds one account (a 429 or 503 with Retry-After)
//! holds that account's jobs only, and the run goes on with the others. Its progress goes
//! to `events` as `job-run-progress`.
RunDueJobsResult run_due_jobs(const AppState& state, std::optional<std::int64_t> limit, EventSink& events);

//! The same run without a page to tell.
inline RunDueJobsResult run_due_jobs(const AppState& state, std::optional<std::int64_t> limit) {
    NullEventSink none;
    return run_due_jobs(state, limit, none);
}

}  // namespace velmora
