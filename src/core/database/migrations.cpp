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
    "CREATE TABLE IF NOT EXISTS schema_migrations (\n"
    "    version BIGINT PRIMARY KEY,\n"
    "    description TEXT NOT NULL,\n"
    "    installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,\n"
    "    success BOOLEAN NOT NULL,\n"
    "    checksum BLOB NOT NULL,\n"
    "    execution_time BIGINT NOT NULL\n"
    ");";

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

void apply(Connection& connection, const ProfileMigration& migration) {
    std::optional<Transaction> tx;
    try {
        tx.emplace(connection, TransactionMode::Immediate);
    } catch (const Error& e) {
        run_failed(e);
    }
    // Timed from inside the transaction to the end of its commit.
    const auto start = std::chrono::steady_clock::now();
    try {
        connection.execute_batch(migration.sql);
    } catch (const Error& e) {
        tx.reset();  // rolls back: neither the changes nor a history row remain
        throw MigrateError(fmt::format("while executing migration {}: {}", migration.version, e.what()));
    }
    try {
        const std::string_view checksum(reinterpret_cast<const char*>(migration.checksum.data()),
                                        migration.checksum.size());
        connection.execute(
            "INSERT INTO schema_migrations (version, description, success, checksum, execution_time) "
            "VALUES (?, ?, TRUE, ?, -1)",
            migration.version, migration.description, Blob{checksum});
        tx->commit();
        tx.reset();
        connection.execute("UPDATE schema_migrations SET execution_time = ? WHERE version = ?",
                           elapsed_nanoseconds(start), migration.version);
    } catch (const Error& e) {
        run_failed(e);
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
    std::map<std::int64_t, std::string> applied;
    try {
        held.emplace(pool.acquire());
        held->execute_batch(kCreateHistory);

        // A row left by a run that did not finish.
        {
            Statement dirty = held->prepare(
                "SELECT version FROM schema_migrations WHERE success = false ORDER BY version LIMIT 1");
            if (dirty.step()) {
                throw MigrateError(fmt::format(
                    "migration {} is partially applied; fix and remove row from `schema_migrations` table",
                    dirty.column_int64(0)));
            }
        }
        Statement rows = held->prepare("SELECT version, checksum FROM schema_migrations ORDER BY version");
        while (rows.step()) applied.emplace(rows.column_int64(0), rows.column_blob(1));
    } catch (const MigrateError&) {
        throw;
    } catch (const Error& e) {
        run_failed(e);
    }

    for (const auto& [version, checksum] : applied) {
        const bool known = std::any_of(migrations.begin(), migrations.end(),
                                       [&](const ProfileMigration& m) { return m.version == version; });
        if (!known) {
            throw MigrateError(fmt::format(
                "migration {} was previously applied but is missing in the resolved migrations", version));
        }
    }

    for (const ProfileMigration& migration : migrations) {
        auto recorded = applied.find(migration.version);
        if (recorded != applied.end()) {
            const std::string& stored = recorded->second;
            if (stored.size() != migration.checksum.size() ||
                std::memcmp(stored.data(), migration.checksum.data(), stored.size()) != 0) {
                throw MigrateError(fmt::format("migration {} was previously applied but has been modified",
                                               migration.version));
            }
            continue;
        }
        apply(*held, migration);
    }
}

}  // namespace velmora::db
