/*
 * Builds the started native side behind the CommandHost interface and forwards calls to its
 * router. start_command_host resolves the data directory and runs the start-up first, so a failure
 * there throws before a host exists; the finished state then moves into the host. Progress events
 * leave through the emitter wrapped in the sink.
 */
#include "shell/command_host.hpp"

#include "core/app_state.hpp"
#include "core/event_sink.hpp"
#include "lib/command_router.hpp"
#include "lib/restart.hpp"
#include "lib/startup.hpp"
#include "platform/runtime.hpp"

namespace velmora::shell {

namespace {

// Progress events of running commands, handed to the web view.
class WindowEventSink final : public EventSink {
public:
    explicit WindowEventSink(EventEmitter emit) : emit_(std::move(emit)) {}
    void emit(std::string_view event, std::string payload_json) override {
        emit_(event, std::move(payload_json));
    }

private:
    EventEmitter emit_;
};

// The application state, the worker pool that runs every command task and the router.
class CoreCommandHost final : public CommandHost {
public:
    CoreCommandHost(std::unique_ptr<AppState> state, EventEmitter events)
        : state_(std::move(state)),
          events_(std::move(events)),
          router_(CommandServices{*state_, events_, pool_, make_restart()}) {}

    void dispatch(std::string name, CommandPayload payload, CommandResponder respond) override {
        router_.dispatch(name, std::move(payload), std::move(respond));
    }

private:
    // Declaration order matters: router_ is initialised from the three members above it, and
    // reverse destruction takes down the router, then the pool, while events_ and state_ still
    // exist.
    std::unique_ptr<AppState> state_;
    WindowEventSink events_;
    TaskPool pool_;
    CommandRouter router_;
};

}  // namespace

std::unique_ptr<CommandHost> start_command_host(EventEmitter events) {
    std::unique_ptr<AppState> state = start_up(resolve_app_data_dir());
    return std::make_unique<CoreCommandHost>(std::move(state), std::move(events));
}

}  // namespace velmora::shell
