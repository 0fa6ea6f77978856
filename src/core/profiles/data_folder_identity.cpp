#include "core/profiles/data_folder_identity.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include "platform/error.hpp"
#include "platform/file_io.hpp"

namespace velmora {

namespace {

bool is_identity(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string new_identity() {
    std::random_device random;
    std::string id;
    for (int i = 0; i < 4; ++i) id += fmt::format("{:08x}", static_cast<std::uint32_t>(random()));
    return id;
}

// "<device>:<inode>" of the folder itself; empty when it cannot be read.
std::string folder_stamp(const std::filesystem::path& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) return {};
    return fmt::format("{}:{}", static_cast<unsigned long long>(status.st_dev),
                       static_cast<unsigned long long>(status.st_ino));
}

bool is_stamp(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i != colon && (text[i] < '0' || text[i] > '9')) return false;
    }
    return true;
}

std::string folder_text(const std::filesystem::path& folder) {
    std::error_code error;
    const auto canonical = std::filesystem::weakly_canonical(folder, error);
    return (error ? folder : canonical).string();
}

// One record of the identity: the id, the folder's path and its stamp (empty in a file
// of an earlier version).
struct Recorded {
    std::string id;
    std::string folder;
    std::string stamp;
};

enum class Found { Missing, Unreadable, Valid };

struct Reading {
    Found found = Found::Missing;
    Recorded record;
    //! The registry's record of a folder whose keys are still to be copied here.
    std::optional<std::string> pending;
};

// The column of the keys still to be copied, added to a table of an earlier version.
void ensure_pending_column(db::Connection& connection) {
    {
        db::Statement info = connection.prepare(R"sql(PRAGMA table_info(data_folder_identity))sql");
        const int name = info.column_index("name");
        while (info.step()) {
            if (info.column_optional_text(name).value_or("") == "keys_to_copy_from") return;
        }
    }
    connection.execute_batch(R"sql(ALTER TABLE data_folder_identity ADD COLUMN keys_to_copy_from TEXT)sql");
}

// True when `file` stands but cannot be read as a file (a directory, a socket, no read
// access): it is set aside before the start goes on.
bool unreadable_as_file(const std::filesystem::path& file) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(file, error);
    if (error || !std::filesystem::exists(status)) return false;
    // A link to a file is read through; a broken link or a link to a directory is not a file.
    const auto target = std::filesystem::status(file, error);
    if (std::filesystem::is_symlink(status) && !std::filesystem::exists(target)) return false;
    if (error || !std::filesystem::is_regular_file(target)) return true;
    std::ifstream in(file);
    return !in.is_open();
}

// The most an identity file holds (an id, a path, a stamp); a larger one is damaged and
// never read whole.
constexpr std::size_t kIdentityFileLimit = 64 * 1024;

bool too_large(const std::filesystem::path& file) {
    try {
        return file_io::read_bounded_file(file, kIdentityFileLimit).outcome ==
               file_io::BoundedRead::Outcome::too_large;
    } catch (const Error&) {
        return false;
    }
}

Reading read_identity_file(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, error))) return {};
    Reading out{Found::Unreadable, {}};
    if (!std::filesystem::is_regular_file(std::filesystem::status(file, error))) return out;
    file_io::BoundedRead read;
    try {
        read = file_io::read_bounded_file(file, kIdentityFileLimit);
    } catch (const Error&) {
        return out;
    }
    if (read.outcome != file_io::BoundedRead::Outcome::read) return out;
    std::istringstream in(read.content);
    std::string line;
    if (!std::getline(in, line) || !is_identity(line)) return out;
    out.found = Found::Valid;
    out.record.id = line;
    if (std::getline(in, line)) out.record.folder = line;
    if (std::getline(in, line) && is_stamp(line)) out.record.stamp = line;
    return out;
}

// Written whole under a temporary name, flushed to disk, then renamed: a crash leaves no
// half an id.
void write_identity_file(const std::filesystem::path& file, const Recorded& content) {
    file_io::write_file_durably(file, fmt::format("{}\n{}\n{}\n", content.id, content.folder, content.stamp));
}

// The registry's copy. A registry of an earlier version (or a new one) has no table.
Reading read_identity_row(const db::Pool& registry) {
    db::Connection connection = registry.acquire();
    const bool had_table =
        connection.query_int64(
            R"sql(SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'data_folder_identity')sql") >
        0;
    if (!had_table) return {};
    ensure_pending_column(connection);
    db::Statement row = connection.prepare(R"sql(
        SELECT identity, folder, folder_stamp, keys_to_copy_from FROM data_folder_identity WHERE slot = 1
    )sql");
    // A table without its row lost it: the registry once held an identity.
    if (!row.step()) return Reading{Found::Unreadable, {}};
    Reading out{Found::Unreadable, {}};
    const auto id = row.column_optional_text(0);
    if (!id || !is_identity(*id)) return out;
    out.found = Found::Valid;
    out.record.id = *id;
    out.record.folder = row.column_optional_text(1).value_or("");
    const std::string stamp = row.column_optional_text(2).value_or("");
    if (is_stamp(stamp)) out.record.stamp = stamp;
    const auto pending = row.column_optional_text(3);
    if (pending && is_identity(*pending)) out.pending = *pending;
    return out;
}

// The table is made with its row, so a table without one lost it.
void write_identity_row(const db::Pool& registry, const Recorded& content,
                        const std::optional<std::string>& keys_to_copy_from) {
    db::Transaction tx = registry.begin_write();
    tx.connection().execute_batch(R"sql(
        CREATE TABLE IF NOT EXISTS data_folder_identity (
            slot INTEGER PRIMARY KEY CHECK (slot = 1),
            identity TEXT NOT NULL,
            folder TEXT NOT NULL,
            folder_stamp TEXT NOT NULL,
            keys_to_copy_from TEXT
        )
    )sql");
    ensure_pending_column(tx.connection());
    tx.execute(
        R"sql(
            INSERT INTO data_folder_identity (slot, identity, folder, folder_stamp, keys_to_copy_from)
            VALUES (1, ?, ?, ?, ?)
            ON CONFLICT (slot) DO UPDATE SET identity = excluded.identity, folder = excluded.folder,
            folder_stamp = excluded.folder_stamp, keys_to_copy_from = excluded.keys_to_copy_from
        )sql",
        content.id, content.folder, content.stamp, keys_to_copy_from);
    tx.commit();
}

// Whether the recorded folder is this one. With a stamp on both sides the folder itself
// answers; a record of an earlier version (no stamp) counts as a copy only while the
// folder at its recorded path still holds the same id.
bool is_same_folder(const Recorded& recorded, const std::string& here, const std::string& stamp) {
    if (!recorded.stamp.empty() && !stamp.empty()) {
        if (recorded.stamp == stamp) return true;
        // A disk mounted again may get another device number: at its own path, the same
        // inode is still this folder.
        const auto inode = [](const std::string& text) { return text.substr(text.find(':') + 1); };
        return recorded.folder == here && inode(recorded.stamp) == inode(stamp);
    }
    if (recorded.folder == here || recorded.folder.empty()) return true;
    const Reading original =
        read_identity_file(std::filesystem::path(recorded.folder) / kDataFolderIdentityFileName);
    return !(original.found == Found::Valid && original.record.id == recorded.id);
}

}  // namespace

DataFolderIdentity load_or_create_data_folder_identity(const std::filesystem::path& app_data_dir,
                                                       const db::Pool& registry) {
    const std::filesystem::path file = app_data_dir / kDataFolderIdentityFileName;
    const std::string here = folder_text(app_data_dir);
    const std::string stamp = folder_stamp(app_data_dir);
    DataFolderIdentity identity;
    if (unreadable_as_file(file) || too_large(file)) identity.set_aside = file_io::set_file_aside(file);
    const Reading from_file = read_identity_file(file);
    const Reading from_registry = read_identity_row(registry);

    const bool file_valid = from_file.found == Found::Valid;
    const bool row_valid = from_registry.found == Found::Valid;
    // Of the two records, the one that names this folder is its identity: a file put back
    // from another folder (a partial restore) never makes this folder that one.
    const bool file_own = file_valid && is_same_folder(from_file.record, here, stamp);
    const bool row_own = row_valid && is_same_folder(from_registry.record, here, stamp);
    if (file_own) {
        identity.id = from_file.record.id;
    } else if (row_own) {
        identity.id = from_registry.record.id;
    } else if (file_valid && row_valid && from_file.record.id != from_registry.record.id) {
        // Two other folders' records: whose keys this folder's accounts hold is unknown.
        identity.id = new_identity();
        identity.replaced = true;
    } else if (row_valid && from_file.found == Found::Unreadable) {
        // A garbled file beside another folder's registry: the same doubt.
        identity.id = new_identity();
        identity.replaced = true;
    } else if (file_valid || row_valid) {
        // A copy or a restore: both records (or the one left) name the folder it came from.
        identity.id = new_identity();
        identity.copied_from = file_valid ? from_file.record.id : from_registry.record.id;
    } else {
        identity.id = new_identity();
        // A folder older than identities has neither: only a damaged one had one.
        identity.lost = from_file.found == Found::Unreadable || from_registry.found == Found::Unreadable;
    }
    // Keys still to be copied from the folder this one came from, recorded by an earlier start.
    if (row_own && identity.id == from_registry.record.id) identity.keys_to_copy_from = from_registry.pending;
    if (identity.copied_from) identity.keys_to_copy_from = identity.copied_from;

    const Recorded now{identity.id, here, stamp};
    const Recorded& in_file = from_file.record;
    if (!file_valid || in_file.id != now.id || in_file.folder != now.folder || in_file.stamp != now.stamp)
        write_identity_file(file, now);
    write_identity_row(registry, now, identity.keys_to_copy_from);
    return identity;
}

void record_data_folder_keys_copied(const db::Pool& registry) {
    registry.execute(R"sql(UPDATE data_folder_identity SET keys_to_copy_from = NULL WHERE slot = 1)sql");
}

}  // namespace velmora
