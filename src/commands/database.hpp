#pragma once
// Body of `database_status`.

#include "core/app_state.hpp"
#include "records/profile_records.hpp"

namespace velmora {

//! `database_status`: engine, journal mode and paths of the active profile's database,
//! with its supplier count.
DatabaseStatus database_status(AppState& state);

}  // namespace velmora
