/*
 * Looks ids up over a connection borrowed for the one check: products in the resolved catalogue
 * database, which may not be the profile's own, marketplaces in the active pool.
 */
#include "commands/known_entities.hpp"

#include "core/database/known_ids.hpp"

namespace velmora {

void require_known_product(const AppState& state, std::int64_t product_id) {
    db::Connection connection = resolve_catalog_database(state).acquire();
    known_ids::require(connection, known_ids::Kind::Product, product_id);
}

void require_known_marketplace(const AppState& state, std::int64_t marketplace_id) {
    db::Connection connection = state.active_pool().acquire();
    known_ids::require(connection, known_ids::Kind::Marketplace, marketplace_id);
}

}  // namespace velmora
