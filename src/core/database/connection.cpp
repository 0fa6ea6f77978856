/*
 * Leases SQLite connections from one pool state that Pool copies and Connection leases share,
 * guarded by a single mutex. An acquire call queues under a ticket, takes an idle connection or
 * opens a new one, and wraps it in a Connection; dropping that lease puts the connection back or
 * discards it and wakes the waiters. The open count covers leased and idle connections alike, so
 * each path that discards one must lower it. Connections are handed over and closed outside the
 * mutex.
 */
#include "core/database/connection.hpp"

#include <algorithm>
#include <deque>
#include <mutex>
#include <source_location>
#include <thread>
#include <utility>
#include <vector>

#include "core/database/pool_internals.hpp"

namespace velmora::db {

// ---- Connection ----

Connection::Connection(std::shared_ptr<detail::PoolState> pool, std::unique_ptr<detail::RawConnection> raw)
    : pool_(std::move(pool)), raw_(std::move(raw)) {
    // Takes the pool's mutex itself, so a caller must not hold it.
    std::lock_guard lock(pool_->mutex);
    // The leasing thread is stored because release() may run on another thread after a move; the
    // count taken here must come off the same entry.
    raw_->holder = std::this_thread::get_id();
    ++pool_->holders[raw_->holder];
}

// The source is left with null pointers, which makes its later release() a no-op.
Connection::Connection(Connection&& other) noexcept = default;

Connection& Connection::operator=(Connection&& other) noexcept {
    // Without this test, self-assignment would give away the connection it is meant to keep.
    if (this != &other) {
        release();
        pool_ = std::move(other.pool_);
        raw_ = std::move(other.raw_);
    }
    return *this;
}

Connection::~Connection() { release(); }

void Connection::release() {
    if (!raw_ || !pool_) return;
    std::unique_ptr<detail::RawConnection> doomed;
    {
        std::lock_guard lock(pool_->mutex);
        const auto held = pool_->holders.find(raw_->holder);
        // acquire() tests whether the key is present, so an entry must go at zero: two leases on a
        // thread count 2, then 1, then the entry is erased.
        if (held != pool_->holders.end() && --held->second == 0) pool_->holders.erase(held);
        const auto at = pool_->now();
        if (pool_->closed || pool_->expired(*raw_, at) || !detail::healthy(*raw_)) {
            doomed = std::move(raw_);
            --pool_->open;
        } else {
            raw_->idle_since = at;
            pool_->idle.push_back(std::move(raw_));
        }
    }
    // Every waiter is woken because just the front ticket may proceed; waking a single one could
    // pick a thread that must go on waiting.
    pool_->returned.notify_all();
    pool_.reset();
}

void Connection::execute_batch(std::string_view sql) {
    // The copy supplies the terminating null that a string_view does not promise.
    const std::string text(sql);
    raw_->exec(text.c_str());
}

std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(raw_->db); }
sqlite3* Connection::raw() const { return raw_->db; }
DeferredSearchRows& Connection::deferred_search_rows() { return raw_->deferred_search; }

// ---- Pool ----

Connection Pool::acquire(std::source_location where) const {
    if (!state_) throw DriverError::pool_closed();
    auto& state = *state_;
    // Declared before the lock, so that on a throw the mutex is released before these connections
    // close.
    std::vector<std::unique_ptr<detail::RawConnection>> doomed;
    std::unique_lock lock(state.mutex);
    if (!detail::nested_leases_allowed_here() && state.holders.count(std::this_thread::get_id()) != 0) {
        // The second-lease check runs without the mutex, so other threads can return connections
        // meanwhile.
        lock.unlock();
        detail::check_second_lease(where);
        lock.lock();
    }
    const auto deadline = SteadyClock::now() + state.options.acquire_timeout;
    const std::uint64_t ticket = state.next_ticket++;
    state.waiters.push_back(ticket);
    for (;;) {
        if (state.closed) {
            state.drop_waiter(ticket);
            state.returned.notify_all();
            throw DriverError::pool_closed();
        }
        if (state.waiters.front() == ticket) {
            state.sweep(doomed);
            while (!state.idle.empty()) {
                auto raw = std::move(state.idle.front());
                state.idle.pop_front();
                if (!detail::healthy(*raw)) {
                    doomed.push_back(std::move(raw));
                    --state.open;
                    continue;
                }
                state.waiters.pop_front();
                // Copied while the mutex is held, since set_query_only() may change it once the
                // lock is gone.
                const bool query_only = state.query_only;
                lock.unlock();
                state.returned.notify_all();
                doomed.clear();
                if (raw->query_only != query_only) {
                    Connection lease(state_, std::move(raw));
                    lease.execute_batch(query_only ? R"sql(PRAGMA query_only = ON;)sql"
                                                   : R"sql(PRAGMA query_only = OFF;)sql");
                    lease.raw_->query_only = query_only;
                    return lease;
                }
                return Connection(state_, std::move(raw));
            }
            if (state.open < state.options.max_connections) {
                // The slot is reserved before unlocking; otherwise two callers seeing 3 of 4 open
                // could both open one and reach 5.
                ++state.open;
                state.waiters.pop_front();
                const bool query_only = state.query_only;
                lock.unlock();
                state.returned.notify_all();
                doomed.clear();
                try {
                    return Connection(state_, detail::open_connection(state, query_only));
                } catch (...) {
                    {
                        std::lock_guard relock(state.mutex);
                        --state.open;
                    }
                    state.returned.notify_all();
                    throw;
                }
            }
        }
        if (state.returned.wait_until(lock, deadline) == std::cv_status::timeout &&
            SteadyClock::now() >= deadline) {
            state.drop_waiter(ticket);
            state.returned.notify_all();
            throw DriverError::pool_timed_out();
        }
    }
}

void Pool::close() const {
    if (!state_) return;
    std::deque<std::unique_ptr<detail::RawConnection>> doomed;
    {
        std::lock_guard lock(state_->mutex);
        state_->closed = true;
        // Leased connections stay counted until release() sees the closed flag and discards them.
        state_->open -= state_->idle.size();
        doomed.swap(state_->idle);
    }
    state_->returned.notify_all();
}

void Pool::set_query_only(bool on) const {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    state_->query_only = on;
    // Leased connections are not touched here; acquire() compares the flag and corrects them at
    // their next lease.
    for (auto& raw : state_->idle) {
        if (raw->query_only == on) continue;
        raw->exec(on ? R"sql(PRAGMA query_only = ON;)sql" : R"sql(PRAGMA query_only = OFF;)sql");
        raw->query_only = on;
    }
}

// Includes connections still being opened, because their slot is reserved first.
std::size_t Pool::open_connections() const {
    std::lock_guard lock(state_->mutex);
    return state_->open;
}

std::size_t Pool::idle_connections() const {
    std::lock_guard lock(state_->mutex);
    return state_->idle.size();
}

std::size_t Pool::waiting_callers() const {
    std::lock_guard lock(state_->mutex);
    return state_->waiters.size();
}

const std::filesystem::path& Pool::path() const { return state_->path; }

Pool connect_sqlite_pool(const std::filesystem::path& path, const PoolOptions& options) {
    auto state = std::make_shared<detail::PoolState>();
    state->path = path;
    state->options = options;
    Pool pool;
    pool.state_ = std::move(state);
    // The first connection is opened now and goes back to the idle set.
    pool.acquire();
    return pool;
}

void configure_sqlite_engine() {
    // A static local's initialiser runs once, even when several threads arrive together.
    static const bool configured = [] {
        // SQLITE_MISUSE once the engine is initialised: its defaults stay.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
}

}  // namespace velmora::db
