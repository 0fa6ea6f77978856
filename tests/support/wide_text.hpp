#pragma once
// Feeds in UTF-16 and UTF-32 built from code units, so a test can hold units no valid
// text has (lone surrogates, values beyond Unicode).

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::import {

//! The units, `width` bytes each (2 or 4), in the given byte order.
inline std::string wide(std::u32string_view units, std::size_t width, bool big_endian) {
    std::string out;
    for (const char32_t unit : units) {
        for (std::size_t i = 0; i < width; ++i) {
            const std::size_t shift = 8 * (big_endian ? width - 1 - i : i);
            out += static_cast<char>((static_cast<std::uint32_t>(unit) >> shift) & 0xFF);
        }
    }
    return out;
}

}  // namespace velmora::import
