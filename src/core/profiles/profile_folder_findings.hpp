#pragma once
// What the profiles folder holds beside the registry's profiles: folders with a profile
// database that no profile owns (offered back to be attached, never removed), and
// profiles whose database cannot be opened.

#include <filesystem>
#include <vector>

#include "core/database/connection.hpp"
#include "records/profile_records.hpp"

namespace velmora {

//! The folders right inside `profiles_dir` (not hidden, not links) that hold a profile
//! database and whose name is no profile's code nor a marked deletion's, by name.
//! Throws the registry driver's error.
std::vector<UnregisteredProfileFolder> find_unregistered_profile_folders(
    const db::Pool& registry, const std::filesystem::path& profiles_dir);

//! The registry's profiles whose existing database cannot be read. Throws the registry
//! driver's error.
std::vector<UnopenableProfile> find_unopenable_profiles(const db::Pool& registry,
                                                        const std::filesystem::path& profiles_dir);

}  // namespace velmora
