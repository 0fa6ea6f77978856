#pragma once
// How long the rows of a source's runs are kept.
//
// Every run writes one raw item per product node, about four times the size of its XML;
// kept forever they would grow the profile with every import. A source keeps every raw
// item of its latest run and the failed items of its latest kFailedItemRuns runs.
//
// Every run that changes prices or stock writes one change row per changed variant. A
// source keeps every change of its latest kChangedRunsKept runs that changed something
// (what the price/stock report shows), and of older runs the changes still to be sent
// (pending and the variant's newest, or queued) and the failed ones; a pending change
// that a newer change of its variant follows is carried by that one, which sends the
// variant's values of now.
//
// The rest is removed by the runs that follow, inside their own item transactions, as
// fast as they write new rows, so the pages freed are taken again by the new rows and the
// file stops growing. A crash or a failing statement rolls the deletes back with the chunk
// they belong to.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/database/connection.hpp"

namespace velmora::xml_import {

//! Runs of a source whose failed items are kept (the current one included).
inline constexpr std::size_t kFailedItemRuns = 3;

//! Runs of a source that changed prices or stock whose changes are all kept (the
//! current one included when it changed something).
inline constexpr std::size_t kChangedRunsKept = 5;

//! Older raw items and change rows of one source removed run by run, under the run of
//! `current_batch`.
class RunRowPruner {
public:
    //! Finds the source's earlier batches that still hold rows to remove.
    RunRowPruner(db::Connection& connection, std::int64_t source_id, std::int64_t current_batch);

    //! Removes up to `limit` of the oldest such rows on the open transaction; answers how
    //! many it removed.
    std::int64_t remove(db::Connection& connection, std::int64_t limit);

    //! Whether every row to remove is gone (as far as the committed and open work goes).
    bool done() const { return next_ >= batches_.size(); }

    //! Where the removal stands, to go back to when the transaction that removed since is
    //! rolled back.
    std::size_t mark() const { return next_; }
    void restore(std::size_t mark) { next_ = mark; }

    //! Removes what is left in transactions of `per_transaction` rows each; when the
    //! current run changed prices or stock, the oldest changed run kept until now goes too.
    void remove_rest(db::Connection& connection, std::int64_t per_transaction);

private:
    enum class Rows { RawItems, RawItemsButFailed, Changes };
    struct Batch {
        std::int64_t id = 0;
        Rows rows = Rows::RawItems;
    };
    void remove_in_transactions(db::Connection& connection, std::int64_t per_transaction);

    std::int64_t current_batch_ = 0;
    std::vector<Batch> batches_;
    //! The oldest of the changed runs kept while the current run has changed nothing.
    std::optional<std::int64_t> last_kept_changes_;
    std::size_t next_ = 0;
};

}  // namespace velmora::xml_import
