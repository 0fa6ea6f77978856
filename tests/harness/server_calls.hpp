#pragma once
// Command calls to a running test server over loopback, for the tests that start one.

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "harness/server_process.hpp"

namespace velmora::testing {

//! The server's whole answer, or {"transport": <what failed>} when none came.
inline nlohmann::json call(const ServerProcess& server, const std::string& command,
                           const nlohmann::json& args) {
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(60, 0);
    auto res = client.Post(("/ipc/" + command).c_str(), {{"X-Velmora-Token", server.token()}}, args.dump(),
                           "application/json");
    if (!res) return nlohmann::json{{"transport", httplib::to_string(res.error())}};
    return nlohmann::json::parse(res->body);
}

//! The value of a successful answer; a failure fails the test.
inline nlohmann::json value(const ServerProcess& server, const std::string& command,
                            const nlohmann::json& args = nlohmann::json::object()) {
    const nlohmann::json answer = call(server, command, args);
    EXPECT_EQ(answer.value("ok", false), true) << command << ": " << answer.dump();
    return answer.value("value", nlohmann::json());
}

//! The profile of the overview with that name.
inline std::optional<nlohmann::json> profile_named(const nlohmann::json& overview, const std::string& name) {
    for (const nlohmann::json& profile : overview.at("profiles"))
        if (profile["name"] == name) return profile;
    return std::nullopt;
}

}  // namespace velmora::testing
