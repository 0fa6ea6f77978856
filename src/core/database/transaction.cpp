/*
 * Wraps a transaction in a guard that rolls back on destruction unless it was committed or rolled
 * back before. An immediate one is also noted as a write transaction of the thread until it ends.
 */
#include <utility>

#include "core/database/pool_internals.hpp"

namespace velmora::db {

using detail::forget_write_transaction;

Transaction::Transaction(Connection& connection, TransactionMode mode, std::source_location where)
    : connection_(&connection) {
    begin(mode, where);
}

Transaction::Transaction(Connection&& connection, TransactionMode mode, std::source_location where)
    : owned_(std::move(connection)), connection_(&*owned_) {
    begin(mode, where);
}

// An owned connection now lives in this object, so the pointer is taken anew; the source becomes
// inactive and will not roll back.
Transaction::Transaction(Transaction&& other) noexcept
    : owned_(std::move(other.owned_)),
      connection_(owned_ ? &*owned_ : other.connection_),
      active_(std::exchange(other.active_, false)) {}

Transaction::~Transaction() {
    if (!active_) return;
    sqlite3_exec(connection_->raw(), R"sql(ROLLBACK)sql", nullptr, nullptr, nullptr);
    forget_write_transaction(connection_->raw());
}

void Transaction::begin(TransactionMode mode, std::source_location where) {
    connection_->execute_batch(mode == TransactionMode::Immediate ? R"sql(BEGIN IMMEDIATE)sql"
                                                                  : R"sql(BEGIN)sql");
    active_ = true;
    if (mode == TransactionMode::Immediate) detail::note_write_transaction(connection_->raw(), where);
}

void Transaction::commit() {
    // If this throws, the guard stays active and its destructor rolls back.
    connection_->execute_batch(R"sql(COMMIT)sql");
    active_ = false;
    forget_write_transaction(connection_->raw());
}

void Transaction::rollback() {
    if (!active_) return;
    // Cleared first, so a failing ROLLBACK is not tried again by the destructor.
    active_ = false;
    forget_write_transaction(connection_->raw());
    connection_->execute_batch(R"sql(ROLLBACK)sql");
}

}  // namespace velmora::db
