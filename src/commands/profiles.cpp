/*
 * Keeps profiles as rows of a registry database, each with a folder that holds the profile's own
 * database. The order of steps guards the two against drifting apart: creation builds the folder
 * before the row, activation opens the database before it moves the active flag and swaps the
 * running state, and deletion removes the row and leaves a mark in one commit before folder and
 * secrets go. Creating, activating, deleting and attaching hold the same mutex for their whole
 * change. Listing, checking folders and setting a theme do without it.
 */
#include "commands/profiles.hpp"

#include <fmt/format.h>

#include <system_error>

#include "core/database/database.hpp"
#include "core/orders/order_state_derivation.hpp"
#include "core/profiles/overview.hpp"
#include "core/profiles/profile_deletion.hpp"
#include "core/profiles/profile_folder.hpp"
#include "core/profiles/profile_folder_findings.hpp"
#include "core/profiles/profile_queries.hpp"
#include "core/profiles/profile_rules.hpp"
#include "platform/clock.hpp"
#include "platform/credential_store.hpp"
#include "platform/text.hpp"

namespace velmora {

namespace {

ProfilesOverview overview_of(const AppState& state) {
    // The active database is taken from the running state, not from the registry's is_active flag.
    const std::filesystem::path active = state.active_database_path();
    return build_profiles_overview(state.registry_pool(), state.profiles_dir(), active);
}

// Builds a new profile's folder `folder` with its migrated database: under a temporary
// name first, renamed to `folder` once the database is complete. On failure nothing is
// left. Throws the file system's text or the DatabaseError.
void build_profile_folder(const std::filesystem::path& profiles_dir, const std::filesystem::path& folder) {
    // Nothing carries the final name until the rename, so a folder under a profile's code is not a
    // half-built one.
    const std::filesystem::path unfinished = make_unfinished_profile_folder(profiles_dir);
    try {
        { db::open_profile_database(unfinished / kProfileDatabaseFileName); }  // migrated, then closed
        std::error_code error;
        // The database was closed at the end of its own block. That has to come first, since
        // Windows does not rename a folder while a file in it is open. The error_code form is used
        // so that the thrown text is the system's message alone.
        std::filesystem::rename(unfinished, folder, error);
        if (error) throw Error(error.message());
    } catch (...) {
        // An error of the clean-up is dropped on purpose: the failure that led here is the one to
        // be thrown on.
        std::error_code ignored;
        std::filesystem::remove_all(unfinished, ignored);
        throw;
    }
}

}  // namespace

ProfilesOverview list_profiles(AppState& state) { return overview_of(state); }

ProfilesOverview create_profile(AppState& state, const CreateProfileRequest& request) {
    // Name and scope are checked before the mutex is taken, so a bad request does not wait for
    // another profile change.
    const std::string name = validate_profile_name(request.name);
    const std::string scope = normalize_catalog_scope(request.catalog_scope);
    // Creation, activation and deletion of profiles run one at a time.
    std::lock_guard serial(state.profile_change_mutex());
    const std::string now = clock::now_rfc3339();
    const db::Pool& registry = state.registry_pool();
    // Chosen under the mutex, against both the registry and the folders on disk, so two creations
    // with the same name cannot settle on the same code.
    const std::string code =
        unique_profile_code(registry, profile_code_from_name(name), state.profiles_dir());

    // Stays empty for every scope but the main catalogue one; an id sent along with another scope
    // is ignored and stored as null.
    std::optional<std::int64_t> main_catalog_profile_id;
    if (scope == kScopeMainCatalog) {
        if (!request.main_catalog_profile_id || *request.main_catalog_profile_id <= 0) {
            throw Error("Ana katalogdan kullanmak için bir ürün havuzu seçmelisiniz.");
        }
        const ProfileRecord main = load_profile(registry, *request.main_catalog_profile_id);
        // Only a profile with its own product pool can be the main catalogue, which keeps the link
        // one step long: if B uses A's pool, a new profile C can name A but not B.
        if (main.catalog_scope != kScopePrivate) {
            throw Error("Ana katalog olarak sadece kendi ürün havuzu olan bir profil seçilebilir.");
        }
        main_catalog_profile_id = main.id;
    }

    const std::filesystem::path folder = state.profiles_dir() / code;
    const std::filesystem::path database_path = folder / kProfileDatabaseFileName;
    // A deletion of this code still marked (its folder is gone, its secrets wait for a
    // reachable keyring) must not take the new profile's folder at the next start.
    forget_profile_deletion(registry, code);
    build_profile_folder(state.profiles_dir(), folder);

    // The first profile of an empty registry is marked active, a later one is not: with 0 rows the
    // flag is 1, with 3 rows it is 0. Only the registry is written; the running state is left
    // alone.
    const std::int64_t is_active =
        registry.query_int64(R"sql(SELECT COUNT(*) FROM profiles)sql") == 0 ? 1 : 0;
    // The row comes last, once the folder stands under its final name. A failure before this point
    // leaves no profile that lacks its database.
    registry.execute(
        R"sql(
            INSERT INTO profiles (name, code, database_path, catalog_scope, main_catalog_profile_id,
            theme_key, is_active, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 'default', ?, ?, ?)
        )sql",
        name, code, path_display(database_path), scope, main_catalog_profile_id, is_active, now, now);
    return overview_of(state);
}

ProfileActivationResult activate_profile(AppState& state, const ActivateProfileRequest& request,
                                         bool create_database) {
    if (request.profile_id <= 0) throw Error("Aktifleştirilecek profil seçilmeli.");
    std::lock_guard serial(state.profile_change_mutex());
    const db::Pool& registry = state.registry_pool();
    ProfileRecord profile = load_profile(registry, request.profile_id);
    const std::string now = clock::now_rfc3339();

    // The database first: a profile whose database cannot be opened is not activated, and
    // one gone from its folder is made empty only when the seller asks.
    const std::filesystem::path database_path = profile_database_path(state.profiles_dir(), profile.code);
    // Both conditions are needed: create_database has no effect on a database that is there, so an
    // existing one is opened and not replaced.
    if (profile_database_missing(database_path) && !create_database)
        throw Error(missing_profile_database_text(database_path));
    create_folder(database_path.parent_path());
    // Declared outside the try block because the opened pool is moved into the running state
    // further down.
    db::Pool pool;
    try {
        pool = db::open_and_mend_profile_database(database_path);
        // Stored order states are derived again before the profile goes live, so the new workspace
        // does not start with old ones.
        orders::rederive_stored_order_states(pool);
    } catch (const db::DatabaseError& e) {
        // Database errors are retold with the path of the file; other exceptions pass through
        // unchanged.
        throw Error(profile_database_error_text(database_path, e));
    }

    {
        // Committed only when exactly this one row became active.
        db::Transaction tx = registry.begin_write();
        // Clears every row before one is set, so at most one profile is active after the commit.
        // It also moves updated_at on all profiles, not just the two that change.
        tx.execute(R"sql(UPDATE profiles SET is_active = 0, updated_at = ?)sql", now);
        const std::int64_t activated =
            tx.execute(R"sql(UPDATE profiles SET is_active = 1, updated_at = ? WHERE id = ?)sql", now,
                       request.profile_id);
        // Thrown before the commit, so the clearing above is undone and the former profile stays
        // active.
        if (activated != 1) throw Error("Profil bulunamadı.");
        tx.commit();
    }

    // Swapped only after the registry has committed. If an earlier step throws, the application
    // goes on with the profile it had.
    state.replace_active_profile(ActiveProfileRuntime{std::move(pool), database_path, profile.catalog_scope,
                                                      profile.main_catalog_profile_id, profile.code});

    // The record was loaded before the switch, so flag and time are set by hand to match the row.
    // The two counts are filled with 0, not counted.
    profile.is_active = 1;
    profile.updated_at = now;
    profile.product_count = 0;
    profile.active_marketplace_count = 0;
    return ProfileActivationResult{std::move(profile), false,
                                   "Profil değiştirildi. Yeni çalışma alanı hazır."};
}

ProfilesOverview delete_profile(AppState& state, const DeleteProfileRequest& request) {
    if (request.profile_id <= 0) throw Error("Silinecek profil seçilmeli.");
    std::lock_guard serial(state.profile_change_mutex());
    const std::filesystem::path active = state.active_database_path();
    const db::Pool& registry = state.registry_pool();
    const ProfileRecord profile = load_profile(registry, request.profile_id);
    // Registry and running state are both asked, as they are separate records of what is in use: a
    // profile counts as in use when either names it.
    if (profile.is_active == 1 || profile.code == state.active_profile_code()) {
        throw Error("Şu an kullanılan profil silinemez. Önce başka bir profile geçin.");
    }
    {
        // Dependants are counted inside the write transaction, so no profile can start to use this
        // one as its main catalogue between the count and the delete.
        db::Transaction tx = registry.begin_write();
        const std::int64_t dependants = tx.connection().query_int64(
            R"sql(SELECT COUNT(*) FROM profiles WHERE main_catalog_profile_id = ?)sql", request.profile_id);
        if (dependants > 0) {
            // clang-format off
            throw Error(fmt::format("Bu profil {} alt profil tarafından ana katalog olarak kullanılıyor. Önce bu profilleri silin veya ürün havuzu modlarını değiştirin.", dependants));
            // clang-format on
        }
        // Only an inactive row goes; a row that became active or is gone meanwhile stays.
        const std::int64_t deleted =
            tx.execute(R"sql(DELETE FROM profiles WHERE id = ? AND is_active = 0)sql", request.profile_id);
        // No deleted row can mean two things, so a second query tells them apart: the row is gone,
        // or it is there but active. Either throw leaves the transaction uncommitted.
        if (deleted != 1) {
            if (tx.connection().query_int64(R"sql(SELECT COUNT(*) FROM profiles WHERE id = ?)sql",
                                            request.profile_id) == 0)
                throw Error("Profil bulunamadı.");
            throw Error("Şu an kullanılan profil silinemez. Önce başka bir profile geçin.");
        }
        // Marked in the same commit: a crash from here on is finished at the next start.
        mark_profile_deletion(tx, profile);
        tx.commit();
    }
    // Secrets and folder go after this call's own row: the mark keeps its code from any
    // newer profile until both are gone.
    finish_profile_deletion(registry, state.profiles_dir(), profile);
    // The active path read at the start still holds, because activation waits for the mutex this
    // call keeps.
    return build_profiles_overview(registry, state.profiles_dir(), active);
}

ProfileFolderFindings check_profile_folders(AppState& state) {
    // Gathers findings without changing the registry here: two scans compare it with the folders,
    // and two values are what the running state already holds.
    ProfileFolderFindings findings;
    findings.unregistered_folders =
        find_unregistered_profile_folders(state.registry_pool(), state.profiles_dir());
    findings.unopenable_profiles = find_unopenable_profiles(state.registry_pool(), state.profiles_dir());
    findings.active_database_problem = state.active_database_problem();
    findings.data_folder_notice = state.data_folder_notice();
    return findings;
}

ProfilesOverview attach_profile_folder(AppState& state, const AttachProfileFolderRequest& request) {
    const std::string folder_name(text::trim(request.folder_name));
    if (folder_name.empty()) throw Error("Eklenecek profil klasörü seçilmeli.");
    // A missing or blank name falls back to the folder's name. Either one goes through the same
    // check, so a folder whose name is no valid profile name needs a name from the request.
    const std::string name = validate_profile_name(
        request.name && !text::trim(*request.name).empty() ? *request.name : folder_name);
    std::lock_guard serial(state.profile_change_mutex());
    const db::Pool& registry = state.registry_pool();
    // The request's name is matched against a fresh scan made under the mutex. A folder that was
    // attached or removed since the seller saw the list is therefore refused.
    std::optional<UnregisteredProfileFolder> offered;
    for (UnregisteredProfileFolder& folder :
         find_unregistered_profile_folders(registry, state.profiles_dir()))
        if (folder.name == folder_name) offered = std::move(folder);
    if (!offered) {
        throw Error(fmt::format("Profil klasörü bulunamadı ya da zaten bir profile ait: {}", folder_name));
    }
    if (offered->refusal) throw Error(*offered->refusal);
    // The folder's name becomes the code as it stands, without the derivation that creation uses,
    // so an unfit character cannot be replaced and the folder must be renamed.
    if (folder_name.find(':') != std::string::npos) {
        // clang-format off
        throw Error(fmt::format("Bu klasör adı profil kodu olamaz (\":\" içeriyor): {}. Klasörü yeniden adlandırıp tekrar deneyin.", folder_name));
        // clang-format on
    }
    const std::filesystem::path database_path = profile_database_path(state.profiles_dir(), folder_name);
    const std::string now = clock::now_rfc3339();
    // Only a row is added; the database is not opened here. It is inactive even in an empty
    // registry, unlike a created profile, so it must be activated before use.
    registry.execute(
        R"sql(
            INSERT INTO profiles (name, code, database_path, catalog_scope, main_catalog_profile_id,
            theme_key, is_active, created_at, updated_at) VALUES (?, ?, ?, 'private', NULL, 'default', 0, ?, ?)
        )sql",
        name, folder_name, path_display(database_path), now, now);
    return overview_of(state);
}

ProfilesOverview update_profile_theme(AppState& state, const UpdateProfileThemeRequest& request) {
    if (request.profile_id <= 0) throw Error("Tema güncellenecek profil seçilmeli.");
    const std::string key = normalize_theme_key(request.theme_key);
    const std::string now = clock::now_rfc3339();
    // The count of changed rows doubles as the check that the profile exists, which saves a lookup
    // beforehand.
    const std::int64_t changed = state.registry_pool().execute(
        R"sql(UPDATE profiles SET theme_key = ?, updated_at = ? WHERE id = ?)sql", key, now,
        request.profile_id);
    if (changed == 0) throw Error("Profil bulunamadı.");
    return overview_of(state);
}

}  // namespace velmora
