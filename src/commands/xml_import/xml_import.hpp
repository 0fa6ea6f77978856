#pragma once
// Bodies of the XML import commands: the import run, the price/stock change lists, the
// manual queueing of changes and the source import policies. Failures are thrown as
// velmora::Error with the text the user sees.

#include <cstdint>
#include <vector>

#include "core/app_state.hpp"
#include "core/xml_import/import_results.hpp"
#include "records/requests/xml_catalog_requests.hpp"
#include "records/results/xml_results.hpp"
#include "records/rows/xml_rows.hpp"

namespace velmora {

//! `import_xml_source`: one import run of the source (after the catalogue-owner guard).
xml_import::XmlImportResult import_xml_source(AppState& state, std::int64_t source_id);

//! `list_xml_price_stock_changes`: newest change first, at most 1000 rows.
std::vector<XmlPriceStockChangeRow> list_xml_price_stock_changes(
    AppState& state, const ListXmlPriceStockChangesRequest& request);

//! `count_xml_price_stock_changes`: the totals of each status under the request's source
//! and change type (its status and limit are not looked at).
XmlPriceStockChangeCounts count_xml_price_stock_changes(AppState& state,
                                                        const ListXmlPriceStockChangesRequest& request);

//! `list_xml_price_stock_change_history`: the 100 newest events of one change.
std::vector<PriceStockChangeHistoryRow> list_xml_price_stock_change_history(AppState& state,
                                                                            std::int64_t change_id);

//! `enqueue_xml_price_stock_changes`: one `sync_price_stock` job per product and linked
//! marketplace of the selected changes.
EnqueueXmlPriceStockChangesResult queue_price_stock_changes(
    AppState& state, const EnqueueXmlPriceStockChangesRequest& request);

//! `update_xml_source_missing_policy`: the source row as saved.
XmlSourceRow update_xml_source_missing_policy(AppState& state,
                                              const UpdateXmlSourceMissingPolicyRequest& request);

}  // namespace velmora
