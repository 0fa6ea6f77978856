#pragma once
// After an import: the price/stock changes the run detected, reported or queued for the
// linked marketplaces as the source's price/stock policy says.

#include <cstdint>
#include <string>

#include "core/database/connection.hpp"
#include "core/xml_import/import_results.hpp"

namespace velmora::xml_import {

//! Queues (or, under "report_only", only counts) the source's pending changes detected
//! since `started_at`. Each statement commits on its own. Throws the storage error.
XmlPriceStockSummary queue_import_price_stock_changes(const db::Pool& pool, std::int64_t source_id,
                                                      const std::string& price_stock_update_policy,
                                                      const std::string& started_at);

}  // namespace velmora::xml_import
