#pragma once
// `restart_app`: replaces the running process with a fresh start of the same program.

#include <string>
#include <vector>

#include "lib/command_router.hpp"

namespace velmora {

//! The program's own executable file as the kernel sees it.
inline constexpr const char* kSelfExecutable = "/proc/self/exe";

//! The arguments the process was started with, the program name first.
std::vector<std::string> current_arguments();

//! Replaces the process with `executable` started with `arguments` (the first is the
//! program name) and the current environment. Descriptors above the standard streams are
//! marked close-on-exec first, so listening sockets and database files stay behind.
//! Returns only by throwing velmora::Error with the system's text (the interface shows it
//! behind "Uygulama yeniden başlatılamadı: "); the process then keeps running.
[[noreturn]] void reexec(const std::string& executable, const std::vector<std::string>& arguments);

//! The restart of `restart_app`: re-executes `executable` with the current arguments.
RestartFunction make_restart(std::string executable = kSelfExecutable);

}  // namespace velmora
