#pragma once
// The id checks at the entry of commands that take a product and a marketplace: an id
// that names nothing is refused with what was not found ("Ürün bulunamadı: #424242",
// "Pazaryeri bulunamadı: #5") before anything is queued or written.

#include <cstdint>

#include "core/app_state.hpp"

namespace velmora {

//! The product in the active profile's catalogue (its own or the main catalogue's).
void require_known_product(const AppState& state, std::int64_t product_id);
//! The marketplace in the active profile's database.
void require_known_marketplace(const AppState& state, std::int64_t marketplace_id);

//! Both, the product first (the order of the commands' arguments).
inline void require_known_product_and_marketplace(const AppState& state, std::int64_t product_id,
                                                  std::int64_t marketplace_id) {
    require_known_product(state, product_id);
    require_known_marketplace(state, marketplace_id);
}

}  // namespace velmora
