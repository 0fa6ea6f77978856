#include "core/jobs/job_runner.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "core/database/row_queries.hpp"
#include "core/jobs/batch_checks.hpp"
#include "core/jobs/interrupted_jobs.hpp"
#include "core/jobs/job_handlers.hpp"
#include "core/jobs/job_table.hpp"
#include "core/jobs/publish_sync.hpp"
#include "core/jobs/sync_records.hpp"
#include "core/marketplaces/account_request_hold.hpp"
#include "core/marketplaces/marketplace_http_client.hpp"
#include "platform/clock.hpp"
#include "records/requests/job_payloads.hpp"

namespace velmora::jobs {

namespace {

constexpr std::int64_t kBaseDelay = 60;
constexpr std::int64_t kRateLimitedBaseDelay = 300;
constexpr std::int64_t kMaxDelay = 1800;

std::optional<JobRow> select_due_job(const db::Pool& pool) {
    db::Connection connection = pool.acquire();
    return db::query_first_row<JobRow>(
        connection,
        std::string(kJobRowSelect) +
            "WHERE j.status = 'pending' AND (j.next_run_at IS NULL OR j.next_run_at <= ?) "
            "ORDER BY j.priority ASC, j.created_at ASC, j.id ASC LIMIT 1",
        clock::now_rfc3339());
}

// The handler's outcome: its success message, the failure text, or why the job waits.
struct Outcome {
    bool succeeded = false;
    bool waits = false;
    std::string message;
    bool unknown = false;  // failed for good: what it did may have taken effect, or was refused
    //! The wait the marketplace asked for (Retry-After), in seconds.
    std::optional<std::int64_t> retry_after;
    //! A wait until the job's account may be called again.
    std::optional<clock::TimePoint> wait_until;
    //! The marketplace asked to hold the job's account: its other jobs wait, others go on.
    bool account_held = false;
    //! A waiting job due again at once (work cut short by a stop of the process).
    bool due_at_once = false;
    //! The marketplace answered HTTP 429: the retry waits longer.
    bool rate_limited = false;
    //! The HTTP status of the marketplace's refusal; 0 for no refusal.
    long status = 0;
    //! The account's settings cannot make the request (no base URL, an empty path, an
    //! unknown auth form), or the marketplace refused it in a way a resend meets again
    //! (400, 401, 403, 404, 409, 410, 422, a redirect): no retry mends that, so the job
    //! fails at once.
    bool settings_fault = false;
};

// A refusal the same request meets again however often it is sent: a bad request, keys or
// rights refused, an address that is not there, a conflict (a barcode already listed), a
// value the marketplace will not take, and a redirect (a login page). Time-outs, 408, 425,
// 429 and 5xx pass and are retried.
bool is_lasting_refusal(long status) {
    switch (status) {
        case 400:
        case 401:
        case 403:
        case 404:
        case 409:
        case 410:
        case 422:
            return true;
        default:
            return status >= 300 && status <= 399;
    }
}

// The marketplace a job of a marketplace road talks to; none for other jobs.
std::optional<std::int64_t> job_marketplace(const JobRow& job) {
    if (job.job_type != kPublishProduct && job.job_type != kSyncPriceStock &&
        job.job_type != kCheckMarketplaceBatch && job.job_type != kReadTrendyolApprovals)
        return std::nullopt;
    if (!job.payload) return std::nullopt;
    const nlohmann::json payload = nlohmann::json::parse(*job.payload, nullptr, false);
    const auto found = payload.is_object() ? payload.find("marketplace_id") : payload.end();
    if (!payload.is_object() || found == payload.end() || !found->is_number_integer()) return std::nullopt;
    return found->get<std::int64_t>();
}

Outcome dispatch(const AppState& state, const ActiveCatalogLink& link, const JobRow& job) {
    try {
        // A held account's job waits before it writes or sends anything.
        if (const auto marketplace_id = job_marketplace(job))
            if (const auto until = marketplace::marketplace_held_until(link.pool, *marketplace_id))
                throw marketplace::AccountRequestsHeld(*until);
        return {true, false, run_job_handler(state, link, job)};
    } catch (const marketplace::AccountRequestsHeld& held) {
        return {.waits = true, .message = held.what(), .wait_until = held.until()};
    } catch (const JobMustWait& wait) {
        return {.waits = true, .message = wait.what(), .due_at_once = wait.due_at_once()};
    } catch (const JobOutcomeUnknown& unknown) {
        return {false, false, unknown.what(), true};
    } catch (const JobRefused& refused) {
        return {false, false, refused.what(), true};
    } catch (const marketplace::MarketplaceStatusError& refused) {
        const bool holds =
            (refused.status() == 429 || refused.status() == 503) && refused.retry_after_seconds();
        return {.message = refused.what(),
                .retry_after = refused.retry_after_seconds(),
                .account_held = holds,
                .rate_limited = refused.status() == 429,
                .status = refused.status(),
                .settings_fault = is_lasting_refusal(refused.status())};
    } catch (const marketplace::SettingsFault& fault) {
        return {.message = fault.what(), .settings_fault = true};
    } catch (const std::exception& error) {
        return {false, false, error.what()};
    }
}

// Records a failed publish or price/stock attempt, or a batch check that failed for good,
// on the product's sync row; a failure
// of that mark is logged and tolerated.
void mark_sync_row_failed(const ActiveCatalogLink& link, const JobRow& job, const std::string& error_text) {
    const db::Pool& pool = link.pool;
    try {
        // A profile on the main catalogue keeps no sync rows of its own.
        ensure_sync_rows_owned(link);
        if (job.job_type == kCheckMarketplaceBatch) {
            const auto payload = read_job_payload<CheckMarketplaceBatchJobPayload>(
                job, "Batch kontrol job payload bulunamadi.");
            close_failed_batch(link, payload.operation, payload.batch_request_id, error_text,
                               payload.product_id, payload.marketplace_id);
        } else if (job.job_type == kPublishProduct) {
            const auto payload =
                read_job_payload<PublishProductJobPayload>(job, "Publish job payload bulunamadi.");
            mark_publish_sync_failed(pool, payload.product_id, payload.marketplace_id,
                                     marketplace_code_by_id(pool, payload.marketplace_id), error_text);
        } else {
            const auto payload =
                read_job_payload<SyncPriceStockJobPayload>(job, "Fiyat/stok job payload bulunamadi.");
            mark_price_stock_sync_failed(pool, payload.product_id, payload.marketplace_id,
                                         marketplace_code_by_id(pool, payload.marketplace_id), error_text);
        }
    } catch (const std::exception& error) {
        try {
            write_app_log(pool, "warn", kLogSource,
                          fmt::format("Job #{} sync failure status kaydedilemedi", job.id), error.what());
        } catch (...) {
        }
    }
}

// Pauses before the completion write is tried again.
constexpr std::array<std::chrono::milliseconds, 3> kCompletionPauses = {
    std::chrono::milliseconds(20), std::chrono::milliseconds(60), std::chrono::milliseconds(180)};

// How the completion write of a run ended.
enum class Completion {
    written,   // the job carries the run's outcome
    requeued,  // the outcome could not be written; the job waits for another run
    vanished,  // the job was deleted during its run
};

// The job row's new state after a run; `attempt_returned` gives back the claim's attempt.
struct JobUpdate {
    std::string_view status;
    std::optional<std::string> error_message;
    std::optional<std::string> next_run_at;
    bool attempt_returned = false;
};

std::int64_t write_job_update(const db::Pool& pool, std::int64_t job_id, const JobUpdate& update) {
    return pool.execute(
        R"sql(UPDATE jobs SET status = ?, locked_at = NULL, locked_by = NULL, error_message = ?, next_run_at = ?,
              attempt_count = attempt_count - ?, updated_at = ? WHERE id = ?)sql",
        update.status, update.error_message, update.next_run_at, update.attempt_returned ? 1 : 0,
        clock::now_rfc3339(), job_id);
}

// Writes the run's outcome on the job, tried again after short pauses when the database
// fails (busy, full). When every try failed, the job goes back to `pending` with a retry
// time and the reason, its attempt counted by the claim, so the runner takes it again;
// only when that write fails too does the error reach the caller. A job deleted during
// its run changes no row: it is finished, and the run goes on without it.
Completion complete_job(const db::Pool& pool, const JobRow& job, const JobUpdate& update) {
    std::string failure;
    for (std::size_t attempt = 0; attempt <= kCompletionPauses.size(); ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(kCompletionPauses[attempt - 1]);
        try {
            if (write_job_update(pool, job.id, update) > 0) return Completion::written;
            return Completion::vanished;
        } catch (const std::exception& error) {
            failure = error.what();
        }
    }
    const std::string reason =
        fmt::format("Job sonucu kaydedilemedi ({}). Job tekrar çalıştırılacak.", failure);
    std::cerr << "job_runner: Job #" << job.id << ": " << reason << '\n';
    const std::int64_t attempt = job.attempt_count + 1;
    const std::string retry_at =
        clock::format_rfc3339(clock::now() + std::chrono::seconds(retry_delay_seconds(attempt, false)));
    const std::int64_t changed = pool.execute(
        R"sql(UPDATE jobs SET status = 'pending', locked_at = NULL, locked_by = NULL, error_message = ?,
              next_run_at = ?, updated_at = ? WHERE id = ? AND status = 'running')sql",
        reason, retry_at, clock::now_rfc3339(), job.id);
    if (changed == 0) return Completion::vanished;
    write_app_log(pool, "warn", kLogSource, fmt::format("Job #{} {}", job.id, kPending), reason);
    return Completion::requeued;
}

void log_vanished_job(const db::Pool& pool, const JobRow& job, const std::string& message) {
    std::cerr << "job_runner: Job #" << job.id << " çalışırken silindi\n";
    write_app_log(pool, "warn", kLogSource, fmt::format("Job #{} çalışırken silindi", job.id), message);
}

Completion complete_success(const db::Pool& pool, const JobRow& job, const std::string& message) {
    const Completion completion = complete_job(pool, job, {kSuccess, std::nullopt, std::nullopt});
    if (completion == Completion::written)
        write_app_log(pool, "info", kLogSource, fmt::format("Job #{} success", job.id), message);
    return completion;
}

// A job that cannot run yet goes back to the queue, due again at `until`, else after the
// base delay; a job held for a marketplace's wait keeps its error, any other keeps the
// reason it waits where the job panel shows it.
Completion complete_wait(const db::Pool& pool, const JobRow& job, const std::string& reason,
                         std::optional<clock::TimePoint> until, bool show_reason = false) {
    const std::string next_run_at =
        clock::format_rfc3339(until.value_or(clock::now() + std::chrono::seconds(kBaseDelay)));
    const std::optional<std::string> shown =
        until && !show_reason ? job.error_message : std::optional<std::string>(reason);
    const Completion completion = complete_job(pool, job, {kPending, shown, next_run_at, true});
    if (completion == Completion::written)
        write_app_log(pool, "info", kLogSource, fmt::format("Job #{} bekliyor", job.id), reason);
    return completion;
}

// A job whose outcome is unknown, or whose send was refused, fails for good at once; the
// handler has written its records.
Completion complete_unknown(const db::Pool& pool, const JobRow& job, const std::string& error_text) {
    const Completion completion = complete_job(pool, job, {kFailed, error_text, std::nullopt});
    if (completion == Completion::written)
        write_app_log(pool, "error", kLogSource, fmt::format("Job #{} {}", job.id, kFailed), error_text);
    return completion;
}

// Whether a failed run is the job's last: its attempts are spent, or no retry can mend it.
bool final_failure(const JobRow& job, const Outcome& outcome) {
    return job.attempt_count + 1 >= job.max_attempts || outcome.settings_fault;
}

// What a failed run says: a temporary refusal that will be tried again is a wait, never a
// call to retry by hand; any other failure as it came.
std::string failure_text(const JobRow& job, const Outcome& outcome) {
    if (!final_failure(job, outcome) && marketplace::temporary_status(outcome.status))
        return marketplace::status_wait_text(outcome.status);
    return outcome.message;
}

Completion complete_failure(const ActiveCatalogLink& link, const JobRow& job, const Outcome& outcome) {
    const db::Pool& pool = link.pool;
    const std::optional<std::int64_t>& retry_after = outcome.retry_after;
    const std::int64_t attempt = job.attempt_count + 1;
    const bool final = final_failure(job, outcome);
    const std::string error_text = failure_text(job, outcome);
    // A send marks every failed attempt; a batch check only the last one, which ends the
    // batch's chain (its earlier failures are retried and leave the batch as it was).
    if (job.job_type == kPublishProduct || job.job_type == kSyncPriceStock ||
        (final && job.job_type == kCheckMarketplaceBatch))
        mark_sync_row_failed(link, job, error_text);

    std::optional<std::string> next_run_at;
    if (!final) {
        // The marketplace's own word on when to come back wins, within the job's bounds.
        const std::int64_t delay = retry_after ? std::clamp<std::int64_t>(*retry_after, 1, kMaxDelay)
                                               : retry_delay_seconds(attempt, outcome.rate_limited);
        next_run_at = clock::format_rfc3339(clock::now() + std::chrono::seconds(delay));
    }
    const std::string_view status = final ? kFailed : kPending;
    const Completion completion = complete_job(pool, job, {status, error_text, next_run_at});
    if (completion != Completion::written) return completion;
    write_app_log(pool, final ? "error" : "warn", kLogSource, fmt::format("Job #{} {}", job.id, status),
                  error_text);

    if (!final || job.job_type != kSyncPriceStock || !job.payload) return completion;
    std::optional<SyncPriceStockJobPayload> payload;
    try {
        payload = read_record_from_text<SyncPriceStockJobPayload>(*job.payload);
    } catch (const std::exception&) {
        return completion;
    }
    update_price_stock_change_status(pool, job.id, payload->marketplace_id, "failed", error_text,
                                     payload->product_id);
    record_price_stock_history(pool, job.id, payload->marketplace_id, "failed", "failed", error_text,
                               payload->product_id, std::nullopt, std::nullopt);
    return completion;
}

}  // namespace

std::int64_t retry_delay_seconds(std::int64_t attempt, bool rate_limited) {
    std::int64_t delay = rate_limited ? kRateLimitedBaseDelay : kBaseDelay;
    // Doubling stops at the bound, so no attempt count can overflow.
    for (std::int64_t i = 1; i < attempt && delay < kMaxDelay; ++i) delay *= 2;
    return std::min(delay, kMaxDelay);
}

bool claim_job(const db::Pool& pool, std::int64_t job_id) {
    const std::string now = clock::now_rfc3339();
    return pool.execute(
               R"sql(
                   UPDATE jobs SET status = 'running', locked_at = ?, locked_by = ?, attempt_count =
                   attempt_count + 1, next_run_at = NULL, updated_at = ? WHERE id = ? AND status = 'pending'
               )sql",
               now, kLockedBy, now, job_id) > 0;
}

std::optional<JobRun> run_due_job(const AppState& state, const ActiveCatalogLink& link) {
    const db::Pool& pool = link.pool;
    const std::optional<JobRow> job = select_due_job(pool);
    if (!job) return std::nullopt;
    // Registered before the claim, so a profile opened meanwhile never takes it for interrupted.
    const LiveJob live(pool.path(), job->id);
    if (!claim_job(pool, job->id)) return std::nullopt;

    Outcome outcome = dispatch(state, link, *job);
    const Completion completion =
        outcome.succeeded ? complete_success(pool, *job, outcome.message)
        : outcome.waits
            ? complete_wait(pool, *job, outcome.message,
                            outcome.due_at_once ? std::optional(clock::now()) : outcome.wait_until,
                            outcome.due_at_once)
        : outcome.unknown ? complete_unknown(pool, *job, outcome.message)
                          : complete_failure(link, *job, outcome);
    // The run's answer says what the job row says.
    if (!outcome.succeeded && !outcome.waits && !outcome.unknown)
        outcome.message = failure_text(*job, outcome);
    // A limit on one account holds that account's jobs only: the run goes on with the others.
    // A limit is the marketplace's HTTP status, never digits inside a text.
    const bool rate_limited = outcome.rate_limited && !outcome.account_held;
    if (completion == Completion::vanished) {
        log_vanished_job(pool, *job, outcome.message);
        // The row as read before the run is the last one there was.
        return JobRun{JobRunResult{*job, outcome.message}, rate_limited};
    }
    return JobRun{JobRunResult{get_job(pool, job->id), outcome.message}, rate_limited};
}

std::optional<JobRunResult> run_one_job(const AppState& state, const ActiveCatalogLink& link) {
    std::optional<JobRun> run = run_due_job(state, link);
    if (!run) return std::nullopt;
    return std::move(run->result);
}

}  // namespace velmora::jobs
