#include "platform/turkish_order.hpp"

#include <unicode/ucol.h>

#include <memory>
#include <stdexcept>

namespace velmora::text {
namespace {

struct CollatorClose {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};

// One collator per thread: a UCollator is cheap to share for reading, but a private one
// needs no argument about it.
UCollator* turkish_collator() {
    thread_local std::unique_ptr<UCollator, CollatorClose> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<UCollator, CollatorClose> opened(ucol_open("tr", &status));
        if (U_FAILURE(status) || !opened) throw std::runtime_error("Türkçe sıralama kuralları yüklenemedi.");
        return opened;
    }();
    return collator.get();
}

}  // namespace

int compare_turkish(std::string_view a, std::string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        ucol_strcollUTF8(turkish_collator(), a.data(), static_cast<int32_t>(a.size()), b.data(),
                         static_cast<int32_t>(b.size()), &status);
    if (U_SUCCESS(status) && result != UCOL_EQUAL) return result == UCOL_LESS ? -1 : 1;
    const int bytes = a.compare(b);
    return bytes < 0 ? -1 : (bytes > 0 ? 1 : 0);
}

}  // namespace velmora::text
