#pragma once
// The registry queries that return profile records. Read-only; the registry pool is
// passed in. Database errors pass through with the driver's text.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/database/connection.hpp"
#include "records/profile_records.hpp"

namespace velmora {

//! One profile by id; throws "Profil bulunamadı." when there is no such row.
ProfileRecord load_profile(const db::Pool& registry, std::int64_t profile_id);

//! The active row changed last (ties: the greatest id); none when no row is active.
std::optional<ProfileRecord> load_active_profile(const db::Pool& registry);

//! Every profile: active rows first, then by `updated_at` and `id`, both descending.
std::vector<ProfileRecord> load_profiles(const db::Pool& registry);

}  // namespace velmora
