#include "commands/jobs/job_runs.hpp"
#include "lib/entries/entries.hpp"
#include "records/json_writer.hpp"

namespace velmora::entries {

std::string run_next_job(const CommandCall& call) { return write_json(velmora::run_next_job(call.state)); }

std::string run_due_jobs(const CommandCall& call) {
    const std::optional<std::int64_t> limit = call.args.optional_i64("limit");
    return write_json(velmora::run_due_jobs(call.state, limit));
}

}  // namespace velmora::entries
