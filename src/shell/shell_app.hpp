#pragma once
// The process start-up of the window build.

namespace velmora::shell {

//! Builds the configuration, creates the window `main` with its web view, runs the setup
//! hook and then the GTK main loop until the window closes or SIGTERM/SIGINT arrives.
//! Answers the exit status.
int run(int argc, char** argv);

}  // namespace velmora::shell
