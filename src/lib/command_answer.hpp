#pragma once
// The answer of one command call, and its wire form on the /ipc/ route.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace velmora {

//! One call's answer: on success `text` is the JSON text of the result; on failure it is
//! the error text the interface shows unchanged.
struct CommandAnswer {
    bool ok = false;
    std::string text;

    static CommandAnswer success(std::string json) { return {true, std::move(json)}; }
    static CommandAnswer failure(std::string error) { return {false, std::move(error)}; }
};

//! The largest request body a transport reads for one call (256 MiB); a larger one is
//! refused with kCommandBodyTooLarge before it is read.
inline constexpr std::size_t kMaxCommandBodyBytes = std::size_t{256} << 20;
inline constexpr std::string_view kCommandBodyTooLarge =
    "Komut argümanları 256 MiB sınırını aşıyor; istek okunmadı.";

//! Receives the call's one answer; may be called from any worker thread.
using CommandResponder = std::function<void(CommandAnswer)>;

//! The body of the HTTP 200 answer: {"ok":true,"value":<json>} or {"ok":false,"error":"<text>"}.
std::string answer_envelope(const CommandAnswer& answer);

}  // namespace velmora
