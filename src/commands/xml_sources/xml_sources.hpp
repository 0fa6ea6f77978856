#pragma once
// Bodies of the XML source commands: the sources themselves, their field mappings, the
// structure analysis and previews of a feed, the catalogue decisions and the health report.
// Each takes the application state and its request and answers its result record;
// failures are thrown as velmora::Error with the text the user sees.

#include <cstdint>
#include <string>
#include <vector>

#include "commands/xml_sources/simulation.hpp"
#include "core/app_state.hpp"
#include "core/import/health_texts.hpp"
#include "core/import/xml_analysis.hpp"
#include "records/requests/xml_catalog_requests.hpp"
#include "records/requests/xml_source_requests.hpp"
#include "records/results/app_results.hpp"
#include "records/results/xml_results.hpp"
#include "records/rows/xml_rows.hpp"

namespace velmora {

// sources.cpp

//! `create_xml_source`: a new "url" or "file" source; a URL already used by a "url"
//! source is refused. The duplicate test and the insert share one write transaction.
XmlSourceRow create_xml_source(const AppState& state, const CreateXmlSourceRequest& request);

//! `list_xml_sources`: every source of the active profile, newest first.
std::vector<XmlSourceRow> list_xml_sources(const AppState& state);

//! `update_xml_source_product_node_path`: stores a new product node path.
XmlSourceRow update_xml_source_product_node_path(const AppState& state,
                                                 const UpdateXmlSourceProductNodePathRequest& request);

//! `update_xml_source_url`: stores a URL source's new feed address (http or https, not
//! another source's) and forgets the failed fetch of the old one.
XmlSourceRow update_xml_source_url(const AppState& state, const UpdateXmlSourceUrlRequest& request);

//! `delete_xml_source`: removes a source with its batches, mappings, decisions and jobs;
//! its products are kept under the manual source unless the caller deleted them first.
//! Refused while an import of the source runs.
DeletedCountResult delete_xml_source(const AppState& state, const DeleteXmlSourceRequest& request);

// field_mappings.cpp

//! `save_field_mappings`: replaces the source's whole mapping set in one transaction.
std::vector<FieldMappingRow> save_field_mappings(const AppState& state,
                                                 const SaveFieldMappingsRequest& request);

//! `list_field_mappings`: the source's mappings by target field.
std::vector<FieldMappingRow> list_field_mappings(const AppState& state, std::int64_t xml_source_id);

// analysis.cpp

//! `analyze_xml_url`: the structure analysis of the feed at a URL.
import::XmlStructureAnalysis analyze_xml_url(const AnalyzeXmlUrlRequest& request);

//! `analyze_xml_source`: the structure analysis of a saved source's feed.
import::XmlStructureAnalysis analyze_xml_source(const AppState& state, std::int64_t source_id);

//! `simulate_xml_template`: preview products of a URL feed with unsaved mappings.
XmlPreview simulate_xml_template(const SimulateXmlTemplateRequest& request);

//! `simulate_xml_source`: preview products of a saved source with its saved mappings.
XmlPreview simulate_xml_source(const AppState& state, const SimulateXmlSourceRequest& request);

// health_report.cpp

//! The health report of one source's imported products.
struct XmlSourceHealthReport {
    std::int64_t xml_source_id = 0;
    std::int64_t product_count = 0;
    std::int64_t variant_count = 0;
    std::int64_t category_ready_count = 0;
    std::int64_t category_missing_count = 0;
    std::int64_t brand_ready_count = 0;
    std::int64_t brand_missing_count = 0;
    std::int64_t catalog_ready_count = 0;
    std::int64_t catalog_pending_count = 0;
    std::int64_t image_missing_count = 0;
    std::int64_t price_missing_count = 0;
    std::int64_t stock_missing_count = 0;
    std::int64_t barcode_missing_count = 0;
    std::vector<import::XmlMatchIssue> unmatched_categories;
    std::vector<import::XmlMatchIssue> unmatched_brands;
    std::vector<import::XmlProductIssue> sample_product_issues;
    //! Items the source's last finished import took with a warning, and the first of their
    //! texts ("product: reasons") in feed order.
    std::int64_t import_warning_count = 0;
    std::vector<std::string> import_warnings;
};
VELMORA_RECORD(XmlSourceHealthReport, xml_source_id, product_count, variant_count, category_ready_count,
               category_missing_count, brand_ready_count, brand_missing_count, catalog_ready_count,
               catalog_pending_count, image_missing_count, price_missing_count, stock_missing_count,
               barcode_missing_count, unmatched_categories, unmatched_brands, sample_product_issues,
               import_warning_count, import_warnings)

//! `get_xml_source_health_report`: reads only, each statement on a fresh pool copy.
XmlSourceHealthReport get_xml_source_health_report(const AppState& state,
                                                   const XmlSourceHealthReportRequest& request);

// catalog_matches.cpp

//! `analyze_xml_catalog_matches`: every category path, brand and option of the source's
//! feed with the proposed local entry, its best candidates and the saved decisions.
XmlCatalogMatchAnalysis analyze_xml_catalog_matches(const AppState& state,
                                                    const AnalyzeXmlCatalogMatchesRequest& request);

// catalog_decisions.cpp

//! `save_xml_catalog_mappings`: replaces the source's decisions, creates the local
//! entries they ask for and applies them to the source's products in one transaction,
//! then answers the source's fresh analysis with the summary of the save.
SavedXmlCatalogMappings save_xml_catalog_mappings(const AppState& state,
                                                  const SaveXmlCatalogMappingsRequest& request);

//! The answer's JSON: the analysis record, then `analysis_error` when it is set.
std::string write_saved_xml_catalog_mappings(const SavedXmlCatalogMappings& saved);

}  // namespace velmora
