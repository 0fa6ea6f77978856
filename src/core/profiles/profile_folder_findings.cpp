#include "core/profiles/profile_folder_findings.hpp"

#include <set>
#include <string>
#include <system_error>

#include "core/profiles/overview.hpp"
#include "core/profiles/profile_folder.hpp"
#include "core/profiles/profile_queries.hpp"
#include "core/profiles/registry.hpp"

namespace velmora {

namespace {

std::set<std::string> taken_codes(const db::Pool& registry) {
    std::set<std::string> codes;
    db::Connection connection = registry.acquire();
    for (const char* sql :
         {R"sql(SELECT code FROM profiles)sql", R"sql(SELECT code FROM profile_deletions)sql"}) {
        db::Statement stmt = connection.prepare(sql);
        while (stmt.step()) codes.insert(stmt.column_text(0));
    }
    return codes;
}

// Bytes of the regular files in `folder` and below; links are not followed.
std::int64_t folder_size(const std::filesystem::path& folder) {
    std::int64_t total = 0;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code status_error;
        if (it->is_regular_file(status_error) && !it->is_symlink(status_error)) {
            const auto size = it->file_size(status_error);
            if (!status_error) total += static_cast<std::int64_t>(size);
        }
    }
    return total;
}

}  // namespace

std::vector<UnregisteredProfileFolder> find_unregistered_profile_folders(
    const db::Pool& registry, const std::filesystem::path& profiles_dir) {
    const std::set<std::string> taken = taken_codes(registry);
    std::set<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(profiles_dir, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code status_error;
        if (!is_profile_folder_name(name) || it->is_symlink(status_error) || !it->is_directory(status_error))
            continue;
        if (taken.contains(name)) continue;
        const auto database = it->path() / kProfileDatabaseFileName;
        if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(database, status_error)))
            continue;
        names.insert(name);
    }
    std::vector<UnregisteredProfileFolder> found;
    for (const std::string& name : names) {
        const auto folder = profiles_dir / name;
        found.push_back(UnregisteredProfileFolder{path_display(folder.filename()), folder_size(folder),
                                                  count_profile_products(folder / kProfileDatabaseFileName)});
    }
    return found;
}

std::vector<UnopenableProfile> find_unopenable_profiles(const db::Pool& registry,
                                                        const std::filesystem::path& profiles_dir) {
    std::vector<UnopenableProfile> found;
    for (const ProfileRecord& profile : load_profiles(registry)) {
        std::filesystem::path path;
        try {
            path = profile_database_path(profiles_dir, profile.code);
        } catch (const std::exception& e) {
            found.push_back(UnopenableProfile{profile.id, e.what()});
            continue;
        }
        if (auto problem = database_file_problem(path))
            found.push_back(UnopenableProfile{profile.id, unopenable_profile_text(path, *problem)});
    }
    return found;
}

}  // namespace velmora
