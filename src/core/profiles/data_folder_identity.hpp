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
    //! True when the file and the registry named two other folders (or the file was
    //! garbled beside another folder's registry): the folder took a new identity and
    //! copied no keys, since whose keys its accounts hold cannot be told.
    bool replaced = false;
    //! The folder whose keys are still to be copied into this one (this start's copy, or
    //! one an earlier start could not finish); cleared by record_data_folder_keys_copied.
    std::optional<std::string> keys_to_copy_from;
    //! Where an identity file that could not be read as a file was set aside.
    std::optional<std::filesystem::path> set_aside;
};

//! The folder's identity: of its file and the registry pool's `data_folder_identity`
//! table (made here when missing), the record that names this folder (its device and
//! inode; for a record of an earlier version, its path, or another path while the
//! recorded folder no longer holds the id), written back to both. A folder that neither
//! names is a copy of the one they name and gets a new identity copied from it; when
//! they name two others (or a garbled file stands beside another folder's record) it
//! gets a new one copied from none. An identity file that cannot be read as a file is
//! renamed aside first. Throws velmora::Error with the system's text when the file
//! cannot be written or set aside, or the driver's error.
DataFolderIdentity load_or_create_data_folder_identity(const std::filesystem::path& app_data_dir,
                                                       const db::Pool& registry);

//! Records that the keys to be copied into this folder are all copied.
void record_data_folder_keys_copied(const db::Pool& registry);

// clang-format off
//! The texts the first screen shows: the identity was lost; the two records named other folders.
inline constexpr std::string_view kDataFolderKeysLost = "Bu veri klasörünün anahtarlık kimliği bulunamadı: pazaryeri, fatura ve görsel depolama API anahtarları bu klasörde bulunamadı. Her hesabın API bilgilerini yeniden kaydedin.";
inline constexpr std::string_view kDataFolderIdentityReplaced = "Bu veri klasörünün kimlik dosyası ile app.db'deki kaydı başka veri klasörlerini gösteriyor: klasör yeni bir anahtarlık kimliği aldı ve başka bir klasörün API anahtarlarını kullanmıyor. Her hesabın API bilgilerini yeniden kaydedin.";
//! The text the first screen shows when an identity file that could not be read was set aside ({}: its new path).
inline constexpr std::string_view kDataFolderIdentityFileSetAside = "Veri klasörünün kimlik dosyası okunamadı (bir klasör, okunamayan bir dosya ya da kimlik dosyası olamayacak kadar büyük bir dosya); silinmedi, kenara alındı: {}.";
//! The text the first screen shows while the keys of the folder this one was copied from wait.
inline constexpr std::string_view kDataFolderKeysAwaitingCopy = "Anahtarlık açılamadı; API anahtarları henüz bu klasöre kopyalanmadı";
// clang-format on

}  // namespace velmora
