#pragma once
// The identity of one application-data folder: a random id made with its registry and
// kept in a file beside `app.db` (so a registry restored from a copy keeps it), with the
// folder's path when it was made. Every credential-store entry the folder writes carries
// it, so two data folders on one keyring never read, overwrite or remove each other's
// secrets.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

//! Name of the identity file inside the data folder.
inline constexpr std::string_view kDataFolderIdentityFileName = "data-folder.id";

struct DataFolderIdentity {
    std::string id;
    //! Set when this folder is a copy of another that still holds the same identity: the
    //! copy got an identity of its own, and this is the original's, whose secrets the copy
    //! starts with.
    std::optional<std::string> copied_from;
};

//! The folder's identity, made (32 hexadecimal digits) and written when the file is
//! missing or holds none. A folder found at another path than its file names is a copy
//! when the folder at that path still holds the same identity (it then gets a new one),
//! else a move (the file then names the new path). Throws velmora::Error with the
//! system's text when the file cannot be written.
DataFolderIdentity load_or_create_data_folder_identity(const std::filesystem::path& app_data_dir);

}  // namespace velmora
