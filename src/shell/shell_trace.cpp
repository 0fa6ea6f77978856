/*
 * Writes trace lines to stderr behind a switch that is read once and then kept.
 */
#include "shell/shell_trace.hpp"

#include <cstdio>
#include <cstdlib>

namespace velmora::shell {

bool trace_enabled() {
    static const bool enabled = [] {
        const char* value = std::getenv("VELMORA_SHELL_TRACE");
        return value != nullptr && std::string_view(value) == "1";
    }();
    return enabled;
}

void trace_line(std::string_view line) {
    if (!trace_enabled()) return;
    // The precision bounds the output, since a view need not end in a null byte.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
}

}  // namespace velmora::shell
