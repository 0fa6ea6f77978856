#pragma once
// The seller's catalogue decisions of an XML source (`xml_catalog_mappings`,
// `xml_rejected_options`): the row record every reader shares (the match analysis, the
// save, the feed import), the writer of one decision type with the Trendyol mappings it
// brings up to date, and the step that applies a source's decisions to its products.
// Local entries are found and created by the catalogue tables' own keys
// (catalog_keys.hpp), so "Giyim > Kadın" and "Giyim Kadın" stay two categories.
//
// Everything runs on the caller's connection or open transaction and takes the caller's
// time stamp; database errors pass with the driver's text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/connection.hpp"
#include "records/record.hpp"
#include "records/requests/xml_catalog_requests.hpp"
#include "records/results/xml_results.hpp"

namespace velmora {

//! One approved decision as its readers take it; `create_new` 1 asks for a new local
//! entry built from `source_value`.
struct XmlCatalogMappingRow {
    std::string source_value;
    std::optional<std::int64_t> target_id;
    std::optional<std::string> target_label;
    std::int64_t create_new = 0;
};
VELMORA_RECORD(XmlCatalogMappingRow, source_value, target_id, target_label, create_new)

//! The source's approved decisions of one type ("brand" or "category") in saved order.
std::vector<XmlCatalogMappingRow> load_xml_catalog_mappings(db::Connection& connection,
                                                            std::int64_t source_id, std::string_view type);

//! Inserts one approved row per decision whose trimmed `source_value` is not empty (a
//! decision without a target counts as one to create, its target dropped) and, for a
//! decision on an active local entry with a Trendyol counterpart, updates or inserts the
//! Trendyol `brand_mappings` / `category_mappings` row keyed by the local entry's name or
//! full path. Two decisions of one text break the unique index.
void write_xml_catalog_mappings(db::Connection& connection, std::int64_t source_id, std::string_view type,
                                std::vector<SaveXmlCatalogMappingItem> items, std::string_view stamp);

//! Records a rejected option name (trimmed) under `normalize_category_words` of it, the
//! form the analysis and the import compare the feed's option names in; a second name
//! of the same key in one save respells the row.
void save_rejected_option(db::Connection& connection, std::int64_t source_id, std::string_view name,
                          std::string_view stamp);

//! Sets the local category and brand of the source's products from its approved
//! decisions (text compared after SQLite's TRIM and LOWER), creating the entries that
//! decisions ask for. Fills the three product counters of the summary.
void apply_xml_catalog_mappings_to_products(db::Connection& connection, std::int64_t source_id,
                                            std::string_view stamp, XmlCatalogApplySummary& summary);

}  // namespace velmora
