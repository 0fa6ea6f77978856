#pragma once
// The one table of command names with their entries.

#include <span>

#include "lib/command_router.hpp"

namespace velmora {

//! Every registered command, each name once. A catalogue name is here only once its
//! body exists.
std::span<const CommandRoute> command_table();

}  // namespace velmora
