/*
 * Deletes the raw import items left by a source's earlier runs, a bounded number per call, oldest
 * batch first. The constructor only reads, listing the batches that have something to delete.
 * Removal then advances a cursor held in memory, which a database rollback does not touch, so
 * mark() before a transaction goes with restore() after its rollback.
 */
#include "core/xml_import/raw_item_retention.hpp"

#include <algorithm>

namespace velmora::xml_import {

RawItemPruner::RawItemPruner(db::Connection& connection, std::int64_t source_id, std::int64_t current_batch) {
    std::vector<std::int64_t> earlier;
    {
        db::Statement stmt = connection.prepare(
            R"sql(SELECT id FROM import_batches WHERE xml_source_id = ? AND id < ? ORDER BY id DESC)sql");
        stmt.bind_all(source_id, current_batch);
        while (stmt.step()) earlier.push_back(stmt.column_int64(0));
    }
    // With kFailedItemRuns at 3, indexes 0 and 1 keep their failed items; index 2 gives 3 < 3, so
    // it and older batches lose everything.
    for (std::size_t i = 0; i < earlier.size(); ++i) {
        // The current run is the first of the runs whose failed items stay.
        const bool keeps_failed = i + 1 < kFailedItemRuns;
        const std::int64_t left = connection.query_int64(
            keeps_failed
                ? R"sql(SELECT EXISTS (SELECT 1 FROM raw_import_items WHERE import_batch_id = ?
                              AND status <> 'failed'))sql"
                : R"sql(SELECT EXISTS (SELECT 1 FROM raw_import_items WHERE import_batch_id = ?))sql",
            earlier[i]);
        if (left != 0) batches_.push_back({earlier[i], keeps_failed});
    }
    std::reverse(batches_.begin(), batches_.end());
}

std::int64_t RawItemPruner::remove(db::Connection& connection, std::int64_t limit) {
    std::int64_t removed = 0;
    while (removed < limit && !done()) {
        const Batch& batch = batches_[next_];
        const std::int64_t wanted = limit - removed;
        const std::int64_t gone = connection.execute(
            batch.keeps_failed
                ? R"sql(DELETE FROM raw_import_items WHERE id IN (SELECT id FROM raw_import_items
                                     WHERE import_batch_id = ? AND status <> 'failed' LIMIT ?))sql"
                : R"sql(DELETE FROM raw_import_items WHERE id IN (SELECT id FROM raw_import_items
                                     WHERE import_batch_id = ? LIMIT ?))sql",
            batch.id, wanted);
        removed += gone;
        // Fewer rows than wanted means the batch is used up. With limit 100, a batch of 30 leaves
        // 70 for the next; a batch of exactly 100 stays current until a later call deletes 0 from
        // it.
        if (gone < wanted) ++next_;
    }
    return removed;
}

void RawItemPruner::remove_rest(db::Connection& connection, std::int64_t per_transaction) {
    while (!done()) {
        const std::size_t at = mark();
        db::Transaction transaction(connection, db::TransactionMode::Immediate);
        try {
            remove(connection, per_transaction);
            transaction.commit();
        } catch (...) {
            // Otherwise the cursor could stand past a batch whose rows the rollback brought back.
            restore(at);
            throw;
        }
    }
}

}  // namespace velmora::xml_import
