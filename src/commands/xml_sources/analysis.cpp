/*
 * Analyses the structure of a product feed or previews the products that mapping rules make of it.
 * Each task has two entry points: one works from a URL in the request, the other from the stored
 * configuration of a source. Both previews end in simulate_xml_products and differ in where the
 * configuration and rules come from.
 */
#include <fmt/format.h>

#include "commands/xml_sources/xml_sources.hpp"
#include "core/import/byte_source.hpp"
#include "core/import/feed_fetch.hpp"
#include "core/xml_sources/source_rows.hpp"
#include "platform/text.hpp"

namespace velmora {

namespace {

std::string required_text(std::string_view value, std::string_view label) {
    // Text made only of whitespace counts as empty, and the caller gets the trimmed copy.
    const std::string_view trimmed = text::trim(value);
    if (trimmed.empty()) throw Error(fmt::format("{} bos olamaz.", label));
    return std::string(trimmed);
}

}  // namespace

import::XmlStructureAnalysis analyze_xml_url(const AnalyzeXmlUrlRequest& request){
    const std::string url = required_text(request.source_url, "XML URL");
return import::analyze_xml_structure(import::fetch_xml_text(url));
}  // namespace velmora

import::XmlStructureAnalysis analyze_xml_source(const AppState& state, std::int64_t source_id){
    const XmlSourceConfigRow config = load_xml_source_config(state.active_pool(), source_id);
return import::analyze_xml_structure(import::load_xml_source_text(import::feed_source_of(config)));
}

XmlPreview simulate_xml_template(const SimulateXmlTemplateRequest& request) {
    // Built in memory from the request, so no saved source is needed; fields not set here keep the
    // row type's defaults.
    XmlSourceConfigRow config;
    config.source_type = "url";
    config.source_url = required_text(request.source_url, "XML URL");
    config.product_node_path = required_text(request.product_node_path, "Ürün node path");
    config.prices_exclude_vat = request.prices_exclude_vat.value_or(false) ? 1 : 0;
    auto rules = import::validate_template_mappings(request.mappings);
    return simulate_xml_products(config, std::move(rules), request.limit, {}, request.rival_price_path);
}

XmlPreview simulate_xml_source(const AppState& state, const SimulateXmlSourceRequest& request) {
    const XmlSourceConfigRow config = load_xml_source_config(state.active_pool(), request.xml_source_id);
    auto rules = load_simulation_mappings(state.active_pool(), request.xml_source_id);
    // Stops before the simulation when the source has no mappings to apply.
    if (rules.empty()) throw Error("Simülasyon için önce alan eşleştirmesi yapılmalıdır.");
    return simulate_xml_products(config, std::move(rules), request.limit);
}

}  // namespace velmora
