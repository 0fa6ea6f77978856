#include "core/marketplaces/key_answers.hpp"

namespace velmora::marketplace {

namespace {

thread_local KeyAnswerWatch* innermost_watch = nullptr;

}  // namespace

KeyAnswerWatch::KeyAnswerWatch() : outer_(innermost_watch) { innermost_watch = this; }

KeyAnswerWatch::~KeyAnswerWatch() { innermost_watch = outer_; }

void KeyAnswerWatch::note(long status) {
    if (status == 401)
        last_ = KeyAnswer::refused;
    else if (status >= 200 && status <= 299)
        last_ = KeyAnswer::accepted;
    if (outer_) outer_->note(status);
}

void note_key_answer(long status) {
    if (innermost_watch) innermost_watch->note(status);
}

}  // namespace velmora::marketplace
