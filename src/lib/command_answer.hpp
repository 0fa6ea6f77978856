#pragma once
// The answer of one command call, and its wire form on the /ipc/ route.

#include <functional>
#include <string>

namespace velmora {

//! One call's answer: on success `text` is the JSON text of the result; on failure it is
//! the error text the interface shows unchanged.
struct CommandAnswer {
    bool ok = false;
    std::string text;

    static CommandAnswer success(std::string json) { return {true, std::move(json)}; }
    static CommandAnswer failure(std::string error) { return {false, std::move(error)}; }
};

//! Receives the call's one answer; may be called from any worker thread.
using CommandResponder = std::function<void(CommandAnswer)>;

//! The body of the HTTP 200 answer: {"ok":true,"value":<json>} or {"ok":false,"error":"<text>"}.
std::string answer_envelope(const CommandAnswer& answer);

}  // namespace velmora
