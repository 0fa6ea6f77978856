#include "lib/command_table.hpp"

#include <array>

#include "lib/entries/entries.hpp"

namespace velmora {

namespace {

// name, entry (lib/entries/<area>_entries.cpp), how it runs
constexpr std::array kTable = {
    // application core
    CommandRoute{"health_check", entries::health_check},
    CommandRoute{"restart_app", entries::restart_app, CommandMode::Synchronous},
    CommandRoute{"check_central_app_version", entries::check_central_app_version},
    // storage and profiles
    CommandRoute{"database_status", entries::database_status},
    CommandRoute{"list_profiles", entries::list_profiles},
    CommandRoute{"create_profile", entries::create_profile},
    CommandRoute{"activate_profile", entries::activate_profile},
    CommandRoute{"delete_profile", entries::delete_profile},
    CommandRoute{"update_profile_theme", entries::update_profile_theme},
    // XML sources
    CommandRoute{"create_xml_source", entries::create_xml_source},
    CommandRoute{"list_xml_sources", entries::list_xml_sources},
    CommandRoute{"update_xml_source_product_node_path", entries::update_xml_source_product_node_path},
    CommandRoute{"delete_xml_source", entries::delete_xml_source},
    CommandRoute{"save_field_mappings", entries::save_field_mappings},
    CommandRoute{"list_field_mappings", entries::list_field_mappings},
    CommandRoute{"analyze_xml_url", entries::analyze_xml_url},
    CommandRoute{"analyze_xml_source", entries::analyze_xml_source},
    CommandRoute{"simulate_xml_template", entries::simulate_xml_template},
    CommandRoute{"simulate_xml_source", entries::simulate_xml_source},
    CommandRoute{"get_xml_source_health_report", entries::get_xml_source_health_report},
    // catalogue exports
    CommandRoute{"export_products_csv", entries::export_products_csv},
    CommandRoute{"export_products_xlsx", entries::export_products_xlsx},
    // marketplace adapters
    CommandRoute{"preview_product_marketplace_payload", entries::preview_product_marketplace_payload},
};

}  // namespace

std::span<const CommandRoute> command_table() { return kTable; }

}  // namespace velmora
