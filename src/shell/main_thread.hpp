#pragma once
// Hands work to the GTK main thread. Work posted from any thread runs in the order it
// was posted, so the events of a command reach the page before its answer.

#include <functional>

namespace velmora::shell {

//! Runs `work` on the main loop's thread at default priority.
void post_to_main(std::function<void()> work);

}  // namespace velmora::shell
