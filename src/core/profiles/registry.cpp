/*
 * Prepares the registry database at start-up and opens the active profile's own database.
 * `init_registry` drives the rest in a fixed order: folders, registry pool, schema, data folder
 * identity, pending deletions, default profile, and last the active profile. Errors caught by
 * `create_registry_folder` and `registry_step` leave as db::ProfileError and end the start. A
 * profile database that is missing or fails to open instead becomes a text in the result, so the
 * program can still start.
 */
#include "core/profiles/registry.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <system_error>
#include <vector>

#include "core/database/database.hpp"
#include "core/profiles/data_folder_identity.hpp"
#include "core/profiles/profile_deletion.hpp"
#include "core/profiles/profile_folder.hpp"
#include "core/profiles/profile_queries.hpp"
#include "platform/clock.hpp"
#include "platform/credential_store.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"

namespace velmora {

namespace {

// IF NOT EXISTS leaves an older table untouched, so a column added here also needs an
// `ensure_column` call in `ensure_registry_schema`. AUTOINCREMENT keeps SQLite from giving a
// deleted profile's id to a new one.
constexpr const char* kCreateProfilesTable =
    R"sql(
        CREATE TABLE IF NOT EXISTS profiles (
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            name TEXT NOT NULL,
            code TEXT NOT NULL UNIQUE,
            database_path TEXT NOT NULL,
            catalog_scope TEXT NOT NULL DEFAULT 'private',
            main_catalog_profile_id INTEGER,
            theme_key TEXT NOT NULL DEFAULT 'default',
            is_active INTEGER NOT NULL DEFAULT 0,
            created_at TEXT NOT NULL,
            updated_at TEXT NOT NULL,
            FOREIGN KEY (main_catalog_profile_id) REFERENCES profiles(id)
        )
    )sql";

// create_folder, its failure the Io variant.
void create_registry_folder(const std::filesystem::path& folder) {
    try {
        create_folder(folder);
    } catch (const Error& e) {
        throw db::ProfileError::io(e.what());
    }
}

// Runs `step`, turning a driver error into the registry's Database variant.
template <typename F>
auto registry_step(F&& step) -> decltype(step()) {
    try {
        return step();
    } catch (const db::ProfileError&) {
        // Stands before the general handler so that a ProfileError thrown inside `step` keeps its
        // variant and is not wrapped as Database.
        throw;
    } catch (const Error& e) {
        throw db::ProfileError::database(e);
    }
}

// At least one profile, and at least one of them active. True when it made the default.
bool ensure_default_profile(const db::Pool& registry, const std::filesystem::path& profiles_dir) {
    const std::int64_t count =
        registry_step([&] { return registry.query_int64(R"sql(SELECT COUNT(*) FROM profiles)sql"); });
    if (count > 0) {
        // Acts only when no row is active, and then picks the lowest id: with inactive profiles 3,
        // 5 and 8, profile 3 becomes active.
        registry_step([&] {
            if (registry.query_int64(R"sql(SELECT COUNT(*) FROM profiles WHERE is_active = 1)sql") == 0) {
                registry.execute(
                    R"sql(
                        UPDATE profiles SET is_active = 1 WHERE id = (SELECT id FROM profiles ORDER BY id
                        LIMIT 1)
                    )sql");
            }
        });
        return false;
    }
    const std::string now = clock::now_rfc3339();
    const auto database_path = profiles_dir / "default" / kProfileDatabaseFileName;
    // The folder comes before the row. When it cannot be made, the table stays empty and the next
    // start tries the default profile again.
    create_registry_folder(database_path.parent_path());
    // The code "default" must equal the folder name used above, because `init_registry` finds the
    // database by code; the stored path is only display text.
    registry_step([&] {
        registry.execute(
            R"sql(
                INSERT INTO profiles (name, code, database_path, catalog_scope, main_catalog_profile_id,
                theme_key, is_active, created_at, updated_at) VALUES (?, ?, ?, 'private', NULL, 'default', 1,
                ?, ?)
            )sql",
            "Ana Profil", "default", path_display(database_path), now, now);
    });
    return true;
}

// The folder's identity for the credential store; a copy starts with the original's
// secrets, as its own entries from now on, and a copy the store could not make now is
// tried again at every start. Answers the first screen's notice, if any.
std::optional<std::string> take_data_folder_identity(const std::filesystem::path& app_data_dir,
                                                     const db::Pool& registry) {
    DataFolderIdentity identity;
    // Driver errors become the Database variant and other errors the Io one, since the identity
    // involves both the registry and the data folder.
    try {
        identity = load_or_create_data_folder_identity(app_data_dir, registry);
    } catch (const db::DriverError& e) {
        throw db::ProfileError::database(e);
    } catch (const Error& e) {
        throw db::ProfileError::io(e.what());
    }
    // Set before the copy and before `init_registry` goes on to the pending deletions.
    set_credential_folder_identity(identity.id);
    bool awaiting_copy = false;
    if (identity.keys_to_copy_from) {
        awaiting_copy = !copy_folder_secrets(*identity.keys_to_copy_from, identity.id);
        // Recorded only after a successful copy; recording a failed one would end the retries at
        // later starts.
        if (!awaiting_copy) registry_step([&] { record_data_folder_keys_copied(registry); });
    }
    // Called on both outcomes, so the flag is also set to false when no copy is waiting.
    set_credential_keys_awaiting_copy(awaiting_copy);

    // Several conditions can hold at once, such as a file set aside and a copy still waiting;
    // their texts are joined with a space. Without any, the answer is nullopt, not an empty text.
    std::vector<std::string> notices;
    if (identity.set_aside)
        notices.push_back(
            fmt::format(fmt::runtime(kDataFolderIdentityFileSetAside), path_display(*identity.set_aside)));
    if (identity.lost) notices.emplace_back(kDataFolderKeysLost);
    if (identity.replaced) notices.emplace_back(kDataFolderIdentityReplaced);
    if (awaiting_copy) notices.emplace_back(kDataFolderKeysAwaitingCopy);
    if (notices.empty()) return std::nullopt;
    return fmt::format("{}", fmt::join(notices, " "));
}

}  // namespace

// For display only: replaced bytes cannot be recovered, so the result must not be used to open a
// file.
std::string path_display(const std::filesystem::path& path) { return text::lossy_utf8(path.string()); }

std::filesystem::path profile_database_path(const std::filesystem::path& profiles_dir,
                                            std::string_view code) {
    // Checked before the join, because `/` drops `profiles_dir` when the right side is an absolute
    // path, and ".." would climb out of it.
    if (!is_profile_folder_name(code))
        throw Error(fmt::format("Profil kodu geçerli bir klasör adı değil: {}", code));
    return profiles_dir / std::filesystem::path(code) / kProfileDatabaseFileName;
}

std::string unopenable_profile_text(const std::filesystem::path& database_path, std::string_view reason) {
    // clang-format off
    return fmt::format("Bu profilin veritabanı açılamadı: {} ({}). Başka bir profile geçin ya da bu dosyayı bir yedeğiyle değiştirin.", path_display(database_path), reason);
    // clang-format on
}

void ensure_column(const db::Pool& pool, std::string_view table, std::string_view column,
                   std::string_view definition) {
    db::Connection connection = pool.acquire();
    {
        // The names are formatted into the SQL because SQLite binds values, not identifiers. The
        // inner block ends this statement before ALTER TABLE runs on the same connection.
        db::Statement info = connection.prepare(fmt::format(R"sql(PRAGMA table_info({}))sql", table));
        const int name = info.column_index("name");
        while (info.step()) {
            if (sqlite3_column_type(info.raw(), name) == SQLITE_TEXT && info.column_text(name) == column)
                return;
        }
    }
    // SQLite accepts a new NOT NULL column only with a non-null default, so such a `definition`
    // must carry one; existing rows then read that default.
    connection.execute_batch(
        fmt::format(R"sql(ALTER TABLE {} ADD COLUMN {} {})sql", table, column, definition));
}

void ensure_registry_schema(const db::Pool& registry) {
    // The table must exist before columns can be added. On a new registry it already has all
    // three, so each `ensure_column` call returns without a change.
    registry.execute(kCreateProfilesTable);
    ensure_column(registry, "profiles", "catalog_scope", "TEXT NOT NULL DEFAULT 'private'");
    ensure_column(registry, "profiles", "main_catalog_profile_id", "INTEGER");
    ensure_column(registry, "profiles", "theme_key", "TEXT NOT NULL DEFAULT 'default'");
    ensure_profile_deletions_table(registry);
}

bool profile_database_missing(const std::filesystem::path& database_path) {
    std::error_code error;
    // `symlink_status` does not follow links, so a link counts as present even when its target is
    // gone.
    if (std::filesystem::exists(std::filesystem::symlink_status(database_path, error))) return false;
    // Tells two losses apart: file gone but folder standing gives true, while both gone gives
    // false, which lets `init_registry` make the folder and an empty database again.
    return std::filesystem::is_directory(std::filesystem::symlink_status(database_path.parent_path(), error));
}

std::string missing_profile_database_text(const std::filesystem::path& database_path) {
    // clang-format off
    return fmt::format("Bu profilin veritabanı bulunamadı: {}. Dosyayı bir yedekten bu yere geri koyun ya da profil listesinden bu profil için boş bir veritabanı oluşturun.", path_display(database_path));
    // clang-format on
}

std::string profile_database_error_text(const std::filesystem::path& database_path,
                                        const db::DatabaseError& e) {
    if (e.kind() == db::DatabaseError::Kind::NewerSchema) return e.what();
    return unopenable_profile_text(database_path, e.what());
}

InitializedRegistry init_registry(const std::filesystem::path& app_data_dir,
                                  const std::function<void(const db::Pool&)>& on_profile_opened) {
    InitializedRegistry result;
    result.profiles_dir = app_data_dir / "profiles";
    create_registry_folder(result.profiles_dir);
    remove_unfinished_profile_folders(result.profiles_dir);

    result.app_db_path = app_data_dir / "app.db";
    result.registry_pool = registry_step([&] { return db::connect_sqlite_pool(result.app_db_path); });
    registry_step([&] { ensure_registry_schema(result.registry_pool); });
    // Before any secret is read or removed.
    result.data_folder_notice = take_data_folder_identity(app_data_dir, result.registry_pool);
    // Runs before the default profile is ensured, so that profiles are counted after the pending
    // deletions have been dealt with.
    finish_profile_deletions(result.registry_pool, result.profiles_dir);
    const bool made_default = ensure_default_profile(result.registry_pool, result.profiles_dir);

    auto active = registry_step([&] { return load_active_profile(result.registry_pool); });
    if (!active) throw db::ProfileError::missing_active_profile();
    result.active_profile = std::move(*active);

    // This folder's own database of the profile. A deleted folder is made again with an
    // empty database; a database gone from its standing folder is said, never made anew.
    try {
        result.active_database_path = profile_database_path(result.profiles_dir, result.active_profile.code);
    } catch (const Error& e) {
        // The result returns with the registry pool and profile filled in but `active_pool` never
        // opened; callers must check `active_database_problem` first.
        result.active_database_problem = e.what();
        return result;
    }
    // A default profile made in this run has a folder but no database file yet, which would look
    // like a lost database; `made_default` lets it through to be created.
    if (!made_default && profile_database_missing(result.active_database_path)) {
        result.active_database_problem = missing_profile_database_text(result.active_database_path);
        return result;
    }
    // Changes nothing for a standing folder; it matters when the profile's whole folder is gone.
    create_registry_folder(result.active_database_path.parent_path());
    try {
        result.active_pool = db::open_and_mend_profile_database(result.active_database_path);
        // Inside the try so that a DatabaseError from the callback is reported like a failed open.
        // Exceptions of unrelated types still leave `init_registry`.
        if (on_profile_opened) on_profile_opened(result.active_pool);
    } catch (const db::DatabaseError& e) {
        // A damaged database of one profile stops no other: the start goes on, and the
        // profile list says which one cannot be opened.
        result.active_database_problem = profile_database_error_text(result.active_database_path, e);
    }
    return result;
}

}  // namespace velmora
