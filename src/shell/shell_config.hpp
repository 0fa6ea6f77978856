#pragma once
// The shell's configuration: the identity of the program and the settings of its one
// window `main`, fixed when the program is built.

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::shell {

//! The window icon decoded to RGBA pixels (4 bytes a pixel, rows without padding).
struct WindowIcon {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

//! Everything the shell needs to create the window and its web view.
struct ShellConfig {
    std::string product_name;
    std::string version;
    std::string application_id;
    std::string window_label;
    std::string title;
    //! The start page on the embedded origin.
    std::string start_url;
    int width = 0;
    int height = 0;
    int min_width = 0;
    int min_height = 0;
    WindowIcon icon;
};

//! The configuration of this program. Throws when a built-in value is malformed.
ShellConfig build_shell_config();

//! Builds the configuration on its own thread with an 8 MiB stack and waits for it. Stops
//! the process with "unable to create thread with 8MiB stack" when the thread cannot be
//! created, and with exit status 101 when building fails on that thread.
ShellConfig build_shell_config_on_thread();

}  // namespace velmora::shell
