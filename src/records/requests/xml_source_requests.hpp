#pragma once
// Requests that define XML sources, their field mappings, previews and analyses.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/record.hpp"

namespace velmora {

//! `create_xml_source`.
struct CreateXmlSourceRequest {
    std::int64_t supplier_id = 0;
    std::string name;
    std::string source_type;
    std::optional<std::string> source_url;
    std::optional<std::string> file_path;
    std::optional<std::string> product_node_path;
    std::string variant_mode;
    std::optional<std::string> group_code_field;
};
VELMORA_RECORD(CreateXmlSourceRequest, supplier_id, name, source_type, source_url, file_path,
               product_node_path, variant_mode, group_code_field)

//! `delete_xml_source`.
struct DeleteXmlSourceRequest {
    std::int64_t id = 0;
    Defaulted<bool> delete_products{false};
};
VELMORA_RECORD(DeleteXmlSourceRequest, id, delete_products)

//! `analyze_xml_url`.
struct AnalyzeXmlUrlRequest {
    std::string source_url;
};
VELMORA_RECORD(AnalyzeXmlUrlRequest, source_url)

//! `update_xml_source_product_node_path`.
struct UpdateXmlSourceProductNodePathRequest {
    std::int64_t xml_source_id = 0;
    std::string product_node_path;
};
VELMORA_RECORD(UpdateXmlSourceProductNodePathRequest, xml_source_id, product_node_path)

//! `update_xml_source_url`: the new feed address of a URL source.
struct UpdateXmlSourceUrlRequest {
    std::int64_t xml_source_id = 0;
    std::string source_url;
};
VELMORA_RECORD(UpdateXmlSourceUrlRequest, xml_source_id, source_url)

//! One field mapping, in `SaveFieldMappingsRequest` and `SimulateXmlTemplateRequest`.
struct SaveFieldMappingItem {
    std::string source_field_path;
    std::string target_field;
    std::optional<std::string> transform_type;
    std::optional<std::string> default_value;
    bool is_required = false;
};
VELMORA_RECORD(SaveFieldMappingItem, source_field_path, target_field, transform_type, default_value,
               is_required)

//! `save_field_mappings`: the source's complete new list.
struct SaveFieldMappingsRequest {
    std::int64_t xml_source_id = 0;
    std::vector<SaveFieldMappingItem> mappings;
};
VELMORA_RECORD(SaveFieldMappingsRequest, xml_source_id, mappings)

//! `simulate_xml_source`.
struct SimulateXmlSourceRequest {
    std::int64_t xml_source_id = 0;
    std::optional<std::uint64_t> limit;
};
VELMORA_RECORD(SimulateXmlSourceRequest, xml_source_id, limit)

//! `simulate_xml_template`: a preview with trial mappings, nothing stored.
struct SimulateXmlTemplateRequest {
    std::string source_url;
    std::string product_node_path;
    std::vector<SaveFieldMappingItem> mappings;
    std::optional<std::uint64_t> limit;
    //! A field whose price every variant also shows beside its sale price.
    std::optional<std::string> rival_price_path;
    //! The VAT basis the preview's prices are settled on: true when they exclude VAT.
    std::optional<bool> prices_exclude_vat;
};
VELMORA_RECORD(SimulateXmlTemplateRequest, source_url, product_node_path, mappings, limit, rival_price_path,
               prices_exclude_vat)

//! `analyze_xml_catalog_matches`.
struct AnalyzeXmlCatalogMatchesRequest {
    std::int64_t xml_source_id = 0;
};
VELMORA_RECORD(AnalyzeXmlCatalogMatchesRequest, xml_source_id)

//! `get_xml_source_health_report`.
struct XmlSourceHealthReportRequest {
    std::int64_t xml_source_id = 0;
};
VELMORA_RECORD(XmlSourceHealthReportRequest, xml_source_id)

}  // namespace velmora
