/*
 * Decodes readiness requests from a CommandCall, runs the matching command on the call's state and
 * returns its result as JSON text, letting exceptions from the steps pass to the caller.
 */
#include "commands/readiness/readiness_commands.hpp"
#include "lib/entries/entries.hpp"
#include "records/json_writer.hpp"

namespace velmora::entries {

std::string list_product_readiness(const CommandCall& call) {
    const auto request = call.args.request<ListProductReadinessRequest>();
    return write_json(velmora::list_product_readiness(call.state, request));
}

std::string check_product_readiness(const CommandCall& call) {
    const auto request = call.args.request<CheckProductReadinessRequest>();
    return write_json(velmora::check_product_readiness(call.state, request));
}

}  // namespace velmora::entries
