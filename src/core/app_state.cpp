/*
 * Holds the active profile's runtime and decides which database its catalogue comes from. Readers
 * take copies under a shared lock, so a command keeps working on the pool it got even if another
 * profile is activated meanwhile. The same scope value drives two rules: a profile linked to a
 * main catalogue may not edit catalogue data, and its catalogue reads go to the linked profile's
 * database.
 */
#include "core/app_state.hpp"

#include "core/database/database.hpp"
#include "core/profiles/profile_rules.hpp"

namespace velmora {

AppState::AppState(InitializedRegistry registry)
    : AppState(std::move(registry.app_db_path), std::move(registry.profiles_dir),
               std::move(registry.registry_pool),
               ActiveProfileRuntime{std::move(registry.active_pool), std::move(registry.active_database_path),
                                    std::move(registry.active_profile.catalog_scope),
                                    registry.active_profile.main_catalog_profile_id,
                                    std::move(registry.active_profile.code),
                                    std::move(registry.active_database_problem)}) {
    // Set in the body because a delegating constructor cannot also initialise members.
    data_folder_notice_ = std::move(registry.data_folder_notice);
}

AppState::AppState(std::filesystem::path app_db_path, std::filesystem::path profiles_dir,
                   db::Pool registry_pool, ActiveProfileRuntime active)
    : app_db_path_(std::move(app_db_path)),
      profiles_dir_(std::move(profiles_dir)),
      registry_pool_(std::move(registry_pool)),
      active_(std::move(active)) {}

db::Pool AppState::active_pool() const {
    std::shared_lock lock(active_mutex_);
    // Tested before the copy, as the pool is empty when this text is set; callers get the reason
    // instead of an unusable pool.
    if (active_.unavailable) throw Error(*active_.unavailable);
    return active_.pool;
}

std::optional<std::string> AppState::active_database_problem() const {
    std::shared_lock lock(active_mutex_);
    return active_.unavailable;
}

std::filesystem::path AppState::active_database_path() const {
    std::shared_lock lock(active_mutex_);
    return active_.database_path;
}

std::string AppState::active_catalog_scope() const {
    std::shared_lock lock(active_mutex_);
    return active_.catalog_scope;
}

std::optional<std::int64_t> AppState::active_main_catalog_profile_id() const {
    std::shared_lock lock(active_mutex_);
    return active_.main_catalog_profile_id;
}

std::string AppState::active_profile_code() const {
    std::shared_lock lock(active_mutex_);
    return active_.profile_code;
}

// One lock covers all four fields. Calling the single getters in turn could pair the pool of one
// profile with the scope of the next if an activation fell between them.
ActiveCatalogLink AppState::active_catalog_link() const {
    std::shared_lock lock(active_mutex_);
    if (active_.unavailable) throw Error(*active_.unavailable);
    return ActiveCatalogLink{active_.pool, active_.catalog_scope, active_.main_catalog_profile_id,
                             active_.profile_code};
}

void AppState::replace_active_profile(ActiveProfileRuntime runtime) {
    {
        std::unique_lock lock(active_mutex_);
        // Swapping keeps the time under the exclusive lock short and leaves the old pool handle in
        // the parameter.
        std::swap(active_, runtime);
    }
    // `runtime` now holds the previous values; they are released here, outside the lock.
}

void ensure_catalog_editable(const AppState& state) {
    ensure_catalog_scope_editable(state.active_catalog_scope());
}

void ensure_catalog_scope_editable(std::string_view catalog_scope) {
    // Only this one scope is refused; other values pass.
    if (catalog_scope == kScopeMainCatalog) {
        // clang-format off
        throw Error("Bu profil ana katalogdan ürün kullanıyor. Ürün, XML, marka, kategori ve seçenek ana verileri sadece ana katalog profilinde düzenlenebilir.");
        // clang-format on
    }
}

db::Pool resolve_catalog_database(const AppState& state) {
    return resolve_catalog_database(state, state.active_catalog_link());
}

db::Pool resolve_catalog_database(const AppState& state, const ActiveCatalogLink& link) {
    // A profile with its own catalogue gets the pool from the link, not a second read of the
    // state, so pool and scope belong together.
    if (link.catalog_scope != kScopeMainCatalog) return link.pool;
    if (!link.main_catalog_profile_id) {
        throw Error("Bu profil ana katalog kullanıyor ancak bağlı ana katalog profili bulunamadı.");
    }
    std::optional<std::string> code;
    {
        // The inner block gives the registry connection back before the other database is opened,
        // which may take a while. No row leaves `code` unset, and the test after the block throws.
        db::Connection connection = state.registry_pool().acquire();
        db::Statement stmt = connection.prepare(R"sql(SELECT code FROM profiles WHERE id = ? LIMIT 1)sql");
        stmt.bind(1, *link.main_catalog_profile_id);
        if (stmt.step()) code = stmt.column_text(0);
    }
    if (!code) throw Error("Bağlı ana katalog profili bulunamadı.");
    db::Pool pool = db::open_profile_database(profile_database_path(state.profiles_dir(), *code));
    // A profile that reads a main catalogue never writes into it.
    pool.set_query_only(true);
    return pool;
}

}  // namespace velmora
