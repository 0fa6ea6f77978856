/*
 * Serves the payload preview: it reads a product id and a marketplace id, in that order, and
 * returns the body's result as JSON.
 */
#include "commands/marketplace_payloads.hpp"
#include "lib/entries/entries.hpp"
#include "records/json_writer.hpp"

namespace velmora::entries {

std::string preview_product_marketplace_payload(const CommandCall& call) {
    const std::int64_t product_id = call.args.i64("productId");
    const std::int64_t marketplace_id = call.args.i64("marketplaceId");
    return write_json(velmora::preview_product_marketplace_payload(call.state, product_id, marketplace_id));
}

}  // namespace velmora::entries
