#pragma once
// Bodies of the readiness commands: the stored check of one product for a marketplace and
// the readiness list of the catalogue. Failures are thrown as velmora::Error with the
// text the user sees.

#include "core/app_state.hpp"
#include "records/requests/marketplace_requests.hpp"
#include "records/results/marketplace_results.hpp"

namespace velmora {

//! `check_product_readiness`: evaluates the product and appends the outcome to the
//! profile's readiness rows (a watch-only product is answered, not stored).
ProductReadinessCheck check_product_readiness(const AppState& state,
                                              const CheckProductReadinessRequest& request);

//! `list_product_readiness`: one page of the catalogue's readiness for a marketplace.
ProductReadinessSummary list_product_readiness(const AppState& state,
                                               const ListProductReadinessRequest& request);

}  // namespace velmora
