#pragma once
// Results of the XML catalogue matching and of the price/stock queue. The feed analysis,
// preview, health-report and import records live with the XML import (core/import).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/record.hpp"

namespace velmora {

//! A scored catalogue candidate (score 0 to 100).
struct CatalogCandidate {
    std::int64_t id = 0;
    std::string label;
    std::int64_t score = 0;
};
VELMORA_RECORD(CatalogCandidate, id, label, score)

//! One feed value (category path, brand or option value) with its proposed match.
struct XmlValueMatchSuggestion {
    std::string source_value;
    std::int64_t product_count = 0;
    std::optional<std::int64_t> matched_id;
    std::optional<std::string> matched_label;
    std::int64_t score = 0;
    bool will_create_new = false;
    bool is_saved = false;
    std::vector<CatalogCandidate> suggestions;
};
VELMORA_RECORD(XmlValueMatchSuggestion, source_value, product_count, matched_id, matched_label, score,
               will_create_new, is_saved, suggestions)

//! One option name of the feed with its proposed match and its values.
struct XmlOptionMatchSuggestion {
    std::string source_name;
    std::int64_t usage_count = 0;
    std::optional<std::int64_t> matched_id;
    std::optional<std::string> matched_label;
    std::int64_t score = 0;
    bool will_create_new = false;
    bool is_saved = false;
    bool rejected = false;
    std::vector<CatalogCandidate> suggestions;
    std::vector<XmlValueMatchSuggestion> values;
};
VELMORA_RECORD(XmlOptionMatchSuggestion, source_name, usage_count, matched_id, matched_label, score,
               will_create_new, is_saved, rejected, suggestions, values)

//! What saving the catalogue decisions changed.
struct XmlCatalogApplySummary {
    std::int64_t category_products_updated = 0;
    std::int64_t brand_products_updated = 0;
    std::int64_t total_products_updated = 0;
    std::int64_t categories_saved = 0;
    std::int64_t brands_saved = 0;
    std::int64_t options_saved = 0;
};
VELMORA_RECORD(XmlCatalogApplySummary, category_products_updated, brand_products_updated,
               total_products_updated, categories_saved, brands_saved, options_saved)

//! `analyze_xml_catalog_matches` and `save_xml_catalog_mappings`.
struct XmlCatalogMatchAnalysis {
    std::vector<XmlValueMatchSuggestion> categories;
    std::vector<XmlValueMatchSuggestion> brands;
    std::vector<XmlOptionMatchSuggestion> options;
    std::optional<XmlCatalogApplySummary> apply_summary;
};
VELMORA_RECORD(XmlCatalogMatchAnalysis, categories, brands, options, apply_summary)

//! The answer of `save_xml_catalog_mappings`: the fresh analysis with the save's
//! summary, or, when that analysis failed after the save, empty lists, the summary and
//! the analysis's text. Written as the analysis with `analysis_error` appended only when
//! it is set.
struct SavedXmlCatalogMappings {
    XmlCatalogMatchAnalysis analysis;
    std::optional<std::string> analysis_error;
};

//! One change of the price/stock queue request with what was queued for it.
struct PriceStockChangeQueueItem {
    std::int64_t change_id = 0;
    std::optional<std::int64_t> product_id;
    std::optional<std::string> product_name;
    std::uint64_t marketplace_count = 0;
    std::uint64_t queued_job_count = 0;
    std::string status;
    std::string reason;
    std::optional<std::string> marketplace_names;
};
VELMORA_RECORD(PriceStockChangeQueueItem, change_id, product_id, product_name, marketplace_count,
               queued_job_count, status, reason, marketplace_names)

//! `count_xml_price_stock_changes`: the changes of each status under the source and type
//! filters, whatever status the list shows.
struct XmlPriceStockChangeCounts {
    std::int64_t pending = 0;
    std::int64_t queued = 0;
    std::int64_t completed = 0;
    std::int64_t failed = 0;
};
VELMORA_RECORD(XmlPriceStockChangeCounts, pending, queued, completed, failed)

//! `enqueue_xml_price_stock_changes`.
struct EnqueueXmlPriceStockChangesResult {
    std::uint64_t selected_changes = 0;
    std::uint64_t affected_products = 0;
    std::uint64_t marketplace_jobs_queued = 0;
    std::uint64_t skipped_products = 0;
    std::vector<PriceStockChangeQueueItem> items;
    std::string message;
};
VELMORA_RECORD(EnqueueXmlPriceStockChangesResult, selected_changes, affected_products,
               marketplace_jobs_queued, skipped_products, items, message)

}  // namespace velmora
