#include "core/profiles/profile_deletion.hpp"

#include <fmt/format.h>

#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include "platform/clock.hpp"
#include "platform/credential_store.hpp"
#include "platform/error.hpp"

namespace velmora {

namespace {

constexpr std::string_view kFolderFailure = "Profil silindi ancak profil klasörü kaldırılamadı: ";

// The code part of an entry name "<kind>:<code>:<row id>"; none for any other name (the
// legacy shared entries have no code).
std::optional<std::string_view> entry_profile_code(std::string_view entry) {
    const std::size_t kind_end = entry.find(':');
    const std::size_t id_start = entry.rfind(':');
    if (kind_end == std::string_view::npos || kind_end == 0 || id_start <= kind_end + 1) return std::nullopt;
    const std::string_view code = entry.substr(kind_end + 1, id_start - kind_end - 1);
    return is_profile_secret_entry(entry, code) ? std::optional(code) : std::nullopt;
}

// profiles_dir/<code>, refused when the code is no plain folder name.
std::filesystem::path profile_folder(const std::filesystem::path& profiles_dir, std::string_view code) {
    const std::filesystem::path name(code);
    if (code.empty() || name.has_parent_path() || name == "." || name == ".." || !name.has_filename() ||
        code.starts_with('.')) {
        throw Error(std::string(kFolderFailure) + "profil kodu geçerli bir klasör adı değil.");
    }
    return profiles_dir / name;
}

// Removes `folder` when it is a real folder (never a link followed elsewhere).
void remove_folder(const std::filesystem::path& folder) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(folder, error);
    if (!std::filesystem::exists(status)) return;
    if (!std::filesystem::is_directory(status))
        throw Error(std::string(kFolderFailure) + "klasör profiller klasörünün içinde değil.");
    std::filesystem::remove_all(folder, error);
    if (error) throw Error(std::string(kFolderFailure) + error.message());
}

struct Mark {
    std::string code;
    std::string database_path;
};

std::vector<Mark> load_marks(const db::Pool& registry) {
    std::vector<Mark> marks;
    db::Connection connection = registry.acquire();
    db::Statement stmt = connection.prepare(R"sql(SELECT code, database_path FROM profile_deletions)sql");
    while (stmt.step()) marks.push_back({stmt.column_text(0), stmt.column_text(1)});
    return marks;
}

// The codes of the registry's profiles and the folders their databases live in.
struct Owners {
    std::set<std::string> codes;
    std::set<std::filesystem::path> folders;
};

Owners load_owners(const db::Pool& registry) {
    Owners owners;
    db::Connection connection = registry.acquire();
    db::Statement stmt = connection.prepare(R"sql(SELECT code, database_path FROM profiles)sql");
    while (stmt.step()) {
        owners.codes.insert(stmt.column_text(0));
        std::error_code error;
        const auto folder = std::filesystem::weakly_canonical(
            std::filesystem::path(stmt.column_text(1)).parent_path(), error);
        if (!error) owners.folders.insert(folder);
    }
    return owners;
}

// Credential entries of both services named for a profile code the registry lacks.
void remove_orphaned_entries(const Owners& owners) {
    CredentialStore& store = credential_store();
    for (std::string_view service : {kAppSecretsService, kInvoiceProviderSecretsService}) {
        for (const std::string& entry : store.entries(service)) {
            const auto code = entry_profile_code(entry);
            if (!code || owners.codes.contains(std::string(*code))) continue;
            store.remove(service, entry);
        }
    }
}

// Folders under `profiles_dir` that are no profile's: not named by a code of the registry
// and holding no profile's database. Temporary folders of creations are left to their own
// clean-up.
void remove_orphaned_folders(const Owners& owners, const std::filesystem::path& profiles_dir) {
    std::error_code error;
    std::vector<std::filesystem::path> orphans;
    for (std::filesystem::directory_iterator it(profiles_dir, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code status_error;
        if (name.starts_with('.') || !it->is_directory(status_error) || it->is_symlink(status_error))
            continue;
        if (owners.codes.contains(name)) continue;
        std::error_code canonical_error;
        const auto folder = std::filesystem::weakly_canonical(it->path(), canonical_error);
        if (canonical_error || owners.folders.contains(folder)) continue;
        orphans.push_back(it->path());
    }
    for (const auto& folder : orphans) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

// Records every folder under `profiles_dir` as one no sweep takes.
void keep_present_folders(const db::Pool& registry, const std::filesystem::path& profiles_dir) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(profiles_dir, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with('.')) continue;
        registry.execute(R"sql(INSERT OR IGNORE INTO kept_profile_folders (name) VALUES (?))sql", name);
    }
}

}  // namespace

void ensure_profile_deletions_table(const db::Pool& registry) {
    registry.execute(R"sql(
        CREATE TABLE IF NOT EXISTS profile_deletions (
            code TEXT PRIMARY KEY,
            database_path TEXT NOT NULL,
            marked_at TEXT NOT NULL
        )
    )sql");
    registry.execute(R"sql(CREATE TABLE IF NOT EXISTS kept_profile_folders (name TEXT PRIMARY KEY))sql");
}

void mark_profile_deletion(db::Transaction& tx, const ProfileRecord& profile) {
    tx.execute(R"sql(
        INSERT INTO profile_deletions (code, database_path, marked_at) VALUES (?, ?, ?)
        ON CONFLICT(code) DO UPDATE SET database_path = excluded.database_path
    )sql",
               profile.code, profile.database_path, clock::now_rfc3339());
}

void forget_profile_deletion(const db::Pool& registry, std::string_view code) {
    registry.execute(R"sql(DELETE FROM profile_deletions WHERE code = ?)sql", code);
}

void finish_profile_deletion(const db::Pool& registry, const std::filesystem::path& profiles_dir,
                             const ProfileRecord& profile) {
    bool secrets_removed = true;
    try {
        remove_profile_secrets(profile.code);
    } catch (const CredentialStoreError&) {
        // An unreachable store: the mark stays, and a later start removes them.
        secrets_removed = false;
    }
    remove_folder(profile_folder(profiles_dir, profile.code));
    if (secrets_removed)
        registry.execute(R"sql(DELETE FROM profile_deletions WHERE code = ?)sql", profile.code);
}

void finish_profile_deletions(const db::Pool& registry, const std::filesystem::path& profiles_dir) noexcept {
    try {
        for (const Mark& mark : load_marks(registry)) {
            ProfileRecord profile;
            profile.code = mark.code;
            profile.database_path = mark.database_path;
            try {
                finish_profile_deletion(registry, profiles_dir, profile);
            } catch (...) {
            }
        }
        // What no profile owns is a leftover of an older deletion; a deletion still marked
        // keeps its own for its next try. A registry without profiles is new (the first
        // start, or app.db lost): the folders found then may be a user's catalogues, and
        // are kept for good.
        if (registry.query_int64(R"sql(SELECT COUNT(*) FROM profiles)sql") == 0) {
            keep_present_folders(registry, profiles_dir);
            return;
        }
        Owners owners = load_owners(registry);
        for (const Mark& mark : load_marks(registry)) owners.codes.insert(mark.code);
        {
            db::Connection connection = registry.acquire();
            db::Statement kept = connection.prepare(R"sql(SELECT name FROM kept_profile_folders)sql");
            while (kept.step()) owners.codes.insert(kept.column_text(0));
        }
        remove_orphaned_folders(owners, profiles_dir);
        try {
            remove_orphaned_entries(owners);
        } catch (...) {
            // No reachable store: its entries wait for a start that reaches it.
        }
    } catch (...) {
    }
}

}  // namespace velmora
