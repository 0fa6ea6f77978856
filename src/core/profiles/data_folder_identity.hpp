#pragma once
// The identity of one application-data folder: a random id made with its registry, kept
// twice, in a file beside `app.db` and in the registry itself, each restoring the other
// when it is lost or garbled. Both record the folder's path and its device and inode,
// which tell the folder itself (moved or renamed: same device and inode) from a copy or
// a restore of it (a new folder: another inode). Every credential-store entry the folder
// writes carries the id, so two data folders on one keyring never read, overwrite or
// remove each other's secrets.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/database/connection.hpp"

namespace velmora {

//! Name of the identity file inside the data folder.
inline constexpr std::string_view kDataFolderIdentityFileName = "data-folder.id";

struct DataFolderIdentity {
    std::string id;
    //! Set when this folder is a copy or a restore of the folder with this identity: the
    //! copy got an identity of its own and starts with the original's secrets.
    std::optional<std::string> copied_from;
    //! True when the folder had an identity that neither the file nor the registry could
    //! give back: the keys it saved cannot be found and must be saved again.
    bool lost = false;
};

//! The folder's identity, read from its file or else from the registry pool's
//! `data_folder_identity` table (made here when missing), and written back to both. A
//! folder that no longer is the one recorded (another device or inode; for a file of an
//! earlier version, another path while the recorded folder still holds the id) gets a
//! new identity copied from the recorded one. Throws velmora::Error with the system's
//! text when the file cannot be written, or the driver's error.
DataFolderIdentity load_or_create_data_folder_identity(const std::filesystem::path& app_data_dir,
                                                       const db::Pool& registry);

//! The text the first screen shows when the identity was lost.
// clang-format off
inline constexpr std::string_view kDataFolderKeysLost = "Bu veri klasörünün anahtarlık kimliği bulunamadı: pazaryeri, fatura ve görsel depolama API anahtarları bu klasörde bulunamadı. Her hesabın API bilgilerini yeniden kaydedin.";
// clang-format on

}  // namespace velmora
