/*
 * Counts newlines and measures how far a byte run is valid UTF-8. The reader turns the counts into
 * line numbers for errors, and uses the valid prefix to decide whether bytes can be copied as they
 * are or need replacements. The functions share no state, and the SSE2 blocks give the same
 * results as the byte loops beside them.
 */
#include "core/import/xml_scan.hpp"

#include <algorithm>

namespace velmora::import::xml_scan {

std::uint64_t count_newlines(const char* p, std::size_t n) {
    std::uint64_t count = 0;
    const char* const end = p + n;
#if defined(__SSE2__)
    // Per byte lane, a compare gives -1 for a newline; 255 blocks at most before the
    // lanes are summed.
    const __m128i nl = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 16) {
        __m128i lanes = zero;
        int block = 0;
        // Four compares are added first, so a lane grows by at most 4 per round. Stopping at 252
        // leaves room for three single blocks below, which keeps each lane within 255.
        for (; block + 4 <= 252 && end - p >= 64; block += 4, p += 64) {
            const __m128i a = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), nl);
            const __m128i b = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), nl);
            const __m128i c = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)), nl);
            const __m128i d = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48)), nl);
            lanes = _mm_sub_epi8(lanes, _mm_add_epi8(_mm_add_epi8(a, b), _mm_add_epi8(c, d)));
        }
        for (; block < 255 && end - p >= 16; ++block, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v, nl));
        }
        // Adds the lanes into two sums, one per half. Each is at most 8 * 255 = 2040, so reading
        // 32 bits is enough.
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#endif
    // Takes the last bytes, fewer than 16 with SSE2, or the whole input without it.
    for (; p < end; ++p) count += *p == '\n';
    return count;
}

// Returns the offset of the first byte that is invalid or starts a sequence cut off at `n`: "a"
// followed by a lone 0xC3 gives 1.
std::size_t valid_utf8_prefix(const char* p, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
#if defined(__SSE2__)
        while (n - i >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const int mask = _mm_movemask_epi8(v);
            if (mask) {
                // The mask has one bit per byte with its high bit set, so the lowest set bit is
                // the first byte that is not ASCII.
                i += static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
                break;
            }
            i += 16;
        }
        if (i >= n) break;
#endif
        const auto lead = static_cast<unsigned char>(p[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // Length 0 marks bytes that cannot lead: continuation bytes, 0xC0, 0xC1 and those above
        // 0xF4.
        const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                                   : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                  : 0;
        if (length == 0 || n - i < length) break;
        // The second byte's range depends on the lead (no overlong forms, surrogates or
        // code points above U+10FFFF); the others are plain continuation bytes.
        const auto second = static_cast<unsigned char>(p[i + 1]);
        const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
        // E0 80 80 stops here because 0x80 is below 0xA0, and ED A0 80 because 0xA0 is above 0x9F.
        if (second < low || second > high) break;
        bool whole = true;
        for (std::size_t k = 2; k < length; ++k)
            whole &= (static_cast<unsigned char>(p[i + k]) & 0xC0) == 0x80;
        if (!whole) break;
        i += length;
    }
    return i;
}

bool is_ascii(std::string_view bytes) {
    return std::none_of(bytes.begin(), bytes.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace velmora::import::xml_scan
