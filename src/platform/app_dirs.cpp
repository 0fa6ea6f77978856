#include "platform/app_dirs.hpp"

#include <cstdlib>

#include "platform/error.hpp"

namespace velmora::app_dirs {

namespace {

// An environment value that names an absolute folder; the XDG rules say relative values
// are to be ignored.
std::optional<std::filesystem::path> absolute_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    std::filesystem::path path(value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

}  // namespace

std::optional<std::filesystem::path> user_data_dir() {
    if (auto xdg = absolute_env("XDG_DATA_HOME")) return xdg;
    if (auto home = absolute_env("HOME")) return *home / ".local" / "share";
    return std::nullopt;
}

std::filesystem::path app_data_dir() {
    auto base = user_data_dir();
    if (!base) throw Error("unknown path");
    return *base / std::string(kApplicationId);
}

}  // namespace velmora::app_dirs
