#pragma once
// The shell's developer trace on stderr, switched on with VELMORA_SHELL_TRACE=1: command
// names and outcomes, the web process's ends and the render choice. Never a value.

#include <string_view>

namespace velmora::shell {

//! True when VELMORA_SHELL_TRACE is "1" (read once, at the first call).
bool trace_enabled();

//! Writes `line` and a newline to stderr when the trace is on.
void trace_line(std::string_view line);

}  // namespace velmora::shell
