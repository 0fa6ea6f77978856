#pragma once
// After an import: the source's products and variants the feed no longer lists are
// marked missing and, past the grace period, zeroed and made passive as the source's
// settings say, behind the first-import and shrink stops.

#include <cstdint>
#include <string>

#include "core/database/connection.hpp"
#include "core/xml_import/import_results.hpp"

namespace velmora::xml_import {

//! The missing-product settings of a source.
struct MissingPolicySettings {
    std::int64_t source_id = 0;
    std::string missing_product_policy;
    std::int64_t missing_grace_days = 0;
    double missing_drop_threshold_percent = 0.0;
    std::int64_t missing_send_stock_zero = 0;
    std::int64_t missing_auto_passive = 0;
};

//! The two counts the policy compares: the source's product rows before the run (the
//! first-import stop) and the feed size of the previous successful import (the shrink
//! stop; the product rows when no earlier import succeeded).
struct PreviousCounts {
    std::uint64_t products = 0;
    std::uint64_t last_successful_feed = 0;
};

//! The counts of the source before a run writes anything.
PreviousCounts read_previous_counts(const db::Pool& pool, std::int64_t source_id);

//! Applies the policy; each statement commits on its own. Throws the storage error.
XmlMissingSummary apply_missing_product_policy(const db::Pool& pool, const MissingPolicySettings& settings,
                                               const std::string& import_started_at,
                                               std::uint64_t xml_product_count,
                                               const PreviousCounts& previous);

}  // namespace velmora::xml_import
