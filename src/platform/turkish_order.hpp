#pragma once
// Names in the order Turkish readers expect: a b c ç d e f g ğ h ı i j … ö … ş … ü … z,
// through ICU's Turkish collation.

#include <string_view>

namespace velmora::text {

//! Negative, zero or positive as `a` sorts before, with or after `b` in Turkish order.
//! Letters first by their Turkish alphabet place, then accents, then case; texts that
//! differ only in bytes ICU sees as equal compare by their bytes, so the order is total.
//! Invalid UTF-8 is compared as its replacement characters. Safe from any thread.
int compare_turkish(std::string_view a, std::string_view b);

//! The name of the SQLite collation that sorts by `compare_turkish`, registered on every
//! connection of the pool: `ORDER BY name COLLATE turkish`.
inline constexpr const char* kTurkishCollation = "turkish";

}  // namespace velmora::text
