/*
 * Deletes products as a stored job, chosen by list filter, by ids or by XML source. Each path
 * selects its rows in SQL, queues them as one job and runs that job here until it ends, sending
 * progress events. Where a source is named, it is claimed first and held until the run is over, so
 * an import of that source cannot overlap. The job row records how the run ended: success, failed,
 * or pending again after a stop of the process.
 */
#include <fmt/format.h>

#include <chrono>
#include <optional>
#include <set>
#include <thread>

#include "commands/products/products.hpp"
#include "core/collection_rules.hpp"
#include "core/jobs/interrupted_jobs.hpp"
#include "core/jobs/job_table.hpp"
#include "core/jobs/product_deletion_job.hpp"
#include "core/products/product_list.hpp"
#include "core/text_bounds.hpp"
#include "core/xml_import/source_imports.hpp"
#include "platform/clock.hpp"
#include "platform/runtime.hpp"

namespace velmora {

namespace {

// An empty total counts as 100 percent, which also avoids a division by zero; 50 of 200 gives
// 25.0.
ProductDeletionProgress deletion_progress(std::string_view phase, const jobs::DeletionProgress& at,
                                          std::int64_t job_id) {
    const double percent = at.total == 0 ? 100.0 : 100.0 * static_cast<double>(at.deleted) / at.total;
    return ProductDeletionProgress{std::string(phase),
                                   fmt::format("{} / {} ürün silindi.", at.deleted, at.total),
                                   at.deleted,
                                   at.total,
                                   percent,
                                   job_id};
}

// Runs a queued deletion here, batch by batch, sending its progress; a stop of the process
// ends it between two batches and leaves it queued for the next run.
std::uint64_t run_deletion(const db::Pool& pool, const jobs::QueuedDeletion& queued, EventSink& events) {
    // A job id of 0 means nothing was queued: no event is sent and no job row is touched.
    if (queued.job_id == 0) return 0;
    // Lives until the function returns or throws, so it also covers the final status updates
    // below.
    const jobs::LiveJob live(pool.path(), queued.job_id);
    const auto send = [&](std::string_view phase, const jobs::DeletionProgress& at) {
        emit_event(events, kProductDeletionProgress, deletion_progress(phase, at, queued.job_id));
    };
    // Gives the listener the total before the first batch is done.
    send("deleting", {0, queued.total});
    jobs::DeletionRun run;
    try {
        run = jobs::run_product_deletion(
            pool, queued.job_id, [] { return process_stop_requested(); },
            [&](const jobs::DeletionProgress& at) { send("deleting", at); });
    } catch (const std::exception& e) {
        // The job is closed as failed, its lock released and the error text kept before the
        // exception goes on to the caller; otherwise the row would go on looking like a running
        // job.
        pool.execute(R"sql(
            UPDATE jobs SET status = 'failed', locked_at = NULL, locked_by = NULL, error_message = ?,
            updated_at = ? WHERE id = ?
        )sql",
                     std::string_view(e.what()), clock::now_rfc3339(), queued.job_id);
        throw;
    }
    const std::string now = clock::now_rfc3339();
    // Stopped between batches: the row returns to pending, due at once, and the caller gets an
    // error instead of a count that would look like a completed deletion.
    if (!run.finished) {
        const std::string text = jobs::deletion_stopped_text(run.progress);
        pool.execute(R"sql(
            UPDATE jobs SET status = 'pending', locked_at = NULL, locked_by = NULL, error_message = ?,
            next_run_at = ?, updated_at = ? WHERE id = ?
        )sql",
                     text, now, now, queued.job_id);
        throw Error(text);
    }
    // Clearing error_message removes the text an earlier stopped run may have left.
    pool.execute(R"sql(
        UPDATE jobs SET status = 'success', locked_at = NULL, locked_by = NULL, error_message = NULL,
        updated_at = ? WHERE id = ?
    )sql",
                 now, queued.job_id);
    // Sent only after the row says success, so a listener that reads the job on this event finds
    // it finished.
    send("done", run.progress);
    return run.deleted;
}

// Holds `source` for its deletion, waiting while that source's import runs (an import
// started meanwhile then waits for the deletion): the deletion takes what the import
// wrote, and neither count is undone by the other. A stop of the process ends the wait.
std::optional<xml_import::SourceImportClaim> hold_source_for_deletion(const db::Pool& pool,
                                                                      std::optional<std::int64_t> source,
                                                                      EventSink& events) {
    // Without a source there is nothing to hold, and the deletion goes ahead without a claim.
    if (!source) return std::nullopt;
    bool said = false;
    for (;;) {
        try {
            // Taking the claim is itself the test: the constructor throws while the source is busy
            // with an import or another deletion. These two cases lead to another try; any other
            // exception leaves the loop.
            return std::optional<xml_import::SourceImportClaim>(std::in_place, pool.path(), *source,
                                                                xml_import::SourceWork::Deletion);
        } catch (const xml_import::ImportAlreadyRunning&) {
        } catch (const xml_import::SourceProductsBeingDeleted&) {
        }
        // Reached only after a failed try. Nothing has been queued for this request yet, so ending
        // here leaves no job behind.
        if (process_stop_requested())
            throw Error("Ürün silme başlamadan program kapanıyor; silme yapılmadı.");
        // Said once, not on each of the many tries. The job id is 0 because no job exists yet.
        if (!said) {
            emit_event(
                events, kProductDeletionProgress,
                ProductDeletionProgress{
                    "waiting", "XML kaynağının içe aktarımı sürüyor; silme aktarım bitince başlayacak.", 0, 0,
                    0.0, 0});
            said = true;
        }
        // A short pause between tries, so that a freed source or a stop is noticed soon without a
        // busy loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace

DeletedCountResult delete_products(const AppState& state, EventSink& events,
                                   const DeleteProductsRequest& request) {
    const db::Pool pool = editable_catalog_pool(state);
    // A filter takes precedence: when one is given, the ids of the request are not read.
    if (const std::optional<ProductListRequest>& filter = request.filter.get()) {
        // Bounded as the list bounds it: the same search selects the same products.
        if (filter->query) text_bounds::require_search_text(*filter->query);
        // Every product the pool's list selects with the filter, not only its page.
        ProductListFilters filters = product_list_filters(filter);
        // Answered before the claim, so a filter that can match nothing does not wait for a
        // running import.
        if (product_list_selects_nothing(filters)) return DeletedCountResult{0};
        // Held to the end of this branch, through queueing and the whole run; releasing it earlier
        // would let an import start in the middle of the deletion.
        const auto claim = hold_source_for_deletion(pool, filters.xml_source_id, events);
        {
            // The block gives the connection back before the job is queued and run.
            db::Connection connection = pool.acquire();
            narrow_product_search(connection, filters);
        }
        // The SQL and its bindings must come from the same narrowed filters, or the placeholders
        // and values would not match.
        const jobs::QueuedDeletion queued = jobs::queue_product_deletion(
            pool, product_list_ids_sql(filters),
            [&](db::Statement& stmt) { bind_product_list(stmt, filters); }, filters.xml_source_id);
        return DeletedCountResult{run_deletion(pool, queued, events)};
    }
    // The set drops repeated ids and sorts them, so 5, 3, 5 is sent as [3,5].
    std::set<std::int64_t> requested;
    collect_positive_ids(request.ids, requested);
    if (requested.empty()) throw Error("Silinecek ürün seçilmeli.");
    std::string ids = "[";
    for (const std::int64_t id : requested) {
        if (ids.size() > 1) ids += ',';
        ids += std::to_string(id);
    }
    ids += ']';
    // The ids travel as one JSON text in a single parameter, so their number does not run into
    // SQLite's limit on bound variables.
    const jobs::QueuedDeletion queued = jobs::queue_product_deletion(
        pool, "SELECT p.id AS id FROM products p WHERE p.id IN (SELECT value FROM json_each(?1))",
        [&](db::Statement& stmt) { stmt.bind_all(ids); }, std::nullopt);
    return DeletedCountResult{run_deletion(pool, queued, events)};
}

DeletedCountResult delete_products_by_xml_source(const AppState& state, EventSink& events,
                                                 const DeleteProductsByXmlSourceRequest& request) {
    const db::Pool pool = editable_catalog_pool(state);
    if (request.xml_source_id <= 0) throw Error("Geçerli bir XML kaynağı seçilmeli.");
    // Taken before the products are selected, so those written by an import that was still running
    // are included.
    const auto claim = hold_source_for_deletion(pool, request.xml_source_id, events);
    const jobs::QueuedDeletion queued = jobs::queue_product_deletion(
        pool, "SELECT id FROM products WHERE xml_source_id = ?1",
        [&](db::Statement& stmt) { stmt.bind_all(request.xml_source_id); }, request.xml_source_id);
    return DeletedCountResult{run_deletion(pool, queued, events)};
}

// Reports a deletion already under way, for a screen that missed its earlier events. One still
// waiting for its source has no job yet and is not found here.
std::optional<ProductDeletionProgress> get_running_product_deletion(const AppState& state) {
    const std::optional<jobs::RunningDeletion> running =
        jobs::running_product_deletion(resolve_catalog_database(state));
    if (!running) return std::nullopt;
    return deletion_progress("deleting", running->progress, running->job_id);
}

}  // namespace velmora
