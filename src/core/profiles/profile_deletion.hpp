#pragma once
// A profile deletion that survives a crash. The deletion is marked in the registry in the
// same transaction that removes the profile's row; its credential-store entries (this data
// folder's only) and its folder go next, and the mark last. Start-up finishes every marked
// deletion and removes nothing else: a folder or an entry the registry does not know may
// be another data folder's, a backup, or a profile of a newer registry, and is left.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/database/connection.hpp"
#include "records/profile_records.hpp"

namespace velmora {

//! Creates the table of marked deletions when missing. Throws the driver's error.
void ensure_profile_deletions_table(const db::Pool& registry);

//! Marks the deletion of `profile` inside `tx`, the registry's write transaction that
//! removes its row.
void mark_profile_deletion(db::Transaction& tx, const ProfileRecord& profile);

//! Drops the mark of a deletion of `code`, for a new profile that takes the code (its
//! folder is free). Entries left behind are overwritten by the new profile's own saves.
void forget_profile_deletion(const db::Pool& registry, std::string_view code);

//! Removes the marked profile's credential entries and folder, then its mark. A store
//! that cannot be reached keeps the mark for a later start; a folder that cannot be
//! removed throws velmora::Error "Profil silindi ancak profil klasörü kaldırılamadı: {}"
//! and keeps it too.
void finish_profile_deletion(const db::Pool& registry, const std::filesystem::path& profiles_dir,
                             const ProfileRecord& profile);

//! Start-up, before any command runs: finishes every marked deletion. Best effort: what
//! cannot be removed now is left for the next start.
void finish_profile_deletions(const db::Pool& registry, const std::filesystem::path& profiles_dir) noexcept;

}  // namespace velmora
