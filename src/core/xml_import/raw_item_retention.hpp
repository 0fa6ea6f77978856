#pragma once
// How long the raw items of a source's runs are kept. Every run writes one raw item per
// product node, about four times the size of its XML; kept forever they would grow the
// profile with every import. A source keeps every raw item of its latest run and the
// failed items of its latest kFailedItemRuns runs; the rest is removed by the runs that
// follow, inside their own item transactions, as fast as they write new ones, so the
// pages freed are taken again by the new rows and the file stops growing. A crash or a
// failing statement rolls the deletes back with the chunk they belong to.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/database/connection.hpp"

namespace velmora::xml_import {

//! Runs of a source whose failed items are kept (the current one included).
inline constexpr std::size_t kFailedItemRuns = 3;

//! Older raw items of one source removed run by run, under the run of `current_batch`.
class RawItemPruner {
public:
    //! Finds the source's earlier batches that still hold raw items to remove.
    RawItemPruner(db::Connection& connection, std::int64_t source_id, std::int64_t current_batch);

    //! Removes up to `limit` of the oldest such items on the open transaction; answers
    //! how many it removed.
    std::int64_t remove(db::Connection& connection, std::int64_t limit);

    //! Whether every item to remove is gone (as far as the committed and open work goes).
    bool done() const { return next_ >= batches_.size(); }

    //! Where the removal stands, to go back to when the transaction that removed since is
    //! rolled back.
    std::size_t mark() const { return next_; }
    void restore(std::size_t mark) { next_ = mark; }

    //! Removes what is left in transactions of `per_transaction` items each.
    void remove_rest(db::Connection& connection, std::int64_t per_transaction);

private:
    struct Batch {
        std::int64_t id = 0;
        bool keeps_failed = false;
    };
    std::vector<Batch> batches_;
    std::size_t next_ = 0;
};

}  // namespace velmora::xml_import
