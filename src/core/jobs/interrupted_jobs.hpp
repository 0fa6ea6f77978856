#pragma once
// Jobs left `running` by a process that ended during their run: never claimed again,
// they would hold their source's scheduled checks for good. Opening a profile marks them
// failed, so the user can retry them.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "core/database/connection.hpp"
#include "core/database/live_rows.hpp"

namespace velmora::jobs {

//! Error text of a job that was `running` when its profile was opened.
inline constexpr std::string_view kInterruptedJobMessage =
    "Job yarıda kesildi (uygulama kapandı veya çöktü). Tekrar denemek için kuyruğa alabilirsiniz.";

//! Marks every `running` job of the database failed with `kInterruptedJobMessage`,
//! except jobs whose run is under way in this process. Best effort: errors are
//! swallowed, so opening a profile never fails for it. Answers the jobs marked.
std::int64_t mend_interrupted_jobs(const db::Pool& pool) noexcept;

//! Registers a claimed job as running in this process for as long as the guard lives.
class LiveJob : public db::LiveRow {
public:
    LiveJob(const std::filesystem::path& database, std::int64_t job_id) : LiveRow("jobs", database, job_id) {}
};

}  // namespace velmora::jobs
