#pragma once
// The publish gate over the stored readiness checks of a profile.

#include <cstdint>

#include "core/database/connection.hpp"

namespace velmora::readiness {

//! Goes ahead only while the newest stored check of the pair is `ready`.
void ensure_product_ready(db::Connection& active, std::int64_t product_id, std::int64_t marketplace_id);

}  // namespace velmora::readiness
