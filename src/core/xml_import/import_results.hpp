#pragma once
// The result records of an import run: the run's own counters and outcomes, the summary
// of the missing-product policy and of the price/stock step.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/import/product_fields.hpp"
#include "core/xml_import/hand_edit_summary.hpp"
#include "records/record.hpp"

namespace velmora::xml_import {

//! What the missing-product policy found and did.
struct XmlMissingSummary {
    std::uint64_t previous_product_count = 0;
    std::uint64_t xml_product_count = 0;
    std::uint64_t missing_products = 0;
    std::uint64_t missing_variants = 0;
    std::uint64_t passive_products = 0;
    std::uint64_t stock_zero_variants = 0;
    std::uint64_t marketplace_jobs_queued = 0;
    bool safety_blocked = false;
    std::optional<std::string> message;
};
VELMORA_RECORD(XmlMissingSummary, previous_product_count, xml_product_count, missing_products,
               missing_variants, passive_products, stock_zero_variants, marketplace_jobs_queued,
               safety_blocked, message)

//! What the price/stock step after an import found and queued.
struct XmlPriceStockSummary {
    std::uint64_t changed_products = 0;
    std::uint64_t changed_variants = 0;
    std::uint64_t marketplace_jobs_queued = 0;
    std::optional<std::string> message;
};
VELMORA_RECORD(XmlPriceStockSummary, changed_products, changed_variants, marketplace_jobs_queued, message)

//! The item outcomes an import answer leaves out of its list, counted by status.
struct XmlImportUnlistedItems {
    std::uint64_t total = 0;
    std::uint64_t success = 0;
    std::uint64_t skipped = 0;
    std::uint64_t failed = 0;
};
VELMORA_RECORD(XmlImportUnlistedItems, total, success, skipped, failed)

//! Outcomes an import answer lists: the first kListedItems in feed order, then failed ones
//! up to kListedFailedItems more; the rest are only counted, so the answer and the run's
//! memory stay the same size whatever the feed's.
inline constexpr std::size_t kListedItems = 1000;
inline constexpr std::size_t kListedFailedItems = 1000;
//! Warnings an import answer quotes, the first in feed order; `warning_items` counts all.
inline constexpr std::size_t kListedWarnings = 20;

//! `import_xml_source`: one import run.
struct XmlImportResult {
    std::int64_t batch_id = 0;
    std::uint64_t total_items = 0;
    std::uint64_t imported_items = 0;
    std::uint64_t failed_items = 0;
    std::uint64_t created_items = 0;
    std::uint64_t updated_items = 0;
    std::uint64_t skipped_items = 0;
    std::string product_node_path;
    std::optional<std::string> first_error_message;
    //! The listed outcomes in feed order (see kListedItems).
    std::vector<import::XmlImportItemOutcome> items;
    XmlMissingSummary missing_summary;
    XmlPriceStockSummary price_stock_summary;
    //! Variant rows written (inserted or updated) by the items that were kept; a product
    //! without variant nodes counts its one variant.
    std::uint64_t written_variants = 0;
    //! The outcomes `items` leaves out.
    XmlImportUnlistedItems unlisted_items;
    //! What became of the fields the seller set by hand.
    XmlHandEditSummary hand_edits;
    //! Items imported with a warning (a missing price, a bad or shared barcode, a cut text).
    std::uint64_t warning_items = 0;
    //! The first kListedWarnings of them, "product: reasons", in feed order.
    std::vector<std::string> first_warnings;
};
VELMORA_RECORD(XmlImportResult, batch_id, total_items, imported_items, failed_items, created_items,
               updated_items, skipped_items, product_node_path, first_error_message, items, missing_summary,
               price_stock_summary, written_variants, unlisted_items, hand_edits, warning_items,
               first_warnings)

//! Adds one outcome to the answer: listed while the bounds allow, else counted.
void list_item_outcome(XmlImportResult& result, import::XmlImportItemOutcome&& outcome);

}  // namespace velmora::xml_import
