#pragma once
// The start-up of the native side that the window and the test server share: find the
// application-data directory, create it, prepare the registry and build the one
// application state.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/app_state.hpp"

namespace velmora {

//! The per-user application-data directory. Throws velmora::Error "unknown path" when
//! it cannot be determined.
std::filesystem::path resolve_app_data_dir();

//! Creates `app_data_dir` with its missing parents, runs the registry start-up in it
//! (registry `app.db`, default profile, an active profile whose database is opened and
//! migrated) and builds the application state, which holds the folder's lock for its
//! life. Throws velmora::Error: DataFolderInUse when another process (or state) holds the
//! folder, the file system's text when the directory cannot be created, else the
//! registry's ProfileError.
std::unique_ptr<AppState> start_up(const std::filesystem::path& app_data_dir);

//! The stop message of a failed start-up: "Failed to setup app: error encountered during
//! setup hook: " followed by the error's text.
std::string setup_failure_message(std::string_view error_text);

}  // namespace velmora
