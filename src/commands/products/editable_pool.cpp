#include "commands/products/products.hpp"
#include "core/profiles/profile_rules.hpp"

namespace velmora {

db::Pool editable_catalog_pool(const AppState& state) {
    // The guard and the pool come from one reading of the active profile; a switch in
    // between is read again.
    for (;;) {
        ensure_catalog_editable(state);
        ActiveCatalogLink link = state.active_catalog_link();
        if (link.catalog_scope != kScopeMainCatalog) return std::move(link.pool);
    }
}

}  // namespace velmora
