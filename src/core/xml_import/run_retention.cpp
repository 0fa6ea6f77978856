/*
 * Works out on construction which rows of a source's earlier runs are to go, then deletes them in
 * bounded steps. The constructor only reads: it queues raw item batches first, then change
 * batches, each group oldest run first. remove works on the batch at next_ and moves on once it is
 * empty, inside the caller's transaction; remove_rest opens its own until the queue is done.
 */
#include "core/xml_import/run_retention.hpp"

#include <algorithm>

namespace velmora::xml_import {

namespace {

// The change rows of one run that are no longer kept, oldest first.
constexpr std::string_view kDroppedChanges = R"sql(
    SELECT pc.id FROM product_changes pc WHERE pc.import_batch_id = ?1
    AND pc.status NOT IN ('queued', 'failed')
    AND (pc.status <> 'pending' OR EXISTS (SELECT 1 FROM product_changes n WHERE n.product_id = pc.product_id
         AND n.variant_id IS pc.variant_id AND n.id > pc.id))
)sql";

}  // namespace

RunRowPruner::RunRowPruner(db::Connection& connection, std::int64_t source_id, std::int64_t current_batch)
    : current_batch_(current_batch) {
    std::vector<std::int64_t> earlier;
    {
        db::Statement stmt = connection.prepare(
            R"sql(SELECT id FROM import_batches WHERE xml_source_id = ? AND id < ? ORDER BY id DESC)sql");
        stmt.bind_all(source_id, current_batch);
        while (stmt.step()) earlier.push_back(stmt.column_int64(0));
    }
    // Newest first, so i counts runs back from the current one: with earlier runs 9, 8, 7 and 6,
    // runs 9 and 8 lose all but their failed items, 7 and 6 lose all raw items.
    for (std::size_t i = 0; i < earlier.size(); ++i) {
        // The current run is the first of the runs whose failed items stay.
        const bool keeps_failed = i + 1 < kFailedItemRuns;
        const std::int64_t left = connection.query_int64(
            keeps_failed
                ? R"sql(SELECT EXISTS (SELECT 1 FROM raw_import_items WHERE import_batch_id = ?
                              AND status <> 'failed'))sql"
                : R"sql(SELECT EXISTS (SELECT 1 FROM raw_import_items WHERE import_batch_id = ?))sql",
            earlier[i]);
        if (left != 0)
            batches_.push_back({earlier[i], keeps_failed ? Rows::RawItemsButFailed : Rows::RawItems});
    }
    std::reverse(batches_.begin(), batches_.end());

    std::vector<Batch> changes;
    std::size_t changed_runs = 0;
    for (const std::int64_t id : earlier) {
        if (connection.query_int64(
                R"sql(SELECT EXISTS (SELECT 1 FROM product_changes WHERE import_batch_id = ?))sql", id) == 0)
            continue;
        ++changed_runs;
        // If earlier runs 9 to 4 all hold changes, 9 to 6 stay whole, 5 waits in
        // last_kept_changes_ until the current run is known to change something, and 4 is queued
        // if it has rows to drop.
        if (changed_runs < kChangedRunsKept) continue;
        if (changed_runs == kChangedRunsKept) {
            last_kept_changes_ = id;
            continue;
        }
        if (connection.query_int64("SELECT EXISTS (" + std::string(kDroppedChanges) + ")", id) != 0)
            changes.push_back({id, Rows::Changes});
    }
    batches_.insert(batches_.end(), changes.rbegin(), changes.rend());
}

std::int64_t RunRowPruner::remove(db::Connection& connection, std::int64_t limit) {
    static const std::string kDeleteChanges =
        "DELETE FROM product_changes WHERE id IN (" + std::string(kDroppedChanges) + " LIMIT ?2)";
    std::int64_t removed = 0;
    while (removed < limit && !done()) {
        const Batch& batch = batches_[next_];
        const std::int64_t wanted = limit - removed;
        std::string_view sql;
        switch (batch.rows) {
            case Rows::RawItems:
                sql = R"sql(DELETE FROM raw_import_items WHERE id IN (SELECT id FROM raw_import_items
                                     WHERE import_batch_id = ? LIMIT ?))sql";
                break;
            case Rows::RawItemsButFailed:
                sql = R"sql(DELETE FROM raw_import_items WHERE id IN (SELECT id FROM raw_import_items
                                     WHERE import_batch_id = ? AND status <> 'failed' LIMIT ?))sql";
                break;
            case Rows::Changes:
                sql = kDeleteChanges;
                break;
        }
        const std::int64_t gone = connection.execute(sql, batch.id, wanted);
        removed += gone;
        // Fewer rows than wanted means the batch is empty: with a limit of 100 and 30 rows left,
        // next_ advances and the next batch is asked for 70. An exact match leaves next_ here, so
        // a later pass may delete nothing before moving on.
        if (gone < wanted) ++next_;
    }
    return removed;
}

void RunRowPruner::remove_in_transactions(db::Connection& connection, std::int64_t per_transaction) {
    // per_transaction must be above 0: otherwise remove deletes nothing and done() never turns
    // true.
    while (!done()) {
        const std::size_t at = mark();
        db::Transaction transaction(connection, db::TransactionMode::Immediate);
        try {
            remove(connection, per_transaction);
            transaction.commit();
        } catch (...) {
            // The rolled back rows exist again, so next_ must go back too, or batches passed in
            // this transaction would be skipped.
            restore(at);
            throw;
        }
    }
}

void RunRowPruner::remove_rest(db::Connection& connection, std::int64_t per_transaction) {
    remove_in_transactions(connection, per_transaction);
    if (!last_kept_changes_) return;
    // The current run is one of the changed runs kept now: the oldest of the others goes.
    if (connection.query_int64(
            R"sql(SELECT EXISTS (SELECT 1 FROM product_changes WHERE import_batch_id = ?))sql",
            current_batch_) == 0)
        return;
    // The queue is done at this point, so the pushed batch is the next one removed. The reset
    // keeps a later call from queuing it again.
    batches_.push_back({*last_kept_changes_, Rows::Changes});
    last_kept_changes_.reset();
    remove_in_transactions(connection, per_transaction);
}

}  // namespace velmora::xml_import
