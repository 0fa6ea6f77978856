#pragma once
// The profiles overview: every registry profile with the product and active-marketplace
// counts of its own database file, the active profile and the running database path.

#include <filesystem>

#include "core/database/connection.hpp"
#include "records/profile_records.hpp"

namespace velmora {

//! Builds the overview; only the registry query can fail it. Each profile database is
//! opened by itself, without migrations, and closed before the next one.
ProfilesOverview build_profiles_overview(const db::Pool& registry,
                                         const std::filesystem::path& active_database_path);

}  // namespace velmora
