#pragma once
// The `velmora` URI scheme: embedded interface files and command calls.

#include <webkit2/webkit2.h>

#include "shell/command_host.hpp"

namespace velmora::shell {

//! Registers the scheme on `context` as secure and CORS-enabled. Requests for files are
//! answered from the embedded table; POST /ipc/<command> goes to `host`, which must be set
//! (with `set_command_host`) before the main loop runs.
void register_velmora_scheme(WebKitWebContext* context);

//! The router that command calls are handed to.
void set_command_host(CommandHost* host);

}  // namespace velmora::shell
