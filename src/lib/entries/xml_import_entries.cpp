/*
 * Bridges XML import and price/stock change commands to the CommandCall form: arguments in,
 * command run on the call's state, JSON text out. Exceptions are not caught here.
 */
#include "commands/xml_import/xml_import.hpp"
#include "lib/entries/entries.hpp"
#include "records/json_writer.hpp"

namespace velmora::entries {

std::string import_xml_source(const CommandCall& call) {
    const std::int64_t source_id = call.args.i64("sourceId");
    return write_json(velmora::import_xml_source(call.state, source_id));
}

std::string list_xml_price_stock_changes(const CommandCall& call) {
    auto request = call.args.request<ListXmlPriceStockChangesRequest>();
    return write_json(velmora::list_xml_price_stock_changes(call.state, request));
}

std::string count_xml_price_stock_changes(const CommandCall& call) {
    // The count takes the same request type as the list above, so a new field in that type reaches
    // both commands.
    auto request = call.args.request<ListXmlPriceStockChangesRequest>();
    return write_json(velmora::count_xml_price_stock_changes(call.state, request));
}

std::string list_xml_price_stock_change_history(const CommandCall& call) {
    const std::int64_t change_id = call.args.i64("changeId");
    return write_json(velmora::list_xml_price_stock_change_history(call.state, change_id));
}

std::string enqueue_xml_price_stock_changes(const CommandCall& call) {
    auto request = call.args.request<EnqueueXmlPriceStockChangesRequest>();
    // The command is named `queue_price_stock_changes`, unlike the other handlers here, which
    // share their command's name.
    return write_json(velmora::queue_price_stock_changes(call.state, request));
}

std::string update_xml_source_missing_policy(const CommandCall& call) {
    auto request = call.args.request<UpdateXmlSourceMissingPolicyRequest>();
    return write_json(velmora::update_xml_source_missing_policy(call.state, request));
}

}  // namespace velmora::entries
