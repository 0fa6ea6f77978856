#pragma once
// The one application state: where the registry and the profile folders are, the
// registry pool, and the active profile's runtime behind a reader-writer lock. Readers
// copy one value under the read lock; only a profile activation replaces the runtime.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "core/database/connection.hpp"
#include "core/profiles/registry.hpp"
#include "platform/data_folder_lock.hpp"

namespace velmora {

//! The active profile's database pool and the facts every command needs about it;
//! always replaced as a whole.
struct ActiveProfileRuntime {
    db::Pool pool;
    std::filesystem::path database_path;
    std::string catalog_scope;
    std::optional<std::int64_t> main_catalog_profile_id;
    //! The profile's code: part of the names of its credential-store entries.
    std::string profile_code;
    //! Set when the profile's database could not be opened (`pool` is then empty): every
    //! command that needs the profile's data answers this text.
    std::optional<std::string> unavailable = std::nullopt;
};

//! The catalogue scope and linked profile of the active profile, read together.
struct ActiveCatalogLink {
    db::Pool pool;
    std::string catalog_scope;
    std::optional<std::int64_t> main_catalog_profile_id;
    std::string profile_code;
};

class AppState {
public:
    //! From the registry start-up: its paths, registry pool and active profile.
    explicit AppState(InitializedRegistry registry);
    AppState(std::filesystem::path app_db_path, std::filesystem::path profiles_dir, db::Pool registry_pool,
             ActiveProfileRuntime active);
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    const std::filesystem::path& app_db_path() const { return app_db_path_; }
    const std::filesystem::path& profiles_dir() const { return profiles_dir_; }
    const db::Pool& registry_pool() const { return registry_pool_; }

    //! Copies of the active runtime's fields, each under the read lock. The pool and the
    //! catalogue link throw velmora::Error with the runtime's `unavailable` text when the
    //! profile's database could not be opened.
    db::Pool active_pool() const;
    std::filesystem::path active_database_path() const;
    std::string active_catalog_scope() const;
    std::optional<std::int64_t> active_main_catalog_profile_id() const;
    std::string active_profile_code() const;
    //! Pool, scope and linked id of one and the same active profile.
    ActiveCatalogLink active_catalog_link() const;
    //! The text of an active profile whose database could not be opened; none when open.
    std::optional<std::string> active_database_problem() const;

    //! The start's notice of a data folder whose identity was lost; none otherwise.
    const std::optional<std::string>& data_folder_notice() const { return data_folder_notice_; }
    void set_data_folder_notice(std::optional<std::string> notice) {
        data_folder_notice_ = std::move(notice);
    }

    //! Replaces the whole runtime under the write lock; the previous pool handle is
    //! released after the lock (its pool closes when no command holds a copy).
    void replace_active_profile(ActiveProfileRuntime runtime);

    //! Serialises the creation, activation and deletion of profiles, so the registry's
    //! active row and the runtime always name the same profile, and a code or folder is
    //! never taken or removed under another such command.
    std::mutex& profile_change_mutex() const { return profile_change_mutex_; }

    //! Keeps the lock on the application-data folder for as long as the state lives.
    void hold_data_folder_lock(DataFolderLock lock) { data_folder_lock_.emplace(std::move(lock)); }

private:
    std::filesystem::path app_db_path_;
    std::filesystem::path profiles_dir_;
    db::Pool registry_pool_;
    mutable std::shared_mutex active_mutex_;
    ActiveProfileRuntime active_;
    mutable std::mutex profile_change_mutex_;
    std::optional<DataFolderLock> data_folder_lock_;
    std::optional<std::string> data_folder_notice_;
};

//! The catalogue-owner guard: throws for a `main_catalog` active profile, whose
//! catalogue master data is read-only.
void ensure_catalog_editable(const AppState& state);
//! The same guard over a scope read beforehand (with the pool of the same profile).
void ensure_catalog_scope_editable(std::string_view catalog_scope);

//! The pool that holds the active profile's catalogue: the active pool for a profile
//! with its own catalogue, or a new pool on the linked main catalogue's database,
//! migrated and then made read-only. Throws velmora::Error with the user's text.
db::Pool resolve_catalog_database(const AppState& state);
//! The same for a link read once (a command that also works on the active pool).
db::Pool resolve_catalog_database(const AppState& state, const ActiveCatalogLink& link);

}  // namespace velmora
