#pragma once
// What the marketplaces said of the account whose calls run on this thread: of its
// credentials, and how long it must be left alone. Every exchange tells the watches alive
// on its thread the status it was answered with; a road opens a watch around the calls it
// makes for one account (watch_account_key) and keeps what it saw.

#include <cstdint>
#include <optional>

namespace velmora::marketplace {

//! What the answers said of the key: nothing yet, a 2xx (taken) or a 401 (refused).
enum class KeyAnswer { none, accepted, refused };

//! The answers of this thread from its construction to its end; a watch opened inside
//! another sees the same answers. Lives on one thread, on the stack.
class KeyAnswerWatch {
public:
    KeyAnswerWatch();
    ~KeyAnswerWatch();
    KeyAnswerWatch(const KeyAnswerWatch&) = delete;
    KeyAnswerWatch& operator=(const KeyAnswerWatch&) = delete;

    //! The last answer that said something of the key.
    KeyAnswer last() const { return last_; }
    //! The longest wait a 429 or 503 asked for by its Retry-After, in seconds.
    std::optional<std::int64_t> hold_seconds() const { return hold_seconds_; }
    //! Takes one answer's status into account; others than 2xx and 401 say nothing of
    //! the key, and only a 429 or 503 with a wait asks to hold the account.
    void note(long status, std::optional<std::int64_t> retry_after_seconds);

private:
    KeyAnswer last_ = KeyAnswer::none;
    std::optional<std::int64_t> hold_seconds_;
    KeyAnswerWatch* outer_;
};

//! Tells every watch of this thread the status an answer came with, and the wait its
//! Retry-After asked for (seconds, when it read).
void note_key_answer(long status, std::optional<std::int64_t> retry_after_seconds = std::nullopt);

}  // namespace velmora::marketplace
