#pragma once
// The pool's own pieces, shared by its files (internal to core/database): an open
// connection with its statement cache, the pool's shared state, and the checks of a
// second lease and of a write transaction held over a blocking call.

#include <sqlite3.h>

#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <source_location>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/database/connection.hpp"

namespace velmora::db::detail {

//! One cached prepared statement: its text, whether a Statement holds it now, and when it
//! was last given back.
struct CachedStatement {
    std::string sql;
    sqlite3_stmt* stmt = nullptr;
    bool in_use = false;
    std::uint64_t returned = 0;
};

//! One open SQLite connection with its cache of prepared statements. A statement in use
//! stays in the cache, marked, so that taking and giving it back costs one look-up and no
//! allocation.
struct RawConnection {
    sqlite3* db = nullptr;
    SteadyClock::time_point created;
    SteadyClock::time_point idle_since;
    bool query_only = false;
    std::thread::id holder;  // the thread that leased it, while it is leased
    std::size_t cache_capacity = 100;
    std::list<CachedStatement> statements;  // a list, so entries never move
    std::unordered_map<std::string_view, CachedStatement*> cache;
    std::uint64_t returns = 0;
    DeferredSearchRows deferred_search;  // `velmora_search_deferred`'s user data: never moves

    ~RawConnection() {
        for (auto& entry : statements) sqlite3_finalize(entry.stmt);
        if (db != nullptr) sqlite3_close_v2(db);
    }

    [[noreturn]] void fail() const {
        throw DriverError::from_sqlite(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
    }

    void exec(const char* sql) const {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail();
    }

    //! The cached statement for `sql`, marked in use; null when there is none or it is in
    //! use already.
    CachedStatement* take(std::string_view sql);
    //! Caches a newly prepared statement as in use, dropping the least recently returned
    //! idle one past the capacity; null when the cache keeps nothing (the caller then owns
    //! the statement).
    CachedStatement* add(std::string_view sql, sqlite3_stmt* stmt);
    void give_back(CachedStatement& entry);
};

//! The shared state of one pool: its idle connections, the open count and the queue
//! of waiting callers.
struct PoolState {
    std::filesystem::path path;
    PoolOptions options;
    std::mutex mutex;
    std::condition_variable returned;
    std::deque<std::unique_ptr<RawConnection>> idle;
    std::size_t open = 0;
    bool closed = false;
    bool query_only = false;
    std::uint64_t next_ticket = 0;
    std::deque<std::uint64_t> waiters;
    std::unordered_map<std::thread::id, std::size_t> holders;  // leases held, by thread

    SteadyClock::time_point now() const { return options.now ? options.now() : SteadyClock::now(); }

    bool expired(const RawConnection& raw, SteadyClock::time_point at) const {
        return at - raw.created > options.max_lifetime;
    }

    // Moves idle connections past their idle time or lifetime into `doomed`.
    void sweep(std::vector<std::unique_ptr<RawConnection>>& doomed) {
        const auto at = now();
        for (auto it = idle.begin(); it != idle.end();) {
            if (expired(**it, at) || at - (*it)->idle_since > options.idle_timeout) {
                doomed.push_back(std::move(*it));
                it = idle.erase(it);
                --open;
            } else {
                ++it;
            }
        }
    }

    void drop_waiter(std::uint64_t ticket) {
        auto it = std::find(waiters.begin(), waiters.end(), ticket);
        if (it != waiters.end()) waiters.erase(it);
    }
};

//! Opens one connection of `state` with the connection settings.
std::unique_ptr<RawConnection> open_connection(const PoolState& state, bool query_only);
//! The test of an idle connection before it is handed out: not left inside a
//! transaction, or brought back out of one.
bool healthy(RawConnection& raw);

//! Whether the current thread may hold several leases of one pool now.
bool nested_leases_allowed_here();
//! A thread that holds a lease asked its pool for another at `where`: logged once per
//! place, or refused when the refusal is on.
void check_second_lease(const std::source_location& where);
//! A write transaction the current thread opened at `where` on `db`, or closed.
void note_write_transaction(const sqlite3* db, const std::source_location& where);
void forget_write_transaction(const sqlite3* db);

}  // namespace velmora::db::detail
