// The import command: the catalogue-owner guard, then one import run of the source.

#include "core/xml_import/import_run.hpp"

#include "commands/xml_import/xml_import.hpp"

namespace velmora {

xml_import::XmlImportResult import_xml_source(AppState& state, std::int64_t source_id) {
    ensure_catalog_editable(state);
    return xml_import::run_xml_import(state, source_id);
}

}  // namespace velmora
