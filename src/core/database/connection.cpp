#include "core/database/connection.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iostream>
#include <list>
#include <mutex>
#include <set>
#include <source_location>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/database/connection_settings.hpp"
#include "core/database/lease_check.hpp"
#include "platform/blocking_calls.hpp"
#include "platform/clock.hpp"
#include "platform/text.hpp"
#include "platform/time_text.hpp"
#include "platform/turkish_order.hpp"

namespace velmora::db {

namespace {
std::atomic<bool> nested_leases_refused{false};
std::atomic<bool> blocking_calls_refused{false};
thread_local int nested_leases_allowed = 0;

// A write transaction this thread holds now, and the code that opened it.
struct OpenWrite {
    const sqlite3* db;
    std::source_location where;
};
thread_local std::vector<OpenWrite> write_transactions;

void forget_write_transaction(const sqlite3* db) {
    const auto found = std::find_if(write_transactions.begin(), write_transactions.end(),
                                    [db](const OpenWrite& open) { return open.db == db; });
    if (found != write_transactions.end()) write_transactions.erase(found);
}

// "src/core/x.cpp:12 (function)": the place in the source tree, without the folders the
// tree was built in (this file's own path says which).
std::string code_place(const std::source_location& where) {
    constexpr std::string_view kThisFile = "src/core/database/connection.cpp";
    const std::string_view own = std::source_location::current().file_name();
    const std::string_view root =
        own.ends_with(kThisFile) ? own.substr(0, own.size() - kThisFile.size()) : "";
    std::string_view file = where.file_name();
    if (file.starts_with(root)) file.remove_prefix(root.size());
    return fmt::format("{}:{} ({})", file, where.line(), where.function_name());
}

// Writes `line` about `where` once per place for the life of the process.
void log_once(const std::source_location& where, std::string_view line) {
    static std::mutex mutex;
    static std::set<std::pair<std::string, std::uint_least32_t>> logged;
    {
        std::lock_guard lock(mutex);
        if (!logged.emplace(where.file_name(), where.line()).second) return;
    }
    std::cerr << "velmora: " << line << " " << code_place(where) << "\n";
}

void check_inside_write_transaction(const char* what) {
    if (write_transactions.empty()) return;
    const std::source_location where = write_transactions.back().where;
    if (!blocking_calls_refused) {
        log_once(where, fmt::format("{} inside the write transaction opened at", what));
        return;
    }
    std::cerr << "velmora: " << what << " inside the write transaction opened at " << code_place(where)
              << "\n";
    throw Error(fmt::format("İç hata: bir yazma işlemi açıkken {} yapılmak istendi.", what));
}

// Every thread's HTTP requests and Secret Service calls are checked from the start.
const bool kBlockingCallsChecked = [] {
    blocking_calls::install(&check_inside_write_transaction);
    return true;
}();
}  // namespace

// Reads go through a memory map of the database file (up to 2 GiB, the most this
// SQLite takes): its pages are the system's file cache, shared by every connection of
// every pool and process and given back under memory pressure, so a page one connection
// read costs the next no copy and no system call. A catalogue whose rows months of
// imports have scattered over the file needs that for its newest page: the readiness
// page of 2,000 of 1,000,000 products took 282 ms with the default 2 MiB cache, 31 ms
// with the map, and 728 ms with a 16 MiB private cache (which such a page still
// overflows), all at a load of 40-49 on 8 cores. The mapped pages a process touched count
// in its resident size, but as shared file cache, not private memory. The private cache
// stays small (8 MiB per connection, 32 MiB for a pool of four; the registry's database
// is tiny): it holds the pages read from the write-ahead log, which the map does not.
const char* const kConnectionCachePragmas = "PRAGMA mmap_size = 2147418112; PRAGMA cache_size = -8192;";

namespace detail {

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

    // The cached statement for `sql`, marked in use; null when there is none or it is in
    // use already.
    CachedStatement* take(std::string_view sql) {
        const auto found = cache.find(sql);
        if (found == cache.end() || found->second->in_use) return nullptr;
        found->second->in_use = true;
        return found->second;
    }

    // Caches a newly prepared statement as in use, dropping the least recently returned
    // idle one past the capacity; null when the cache keeps nothing (the caller then owns
    // the statement).
    CachedStatement* add(std::string_view sql, sqlite3_stmt* stmt) {
        if (cache_capacity == 0 || cache.count(sql) != 0) return nullptr;
        CachedStatement& entry = statements.emplace_front(CachedStatement{std::string(sql), stmt, true, 0});
        try {
            cache.emplace(std::string_view(entry.sql), &entry);
        } catch (...) {
            statements.pop_front();
            throw;
        }
        while (statements.size() > cache_capacity) {
            auto oldest = statements.end();
            for (auto it = statements.begin(); it != statements.end(); ++it) {
                if (!it->in_use && (oldest == statements.end() || it->returned < oldest->returned))
                    oldest = it;
            }
            if (oldest == statements.end()) break;
            cache.erase(std::string_view(oldest->sql));
            sqlite3_finalize(oldest->stmt);
            statements.erase(oldest);
        }
        return &entry;
    }

    void give_back(CachedStatement& entry) {
        entry.in_use = false;
        entry.returned = ++returns;
    }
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

namespace {

// `velmora_fold(text)`: the text's Turkish folding (text::fold_turkish), so that SQL
// (a migration's backfill of a folded search column) folds as the writers do. NULL stays NULL.
void fold_function(sqlite3_context* context, int, sqlite3_value** values) {
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const std::string folded =
        text::fold_turkish(std::string_view(bytes, static_cast<std::size_t>(sqlite3_value_bytes(values[0]))));
    sqlite3_result_text(context, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// `velmora_order_time(text)`: the RFC 3339 UTC form of an order time in any form the
// import reads (time_text::read_time), NULL for NULL and for a text no form reads; so a
// migration brings stored times to what the import writes.
void order_time_function(sqlite3_context* context, int, sqlite3_value** values) {
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const auto time = time_text::read_time(
        std::string_view(bytes, static_cast<std::size_t>(sqlite3_value_bytes(values[0]))));
    if (!time) {
        sqlite3_result_null(context);
        return;
    }
    const std::string stamp = clock::format_rfc3339(*time);
    sqlite3_result_text(context, stamp.data(), static_cast<int>(stamp.size()), SQLITE_TRANSIENT);
}

// `COLLATE turkish`: names in Turkish alphabetical order.
int turkish_collation(void*, int left_size, const void* left, int right_size, const void* right) {
    try {
        return text::compare_turkish(std::string_view(static_cast<const char*>(left), left_size),
                                     std::string_view(static_cast<const char*>(right), right_size));
    } catch (...) {
        // no collator: byte order rather than an exception through the engine
        return std::string_view(static_cast<const char*>(left), left_size)
            .compare(std::string_view(static_cast<const char*>(right), right_size));
    }
}

// Opens one connection with the connection settings.
std::unique_ptr<RawConnection> open_connection(const PoolState& state, bool query_only) {
    configure_sqlite_engine();
    auto raw = std::make_unique<RawConnection>();
    raw->cache_capacity = state.options.statement_cache_capacity;
    const std::string name = state.path.string();
    const int rc = sqlite3_open_v2(name.c_str(), &raw->db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = raw->db != nullptr ? sqlite3_errmsg(raw->db) : sqlite3_errstr(rc);
        throw DriverError::from_sqlite(raw->db != nullptr ? sqlite3_extended_errcode(raw->db) : rc, message);
    }
    sqlite3_extended_result_codes(raw->db, 1);
    sqlite3_busy_timeout(raw->db, static_cast<int>(state.options.busy_timeout.count()));
    // Two connections switching one new file to WAL at once: the engine answers
    // SQLITE_BUSY at once instead of waiting (its deadlock rule), so the switch is retried
    // within the busy time-out.
    const auto give_up = SteadyClock::now() + state.options.busy_timeout;
    while (sqlite3_exec(raw->db, R"sql(PRAGMA journal_mode = WAL;)sql", nullptr, nullptr, nullptr) !=
           SQLITE_OK) {
        if ((sqlite3_extended_errcode(raw->db) & 0xff) != SQLITE_BUSY || SteadyClock::now() >= give_up)
            raw->fail();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    raw->exec(R"sql(PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL;)sql");
    raw->exec(kConnectionCachePragmas);
    if (sqlite3_create_function_v2(raw->db, "velmora_fold", 1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   fold_function, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(raw->db, "velmora_order_time", 1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   order_time_function, nullptr, nullptr, nullptr) != SQLITE_OK)
        raw->fail();
    if (sqlite3_create_collation_v2(raw->db, text::kTurkishCollation, SQLITE_UTF8, nullptr, turkish_collation,
                                    nullptr) != SQLITE_OK)
        raw->fail();
    if (query_only) {
        raw->exec(R"sql(PRAGMA query_only = ON;)sql");
        raw->query_only = true;
    }
    raw->created = state.now();
    raw->idle_since = raw->created;
    return raw;
}

// The test of an idle connection before it is handed out: not left inside a
// transaction, or brought back out of one.
bool healthy(RawConnection& raw) {
    if (sqlite3_get_autocommit(raw.db) != 0) return true;
    sqlite3_exec(raw.db, R"sql(ROLLBACK)sql", nullptr, nullptr, nullptr);
    return sqlite3_get_autocommit(raw.db) != 0;
}

}  // namespace
}  // namespace detail

// ---- Statement ----

Statement::Statement(Statement&& other) noexcept
    : owner_(other.owner_),
      cached_(std::exchange(other.cached_, nullptr)),
      stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement::~Statement() {
    if (stmt_ == nullptr) return;
    if (cached_ == nullptr) {
        sqlite3_finalize(stmt_);
        return;
    }
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    owner_->give_back(*cached_);
}

void Statement::check(int rc) const {
    if (rc != SQLITE_OK) owner_->fail();
}

void Statement::bind_null(int index) { check(sqlite3_bind_null(stmt_, index)); }
void Statement::bind_int64(int index, std::int64_t value) { check(sqlite3_bind_int64(stmt_, index, value)); }
void Statement::bind_double(int index, double value) { check(sqlite3_bind_double(stmt_, index, value)); }
void Statement::bind_text(int index, std::string_view value) {
    check(sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}
void Statement::bind_blob(int index, std::string_view value) {
    check(sqlite3_bind_blob64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT));
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    const std::string message = sqlite3_errmsg(owner_->db);
    sqlite3_reset(stmt_);
    throw DriverError::from_sqlite(rc, message);
}

std::int64_t Statement::run() {
    while (step()) {
    }
    return sqlite3_changes64(owner_->db);
}

int Statement::column_index(std::string_view name) const {
    const int count = sqlite3_column_count(stmt_);
    for (int i = 0; i < count; ++i) {
        const char* column = sqlite3_column_name(stmt_, i);
        if (column != nullptr && name == column) return i;
    }
    throw Error(fmt::format("no column found for name: {}", name));
}

bool Statement::is_null(int index) const { return sqlite3_column_type(stmt_, index) == SQLITE_NULL; }
std::int64_t Statement::column_int64(int index) const { return sqlite3_column_int64(stmt_, index); }
double Statement::column_double(int index) const { return sqlite3_column_double(stmt_, index); }

std::string Statement::column_text(int index) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
    return std::string(bytes != nullptr ? bytes : "",
                       static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
}

std::optional<std::string> Statement::column_optional_text(int index) const {
    if (is_null(index)) return std::nullopt;
    return column_text(index);
}

std::string Statement::column_blob(int index) const {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, index));
    return std::string(bytes != nullptr ? bytes : "",
                       static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
}

// ---- Connection ----

Connection::Connection(std::shared_ptr<detail::PoolState> pool, std::unique_ptr<detail::RawConnection> raw)
    : pool_(std::move(pool)), raw_(std::move(raw)) {
    std::lock_guard lock(pool_->mutex);
    raw_->holder = std::this_thread::get_id();
    ++pool_->holders[raw_->holder];
}

Connection::Connection(Connection&& other) noexcept = default;

Connection& Connection::operator=(Connection&& other) noexcept {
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
    pool_->returned.notify_all();
    pool_.reset();
}

Statement Connection::prepare(std::string_view sql) {
    if (detail::CachedStatement* cached = raw_->take(sql)) return Statement(raw_.get(), cached, cached->stmt);
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(raw_->db, sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) raw_->fail();
    if (stmt == nullptr) throw Error("error returned from database: (code: 21) empty statement");
    // The statement is owned before the cache may throw while keeping it.
    Statement owned(raw_.get(), nullptr, stmt);
    owned.cached_ = raw_->add(sql, stmt);
    return owned;
}

void Connection::execute_batch(std::string_view sql) {
    const std::string text(sql);
    raw_->exec(text.c_str());
}

std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(raw_->db); }
sqlite3* Connection::raw() const { return raw_->db; }

// ---- Transaction ----

Transaction::Transaction(Connection& connection, TransactionMode mode, std::source_location where)
    : connection_(&connection) {
    begin(mode, where);
}

Transaction::Transaction(Connection&& connection, TransactionMode mode, std::source_location where)
    : owned_(std::move(connection)), connection_(&*owned_) {
    begin(mode, where);
}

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
    if (mode == TransactionMode::Immediate) write_transactions.push_back({connection_->raw(), where});
}

void Transaction::commit() {
    connection_->execute_batch(R"sql(COMMIT)sql");
    active_ = false;
    forget_write_transaction(connection_->raw());
}

void Transaction::rollback() {
    if (!active_) return;
    active_ = false;
    forget_write_transaction(connection_->raw());
    connection_->execute_batch(R"sql(ROLLBACK)sql");
}

// ---- Nested lease check ----

void refuse_nested_leases(bool on) { nested_leases_refused = on; }

void refuse_blocking_calls_in_write_transactions(bool on) {
    blocking_calls::install(&check_inside_write_transaction);
    blocking_calls_refused = on;
}

NestedLeasesAllowed::NestedLeasesAllowed() { ++nested_leases_allowed; }
NestedLeasesAllowed::~NestedLeasesAllowed() { --nested_leases_allowed; }

// ---- Pool ----

Connection Pool::acquire(std::source_location where) const {
    if (!state_) throw DriverError::pool_closed();
    auto& state = *state_;
    std::vector<std::unique_ptr<detail::RawConnection>> doomed;
    std::unique_lock lock(state.mutex);
    if (nested_leases_allowed == 0 && state.holders.count(std::this_thread::get_id()) != 0) {
        lock.unlock();
        constexpr std::string_view kLine =
            "a thread that holds a connection asked the same pool for another at";
        if (!nested_leases_refused) {
            log_once(where, kLine);
            lock.lock();
        } else {
            std::cerr << "velmora: " << kLine << " " << code_place(where) << "\n";
            throw Error("İç hata: bir işlem veritabanı bağlantısı tutarken ikinci bir bağlantı istedi.");
        }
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
        state_->open -= state_->idle.size();
        doomed.swap(state_->idle);
    }
    state_->returned.notify_all();
}

void Pool::set_query_only(bool on) const {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    state_->query_only = on;
    for (auto& raw : state_->idle) {
        if (raw->query_only == on) continue;
        raw->exec(on ? R"sql(PRAGMA query_only = ON;)sql" : R"sql(PRAGMA query_only = OFF;)sql");
        raw->query_only = on;
    }
}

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
    static const bool configured = [] {
        // SQLITE_MISUSE once the engine is initialised: its defaults stay.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
}

}  // namespace velmora::db
