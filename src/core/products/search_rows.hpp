#pragma once
// The search rows (folded texts and trigram index entries) of the products and variants
// one connection writes in a transaction, indexed in bulk before it commits instead of row
// by row by the search triggers. Row by row, the index writes each new entry out again at
// the next statement of the transaction: a writer of hundreds of rows per transaction (the
// feed import) leaves thousands of small index segments to merge; in bulk it leaves a few.

#include "core/database/connection.hpp"

namespace velmora {

//! While alive, the connection's search triggers record the rows they would index (the
//! connection's DeferredSearchRows); `index_recorded` indexes them and must run before each
//! commit of the connection. Dropped, it forgets what is still recorded: the transaction
//! that wrote those rows must then be rolled back.
class SearchRowsInBulk {
public:
    explicit SearchRowsInBulk(db::Connection& connection);
    ~SearchRowsInBulk();
    SearchRowsInBulk(const SearchRowsInBulk&) = delete;
    SearchRowsInBulk& operator=(const SearchRowsInBulk&) = delete;

    //! Indexes the rows recorded since the last call as the triggers would have: each row's
    //! old entry out, its present texts in; a row no longer there only leaves.
    void index_recorded();
    //! The transaction was rolled back: what it recorded went with it.
    void forget_recorded();

private:
    db::Connection& connection_;
};

}  // namespace velmora
