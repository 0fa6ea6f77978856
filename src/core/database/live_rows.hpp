#pragma once
// Rows with a `running` status that a run of this process is working on (an import
// batch, a claimed job). Opening a profile fails the `running` rows no run holds: a
// process that ended during their run left them behind.

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/connection.hpp"

namespace velmora::db {

//! Registers a row of `table` in `database` as under way for as long as the guard lives.
class LiveRow {
public:
    LiveRow(std::string_view table, const std::filesystem::path& database, std::int64_t id);
    ~LiveRow();
    LiveRow(const LiveRow&) = delete;
    LiveRow& operator=(const LiveRow&) = delete;

private:
    std::string key_;
    std::int64_t id_;
};

//! Ids of the rows that live runs of this process hold under `table` (a name fixed in
//! code, or another key a claim registers under) in the database at `database`.
std::set<std::int64_t> live_row_ids(std::string_view table, const std::filesystem::path& database);

//! Ids of the rows of `table` (a name fixed in code) whose status is `running` and that
//! no live run holds.
std::vector<std::int64_t> interrupted_row_ids(const Pool& pool, std::string_view table);

}  // namespace velmora::db
