#pragma once
// Profile folders. A new profile's folder is built under a temporary name inside `profiles` and renamed
// to its code only once its database is fully migrated, so a creation cut short (a
// kill, a full disk) never leaves a half-made folder under a name a code could take.

#include <filesystem>
#include <string_view>

namespace velmora {

//! Creates `folder` with its missing parents. Throws velmora::Error with the operating
//! system's text.
void create_folder(const std::filesystem::path& folder);

//! True for a code that names one folder right inside `profiles` (not empty, no
//! separator, no leading dot, not "." or "..").
bool is_profile_folder_name(std::string_view code);

//! Start of every temporary folder's name; a profile code never starts with a dot.
inline constexpr std::string_view kUnfinishedProfilePrefix = ".new-profile-";

//! Makes a fresh, empty temporary folder inside `profiles_dir`. Throws with the
//! operating system's text.
std::filesystem::path make_unfinished_profile_folder(const std::filesystem::path& profiles_dir);

//! Removes the temporary folders that creations cut short have left (start-up only,
//! before any command runs). A folder that cannot be removed is left for the next start.
void remove_unfinished_profile_folders(const std::filesystem::path& profiles_dir);

}  // namespace velmora
