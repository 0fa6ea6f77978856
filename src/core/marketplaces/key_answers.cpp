/*
 * Keeps the live watches of a thread as a linked stack: construction pushes, destruction restores
 * the outer one, so watches must end in reverse order. An answer enters at the innermost and is
 * passed outwards.
 */
#include "core/marketplaces/key_answers.hpp"

#include <algorithm>

namespace velmora::marketplace {

namespace {

thread_local KeyAnswerWatch* innermost_watch = nullptr;

}  // namespace

KeyAnswerWatch::KeyAnswerWatch() : outer_(innermost_watch) { innermost_watch = this; }

KeyAnswerWatch::~KeyAnswerWatch() { innermost_watch = outer_; }

void KeyAnswerWatch::note(long status, std::optional<std::int64_t> retry_after_seconds) {
    // Other statuses leave last_ alone: 401 followed by 500 still reads refused.
    if (status == 401)
        last_ = KeyAnswer::refused;
    else if (status >= 200 && status <= 299)
        last_ = KeyAnswer::accepted;
    // Waits of 30 and then 10 seconds keep 30.
    if ((status == 429 || status == 503) && retry_after_seconds)
        hold_seconds_ = std::max(hold_seconds_.value_or(0), *retry_after_seconds);
    if (outer_) outer_->note(status, retry_after_seconds);
}

void note_key_answer(long status, std::optional<std::int64_t> retry_after_seconds) {
    if (innermost_watch) innermost_watch->note(status, retry_after_seconds);
}

}  // namespace velmora::marketplace
