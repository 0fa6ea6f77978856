#pragma once
// Body of `preview_product_marketplace_payload`.

#include <cstdint>

#include "core/app_state.hpp"
#include "records/results/app_results.hpp"

namespace velmora {

//! The Trendyol product-creation body that publishing the product would send, built and
//! not sent. Reads only; checks the form of the account's credentials, reads no secret.
MarketplacePayloadPreview preview_product_marketplace_payload(AppState& state, std::int64_t product_id,
                                                              std::int64_t marketplace_id);

}  // namespace velmora
