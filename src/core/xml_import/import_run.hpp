#pragma once
// One import run of an XML source into the active profile's product pool: the feed read
// node by node, one raw item and one all-or-nothing write per node, chunks of 500 nodes
// per transaction (each also removing raw items and price/stock changes of earlier runs
// that are no longer kept, run_retention.hpp), then the missing-product policy (only after
// a run it can trust) and the price/stock step, and the closed batch. The answer lists a
// bounded number of item outcomes and counts the rest.

#include <cstdint>

#include "core/app_state.hpp"
#include "core/import/feed_fetch.hpp"
#include "core/xml_import/import_results.hpp"

namespace velmora::xml_import {

//! Nodes written per transaction.
inline constexpr std::uint64_t kImportChunkSize = 500;

//! Runs the import of the source; throws velmora::Error with the text the user sees. The
//! catalogue-owner guard is checked here too, so no caller imports into a profile that
//! uses the main catalogue. Once its batch row is written, a run that fails marks it
//! failed with the error text. While a run of the source is under way in this process,
//! another is refused with ImportAlreadyRunning.
XmlImportResult run_xml_import(const AppState& state, std::int64_t source_id,
                               const import::FeedFetchSettings& settings = {});

//! The same run into the profile of `link`, read earlier by the caller (a job run).
XmlImportResult run_xml_import(const ActiveCatalogLink& link, std::int64_t source_id,
                               const import::FeedFetchSettings& settings = {});

}  // namespace velmora::xml_import
