#pragma once
// Requests and results of the profile commands and of `database_status`.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/record.hpp"

namespace velmora {

//! `create_profile`: an absent scope means `private`.
struct CreateProfileRequest {
    std::string name;
    std::optional<std::string> catalog_scope;
    std::optional<std::int64_t> main_catalog_profile_id;
};
VELMORA_RECORD(CreateProfileRequest, name, catalog_scope, main_catalog_profile_id)

//! `activate_profile`.
struct ActivateProfileRequest {
    std::int64_t profile_id = 0;
};
VELMORA_RECORD(ActivateProfileRequest, profile_id)

//! `delete_profile`.
struct DeleteProfileRequest {
    std::int64_t profile_id = 0;
};
VELMORA_RECORD(DeleteProfileRequest, profile_id)

//! `update_profile_theme`.
struct UpdateProfileThemeRequest {
    std::int64_t profile_id = 0;
    std::string theme_key;
};
VELMORA_RECORD(UpdateProfileThemeRequest, profile_id, theme_key)

//! A registry row of `profiles`, with the two counts that only the overview fills in.
struct ProfileRecord {
    std::int64_t id = 0;
    std::string name;
    std::string code;
    std::string database_path;
    std::string catalog_scope;
    std::optional<std::int64_t> main_catalog_profile_id;
    std::string theme_key;
    std::int64_t is_active = 0;
    std::int64_t product_count = 0;
    std::int64_t active_marketplace_count = 0;
    std::string created_at;
    std::string updated_at;
};
VELMORA_RECORD(ProfileRecord, id, name, code, database_path, catalog_scope, main_catalog_profile_id,
               theme_key, is_active, product_count, active_marketplace_count, created_at, updated_at)

//! Answer of `list_profiles`, `create_profile`, `delete_profile` and `update_profile_theme`.
struct ProfilesOverview {
    std::vector<ProfileRecord> profiles;
    std::optional<ProfileRecord> active_profile;
    std::string active_profile_database_path;
};
VELMORA_RECORD(ProfilesOverview, profiles, active_profile, active_profile_database_path)

//! A folder under `profiles` that holds a profile database and belongs to no profile of
//! the registry (a backup copy, a profile of a newer or lost registry).
struct UnregisteredProfileFolder {
    std::string name;
    std::int64_t size_bytes = 0;
    //! None when its database cannot be read.
    std::optional<std::int64_t> product_count;
    //! Why it cannot be attached (a name that is not UTF-8, the database file of a
    //! registered profile); none when it can.
    std::optional<std::string> refusal;
};
VELMORA_RECORD(UnregisteredProfileFolder, name, size_bytes, product_count, refusal)

//! A profile whose database cannot be opened, with the text that says so.
struct UnopenableProfile {
    std::int64_t profile_id = 0;
    std::string message;
    //! True when the database is gone from its standing folder: an empty one can be made.
    bool database_missing = false;
};
VELMORA_RECORD(UnopenableProfile, profile_id, message, database_missing)

//! Answer of `check_profile_folders`.
struct ProfileFolderFindings {
    std::vector<UnregisteredProfileFolder> unregistered_folders;
    std::vector<UnopenableProfile> unopenable_profiles;
    //! The text of the active profile when its database could not be opened at start.
    std::optional<std::string> active_database_problem;
    //! The text of a data folder whose identity was lost at start: its keys must be saved again.
    std::optional<std::string> data_folder_notice;
};
VELMORA_RECORD(ProfileFolderFindings, unregistered_folders, unopenable_profiles, active_database_problem,
               data_folder_notice)

//! `attach_profile_folder`: an unregistered folder becomes a profile of that code; an
//! absent or blank name is the folder's name.
struct AttachProfileFolderRequest {
    std::string folder_name;
    std::optional<std::string> name;
};
VELMORA_RECORD(AttachProfileFolderRequest, folder_name, name)

//! Answer of `activate_profile`.
struct ProfileActivationResult {
    ProfileRecord profile;
    bool requires_restart = false;
    std::string message;
};
VELMORA_RECORD(ProfileActivationResult, profile, requires_restart, message)

//! Answer of `database_status`.
struct DatabaseStatus {
    std::string engine;
    std::string mode;
    std::string status;
    std::string path;
    std::string app_db_path;
    std::int64_t supplier_count = 0;
};
VELMORA_RECORD(DatabaseStatus, engine, mode, status, path, app_db_path, supplier_count)

}  // namespace velmora
