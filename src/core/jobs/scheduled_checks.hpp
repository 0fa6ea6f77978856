#pragma once
// The scheduled price/stock check of XML sources: a due source without an open import
// gets an `import_xml` job of priority 60 and a new check stamp.

#include <cstdint>

#include "core/database/connection.hpp"
#include "platform/clock.hpp"

namespace velmora::jobs {

//! Queues an `import_xml` job (priority 60) for each of the `max_sources` (clamped to
//! 1..50) oldest-checked enabled sources that are due at `now` and have no pending or
//! running import, stamps each, and answers the number queued.
std::uint64_t queue_due_price_stock_checks(const db::Pool& pool, clock::TimePoint now,
                                           std::int64_t max_sources);

}  // namespace velmora::jobs
