/*
 * Keeps one registry per process of the rows that runs are working on, so a `running` row left
 * behind can be told from one still under way. A guard adds its entry when built and removes it
 * when destroyed. The search for interrupted rows leaves out those in a snapshot of the registry.
 * One mutex covers each access.
 */
#include "core/database/live_rows.hpp"

#include <fmt/format.h>

#include <mutex>
#include <set>
#include <utility>

namespace velmora::db {

namespace {

struct LiveRows {
    std::mutex mutex;
    // A multiset: two runs may register the same row while only one of them wins its claim.
    std::multiset<std::pair<std::string, std::int64_t>> rows;
};

LiveRows& live_rows() {
    static LiveRows live;
    return live;
}

// One key per table and database file, however the path was spelled.
std::string row_key(std::string_view table, const std::filesystem::path& database) {
    std::error_code error;
    // With an error code a failed look-up does not throw, and the path is used as given. Otherwise
    // `/data/./a.db` and `/data/a.db` give one key.
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(database, error);
    return std::string(table) + '\n' + (error ? database : canonical).string();
}

}  // namespace

LiveRow::LiveRow(std::string_view table, const std::filesystem::path& database, std::int64_t id)
    : key_(row_key(table, database)), id_(id) {
    LiveRows& registry = live_rows();
    std::lock_guard lock(registry.mutex);
    registry.rows.emplace(key_, id_);
}

LiveRow::~LiveRow() {
    LiveRows& registry = live_rows();
    std::lock_guard lock(registry.mutex);
    // Erasing by iterator removes one entry; erasing by value would also drop an equal one that
    // another run holds.
    const auto found = registry.rows.find({key_, id_});
    if (found != registry.rows.end()) registry.rows.erase(found);
}

std::set<std::int64_t> live_row_ids(std::string_view table, const std::filesystem::path& database) {
    std::set<std::int64_t> live;
    const std::string key = row_key(table, database);
    LiveRows& registry = live_rows();
    std::lock_guard lock(registry.mutex);
    for (const auto& [row_table, id] : registry.rows)
        if (row_table == key) live.insert(id);
    return live;
}

std::vector<std::int64_t> interrupted_row_ids(const Pool& pool, std::string_view table) {
    // A copy, so the registry's mutex is free before the wait for a lease.
    const std::set<std::int64_t> live = live_row_ids(table, pool.path());
    Connection connection = pool.acquire();
    Statement stmt =
        connection.prepare(fmt::format(R"sql(SELECT id FROM {} WHERE status = 'running')sql", table));
    std::vector<std::int64_t> ids;
    while (stmt.step())
        if (!live.contains(stmt.column_int64(0))) ids.push_back(stmt.column_int64(0));
    return ids;
}

}  // namespace velmora::db
