#pragma once
// Where the application keeps its files on this platform.

#include <filesystem>
#include <optional>
#include <string_view>

namespace velmora::app_dirs {

//! The application identifier; the application-data directory is named after it.
inline constexpr std::string_view kApplicationId = "com.velmora.desktop";

//! The per-user data folder: `$XDG_DATA_HOME`, else `$HOME/.local/share`. None when
//! neither is set (or when they are not absolute paths).
std::optional<std::filesystem::path> user_data_dir();

//! The application-data directory, `user_data_dir()/com.velmora.desktop`. Throws
//! `velmora::Error` "unknown path" when the user data folder cannot be determined.
std::filesystem::path app_data_dir();

}  // namespace velmora::app_dirs
