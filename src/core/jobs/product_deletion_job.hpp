#pragma once
// Deleting many products as a job: the products are noted in `product_deletion_queue`
// when the job is queued and deleted in batches, each batch with its queue rows in one
// short transaction, so the program keeps answering meanwhile, a stop ends the run
// between two batches, and a run cut short resumes with exactly the products left.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/app_state.hpp"
#include "core/database/connection.hpp"
#include "records/rows/job_rows.hpp"

namespace velmora::jobs {

inline constexpr std::string_view kDeleteProducts = "delete_products";
inline constexpr std::int64_t kDeleteProductsPriority = 40;

//! Products deleted per transaction: a batch holds other writers well under the pool's
//! busy time-out.
inline constexpr std::size_t kDeletionBatch = 1000;

//! A queued deletion: its job, and the number of products noted for it.
struct QueuedDeletion {
    std::int64_t job_id = 0;
    std::uint64_t total = 0;
};

//! Queues a deletion job of the products `selection_sql` selects (one column, the product
//! id; its parameters bound by `bind`), already `running` for the caller, which runs it at
//! once with `run_product_deletion`. `source_id` names the XML source whose products go.
//! Nothing is queued when the selection is empty (job 0).
QueuedDeletion queue_product_deletion(const db::Pool& pool, const std::string& selection_sql,
                                      const std::function<void(db::Statement&)>& bind,
                                      std::optional<std::int64_t> source_id);

//! Where a run stands: products deleted by the job so far, of its total.
struct DeletionProgress {
    std::uint64_t deleted = 0;
    std::uint64_t total = 0;
};

//! What one run did: products deleted in this run, and whether the job's queue is empty.
struct DeletionRun {
    std::uint64_t deleted = 0;
    bool finished = false;
    DeletionProgress progress;
};

//! Deletes the job's noted products batch by batch (ascending ids), calling `progress`
//! after each batch; ends before the next batch once `stop` answers true. A failing
//! batch changes nothing and throws its storage error. Leaves the job row to the caller.
DeletionRun run_product_deletion(const db::Pool& pool, std::int64_t job_id, const std::function<bool()>& stop,
                                 const std::function<void(const DeletionProgress&)>& progress);

//! A deletion whose job runs now, in this process or one that left it running: the newest.
struct RunningDeletion {
    std::int64_t job_id = 0;
    DeletionProgress progress;
};

//! The running deletion of the pool's products, where it stands; absent when none runs.
std::optional<RunningDeletion> running_product_deletion(const db::Pool& pool);

//! Text of a deletion that a stop ended before its last batch; it resumes as a job.
std::string deletion_stopped_text(const DeletionProgress& progress);

//! `delete_products`: the rest of a deletion cut short; waits again when a stop ends it.
std::string handle_delete_products_job(const ActiveCatalogLink& link, const JobRow& job);

}  // namespace velmora::jobs
