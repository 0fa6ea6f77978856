/*
 * Prepares, runs and reads SQL statements, reusing compiled ones through a cache on each
 * connection. Preparing first looks for an idle cached statement and compiles the text only on a
 * miss, then offers the result to the cache. The destructor of a statement gives a cached one
 * back, or finalizes one the cache did not keep. A statement holds a plain pointer to its
 * connection, so it must not outlive it.
 */
#include <fmt/format.h>

#include <utility>

#include "core/database/pool_internals.hpp"

namespace velmora::db {

namespace detail {

// A statement in use stays in the cache, marked, so that taking and giving it back costs
// one look-up and no allocation.
CachedStatement* RawConnection::take(std::string_view sql) {
    const auto found = cache.find(sql);
    if (found == cache.end() || found->second->in_use) return nullptr;
    found->second->in_use = true;
    return found->second;
}

CachedStatement* RawConnection::add(std::string_view sql, sqlite3_stmt* stmt) {
    // A text can be cached already here when its statement is in use: the second copy then stays
    // outside the cache and belongs to the caller.
    if (cache_capacity == 0 || cache.count(sql) != 0) return nullptr;
    CachedStatement& entry = statements.emplace_front(CachedStatement{std::string(sql), stmt, true, 0});
    try {
        // The key is a view into the entry's own text, not the caller's, which may be gone by the
        // next look-up.
        cache.emplace(std::string_view(entry.sql), &entry);
    } catch (...) {
        // Only the entry goes; the caller still owns the compiled statement and finalizes it.
        statements.pop_front();
        throw;
    }
    // With capacity 2, A given back at count 5, B at 8 and C just added, A is dropped. If A and B
    // are both in use, nothing can go and the cache stays at 3 until a later add trims it.
    while (statements.size() > cache_capacity) {
        auto oldest = statements.end();
        for (auto it = statements.begin(); it != statements.end(); ++it) {
            if (!it->in_use && (oldest == statements.end() || it->returned < oldest->returned)) oldest = it;
        }
        if (oldest == statements.end()) break;
        // The key views the entry's text, so it must leave the map before the entry is destroyed.
        cache.erase(std::string_view(oldest->sql));
        sqlite3_finalize(oldest->stmt);
        statements.erase(oldest);
    }
    return &entry;
}

void RawConnection::give_back(CachedStatement& entry) {
    entry.in_use = false;
    entry.returned = ++returns;
}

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
    // The reset ends a run left partway, which could otherwise keep a read transaction open; it
    // does not clear bindings, so the next user would inherit the old values without the second
    // call.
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
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the view need not outlive
    // it.
    check(sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}
void Statement::bind_blob(int index, std::string_view value) {
    check(sqlite3_bind_blob64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT));
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Copied before the reset, which may change the connection's message.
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
    // The text is fetched before its size, as the fetch may convert the value and so change its
    // byte count. NULL gives a null pointer and size 0, hence an empty string.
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

Statement Connection::prepare(std::string_view sql) {
    if (detail::CachedStatement* cached = raw_->take(sql)) return Statement(raw_.get(), cached, cached->stmt);
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(raw_->db, sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) raw_->fail();
    if (stmt == nullptr) throw Error("error returned from database: (code: 21) empty statement");
    // The statement is owned before the cache may throw while keeping it.
    Statement owned(raw_.get(), nullptr, stmt);
    // Null here leaves the statement uncached, and its destructor finalizes it.
    owned.cached_ = raw_->add(sql, stmt);
    return owned;
}

}  // namespace velmora::db
