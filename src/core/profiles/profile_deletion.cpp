/*
 * Carries a profile's deletion through after its registry row is gone, working from a mark kept
 * per profile code in the registry. ensure_profile_deletions_table has to run before the other
 * functions, since they use its table. finish_profile_deletion clears one profile and can be
 * repeated after a partial run; finish_profile_deletions feeds it each mark in turn.
 */
#include "core/profiles/profile_deletion.hpp"

#include <fmt/format.h>

#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include "core/profiles/profile_folder.hpp"
#include "platform/clock.hpp"
#include "platform/credential_store.hpp"
#include "platform/error.hpp"

namespace velmora {

namespace {

constexpr std::string_view kFolderFailure = "Profil silindi ancak profil klasörü kaldırılamadı: ";

// profiles_dir/<code>, refused when the code is no plain folder name.
std::filesystem::path profile_folder(const std::filesystem::path& profiles_dir, std::string_view code) {
    // The check comes before the join because joining an absolute path replaces profiles_dir
    // altogether: a code of "/srv" would give "/srv", and the result goes to remove_all.
    if (!is_profile_folder_name(code))
        throw Error(std::string(kFolderFailure) + "profil kodu geçerli bir klasör adı değil.");
    return profiles_dir / std::filesystem::path(code);
}

// Removes `folder` when it is a real folder (never a link followed elsewhere).
void remove_folder(const std::filesystem::path& folder) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(folder, error);
    // A folder already gone counts as removed, so a run repeated after a stop between folder and
    // mark still gets to drop the mark.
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

// Copies the rows out, so the connection and the SELECT are released before
// finish_profile_deletion deletes from the same table.
std::vector<Mark> load_marks(const db::Pool& registry) {
    std::vector<Mark> marks;
    db::Connection connection = registry.acquire();
    db::Statement stmt = connection.prepare(R"sql(SELECT code, database_path FROM profile_deletions)sql");
    while (stmt.step()) marks.push_back({stmt.column_text(0), stmt.column_text(1)});
    return marks;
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
}

void mark_profile_deletion(db::Transaction& tx, const ProfileRecord& profile) {
    // Marking a code twice keeps one row, with the newer path and the first marked_at.
    tx.execute(R"sql(
        INSERT INTO profile_deletions (code, database_path, marked_at) VALUES (?, ?, ?)
        ON CONFLICT(code) DO UPDATE SET database_path = excluded.database_path
    )sql",
               profile.code, profile.database_path, clock::now_rfc3339());
}

// Were the mark left in place, the next start would remove the new profile's folder.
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
            // Each mark has its own try, so one folder that cannot be removed does not hold up the
            // rest.
            try {
                finish_profile_deletion(registry, profiles_dir, profile);
            } catch (...) {
            }
        }
    } catch (...) {
    }
}

}  // namespace velmora
