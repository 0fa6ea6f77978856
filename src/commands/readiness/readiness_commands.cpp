/*
 * Runs the readiness commands over two database roles, the active profile and the catalogue, which
 * may share one connection. Each command keeps its leases in a local until the readiness call
 * returns.
 */
#include "commands/readiness/readiness_commands.hpp"

#include <optional>

#include "core/readiness/readiness.hpp"

namespace velmora {

namespace {

// The active and catalogue connections of one link: one lease when the profile holds
// its own catalogue, two when it reads a main catalogue.
struct ReadinessLeases {
    // Declared first and so destroyed last, after both connections.
    db::Pool catalog_pool;
    db::Connection active;
    std::optional<db::Connection> catalog;
    // Refers into this struct, so the result must not outlive it.
    db::Connection& catalogue() { return catalog ? *catalog : active; }
};

ReadinessLeases lease(const AppState& state) {
    const ActiveCatalogLink link = state.active_catalog_link();
    const db::Pool catalog = resolve_catalog_database(state, link);
    ReadinessLeases leases{catalog, link.pool.acquire(), std::nullopt};
    // With a shared pool no second connection is taken, and catalogue() answers the active one.
    if (!catalog.same_pool(link.pool)) leases.catalog.emplace(catalog.acquire());
    return leases;
}

}  // namespace

ProductReadinessCheck check_product_readiness(const AppState& state,
                                              const CheckProductReadinessRequest& request) {
    ReadinessLeases leases = lease(state);
    return readiness::check_product_readiness(leases.active, leases.catalogue(), request.product_id,
                                              request.marketplace_id);
}

ProductReadinessSummary list_product_readiness(const AppState& state,
                                               const ListProductReadinessRequest& request) {
    ReadinessLeases leases = lease(state);
    return readiness::list_product_readiness(leases.active, leases.catalogue(), request);
}

}  // namespace velmora
