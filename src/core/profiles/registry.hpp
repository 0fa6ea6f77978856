#pragma once
// The registry database `app.db` and the start-up that prepares it: the folder layout,
// the `profiles` table and its upgrade columns, a default profile on the first start,
// at least one active profile, and the active profile's database opened and migrated.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/database/connection.hpp"
#include "records/profile_records.hpp"

namespace velmora {

//! Name of every profile's database file inside its folder.
inline constexpr std::string_view kProfileDatabaseFileName = "quorrin.sqlite";

//! What start-up hands to AppState.
struct InitializedRegistry {
    std::filesystem::path app_db_path;
    std::filesystem::path profiles_dir;
    db::Pool registry_pool;
    ProfileRecord active_profile;
    std::filesystem::path active_database_path;
    db::Pool active_pool;
    //! Set when the active profile's database could not be opened: the user's text. The
    //! program then starts on the profile list, without an active pool.
    std::optional<std::string> active_database_problem;
    //! Set when this data folder's identity was lost: the text the first screen shows.
    std::optional<std::string> data_folder_notice;
};

//! Start-up of the registry in the application-data folder `app_data_dir` (which must
//! exist). Throws db::ProfileError; an active profile's database that cannot be opened
//! is no failure but `active_database_problem`. `on_profile_opened` runs on the active
//! profile's pool once it is open and migrated (the program re-derives stored values there);
//! a database error it throws counts as the database's.
InitializedRegistry init_registry(const std::filesystem::path& app_data_dir,
                                  const std::function<void(const db::Pool&)>& on_profile_opened = {});

//! Same as init_registry.
inline InitializedRegistry initialize_registry(const std::filesystem::path& app_data_dir) {
    return init_registry(app_data_dir);
}

//! The database of the profile `code` in this data folder, `profiles_dir`/<code>/
//! quorrin.sqlite, whatever path its row stores (a record of where it was made: a copied
//! or moved data folder opens its own databases, never the original's). Throws
//! velmora::Error when the code names no folder right inside `profiles_dir`.
std::filesystem::path profile_database_path(const std::filesystem::path& profiles_dir, std::string_view code);

//! The text of a profile database that could not be opened: "Bu profilin veritabanı
//! açılamadı: {path} ({reason})".
std::string unopenable_profile_text(const std::filesystem::path& database_path, std::string_view reason);

//! True when the profile database file is gone while its folder stands.
bool profile_database_missing(const std::filesystem::path& database_path);

//! "Bu profilin veritabanı bulunamadı: {path}. …": a database gone from its folder.
std::string missing_profile_database_text(const std::filesystem::path& database_path);

//! The user's text of a profile database that failed to open: the newer-version sentence
//! as it stands, else unopenable_profile_text.
std::string profile_database_error_text(const std::filesystem::path& database_path,
                                        const db::DatabaseError& e);

//! Creates the `profiles` table when missing and adds its upgrade columns. Throws the
//! driver's error.
void ensure_registry_schema(const db::Pool& registry);

//! Adds `column` with `definition` to `table` unless a column of that exact name exists.
//! The three texts are fixed texts of the program, never user input.
void ensure_column(const db::Pool& pool, std::string_view table, std::string_view column,
                   std::string_view definition);

//! The display text of a path (invalid UTF-8 shows U+FFFD).
std::string path_display(const std::filesystem::path& path);

}  // namespace velmora
