#pragma once
// The numbered migrations of every profile database and their runner. The migrations
// are the embedded files migrations/NNNN_name.sql; the history of a database is its
// table `schema_migrations`, one row per applied version with the SHA-384 of its text.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/database/connection.hpp"

namespace velmora::db {

//! One embedded migration.
struct ProfileMigration {
    std::int64_t version = 0;
    std::string description;
    //! The exact text of the file (CR LF line ends).
    std::string sql;
    //! SHA-384 of `sql`.
    std::array<std::uint8_t, 48> checksum{};
};

//! The migrations of every profile database, ordered by version (1 to 24).
const std::vector<ProfileMigration>& profile_migrations();

//! Builds a migration from its text (checksum included); for tests of the runner.
ProfileMigration make_migration(std::int64_t version, std::string description, std::string sql);

//! Brings the pool's database to the given migrations: refuses a dirty row, a recorded
//! version missing from the list and a modified text; applies every missing version in
//! ascending order, each under a savepoint with its history row. Reading the history and
//! applying the missing versions is one write transaction, so two runs on one new file
//! at once apply each version once. Throws MigrateError with the run's text; versions
//! applied before the error stay applied.
void run_profile_migrations(const Pool& pool,
                            const std::vector<ProfileMigration>& migrations = profile_migrations());

}  // namespace velmora::db
