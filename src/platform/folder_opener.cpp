#include "platform/folder_opener.hpp"

#include <gio/gio.h>

#include <memory>

#include "platform/error.hpp"

namespace velmora {

namespace {

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct GFree {
    void operator()(char* text) const { g_free(text); }
};

}  // namespace

std::string folder_uri(const std::filesystem::path& folder) {
    GError* raw = nullptr;
    std::unique_ptr<char, GFree> uri(g_filename_to_uri(folder.c_str(), nullptr, &raw));
    std::unique_ptr<GError, GErrorFree> error(raw);
    if (!uri) throw Error("Klasör adresi oluşturulamadı.");
    return uri.get();
}

FolderOpener system_folder_opener() {
    return [](const std::string& uri) {
        GError* raw = nullptr;
        const gboolean launched = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw);
        std::unique_ptr<GError, GErrorFree> error(raw);
        if (!launched) {
            throw Error(std::string("Klasör dosya yöneticisinde açılamadı: ") +
                        (error ? error->message : "sistem bir dosya yöneticisi bulamadı"));
        }
    };
}

}  // namespace velmora
