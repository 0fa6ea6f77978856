#pragma once
// Opening a local folder in the system's file manager: the window hands a file:// address
// to the default handler; a test host records what it would open instead.

#include <filesystem>
#include <functional>
#include <string>

namespace velmora {

//! Opens a file:// address of a folder; throws velmora::Error with the user's text when
//! the system cannot.
using FolderOpener = std::function<void(const std::string& uri)>;

//! The system's default handler, through GIO.
FolderOpener system_folder_opener();

//! The user's text when the system could not open the folder, by GIO's error code
//! (`GIOErrorEnum`; -1 for an error of another domain or none): never GLib's own English.
std::string folder_open_failure_text(int gio_error_code);

//! The file:// address of an absolute local path; throws "Klasör adresi oluşturulamadı."
//! for a path GLib cannot turn into one.
std::string folder_uri(const std::filesystem::path& folder);

}  // namespace velmora
