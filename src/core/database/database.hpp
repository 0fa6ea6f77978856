#pragma once
// Opening a profile database for use: its pool, brought to the current schema.

#include <filesystem>

#include "core/database/connection.hpp"
#include "core/database/migrations.hpp"

namespace velmora::db {

//! Opens the profile database at `path` (created when missing, its folder not) and
//! applies every pending migration. Throws DatabaseError: `Database` when the pool
//! cannot be opened, `Migration` when the run fails (the pool is then released).
Pool open_profile_database(const std::filesystem::path& path, const PoolOptions& options = {});

}  // namespace velmora::db
