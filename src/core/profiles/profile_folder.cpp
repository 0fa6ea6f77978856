/*
 * Makes, checks and clears folders under the profiles directory. The temporary folders carry a
 * dot-led prefix that is_profile_folder_name refuses, so an unfinished folder cannot pass for a
 * profile's.
 */
#include "core/profiles/profile_folder.hpp"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "platform/error.hpp"

namespace velmora {

void create_folder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) throw Error(error.message());
}

bool is_profile_folder_name(std::string_view code) {
    if (code.empty() || code.starts_with('.')) return false;
    const std::filesystem::path name(code);
    // "a/b" fails for its parent path and "/" for its root.
    return !name.has_parent_path() && name.has_filename() && !name.has_root_path();
}

std::filesystem::path make_unfinished_profile_folder(const std::filesystem::path& profiles_dir) {
    std::string pattern = (profiles_dir / (std::string(kUnfinishedProfilePrefix) + "XXXXXX")).string();
    // mkdtemp writes the chosen name over the six X's in place, so pattern is a mutable string and
    // afterwards holds the real path.
    if (::mkdtemp(pattern.data()) == nullptr) throw Error(std::generic_category().message(errno));
    return std::filesystem::path(pattern);
}

void remove_unfinished_profile_folders(const std::filesystem::path& profiles_dir) {
    std::error_code error;
    // Paths are collected first, because it is unspecified whether a directory iterator notices
    // entries removed while it runs.
    std::vector<std::filesystem::path> unfinished;
    for (std::filesystem::directory_iterator it(profiles_dir, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(kUnfinishedProfilePrefix)) unfinished.push_back(it->path());
    }
    for (const auto& folder : unfinished) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

}  // namespace velmora
