#pragma once
// The profiles overview: every registry profile with the product and active-marketplace
// counts of its own database file, the active profile and the running database path.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/database/connection.hpp"
#include "records/profile_records.hpp"

namespace velmora {

//! The products of the profile database at `database` (opened by itself, never
//! created); none when it cannot be read.
std::optional<std::int64_t> count_profile_products(const std::filesystem::path& database);

//! None when the SQLite file at `database` is missing or readable; else the engine's
//! text of why it cannot be opened.
std::optional<std::string> database_file_problem(const std::filesystem::path& database);

//! True when the SQLite file at `database` records a migration newer than every one
//! this program knows (written by a newer version).
bool is_newer_profile_database(const std::filesystem::path& database);

//! Builds the overview; only the registry query can fail it. Each profile database (the
//! one in this data folder's `profiles_dir`) is opened by itself, without migrations,
//! and closed before the next one.
ProfilesOverview build_profiles_overview(const db::Pool& registry, const std::filesystem::path& profiles_dir,
                                         const std::filesystem::path& active_database_path);

}  // namespace velmora
