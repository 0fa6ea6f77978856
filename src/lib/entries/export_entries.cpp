/*
 * Connects the export commands to their bodies: two that write product exports, one that lists the
 * files and one that opens their folder. Both exports read the same optional request type, and the
 * folder is opened through a hook carried by the call.
 */
#include "commands/exports.hpp"
#include "lib/entries/entries.hpp"
#include "records/json_writer.hpp"

namespace velmora::entries {

std::string export_products_csv(const CommandCall& call) {
    auto request = call.args.optional_request<ProductCsvExportRequest>();
    return write_json(velmora::export_products_csv(call.state, request));
}

std::string export_products_xlsx(const CommandCall& call) {
    auto request = call.args.optional_request<ProductCsvExportRequest>();
    return write_json(velmora::export_products_xlsx(call.state, request));
}

std::string list_export_files(const CommandCall& call) {
    return write_json(velmora::list_export_files(call.state));
}

std::string open_exports_folder(const CommandCall& call) {
    // The body gets the hook as a parameter, so neither it nor this entry is tied to one way of
    // opening a folder.
    return write_json(velmora::open_exports_folder(call.state, call.open_folder));
}

}  // namespace velmora::entries
