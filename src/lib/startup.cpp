/*
 * Brings the application from a folder path to a ready AppState, stopping with a readable message
 * when it cannot. The order matters: the folder is created, its permissions and registry file are
 * checked, the folder lock is taken, and only then are stale feed files removed and the registry
 * opened. The lock ends up inside the returned state, so it is held beyond this call.
 */
#include "lib/startup.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <system_error>

#include "core/import/feed_fetch.hpp"
#include "core/orders/order_state_derivation.hpp"
#include "core/profiles/overview.hpp"
#include "core/profiles/registry.hpp"
#include "platform/app_dirs.hpp"
#include "platform/data_folder_lock.hpp"
#include "platform/error.hpp"
#include "platform/runtime.hpp"

namespace velmora {

std::filesystem::path resolve_app_data_dir() { return app_dirs::app_data_dir(); }

namespace {

// clang-format off
constexpr std::string_view kFolderNotWritable = "Veri klasörüne yazılamıyor: {}. Klasörün ve içindekilerin bu kullanıcıya yazma izni verdiğini denetleyin (salt okunur bir diskte ya da yedekte olmamalı), sonra programı yeniden açın.";
constexpr std::string_view kRegistryNotReadable = "Profil kayıt veritabanı okunamıyor: {}. Dosyanın bu kullanıcıya okuma izni verdiğini denetleyin, sonra programı yeniden açın.";
constexpr std::string_view kRegistryNotWritable = "Profil kayıt veritabanına yazılamıyor: {}. Dosyanın bu kullanıcıya yazma izni verdiğini denetleyin, sonra programı yeniden açın.";
constexpr std::string_view kRegistryDamaged = "Profil kayıt veritabanı bozuk ya da bir veritabanı dosyası değil: {} ({}). Programı kapatın ve bu dosyayı bir yedeğiyle değiştirin ya da başka bir yere taşıyın: program yeni bir kayıt veritabanıyla açılır ve profiller klasöründeki profilleri geri eklemeniz için listeler.";
constexpr std::string_view kStartFailed = "Velmora Desktop başlatılamadı: {}";
// clang-format on

bool accessible(const std::filesystem::path& path, int mode) { return ::access(path.c_str(), mode) == 0; }

// What the start can tell before it opens anything: the folder and the registry file
// are readable and writable, and the registry is a database.
void check_data_folder(const std::filesystem::path& app_data_dir) {
    const std::string folder = path_display(app_data_dir);
    // A folder needs the execute bit as well as read and write, since without it the files inside
    // cannot be reached.
    if (!accessible(app_data_dir, R_OK | W_OK | X_OK)) throw Error(fmt::format(kFolderNotWritable, folder));
    const std::filesystem::path profiles = app_data_dir / "profiles";
    std::error_code error;
    // A missing profiles folder is accepted. The error_code overload keeps `exists` from throwing
    // and answers false on failure.
    if (std::filesystem::exists(profiles, error) && !accessible(profiles, R_OK | W_OK | X_OK))
        throw Error(fmt::format(kFolderNotWritable, path_display(profiles)));
    const std::filesystem::path app_db = app_data_dir / "app.db";
    // No registry file is a normal first start, so the remaining checks do not apply.
    if (!std::filesystem::exists(app_db, error)) return;
    if (!accessible(app_db, R_OK)) throw Error(fmt::format(kRegistryNotReadable, path_display(app_db)));
    if (!accessible(app_db, W_OK)) throw Error(fmt::format(kRegistryNotWritable, path_display(app_db)));
    // A returned value is the description of the problem and goes into the message after the path;
    // an empty optional lets the start go on.
    if (auto problem = database_file_problem(app_db))
        throw Error(fmt::format(kRegistryDamaged, path_display(app_db), *problem));
}

}  // namespace

std::unique_ptr<AppState> start_up(const std::filesystem::path& app_data_dir) {
    settle_heap_thresholds();
    std::error_code error;
    std::filesystem::create_directories(app_data_dir, error);
    // An already existing directory is not an error for `create_directories`.
    if (error) throw Error(error.message());
    check_data_folder(app_data_dir);
    // Before anything is read: a second process on the folder goes no further.
    DataFolderLock lock(app_data_dir);
    // Feeds downloaded by imports that a crash cut short.
    import::remove_stale_temp_feed_files();
    std::unique_ptr<AppState> state;
    try {
        state = std::make_unique<AppState>(init_registry(app_data_dir, orders::rederive_stored_order_states));
    } catch (const db::ProfileError& e) {
        // Only ProfileError gets this lead-in; other exceptions leave unchanged. The local lock is
        // destroyed on the way out.
        throw Error(fmt::format(kStartFailed, e.what()));
    }
    // Moved in only after the state exists; until then the local variable holds the lock.
    state->hold_data_folder_lock(std::move(lock));
    return state;
}

std::string setup_failure_message(std::string_view error_text) {
    return fmt::format("Failed to setup app: error encountered during setup hook: {}", error_text);
}

}  // namespace velmora
