#pragma once
// What the marketplaces said of the credentials sent on this thread. Every exchange tells
// the watches alive on its thread the status it was answered with; a road opens a watch
// around the calls it makes for one account (watch_account_key) and keeps what it saw.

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
    //! Takes one answer's status into account; others than 2xx and 401 say nothing.
    void note(long status);

private:
    KeyAnswer last_ = KeyAnswer::none;
    KeyAnswerWatch* outer_;
};

//! Tells every watch of this thread the status an answer came with.
void note_key_answer(long status);

}  // namespace velmora::marketplace
