/*
 * Finds a command by name and turns its run into one answer. The constructor indexes the command
 * table, and dispatch looks the name up and runs the entry either on the calling thread or as a
 * pool task. Both ways go through run_entry, which converts exceptions into failure answers, and
 * then through deliver, which passes the answer to the responder. The index holds views and
 * pointers into the table and copies no row, so the table has to stay in place as long as the
 * router or one of its tasks lives.
 */
#include "lib/command_router.hpp"

#include <fmt/format.h>

#include <memory>
#include <stdexcept>

#include "lib/command_table.hpp"
#include "platform/error.hpp"
#include "platform/runtime.hpp"

namespace velmora {

namespace {

//! Runs one entry and turns its outcome, whatever it is, into the call's answer.
CommandAnswer run_entry(const CommandServices& services, const CommandRoute& route, const std::string& name,
                        CommandPayload payload) {
    // The arguments are built inside the try block, so a payload that cannot be read becomes a
    // failure answer just like an error in the command itself.
    try {
        CommandArgs args(name, std::move(payload));
        CommandCall call{services.state, services.events, services.restart, args, services.open_folder};
        // The call holds references to the services and to the local args, so an entry must not
        // keep it beyond its return.
        return CommandAnswer::success(route.entry(call));
    } catch (const Error& e) {
        // This handler stands first so that the text of an Error reaches the interface unchanged;
        // the handlers below it wrap their cause in the general failure text.
        return CommandAnswer::failure(e.what());
    } catch (const std::exception& e) {
        return CommandAnswer::failure(unexpected_failure_text(&e));
    } catch (...) {
        return CommandAnswer::failure(unexpected_failure_text(nullptr));
    }
}

//! Hands the answer over; a responder that throws must not take the worker down.
void deliver(const CommandResponder& respond, CommandAnswer answer) noexcept {
    // The function is noexcept, so an exception that got past this block would end the process. A
    // failed hand-over is dropped, and the answer is not sent a second time.
    try {
        respond(std::move(answer));
    } catch (...) {
    }
}

}  // namespace

std::string command_not_found_text(std::string_view command) {
    return fmt::format("Command {} not found", command);
}

std::string unexpected_failure_text(const std::exception* cause) {
    // A cause with no usable text, either a null or an empty one, gets the plain sentence below
    // instead of a dangling colon. A cause of "disk full" gives "Komut beklenmeyen bir iç hatayla
    // sona erdi: disk full".
    if (cause != nullptr && cause->what() != nullptr && *cause->what() != '\0') {
        return fmt::format("Komut beklenmeyen bir iç hatayla sona erdi: {}", cause->what());
    }
    return "Komut beklenmeyen bir iç hatayla sona erdi.";
}

CommandRouter::CommandRouter(CommandServices services)
    : CommandRouter(std::move(services), command_table()) {}

CommandRouter::CommandRouter(CommandServices services, std::span<const CommandRoute> table)
    : services_(std::move(services)) {
    routes_.reserve(table.size());
    for (const auto& route : table) {
        // emplace keeps the first row when a name is already present, so without this check the
        // second entry would silently never run. The throw comes from the constructor, so no
        // router exists over such a table.
        if (!routes_.emplace(route.name, &route).second) {
            throw std::logic_error(fmt::format("command {} is registered twice", route.name));
        }
    }
}

bool CommandRouter::dispatch(std::string_view command, CommandPayload payload,
                             CommandResponder respond) const {
    auto found = routes_.find(command);
    if (found == routes_.end()) {
        // Answered on the calling thread, before dispatch returns, without using the pool.
        deliver(respond, CommandAnswer::failure(command_not_found_text(command)));
        return false;
    }
    const CommandRoute& route = *found->second;
    // In this mode the responder has already been called when dispatch returns, and the calling
    // thread is held for as long as the entry runs.
    if (route.mode == CommandMode::Synchronous) {
        deliver(respond, run_entry(services_, route, std::string(command), std::move(payload)));
        return true;
    }

    // The task owns its copies; the responder is shared so the one answer survives
    // whichever way the task ends.
    auto shared_respond = std::make_shared<CommandResponder>(std::move(respond));
    // The name is copied because the caller's view may end with the call, and the services are
    // copied so that the task does not depend on the router object; the references inside them
    // still point to the same state, events and pool. The route is captured by reference and
    // relies on the table outliving the task. The lambda is mutable so that it can move its
    // payload into the entry.
    bool posted = services_.pool.post([services = services_, &route, name = std::string(command),
                                       payload = std::move(payload), shared_respond]() mutable {
        deliver(*shared_respond, run_entry(services, route, name, std::move(payload)));
    });
    // A refused task will not run its lambda, so the answer has to be given here. This is why the
    // responder is shared and not moved into the lambda alone.
    if (!posted) {
        deliver(*shared_respond, CommandAnswer::failure("Uygulama kapanıyor; komut çalıştırılamadı."));
    }
    // Also true when the pool refused the task: the result says that the name was known, not that
    // the command ran or succeeded.
    return true;
}

}  // namespace velmora
