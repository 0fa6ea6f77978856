#pragma once
// Our connection pool over libsqlite3: one fixed set of connection and pool settings for
// every database of the system. A `Pool` is a shared handle (copies share the
// connections); `Connection` is a lease that goes back to the pool when it is dropped;
// `Statement` binds positional parameters and reads columns by name; `Transaction`
// rolls back unless committed.
//
//   Pool pool = connect_sqlite_pool(path);
//   Transaction tx = pool.begin_write();          // BEGIN IMMEDIATE
//   tx.connection().prepare("UPDATE t SET a = ? WHERE id = ?").bind_all(1, id).run();
//   tx.commit();

#include <sqlite3.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/database/errors.hpp"

namespace velmora::db {

using SteadyClock = std::chrono::steady_clock;

//! The text of a single-row read that found no row: an id that names nothing (any more).
inline constexpr std::string_view kNoRowText =
    "İstenen kayıt bulunamadı; silinmiş ya da başka bir profile ait olabilir. Listeyi yenileyip yeniden "
    "deneyin.";

//! Settings of a pool. The defaults are the settings of every pool of the system; tests
//! shorten the acquire time-out and move the age clock.
struct PoolOptions {
    std::size_t max_connections = 4;
    std::chrono::milliseconds acquire_timeout{std::chrono::seconds(30)};
    std::chrono::seconds idle_timeout{600};
    std::chrono::seconds max_lifetime{1800};
    std::chrono::milliseconds busy_timeout{std::chrono::seconds(5)};
    std::size_t statement_cache_capacity = 100;
    //! Time source for connection ages and idle times; empty means the steady clock.
    std::function<SteadyClock::time_point()> now;
};

namespace detail {
struct RawConnection;
struct CachedStatement;
struct PoolState;
}  // namespace detail

//! Bytes of a BLOB parameter or column.
struct Blob {
    std::string_view bytes;
};

//! A prepared statement of one leased connection, taken from and returned to that
//! connection's statement cache. It must not outlive its connection.
class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    ~Statement();

    //! Binds parameter `index` (1-based): integers, reals, texts, Blob, std::nullopt
    //! and std::optional of those.
    template <typename T>
    Statement& bind(int index, const T& value) {
        if constexpr (std::is_same_v<T, std::nullopt_t>) {
            bind_null(index);
        } else if constexpr (std::is_same_v<T, bool>) {
            bind_int64(index, value ? 1 : 0);
        } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
            bind_int64(index, static_cast<std::int64_t>(value));
        } else if constexpr (std::is_floating_point_v<T>) {
            bind_double(index, static_cast<double>(value));
        } else if constexpr (std::is_same_v<T, Blob>) {
            bind_blob(index, value.bytes);
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            bind_text(index, std::string_view(value));
        } else {
            if (value.has_value()) {
                bind(index, *value);
            } else {
                bind_null(index);
            }
        }
        return *this;
    }

    //! Binds the arguments to parameters 1, 2, ... in order.
    template <typename... A>
    Statement& bind_all(const A&... args) {
        int index = 0;
        (bind(++index, args), ...);
        return *this;
    }

    //! Steps once: true with a row, false when done. Throws DriverError.
    bool step();
    //! Steps to the end and answers the number of rows changed.
    std::int64_t run();

    //! Index of the result column named exactly `name`; throws when none.
    int column_index(std::string_view name) const;
    bool is_null(int index) const;
    std::int64_t column_int64(int index) const;
    double column_double(int index) const;
    std::string column_text(int index) const;
    std::optional<std::string> column_optional_text(int index) const;
    std::string column_blob(int index) const;
    std::int64_t column_int64(std::string_view name) const { return column_int64(column_index(name)); }
    std::string column_text(std::string_view name) const { return column_text(column_index(name)); }

    //! The SQLite statement, for the generic row mapper.
    sqlite3_stmt* raw() const { return stmt_; }

private:
    friend class Connection;
    Statement(detail::RawConnection* owner, detail::CachedStatement* cached, sqlite3_stmt* stmt)
        : owner_(owner), cached_(cached), stmt_(stmt) {}

    void bind_null(int index);
    void bind_int64(int index, std::int64_t value);
    void bind_double(int index, double value);
    void bind_text(int index, std::string_view value);
    void bind_blob(int index, std::string_view value);
    void check(int rc) const;

    detail::RawConnection* owner_;
    detail::CachedStatement* cached_;  // the cache's entry; null when this statement owns `stmt_`
    sqlite3_stmt* stmt_;
};

//! The products and variants whose search rows the search triggers left to their writer
//! (`velmora_search_deferred`): while `deferring` is on and a transaction is open, each
//! inserted or changed row is recorded here instead of indexed at once.
struct DeferredSearchRows {
    bool deferring = false;
    std::vector<std::int64_t> products;
    std::vector<std::int64_t> variants;
};

//! A connection leased from a pool; it goes back to the pool when dropped.
class Connection {
public:
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    ~Connection();

    //! Prepares one statement (or takes it from the connection's cache).
    Statement prepare(std::string_view sql);
    //! Runs one or more statements separated by semicolons, without parameters.
    void execute_batch(std::string_view sql);
    //! Runs one statement with positional arguments; answers the rows changed.
    template <typename... A>
    std::int64_t execute(std::string_view sql, const A&... args) {
        return prepare(sql).bind_all(args...).run();
    }
    //! The first column of the first row as an integer; throws when there is no row.
    template <typename... A>
    std::int64_t query_int64(std::string_view sql, const A&... args) {
        Statement stmt = prepare(sql);
        stmt.bind_all(args...);
        if (!stmt.step()) throw Error(std::string(kNoRowText));
        return stmt.column_int64(0);
    }

    std::int64_t last_insert_rowid() const;
    sqlite3* raw() const;
    //! This connection's search rows left to their writer (product_search.hpp).
    DeferredSearchRows& deferred_search_rows();

private:
    friend class Pool;
    Connection(std::shared_ptr<detail::PoolState> pool, std::unique_ptr<detail::RawConnection> raw);
    void release();

    std::shared_ptr<detail::PoolState> pool_;
    std::unique_ptr<detail::RawConnection> raw_;
};

enum class TransactionMode {
    Deferred,   //!< "BEGIN": read-only work
    Immediate,  //!< "BEGIN IMMEDIATE": work that writes
};

//! A transaction on one connection; rolled back unless committed. It either owns its
//! connection lease (from Pool::begin) or borrows one that outlives it.
class Transaction {
public:
    //! `where` is the code that opens it, named in the log line of a call that waits on a
    //! peer inside it.
    Transaction(Connection& connection, TransactionMode mode,
                std::source_location where = std::source_location::current());
    Transaction(Connection&& connection, TransactionMode mode,
                std::source_location where = std::source_location::current());
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    ~Transaction();

    Connection& connection() { return *connection_; }
    Statement prepare(std::string_view sql) { return connection_->prepare(sql); }
    template <typename... A>
    std::int64_t execute(std::string_view sql, const A&... args) {
        return connection_->execute(sql, args...);
    }

    //! "COMMIT"; on failure the transaction stays open and is rolled back when dropped.
    void commit();
    //! "ROLLBACK" now.
    void rollback();

private:
    void begin(TransactionMode mode, std::source_location where);

    std::optional<Connection> owned_;
    Connection* connection_;
    bool active_ = false;
};

//! A shared handle to one connection pool. Copies are cheap and share the pool; the
//! pool closes its connections when the last copy (and the last lease) is gone.
class Pool {
public:
    Pool() = default;

    //! Leases a connection: an idle one, a new one while fewer than the maximum are open,
    //! or the next one returned, in arrival order, within the acquire time-out.
    //! `where` is the caller, named in the log line of a second lease its thread asks for.
    Connection acquire(std::source_location where = std::source_location::current()) const;
    //! A deferred transaction on a new lease.
    Transaction begin(std::source_location where = std::source_location::current()) const {
        return Transaction(acquire(where), TransactionMode::Deferred, where);
    }
    //! A write transaction ("BEGIN IMMEDIATE") on a new lease.
    Transaction begin_write(std::source_location where = std::source_location::current()) const {
        return Transaction(acquire(where), TransactionMode::Immediate, where);
    }

    //! SQL text with the place in the code that runs it.
    struct SqlAt {
        template <typename T>
        requires std::is_convertible_v<const T&, std::string_view> SqlAt(
            const T& text, std::source_location at = std::source_location::current())
            : sql(text), where(at) {}
        std::string_view sql;
        std::source_location where;
    };

    //! Runs one statement on a lease of its own; answers the rows changed.
    template <typename... A>
    std::int64_t execute(SqlAt sql, const A&... args) const {
        Connection connection = acquire(sql.where);
        return connection.execute(sql.sql, args...);
    }
    template <typename... A>
    std::int64_t query_int64(SqlAt sql, const A&... args) const {
        Connection connection = acquire(sql.where);
        return connection.query_int64(sql.sql, args...);
    }

    //! Refuses further leases and closes the idle connections now; leased ones close
    //! when they come back.
    void close() const;
    //! Makes every connection of the pool refuse writes ("PRAGMA query_only"), the ones
    //! open now and the ones opened later.
    void set_query_only(bool on) const;

    //! Connections open now, leased or idle.
    std::size_t open_connections() const;
    std::size_t idle_connections() const;
    //! Callers waiting for a connection now.
    std::size_t waiting_callers() const;
    const std::filesystem::path& path() const;
    explicit operator bool() const { return state_ != nullptr; }
    bool same_pool(const Pool& other) const { return state_ == other.state_; }

private:
    friend Pool connect_sqlite_pool(const std::filesystem::path&, const PoolOptions&);
    std::shared_ptr<detail::PoolState> state_;
};

//! Sets the engine's process-wide settings before its first use: no memory statistics,
//! which would take a global lock on every allocation of every connection. Called by the
//! first connection opened; a program that touches the engine before that (registering an
//! extension) calls it first. Once the engine is in use it changes nothing.
void configure_sqlite_engine();

//! Opens a pool on the database file at `path` (created when missing, its folder not)
//! with the system's connection settings: WAL journal, synchronous NORMAL, foreign keys
//! on, a busy timeout; the first connection is opened at once, so a file that cannot be
//! opened fails here. Throws DriverError.
Pool connect_sqlite_pool(const std::filesystem::path& path, const PoolOptions& options = {});

}  // namespace velmora::db
