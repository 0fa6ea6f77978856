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

//! Opens a profile database to work in: open_profile_database, then the import batches
//! and jobs a crash left `running` are failed (see interrupted_runs.hpp). Throws as
//! open_profile_database.
Pool open_and_mend_profile_database(const std::filesystem::path& path);

}  // namespace velmora::db
