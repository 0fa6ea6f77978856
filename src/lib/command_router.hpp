#pragma once
// The command router: matches a call's name in the command table and runs the command's
// entry as a task on the worker pool, answering the call exactly once.
//
//   CommandRouter router({state, events, pool, restart});
//   router.dispatch("list_profiles", CommandPayload::json("{}"), [](CommandAnswer a) { ... });

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "lib/command_answer.hpp"
#include "platform/folder_opener.hpp"
#include "records/command_args.hpp"

namespace velmora {

class AppState;
class EventSink;
class TaskPool;

//! Re-executes the process; returns only by throwing `velmora::Error` when it cannot.
using RestartFunction = std::function<void()>;

//! What the transports hand the router once: the one application state, the sink of
//! progress events, the worker pool, the way to restart and the way to show a folder
//! (the system's file manager unless the host records it instead).
struct CommandServices {
    AppState& state;
    EventSink& events;
    TaskPool& pool;
    RestartFunction restart;
    FolderOpener open_folder = system_folder_opener();
};

//! One running call as its entry sees it.
struct CommandCall {
    AppState& state;
    EventSink& events;
    const RestartFunction& restart;
    const CommandArgs& args;
    const FolderOpener& open_folder;
};

//! A command entry: reads its arguments from `call.args` in catalogue order, calls the
//! body and answers the result's JSON text. Every failure is thrown (`velmora::Error`
//! with the exact text); the router turns it into the error answer.
using CommandEntry = std::string (*)(const CommandCall& call);

//! How the router runs an entry.
enum class CommandMode {
    Task,         // on a worker of the pool; the router returns at once
    Synchronous,  // on the calling thread (`restart_app`)
};

//! One row of the command table.
struct CommandRoute {
    std::string_view name;
    CommandEntry entry;
    CommandMode mode = CommandMode::Task;
};

//! Text of a call whose name matches no registered command.
std::string command_not_found_text(std::string_view command);

//! Text answered when something other than `velmora::Error` escapes a command.
std::string unexpected_failure_text(const std::exception* cause);

class CommandRouter {
public:
    //! Routes over `table` (the program's table unless a test gives its own), which must
    //! outlive the router and its tasks. Throws std::logic_error on a name that occurs twice.
    explicit CommandRouter(CommandServices services, std::span<const CommandRoute> table);
    explicit CommandRouter(CommandServices services);

    //! Hands the call to its entry and answers through `respond` exactly once. Answers
    //! true when a command took the call; false when the name (exact, case-sensitive)
    //! matches none, in which case the call has already been answered with
    //! "Command {} not found".
    bool dispatch(std::string_view command, CommandPayload payload, CommandResponder respond) const;

    //! Whether `command` is a registered name.
    bool has(std::string_view command) const { return routes_.contains(command); }

private:
    CommandServices services_;
    std::unordered_map<std::string_view, const CommandRoute*> routes_;
};

}  // namespace velmora
