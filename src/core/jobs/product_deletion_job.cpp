/*
 * Deletes large sets of products through a queue table. Queueing writes the job, one queue row per
 * product and the job's total in a single transaction, leaving the job already marked running for
 * its caller. The run then removes products and their queue rows batch by batch, whether called
 * directly after queueing or by the job handler that resumes an interrupted deletion. Progress is
 * not stored separately: it is derived from the total in the job's payload minus the queue rows
 * left, so any connection can work it out.
 */
#include "core/jobs/product_deletion_job.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "core/jobs/job_handlers.hpp"
#include "core/jobs/job_runner.hpp"
#include "core/jobs/job_table.hpp"
#include "core/products/product_deletion.hpp"
#include "core/xml_import/source_imports.hpp"
#include "platform/clock.hpp"
#include "platform/runtime.hpp"

namespace velmora::jobs {

namespace {

// A payload without a total reads as 0, so callers must cope with a total smaller than the rows
// remaining.
std::uint64_t job_total(db::Connection& connection, std::int64_t job_id) {
    return static_cast<std::uint64_t>(connection.query_int64(
        R"sql(SELECT COALESCE(CAST(json_extract(payload, '$.total') AS INTEGER), 0) FROM jobs WHERE id = ?)sql",
        job_id));
}

std::uint64_t job_remaining(db::Connection& connection, std::int64_t job_id) {
    return static_cast<std::uint64_t>(connection.query_int64(
        R"sql(SELECT COUNT(*) FROM product_deletion_queue WHERE job_id = ?)sql", job_id));
}

}  // namespace

std::optional<RunningDeletion> running_product_deletion(const db::Pool& pool) {
    db::Connection connection = pool.acquire();
    // MAX yields a row even when no job matches; COALESCE turns its NULL into 0, which stands for
    // no running deletion.
    const std::int64_t job_id = connection.query_int64(R"sql(
        SELECT COALESCE(MAX(id), 0) FROM jobs WHERE job_type = ? AND status = 'running'
    )sql",
                                                       kDeleteProducts);
    if (job_id == 0) return std::nullopt;
    const std::uint64_t total = job_total(connection, job_id);
    const std::uint64_t remaining = job_remaining(connection, job_id);
    // The counts are unsigned, so the comparison keeps the subtraction from wrapping. With total
    // 2500 and 1500 left this answers 1000 of 2500; with no stored total and 300 left, 0 of 300.
    return RunningDeletion{job_id, {total > remaining ? total - remaining : 0, std::max(total, remaining)}};
}

QueuedDeletion queue_product_deletion(const db::Pool& pool, const std::string& selection_sql,
                                      const std::function<void(db::Statement&)>& bind,
                                      std::optional<std::int64_t> source_id) {
    const std::string now = clock::now_rfc3339();
    db::Transaction tx = pool.begin_write();
    db::Connection& connection = tx.connection();
    std::string payload = source_id ? fmt::format(R"({{"source_id":{}}})", *source_id) : std::string("{}");
    const std::int64_t job_id = insert_job(
        connection, {.job_type = kDeleteProducts, .priority = kDeleteProductsPriority, .payload = payload},
        now);
    // The selection must name its column `id`. The job id is written in as text, which leaves the
    // selection's placeholders as the statement's only ones, so `bind` numbers its parameters from
    // 1.
    db::Statement noted =
        connection.prepare("INSERT OR IGNORE INTO product_deletion_queue (job_id, product_id) SELECT " +
                           std::to_string(job_id) + ", id FROM (" + selection_sql + ") WHERE id IS NOT NULL");
    bind(noted);
    noted.run();
    // Counted from the queue rather than the selection, since NULL ids and ignored rows are not
    // noted.
    const std::uint64_t total = job_remaining(connection, job_id);
    if (total == 0) return {};  // rolled back: nothing to delete, no job
    payload = source_id ? fmt::format(R"({{"source_id":{},"total":{}}})", *source_id, total)
                        : fmt::format(R"({{"total":{}}})", total);
    // The total is known only now, so the payload is written a second time. Before the commit no
    // other connection sees the job, and after it the job is already running.
    connection.execute(
        R"sql(
            UPDATE jobs SET status = 'running', locked_at = ?1, locked_by = ?2, attempt_count = 1,
            next_run_at = NULL, payload = ?3, updated_at = ?1 WHERE id = ?4
        )sql",
        now, kLockedBy, payload, job_id);
    tx.commit();
    return {job_id, total};
}

DeletionRun run_product_deletion(const db::Pool& pool, std::int64_t job_id, const std::function<bool()>& stop,
                                 const std::function<void(const DeletionProgress&)>& progress) {
    DeletionRun run;
    {
        db::Connection connection = pool.acquire();
        run.progress.total = job_total(connection, job_id);
        const std::uint64_t remaining = job_remaining(connection, job_id);
        // A resumed run starts from what earlier runs deleted, while `run.deleted` starts at 0.
        run.progress.deleted = run.progress.total > remaining ? run.progress.total - remaining : 0;
    }
    std::vector<std::int64_t> batch;
    batch.reserve(kDeletionBatch);
    // Only a pass that finds the queue empty sets `finished`: 2500 products take batches of 1000,
    // 1000 and 500, then a fourth pass. A stop right after the last batch therefore still counts
    // as unfinished.
    while (!stop()) {
        db::Transaction tx = pool.begin_write();
        db::Connection& connection = tx.connection();
        batch.clear();
        {
            db::Statement next = connection.prepare(
                R"sql(SELECT product_id FROM product_deletion_queue WHERE job_id = ? ORDER BY product_id LIMIT ?)sql");
            next.bind_all(job_id, static_cast<std::int64_t>(kDeletionBatch));
            while (next.step()) batch.push_back(next.column_int64(0));
        }
        if (batch.empty()) {
            run.finished = true;
            return run;
        }
        run.deleted += delete_product_batch(connection, batch);
        // Same order and a limit of the batch's size, inside the same write transaction, so these
        // are the rows read above, provided nothing in between changes this job's queue.
        connection.execute(
            R"sql(
                DELETE FROM product_deletion_queue WHERE job_id = ? AND product_id IN
                (SELECT product_id FROM product_deletion_queue WHERE job_id = ? ORDER BY product_id LIMIT ?)
            )sql",
            job_id, job_id, static_cast<std::int64_t>(batch.size()));
        tx.commit();
        run.progress.deleted += batch.size();
        // Keeps the total from falling behind when the payload held none: 1500 noted products
        // report 1000 of 1000, then 1500 of 1500.
        if (run.progress.deleted > run.progress.total) run.progress.total = run.progress.deleted;
        progress(run.progress);
    }
    return run;
}

std::string deletion_stopped_text(const DeletionProgress& progress) {
    return fmt::format(
        "Ürün silme durduruldu: {} / {} ürün silindi. Kalan ürünler job yeniden çalıştığında silinecek.",
        progress.deleted, progress.total);
}

std::optional<std::int64_t> deletion_source(const JobRow& job) {
    if (!job.payload) return std::nullopt;
    // With exceptions off, malformed JSON gives a discarded value, which is no object, so the job
    // is treated as having no source.
    const nlohmann::json payload = nlohmann::json::parse(*job.payload, nullptr, false);
    const auto found = payload.is_object() ? payload.find("source_id") : payload.end();
    if (!payload.is_object() || found == payload.end() || !found->is_number_integer()) return std::nullopt;
    return found->get<std::int64_t>();
}

std::string handle_delete_products_job(const ActiveCatalogLink& link, const JobRow& job) {
    // A source's deletion never runs beside that source's import.
    std::optional<xml_import::SourceImportClaim> claim;
    if (const auto source = deletion_source(job)) {
        try {
            // The claim is declared outside this block so that it lasts through the whole run; a
            // refusal leaves before any product is deleted.
            claim.emplace(link.pool.path(), *source, xml_import::SourceWork::Deletion);
        } catch (const xml_import::ImportAlreadyRunning&) {
            throw JobMustWait(
                "Bu XML kaynağı şu anda içe aktarılıyor; ürün silme aktarım bittikten sonra sürecek.");
        } catch (const xml_import::SourceProductsBeingDeleted&) {
            throw JobMustWait("Bu XML kaynağının ürünleri şu anda başka bir işlemle siliniyor.");
        }
    }
    const DeletionRun run = run_product_deletion(
        link.pool, job.id, [] { return process_stop_requested(); }, [](const DeletionProgress&) {});
    // Stopped between two batches: due again as soon as the program runs again.
    if (!run.finished) throw JobMustWait(deletion_stopped_text(run.progress), true);
    // Reports the job's whole count, earlier runs included, not just this run's.
    return fmt::format("Ürün silme tamamlandı: {} ürün silindi.", run.progress.deleted);
}

}  // namespace velmora::jobs
