#pragma once
// The byte scans of the XML reader: white space, the end of a tag name, the next of two or
// three bytes, newlines and valid UTF-8, 16 bytes at a time where SSE2 is there. The
// reader's event building (xml_reader.cpp, xml_markup.cpp) stands on these.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora::import::xml_scan {

// The end of a piece of `n` bytes from `p` that splits no UTF-8 sequence: `n` moved back
// before a sequence it would cut (at most three bytes).
inline std::size_t utf8_piece_end(const char* p, std::size_t n) {
    for (std::size_t back = 0; back < 4 && back < n; ++back) {
        const auto c = static_cast<unsigned char>(p[n - 1 - back]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look at the one before
        if (c < 0x80) return n;
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        return back + 1 >= length ? n : n - 1 - back;
    }
    return n;
}

inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Bytes that end a tag name on the fast path: white space, '/', '>' and the quotes (a quote
// inside a name is left to the general path, which reads it as the start of a value).
constexpr bool is_name_stop(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>' || c == '"' || c == '\'';
}

// The first byte of [p, end) that is not ASCII white space; `end` when there is none.
inline const char* skip_spaces(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i sp = _mm_set1_epi8(' ');
    const __m128i nl = _mm_set1_epi8('\n');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i cr = _mm_set1_epi8('\r');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i spaces = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, sp), _mm_cmpeq_epi8(v, nl)),
                                            _mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, cr)));
        const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(spaces)) & 0xFFFF;
        if (other) return p + std::countr_zero(other);
        p += 16;
    }
#endif
    while (p < end && is_space(*p)) ++p;
    return p;
}

// The first byte of [p, end) that may end a tag name (see `is_name_stop`; control bytes
// may be reported too); `end` when there is none.
inline const char* find_name_stop(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i low = _mm_set1_epi8(' ');
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i gt = _mm_set1_epi8('>');
    const __m128i dq = _mm_set1_epi8('"');
    const __m128i sq = _mm_set1_epi8('\'');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Unsigned v <= ' ' finds white space (and other control bytes).
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, low), v), _mm_cmpeq_epi8(v, slash)),
            _mm_or_si128(_mm_cmpeq_epi8(v, gt), _mm_or_si128(_mm_cmpeq_epi8(v, dq), _mm_cmpeq_epi8(v, sq))));
        const int mask = _mm_movemask_epi8(hits);
        if (mask) return p + std::countr_zero(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p < end && !is_name_stop(static_cast<unsigned char>(*p))) ++p;
    return p;
}

// The scans below look at 16 bytes at a time where SSE2 is there (always on x86-64).

// The first byte of [p, end) that is `a` or `b`; `end` when there is none.
inline const char* find_either(const char* p, const char* end, char a, char b) {
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)));
        if (mask) return p + std::countr_zero(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        if (*p == a || *p == b) return p;
    }
    return end;
}

// The first byte of [p, end) that is `a`, `b` or `c`; `end` when there is none.
inline const char* find_any(const char* p, const char* end, char a, char b, char c) {
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    const __m128i vc = _mm_set1_epi8(c);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)), _mm_cmpeq_epi8(v, vc));
        const int mask = _mm_movemask_epi8(hits);
        if (mask) return p + std::countr_zero(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        if (*p == a || *p == b || *p == c) return p;
    }
    return end;
}

//! The number of newlines in [p, p + n).
std::uint64_t count_newlines(const char* p, std::size_t n);

//! The length of the longest prefix of whole, valid UTF-8 sequences.
std::size_t valid_utf8_prefix(const char* p, std::size_t n);

bool is_ascii(std::string_view bytes);

}  // namespace velmora::import::xml_scan
