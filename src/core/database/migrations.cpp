#include "core/database/migrations.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <stdexcept>

#include "core/database/embedded_migrations.hpp"
#include "platform/hash.hpp"

namespace velmora::db {

namespace {

constexpr const char* kCreateHistory =
    R"sql(
        CREATE TABLE IF NOT EXISTS schema_migrations (
            version BIGINT PRIMARY KEY,
            description TEXT NOT NULL,
            installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,
            success BOOLEAN NOT NULL,
            checksum BLOB NOT NULL,
            execution_time BIGINT NOT NULL
        );
    )sql";

// Texts of shipped migrations that a later release replaced on purpose, by the SHA-384
// (hex) of the text a database may have recorded: such a database is current. 47 once
// held an SQL copy of the order-state word rule; the one reader in C++ now re-derives
// every stored state (migration 85 asks for it).
struct SupersededText {
    std::int64_t version;
    std::string_view sha384_hex;
};
constexpr SupersededText kSupersededTexts[] = {
    {47, "c1d964e0c0a2469b85f538d37c52c36e0c9cefc56aa024073c9ff7761454343305b52c0ae24eb093b0e37382e76ea497"},
};

bool superseded(std::int64_t version, const std::string& stored) {
    const std::string hex = hash::to_hex(reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size());
    return std::any_of(
        std::begin(kSupersededTexts), std::end(kSupersededTexts),
        [&](const SupersededText& text) { return text.version == version && text.sha384_hex == hex; });
}

// "0013_seed_local_options.sql" -> version 13, "seed local options".
ProfileMigration from_file(const detail::EmbeddedMigration& file) {
    const std::string name = file.file_name;
    const auto underscore = name.find('_');
    const auto dot = name.rfind(".sql");
    if (underscore == std::string::npos || dot == std::string::npos || underscore == 0)
        throw std::logic_error("bad migration file name: " + name);
    std::string description = name.substr(underscore + 1, dot - underscore - 1);
    std::replace(description.begin(), description.end(), '_', ' ');
    return make_migration(std::stoll(name.substr(0, underscore)), std::move(description),
                          std::string(reinterpret_cast<const char*>(file.bytes), file.size));
}

[[noreturn]] void run_failed(const Error& cause) {
    throw MigrateError(fmt::format("while executing migrations: {}", cause.what()));
}

// The time from `start` to now in nanoseconds.
std::int64_t elapsed_nanoseconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

// Applies one migration inside the runner's write transaction, under a savepoint of its
// own: on failure neither its changes nor a history row remain, and the versions applied
// before it stay.
void apply(Connection& connection, const ProfileMigration& migration) {
    const auto start = std::chrono::steady_clock::now();
    try {
        connection.execute_batch(R"sql(SAVEPOINT migration)sql");
    } catch (const Error& e) {
        run_failed(e);
    }
    const auto undo = [&connection] {
        try {
            connection.execute_batch(R"sql(ROLLBACK TO migration; RELEASE migration)sql");
        } catch (const Error&) {
            // The engine has already rolled back the whole transaction.
        }
    };
    try {
        connection.execute_batch(migration.sql);
    } catch (const Error& e) {
        undo();
        throw MigrateError(fmt::format("while executing migration {}: {}", migration.version, e.what()));
    }
    try {
        const std::string_view checksum(reinterpret_cast<const char*>(migration.checksum.data()),
                                        migration.checksum.size());
        connection.execute(
            R"sql(
                INSERT INTO schema_migrations (version, description, success, checksum, execution_time)
                VALUES (?, ?, TRUE, ?, ?)
            )sql",
            migration.version, migration.description, Blob{checksum}, elapsed_nanoseconds(start));
        connection.execute_batch(R"sql(RELEASE migration)sql");
    } catch (const Error& e) {
        undo();
        run_failed(e);
    }
}

// Versions the history holds, with the checksums recorded for them.
using AppliedVersions = std::map<std::int64_t, std::string>;

// Creates the history when missing and reads it; a row left by a run that did not finish
// refuses the run.
AppliedVersions read_history(Connection& connection) {
    connection.execute_batch(kCreateHistory);
    {
        Statement dirty = connection.prepare(
            R"sql(
                SELECT version FROM schema_migrations WHERE success = false ORDER BY version LIMIT 1
            )sql");
        if (dirty.step()) {
            throw MigrateError(fmt::format(
                "migration {} is partially applied; fix and remove row from `schema_migrations` table",
                dirty.column_int64(0)));
        }
    }
    AppliedVersions applied;
    Statement rows =
        connection.prepare(R"sql(SELECT version, checksum FROM schema_migrations ORDER BY version)sql");
    while (rows.step()) applied.emplace(rows.column_int64(0), rows.column_blob(1));
    return applied;
}

// Refuses a history that names a version no migration knows: one above every known
// version was written by a newer program.
void check_applied_are_known(const AppliedVersions& applied,
                             const std::vector<ProfileMigration>& migrations) {
    std::int64_t newest_known = 0;
    for (const ProfileMigration& m : migrations) newest_known = std::max(newest_known, m.version);
    for (const auto& [version, checksum] : applied) {
        if (version > newest_known) throw NewerSchemaError();
        const bool known = std::any_of(migrations.begin(), migrations.end(),
                                       [&](const ProfileMigration& m) { return m.version == version; });
        if (!known) {
            throw MigrateError(fmt::format(
                "migration {} was previously applied but is missing in the resolved migrations", version));
        }
    }
}

// True when the checksum recorded for `migration` is its own, or a text it replaced on
// purpose.
bool recorded_matches(const ProfileMigration& migration, const std::string& stored) {
    return (stored.size() == migration.checksum.size() &&
            std::memcmp(stored.data(), migration.checksum.data(), stored.size()) == 0) ||
           superseded(migration.version, stored);
}

// Applies, in order, every migration the history lacks; refuses one applied before whose
// text has changed since.
void apply_missing(Connection& connection, const AppliedVersions& applied,
                   const std::vector<ProfileMigration>& migrations) {
    for (const ProfileMigration& migration : migrations) {
        const auto recorded = applied.find(migration.version);
        if (recorded == applied.end()) {
            apply(connection, migration);
            continue;
        }
        if (!recorded_matches(migration, recorded->second)) {
            throw MigrateError(
                fmt::format("migration {} was previously applied but has been modified", migration.version));
        }
    }
}

}  // namespace

ProfileMigration make_migration(std::int64_t version, std::string description, std::string sql) {
    ProfileMigration migration;
    migration.version = version;
    migration.description = std::move(description);
    migration.checksum = hash::sha384(sql);
    migration.sql = std::move(sql);
    return migration;
}

const std::vector<ProfileMigration>& profile_migrations() {
    static const std::vector<ProfileMigration> migrations = [] {
        std::vector<ProfileMigration> list;
        for (std::size_t i = 0; i < detail::kEmbeddedMigrationCount; ++i)
            list.push_back(from_file(detail::kEmbeddedMigrations[i]));
        std::sort(list.begin(), list.end(),
                  [](const auto& a, const auto& b) { return a.version < b.version; });
        return list;
    }();
    return migrations;
}

void run_profile_migrations(const Pool& pool, const std::vector<ProfileMigration>& migrations) {
    std::optional<Connection> held;
    std::optional<Transaction> tx;
    AppliedVersions applied;
    try {
        held.emplace(pool.acquire());
        // One write transaction from reading the history to the last version applied, so
        // two opens of the same new file at once never apply a version twice.
        tx.emplace(*held, TransactionMode::Immediate);
        applied = read_history(*held);
    } catch (const MigrateError&) {
        throw;
    } catch (const Error& e) {
        run_failed(e);
    }
    try {
        check_applied_are_known(applied, migrations);
        apply_missing(*held, applied, migrations);
    } catch (const MigrateError&) {
        // What was applied before a refusal or a failure stays applied.
        try {
            tx->commit();
        } catch (const Error&) {
            // Rolled back when dropped.
        }
        throw;
    }
    try {
        tx->commit();
    } catch (const Error& e) {
        run_failed(e);
    }
}

}  // namespace velmora::db
