/*
 * Connects the commands that manage, analyze and simulate XML sources to the CommandCall form.
 * Handlers decode arguments, call the `velmora::` function and turn its result into JSON text.
 * Commands that work on stored sources receive `call.state`, while two work from the request
 * alone. Most results go through `write_json`; the analysis results and the saved catalog mappings
 * have writers of their own. Exceptions pass through to the caller.
 */
#include "commands/xml_sources/simulation.hpp"
#include "commands/xml_sources/xml_sources.hpp"
#include "lib/entries/entries.hpp"
#include "records/json_writer.hpp"

namespace velmora::entries {

std::string create_xml_source(const CommandCall& call) {
    auto request = call.args.request<CreateXmlSourceRequest>();
    return write_json(velmora::create_xml_source(call.state, request));
}

std::string list_xml_sources(const CommandCall& call) {
    return write_json(velmora::list_xml_sources(call.state));
}

std::string update_xml_source_product_node_path(const CommandCall& call) {
    auto request = call.args.request<UpdateXmlSourceProductNodePathRequest>();
    return write_json(velmora::update_xml_source_product_node_path(call.state, request));
}

std::string update_xml_source_url(const CommandCall& call) {
    auto request = call.args.request<UpdateXmlSourceUrlRequest>();
    return write_json(velmora::update_xml_source_url(call.state, request));
}

std::string delete_xml_source(const CommandCall& call) {
    auto request = call.args.request<DeleteXmlSourceRequest>();
    return write_json(velmora::delete_xml_source(call.state, request));
}

std::string save_field_mappings(const CommandCall& call) {
    auto request = call.args.request<SaveFieldMappingsRequest>();
    return write_json(velmora::save_field_mappings(call.state, request));
}

std::string list_field_mappings(const CommandCall& call) {
    // The key here is `xmlSourceId`, while `analyze_xml_source` below reads `sourceId`; the two
    // are not interchangeable.
    const std::int64_t id = call.args.i64("xmlSourceId");
    return write_json(velmora::list_field_mappings(call.state, id));
}

std::string analyze_xml_url(const CommandCall& call) {
    auto request = call.args.request<AnalyzeXmlUrlRequest>();
    // The command gets no application state, so its input is the decoded request alone. It shares
    // its writer with `analyze_xml_source`, which keeps the two analysis results in one JSON
    // shape.
    return write_xml_analysis_result(velmora::analyze_xml_url(request));
}

std::string analyze_xml_source(const CommandCall& call) {
    const std::int64_t id = call.args.i64("sourceId");
    return write_xml_analysis_result(velmora::analyze_xml_source(call.state, id));
}

std::string simulate_xml_template(const CommandCall& call) {
    auto request = call.args.request<SimulateXmlTemplateRequest>();
    // Runs without `call.state`, unlike `simulate_xml_source`, so the request has to carry what
    // the simulation needs.
    return write_json(velmora::simulate_xml_template(request));
}

std::string simulate_xml_source(const CommandCall& call) {
    auto request = call.args.request<SimulateXmlSourceRequest>();
    return write_json(velmora::simulate_xml_source(call.state, request));
}

std::string get_xml_source_health_report(const CommandCall& call) {
    auto request = call.args.request<XmlSourceHealthReportRequest>();
    return write_json(velmora::get_xml_source_health_report(call.state, request));
}

std::string analyze_xml_catalog_matches(const CommandCall& call) {
    auto request = call.args.request<AnalyzeXmlCatalogMatchesRequest>();
    return write_json(velmora::analyze_xml_catalog_matches(call.state, request));
}

std::string save_xml_catalog_mappings(const CommandCall& call) {
    auto request = call.args.request<SaveXmlCatalogMappingsRequest>();
    // Uses a dedicated writer instead of `write_json`; a change to the shape of this reply belongs
    // there.
    return write_saved_xml_catalog_mappings(velmora::save_xml_catalog_mappings(call.state, request));
}

}  // namespace velmora::entries
