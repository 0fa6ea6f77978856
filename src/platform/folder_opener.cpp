#include "platform/folder_opener.hpp"

#include <gio/gio.h>

#include <cstdio>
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
    // GLib allocates this string, so it must go back through g_free. The return below copies it
    // before that happens.
    std::unique_ptr<char, GFree> uri(g_filename_to_uri(folder.c_str(), nullptr, &raw));
    std::unique_ptr<GError, GErrorFree> error(raw);
    if (!uri) throw Error("Klasör adresi oluşturulamadı.");
    return uri.get();
}

std::string folder_open_failure_text(int gio_error_code) {
    switch (gio_error_code) {
        case G_IO_ERROR_NOT_FOUND:
            return "Klasör dosya yöneticisinde açılamadı: klasör bulunamadı.";
        case G_IO_ERROR_PERMISSION_DENIED:
            return "Klasör dosya yöneticisinde açılamadı: klasöre erişim izni yok.";
        case G_IO_ERROR_NOT_SUPPORTED:
        case G_IO_ERROR_FAILED:
        case -1:
            return "Klasör dosya yöneticisinde açılamadı: bu bilgisayarda klasörleri açacak bir dosya "
                   "yöneticisi tanımlı değil.";
        default:
            return "Klasör dosya yöneticisinde açılamadı: sistem klasörü açamadı.";
    }
}

FolderOpener system_folder_opener() {
    return [](const std::string& uri) {
        GError* raw = nullptr;
        const gboolean launched = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw);
        std::unique_ptr<GError, GErrorFree> error(raw);
        if (launched) return;
        // GLib's own words are English: they go to the log, the seller reads ours.
        if (error) std::fprintf(stderr, "velmora: klasör açılamadı: %s\n", error->message);
        // GError codes are numbered per domain, so a code from another domain could equal an
        // unrelated G_IO_ERROR value; such errors, and a missing one, go in as -1.
        throw Error(folder_open_failure_text(
            error && error->domain == G_IO_ERROR ? static_cast<int>(error->code) : -1));
    };
}

}  // namespace velmora
