#pragma once
// What the shell needs of the native side: the setup hook and the command router, behind
// a small interface so that the GTK code does not depend on the state's types.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "lib/command_answer.hpp"
#include "records/command_args.hpp"

namespace velmora::shell {

//! Sends an event with its JSON payload to the page; may be called from any thread.
using EventEmitter = std::function<void(std::string_view name, std::string payload_json)>;

//! The started native side.
class CommandHost {
public:
    virtual ~CommandHost() = default;
    //! Hands a call to the router, which answers it exactly once through `respond` (also
    //! "Command {} not found" for an unknown name).
    virtual void dispatch(std::string name, CommandPayload payload, CommandResponder respond) = 0;
};

//! The setup hook: resolves and creates the application-data directory, runs the
//! registry start-up and builds the application state. Throws with the failure's text.
std::unique_ptr<CommandHost> start_command_host(EventEmitter events);

}  // namespace velmora::shell
