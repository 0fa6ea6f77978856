/*
 * Exposes marketplace publication commands as handlers that take a CommandCall and return JSON
 * text. Arguments are decoded before the command is called, so a decoding exception means the
 * command did not run. The handlers hold no state between calls and let exceptions through to
 * their caller. The `velmora::` qualifier selects the command rather than the handler of the same
 * name.
 */
#include "commands/publication/publication.hpp"
#include "lib/entries/entries.hpp"
#include "records/json_writer.hpp"

namespace velmora::entries {

std::string list_marketplace_publication_matrix(const CommandCall& call) {
    // The other request types here go through `request`; this one goes through `optional_request`,
    // and its result is handed on without a default being filled in.
    const auto request = call.args.optional_request<PublicationMatrixRequest>();
    return write_json(velmora::list_marketplace_publication_matrix(call.state, request));
}

std::string count_failed_publications(const CommandCall& call) {
    return write_json(velmora::count_failed_publications(call.state));
}

std::string list_marketplace_publish_syncs(const CommandCall& call) {
    const auto request = call.args.request<ListMarketplacePublishSyncsRequest>();
    return write_json(velmora::list_marketplace_publish_syncs(call.state, request));
}

std::string list_product_marketplace_syncs(const CommandCall& call) {
    // A lone id is taken by its key as a 64-bit integer, with no request type around it.
    const std::int64_t product_id = call.args.i64("productId");
    return write_json(velmora::list_product_marketplace_syncs(call.state, product_id));
}

std::string update_product_marketplace_management(const CommandCall& call) {
    const auto request = call.args.request<UpdateProductMarketplaceManagementRequest>();
    return write_json(velmora::update_product_marketplace_management(call.state, request));
}

std::string list_marketplace_variant_links(const CommandCall& call) {
    const auto request = call.args.request<ListMarketplaceVariantLinksRequest>();
    return write_json(velmora::list_marketplace_variant_links(call.state, request));
}

std::string delete_marketplace_variant_link(const CommandCall& call) {
    const auto request = call.args.request<DeleteMarketplaceVariantLinkRequest>();
    return write_json(velmora::delete_marketplace_variant_link(call.state, request));
}

std::string refresh_trendyol_approvals(const CommandCall& call) {
    const auto request = call.args.request<RefreshTrendyolApprovalsRequest>();
    return write_json(velmora::refresh_trendyol_approvals(call.state, request));
}

}  // namespace velmora::entries
