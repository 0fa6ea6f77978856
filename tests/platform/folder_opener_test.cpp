#include "platform/folder_opener.hpp"

#include <gtest/gtest.h>

using namespace velmora;

namespace {
// GIO's `GIOErrorEnum` codes (gio/gioenums.h), which the platform room keeps to itself.
constexpr int kNotFound = 1;
constexpr int kPermissionDenied = 14;
constexpr int kNotSupported = 15;
constexpr int kTimedOut = 24;
}  // namespace

// A folder the system cannot open is said in Turkish by the kind of GIO's error; GLib's
// English ("No application is registered as handling this file") never reaches the seller.
TEST(FolderOpener, SaysWhyAFolderCannotOpenInTurkish) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {kNotSupported,
         "Klasör dosya yöneticisinde açılamadı: bu bilgisayarda klasörleri açacak bir dosya yöneticisi "
         "tanımlı "
         "değil."},
        {-1,
         "Klasör dosya yöneticisinde açılamadı: bu bilgisayarda klasörleri açacak bir dosya yöneticisi "
         "tanımlı "
         "değil."},
        {kNotFound, "Klasör dosya yöneticisinde açılamadı: klasör bulunamadı."},
        {kPermissionDenied, "Klasör dosya yöneticisinde açılamadı: klasöre erişim izni yok."},
        {kTimedOut, "Klasör dosya yöneticisinde açılamadı: sistem klasörü açamadı."},
    };
    for (const auto& c : cases) EXPECT_EQ(folder_open_failure_text(c.code), c.text) << c.code;
}
