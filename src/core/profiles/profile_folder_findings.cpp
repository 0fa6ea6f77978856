/*
 * Compares the registry with the profiles directory in both directions: folders that hold a
 * database but belong to no profile, and profiles whose database cannot be used. The first search
 * filters by name and file type, then matches device and inode against the registered databases,
 * and counts products only in a folder that passes. The second runs its checks per profile and
 * reports the first that applies. Problems with a single folder or profile become text in the
 * result, so the rest of the list is still built.
 */
#include "core/profiles/profile_folder_findings.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <map>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include "core/profiles/overview.hpp"
#include "core/profiles/profile_folder.hpp"
#include "core/profiles/profile_queries.hpp"
#include "core/profiles/registry.hpp"
#include "platform/text.hpp"

namespace velmora {

namespace {

// Codes marked for deletion count as taken too: such a folder is still waiting to be removed, and
// if it were offered and attached, finishing the deletion would delete it.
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
    // An error ends the walk and the total so far is returned, so the size can be too low; a
    // folder that cannot be opened gives 0.
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code status_error;
        // is_regular_file looks through a link at its target, so the is_symlink test is what keeps
        // linked files out of the sum.
        if (it->is_regular_file(status_error) && !it->is_symlink(status_error)) {
            const auto size = it->file_size(status_error);
            if (!status_error) total += static_cast<std::int64_t>(size);
        }
    }
    return total;
}

using FileStamp = std::pair<dev_t, ino_t>;

// An inode number is unique only within its device, so both are needed to tell files apart. stat
// follows links, so a path reached through a link gets the stamp of the real file.
std::optional<FileStamp> file_stamp(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return std::nullopt;
    return FileStamp{status.st_dev, status.st_ino};
}

// The registered profiles' database files by device and inode, with the profile's name.
std::map<FileStamp, std::string> registered_database_files(const db::Pool& registry,
                                                           const std::filesystem::path& profiles_dir) {
    // When two profiles resolve to the same file, emplace keeps the first name loaded.
    std::map<FileStamp, std::string> files;
    for (const ProfileRecord& profile : load_profiles(registry)) {
        try {
            if (auto stamp = file_stamp(profile_database_path(profiles_dir, profile.code)))
                files.emplace(*stamp, profile.name);
        } catch (const std::exception&) {
            // A code that names no folder has no file here.
        }
    }
    return files;
}

// Why the folder cannot become a profile; none when it can.
std::optional<std::string> attach_refusal(const std::filesystem::path& folder,
                                          const std::map<FileStamp, std::string>& registered) {
    const std::string raw_name = folder.filename().string();
    if (!text::is_valid_utf8(raw_name)) {
        // clang-format off
        return fmt::format("Bu klasörün adı geçerli bir metin (UTF-8) değil: {}. Klasörü yalnızca harf, rakam ve tire içeren bir adla yeniden adlandırıp tekrar deneyin.", path_display(folder.filename()));
        // clang-format on
    }
    // A hard link shows up here: if a profile's database is device 5, inode 1201, and this
    // folder's database has the same pair, the folder is refused under that profile's name. A
    // database that cannot be read by stat has no stamp and is not refused here.
    if (auto stamp = file_stamp(folder / kProfileDatabaseFileName)) {
        if (auto same = registered.find(*stamp); same != registered.end()) {
            // clang-format off
            return fmt::format("Bu klasörün veritabanı \"{}\" profilinin veritabanıyla aynı dosya (sabit bağlantı ya da bağlanmış klasör): {}. Aynı veritabanı iki profil olamaz; ayrı bir profil için dosyanın bir kopyasını kullanın.", same->second, path_display(folder.filename()));
            // clang-format on
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<UnregisteredProfileFolder> find_unregistered_profile_folders(
    const db::Pool& registry, const std::filesystem::path& profiles_dir) {
    const std::set<std::string> taken = taken_codes(registry);
    // The set gives the result a sorted order, as directory iteration has none of its own.
    std::set<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(profiles_dir, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code status_error;
        // is_directory follows links, so a link to a directory is ruled out separately. The name
        // test also drops the temporary folders of unfinished profiles, which begin with a dot.
        if (!is_profile_folder_name(name) || it->is_symlink(status_error) || !it->is_directory(status_error))
            continue;
        if (taken.contains(name)) continue;
        const auto database = it->path() / kProfileDatabaseFileName;
        // symlink_status judges the entry itself, so a folder whose database is a symbolic link is
        // skipped; a hard link is a regular file and goes on to attach_refusal.
        if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(database, status_error)))
            continue;
        names.insert(name);
    }
    // The registered databases are looked up only when there is a candidate to compare with them.
    const auto registered = names.empty() ? std::map<FileStamp, std::string>()
                                          : registered_database_files(registry, profiles_dir);
    std::vector<UnregisteredProfileFolder> found;
    for (const std::string& name : names) {
        const auto folder = profiles_dir / name;
        // A refused folder is still listed, with its size and the reason but no product count.
        UnregisteredProfileFolder offer{path_display(folder.filename()), folder_size(folder), std::nullopt,
                                        attach_refusal(folder, registered)};
        // A database that is another profile's is never opened as this one's.
        if (!offer.refusal) offer.product_count = count_profile_products(folder / kProfileDatabaseFileName);
        found.push_back(std::move(offer));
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
            // A code that gives no path leaves nothing to check on disk, so the exception's text
            // is the finding and the loop moves on.
            found.push_back(UnopenableProfile{profile.id, e.what()});
            continue;
        }
        // Missing files are tested first because both later checks treat one as no problem, and
        // the profile would go unreported.
        if (profile_database_missing(path)) {
            found.push_back(UnopenableProfile{profile.id, missing_profile_database_text(path), true});
        } else if (is_newer_profile_database(path)) {
            // A newer database opens without error, so database_file_problem alone would not
            // report it.
            found.push_back(UnopenableProfile{profile.id, std::string(db::kNewerProfileDatabase), false});
        } else if (auto problem = database_file_problem(path)) {
            found.push_back(UnopenableProfile{profile.id, unopenable_profile_text(path, *problem), false});
        }
    }
    return found;
}

}  // namespace velmora
