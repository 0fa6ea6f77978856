#pragma once
// A real application state on a fresh data folder, a worker pool and a way to wait for
// one call's answer.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "core/app_state.hpp"
#include "core/event_sink.hpp"
#include "lib/command_router.hpp"
#include "lib/startup.hpp"
#include "platform/runtime.hpp"
#include "support/temp_folder.hpp"

namespace velmora::testing {

//! The answer of one dispatched call and whether a command took it.
struct Dispatched {
    bool taken = false;
    CommandAnswer answer;
};

class RouterFixture : public ::testing::Test {
protected:
    void SetUp() override { state_ = start_up(folder_ / "data"); }

    //! Dispatches through `router` and waits for the one answer.
    static Dispatched call(const CommandRouter& router, std::string_view command,
                           CommandPayload payload = CommandPayload::json("{}")) {
        auto answered = std::make_shared<std::promise<CommandAnswer>>();
        auto future = answered->get_future();
        Dispatched out;
        out.taken = router.dispatch(command, std::move(payload), [answered](CommandAnswer answer) {
            answered->set_value(std::move(answer));
        });
        if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            ADD_FAILURE() << command << " was not answered";
            return out;
        }
        out.answer = future.get();
        return out;
    }

    //! The folders are recorded, never shown.
    CommandServices services(RestartFunction restart = [] {}) {
        return CommandServices{*state_, events_, pool_, std::move(restart),
                               [opened = opened_](const std::string& uri) { opened->push_back(uri); }};
    }

    TempFolder folder_;
    std::unique_ptr<AppState> state_;
    NullEventSink events_;
    //! The addresses `open_folder` was handed, in order.
    std::shared_ptr<std::vector<std::string>> opened_ = std::make_shared<std::vector<std::string>>();
    TaskPool pool_{4};
};

}  // namespace velmora::testing
