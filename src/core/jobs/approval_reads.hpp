#pragma once
// Trendyol's word on the products it took, read again until it decides: the approved
// filter, then the unapproved one, by barcode, for each product that waits (taken, neither
// approved nor rejected). One `read_trendyol_approvals` job per account carries the reads,
// due as the waits call for: hourly on a wait's first day, every six hours after, for at
// most 14 days; the listed-products import and the seller's request queue one due at once.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/app_state.hpp"
#include "core/marketplaces/marketplace_adapter.hpp"
#include "platform/clock.hpp"
#include "records/rows/job_rows.hpp"

namespace velmora::jobs {

//! How long Trendyol's review is waited for, and how often it is read meanwhile.
inline constexpr std::chrono::hours kApprovalWaitLimit{24 * 14};
inline constexpr std::chrono::hours kApprovalFirstDay{24};
inline constexpr std::chrono::hours kApprovalFirstDayInterval{1};
inline constexpr std::chrono::hours kApprovalLaterInterval{6};
//! Products one run reads at most; the rest go to a run due at once.
inline constexpr std::size_t kApprovalReadsPerRun = 50;

//! What one read found.
enum class ApprovalWord { approved, rejected, waiting, not_listed, unread };

struct ApprovalRead {
    ApprovalWord word = ApprovalWord::unread;
    //! What the job's message adds, with a leading blank.
    std::string note;
};

//! Reads the product's approval (its first listed barcode) and records it on its sync row:
//! approved (content id, sale state), rejected (reasons), waiting, or listed in neither
//! filter (since when); a read that fails is said on the card. A rate-limit answer is
//! thrown, so the job waits as the marketplace asks.
ApprovalRead read_trendyol_approval_of(const ActiveCatalogLink& link, const marketplace::Account& account,
                                       std::int64_t product_id, std::int64_t marketplace_id);

//! When a wait that began at `since` and was last read at `read_at` is read next: at once
//! before any read, an hour after a read of its first day, six hours after a later one,
//! never past its 14th day; none once a read was made at its end.
std::optional<clock::TimePoint> next_approval_read(clock::TimePoint since,
                                                   std::optional<clock::TimePoint> read_at);

//! Queues the account's reads due at `due` and answers the job's id. The scheduled reads
//! (no products, not every waiting one) stand once per account: an earlier due time moves
//! the pending job forward, a later one leaves it.
std::int64_t queue_trendyol_approval_reads(
    const db::Pool& pool, std::int64_t marketplace_id, clock::TimePoint due,
    const std::optional<std::vector<std::int64_t>>& product_ids = std::nullopt, bool every_waiting = false);

//! How many of the account's products (of `product_ids`, when given) wait for Trendyol's word.
std::int64_t count_waiting_approvals(
    const db::Pool& pool, std::int64_t marketplace_id,
    const std::optional<std::vector<std::int64_t>>& product_ids = std::nullopt);

//! The job: the waiting products it names or that are due, at most a run's share, then
//! the next run queued at the earliest due time left.
std::string handle_read_trendyol_approvals_job(const ActiveCatalogLink& link, const JobRow& job);

}  // namespace velmora::jobs
