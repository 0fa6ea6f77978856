#include "lib/startup.hpp"

#include <fmt/format.h>

#include <system_error>

#include "core/import/feed_fetch.hpp"
#include "core/profiles/registry.hpp"
#include "platform/app_dirs.hpp"
#include "platform/data_folder_lock.hpp"
#include "platform/error.hpp"
#include "platform/runtime.hpp"

namespace velmora {

std::filesystem::path resolve_app_data_dir() { return app_dirs::app_data_dir(); }

std::unique_ptr<AppState> start_up(const std::filesystem::path& app_data_dir) {
    settle_heap_thresholds();
    std::error_code error;
    std::filesystem::create_directories(app_data_dir, error);
    if (error) throw Error(error.message());
    // Before anything is read: a second process on the folder goes no further.
    DataFolderLock lock(app_data_dir);
    // Feeds downloaded by imports that a crash cut short.
    import::remove_stale_temp_feed_files();
    auto state = std::make_unique<AppState>(init_registry(app_data_dir));
    state->hold_data_folder_lock(std::move(lock));
    return state;
}

std::string setup_failure_message(std::string_view error_text) {
    return fmt::format("Failed to setup app: error encountered during setup hook: {}", error_text);
}

}  // namespace velmora
