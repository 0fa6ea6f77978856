/*
 * Builds the storage layer's errors, pairing a kind with finished text. A driver error is worded
 * from SQLite's code or the pool's state; the database and profile errors then wrap a caught error
 * by copying its text, so they do not depend on that error's lifetime.
 */
#include "core/database/errors.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include "platform/file_io.hpp"

namespace velmora::db {

DriverError DriverError::from_sqlite(int result_code, std::string_view message) {
    // The low byte of an extended SQLite code is its primary code: SQLITE_IOERR_WRITE, 778, gives
    // 778 & 0xFF = 10, which is SQLITE_IOERR. The comparisons below therefore catch the extended
    // variants too.
    const int primary = result_code & 0xFF;
    // A write the disk refused is said to the seller in Turkish, with the engine's words.
    if (primary == SQLITE_FULL)
        return DriverError(Kind::Database, file_io::write_failure_text("veriler", true, message), primary);
    // The noun is capitalised here because it opens the sentence; in the full-disk text it follows
    // another clause.
    if (primary == SQLITE_IOERR || primary == SQLITE_READONLY)
        return DriverError(Kind::Database, file_io::write_failure_text("Veriler", false, message), primary);
    return DriverError(Kind::Database,
                       fmt::format("error returned from database: (code: {}) {}", primary, message), primary);
}

DriverError DriverError::pool_timed_out() {
    // The text reaches the user as it stands.
    return DriverError(
        Kind::PoolTimedOut,
        "Veritabanı meşgul: boş bir bağlantı beklenirken süre doldu. Biraz sonra yeniden deneyin.");
}

DriverError DriverError::pool_closed() {
    return DriverError(Kind::PoolClosed, "attempted to acquire a connection on a closed pool");
}

DatabaseError DatabaseError::database(const Error& cause) {
    return DatabaseError(Kind::Database, fmt::format("database error: {}", cause.what()), cause.what());
}

DatabaseError DatabaseError::migration(const Error& cause) {
    return DatabaseError(Kind::Migration, fmt::format("migration error: {}", cause.what()), cause.what());
}

DatabaseError DatabaseError::newer_schema() {
    return DatabaseError(Kind::NewerSchema, std::string(kNewerProfileDatabase),
                         std::string(kNewerProfileDatabase));
}

ProfileError ProfileError::io(std::string_view system_text) {
    return ProfileError(Kind::Io, fmt::format("profile io error: {}", system_text), std::string(system_text));
}

ProfileError ProfileError::database(const Error& cause) {
    return ProfileError(Kind::Database, fmt::format("profile database error: {}", cause.what()),
                        cause.what());
}

// Prefixes nest: a pool that failed to open reads "business database error: database error: …",
// and cause() drops only the outer prefix.
ProfileError ProfileError::business_database(const DatabaseError& cause) {
    return ProfileError(Kind::BusinessDatabase, fmt::format("business database error: {}", cause.what()),
                        cause.what());
}

ProfileError ProfileError::missing_active_profile() {
    return ProfileError(Kind::MissingActiveProfile, "active profile was not found", "");
}

}  // namespace velmora::db
