#include "commands/app_version.hpp"
#include "commands/health.hpp"
#include "lib/entries/entries.hpp"
#include "records/json_writer.hpp"

namespace velmora::entries {

std::string health_check(const CommandCall&) { return write_json(velmora::health_check()); }

// Runs on the calling thread; on success the process is replaced and nothing answers.
std::string restart_app(const CommandCall& call) {
    call.restart();
    return "null";
}

std::string check_central_app_version(const CommandCall& call) {
    return write_json(velmora::check_app_version(call.state));
}

}  // namespace velmora::entries
