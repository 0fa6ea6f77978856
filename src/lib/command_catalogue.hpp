#pragma once
// Every command name the interface may call, registered or not yet. The command table
// registers a name only once its body exists; every other catalogue name answers
// "Command {} not found" like an unknown one.

#include <span>
#include <string_view>

namespace velmora {

//! The 124 names of the command catalogue, grouped by the area that owns them.
std::span<const std::string_view> command_catalogue();

}  // namespace velmora
