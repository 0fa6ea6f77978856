#pragma once
// A job claimed by this process: while its run is under way, opening its profile again
// does not take it for interrupted (see core/database/interrupted_runs.hpp).

#include <cstdint>
#include <filesystem>

#include "core/database/live_rows.hpp"

namespace velmora::jobs {

//! Registers a claimed job as running in this process for as long as the guard lives.
class LiveJob : public db::LiveRow {
public:
    LiveJob(const std::filesystem::path& database, std::int64_t job_id) : LiveRow("jobs", database, job_id) {}
};

}  // namespace velmora::jobs
