/*
 * Checks, decodes, trims, folds and rewrites UTF-8 text held in byte strings. One validator
 * decides what a well-formed sequence is; the decoder, the validity check and the lossy copy all
 * rest on it, and trimming and folding walk the text through the decoder. ASCII bytes mostly take
 * short paths that skip decoding, while character properties and full case mapping come from ICU.
 * Malformed input raises no error: depending on the function it is kept as it is, replaced by
 * U+FFFD or reported as false.
 */
#include "platform/text.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <cstring>

namespace velmora::text {
namespace {

// Length of the valid UTF-8 sequence starting at `pos`, or 0 with `bad` set to the
// length of the maximal invalid subpart (at least 1).
std::size_t valid_sequence_length(std::string_view s, std::size_t pos, std::size_t& bad) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(pos);
    bad = 1;
    if (b0 < 0x80) return 1;
    std::size_t need;
    // These bounds apply to the second byte alone. After E0 or F0 a raised `lo` rejects overlong
    // forms, after ED a lowered `hi` rejects surrogates, and after F4 it rejects values above
    // U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        // Continuation bytes, C0, C1 and F5 to FF cannot start a sequence; `bad` stays 1.
        return 0;
    }
    for (std::size_t k = 1; k <= need; ++k) {
        if (pos + k >= s.size()) {
            bad = k;
            return 0;
        }
        const unsigned char b = byte(pos + k);
        const unsigned char l = (k == 1) ? lo : 0x80, h = (k == 1) ? hi : 0xBF;
        if (b < l || b > h) {
            // Counts the lead byte and the continuations accepted so far, not the offending byte,
            // which may start a sequence of its own. For E2 82 41 the check fails at k = 2, so
            // `bad` is 2 and 41 is still read as "A".
            bad = k;
            return 0;
        }
    }
    return need + 1;
}

std::string from_unicode(const icu::UnicodeString& value) {
    std::string out;
    value.toUTF8String(out);
    return out;
}

}  // namespace

bool is_white_space(char32_t code_point) { return u_isUWhiteSpace(static_cast<UChar32>(code_point)); }

// Turns decimal digits of any script into '0' to '9': U+0663 (D9 A3) becomes "3". The result is
// never longer than the input, so the reservation suffices.
std::string ascii_digits(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80) {
            out.push_back(text[pos++]);
            continue;
        }
        const std::size_t start = pos;
        const char32_t code_point = next_code_point(text, pos);
        if (u_charType(static_cast<UChar32>(code_point)) == U_DECIMAL_DIGIT_NUMBER) {
            out.push_back(static_cast<char>('0' + u_charDigitValue(static_cast<UChar32>(code_point))));
        } else {
            // Copies the source bytes instead of re-encoding the code point, so malformed bytes
            // pass through unchanged rather than as U+FFFD.
            out.append(text.substr(start, pos - start));
        }
    }
    return out;
}

namespace {

// The White_Space code points below U+0080: tab, line feed, vertical tab, form feed,
// carriage return and space.
bool is_ascii_white_space(unsigned char byte) { return byte == ' ' || (byte >= 0x09 && byte <= 0x0D); }

}  // namespace

// Returns a view into the caller's buffer, as the other trims do, so that buffer must outlive the
// result.
std::string_view trim_start(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80) {
            if (!is_ascii_white_space(byte)) break;
            ++pos;
            continue;
        }
        // Decodes with a copy of the position, so the first character that is not white space
        // stays in the result.
        std::size_t next = pos;
        if (!is_white_space(next_code_point(text, next))) break;
        pos = next;
    }
    return text.substr(pos);
}

std::string_view trim_end(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0) {
        const auto last = static_cast<unsigned char>(text[end - 1]);
        if (last < 0x80) {
            if (!is_ascii_white_space(last)) break;
            --end;
            continue;
        }
        std::size_t start = end - 1;
        // Steps back over at most three continuation bytes to the likely lead byte, since a
        // sequence has at most four bytes.
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && end - start < 4)
            --start;
        std::size_t pos = start;
        const char32_t cp = next_code_point(text, pos);
        // The decoded sequence must end exactly at `end`. For E3 80 80 (U+3000) it does and three
        // bytes go; for "a" followed by a stray 80 the decoder stops after "a", so trimming ends
        // there.
        if (pos != end || !is_white_space(cp)) break;
        end = start;
    }
    return text.substr(0, end);
}

std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

std::string to_lower(std::string_view text) {
    bool ascii = true;
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    // Pure ASCII needs no ICU round trip. Other text goes through UTF-16, where malformed bytes
    // become U+FFFD.
    if (ascii) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    auto value =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // The root locale keeps the result independent of the user's settings: "I" gives "i" even on a
    // Turkish system.
    value.toLower(icu::Locale::getRoot());
    return from_unicode(value);
}

// Full case mapping can change the length: "ß" becomes "SS".
std::string to_upper(std::string_view text) {
    auto value =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    value.toUpper(icu::Locale::getRoot());
    return from_unicode(value);
}

// Folds Turkish letters to their ASCII base for matching, so "I", "ı", "İ" and "i" all end as "i".
// "İŞ" becomes "iŞ", then "iş", then "is".
std::string fold_turkish(std::string_view text) {
    // "İ" becomes a plain "i" before lower-casing, which would give "i" + U+0307.
    std::string dotless;
    if (text.find("\xC4\xB0") != std::string_view::npos) {
        dotless.reserve(text.size());
        std::size_t from = 0, at;
        while ((at = text.find("\xC4\xB0", from)) != std::string_view::npos) {
            dotless.append(text, from, at - from);
            dotless += 'i';
            from = at + 2;
        }
        dotless.append(text, from);
        // `text` now views `dotless`, which is declared outside this block so that it is still
        // alive when lower-cased below.
        text = dotless;
    }
    const std::string lower = to_lower(text);
    std::string out;
    out.reserve(lower.size());
    std::size_t pos = 0;
    while (pos < lower.size()) {
        const std::size_t start = pos;
        const char32_t cp = next_code_point(lower, pos);
        // Only lower-case forms are listed because the text is already lower-cased; other
        // characters keep their bytes.
        switch (cp) {
            case U'ı':
                out += 'i';
                break;
            case U'ğ':
                out += 'g';
                break;
            case U'ü':
                out += 'u';
                break;
            case U'ş':
                out += 's';
                break;
            case U'ö':
                out += 'o';
                break;
            case U'ç':
                out += 'c';
                break;
            default:
                out.append(lower, start, pos - start);
        }
    }
    return out;
}

std::string lossy_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        // Copy runs of ASCII at once.
        std::size_t run = pos;
        while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) < 0x80) ++run;
        out.append(bytes.data() + pos, run - pos);
        pos = run;
        if (pos >= bytes.size()) break;
        std::size_t bad = 1;
        const std::size_t length = valid_sequence_length(bytes, pos, bad);
        if (length > 0) {
            out.append(bytes.data() + pos, length);
            pos += length;
        } else {
            // One U+FFFD stands for the whole invalid part, so E2 82 41 gives a single replacement
            // and "A". Skipping `bad` bytes, at least 1, guarantees progress.
            out += "\xEF\xBF\xBD";
            pos += bad;
        }
    }
    return out;
}

bool is_valid_utf8(std::string_view bytes) {
    std::size_t pos = 0, bad = 0;
    while (pos < bytes.size()) {
        // Runs of ASCII eight bytes at a time.
        std::uint64_t word;
        while (bytes.size() - pos >= sizeof word) {
            std::memcpy(&word, bytes.data() + pos, sizeof word);
            // A set top bit in any of the eight bytes means non-ASCII. It may not be the first
            // byte, so the code below steps singly over ASCII until it reaches it, and also
            // handles a tail shorter than eight bytes.
            if (word & 0x8080808080808080ULL) break;
            pos += sizeof word;
        }
        if (pos == bytes.size()) break;
        if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const std::size_t length = valid_sequence_length(bytes, pos, bad);
        if (length == 0) return false;
        pos += length;
    }
    return true;
}

// Counts the bytes that are not continuations, which equals the number of code points only in
// valid UTF-8.
std::size_t code_point_count(std::string_view text) {
    std::size_t count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

// Requires `pos` < text.size(), as the lead byte is read unchecked. On malformed input it advances
// one byte, not the whole invalid part, so E2 82 41 yields U+FFFD twice and then "A".
char32_t next_code_point(std::string_view text, std::size_t& pos) {
    std::size_t bad = 1;
    const std::size_t length = valid_sequence_length(text, pos, bad);
    if (length == 0) {
        pos += 1;
        return 0xFFFD;
    }
    const auto b = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(text[pos + i]));
    };
    char32_t cp;
    switch (length) {
        case 1:
            cp = b(0);
            break;
        case 2:
            cp = ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
            break;
        case 3:
            // Joins the payload bits, four from the lead and six from each continuation: E2 82 AC
            // gives 0x2000 | 0x80 | 0x2C = U+20AC.
            cp = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
            break;
        default:
            cp = ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    }
    pos += length;
    return cp;
}

// Expects a valid code point, as surrogates and values above U+10FFFF are not checked. U+00E9
// takes the two-byte branch: C0 | 3 = C3, then 80 | 29 = A9.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool equals_ascii_ci(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

bool ends_with_ascii_ci(std::string_view text, std::string_view suffix) {
    // The size test comes first because the subtraction would otherwise wrap around.
    return suffix.size() <= text.size() && equals_ascii_ci(text.substr(text.size() - suffix.size()), suffix);
}

void replace_all(std::string& text, std::string_view needle, std::string_view with) {
    // An empty needle matches at every position without advancing, so the loop would not end.
    if (needle.empty()) return;
    std::size_t pos = text.find(needle);
    if (pos == std::string::npos) return;
    std::string out;
    out.reserve(text.size() + 8);
    std::size_t from = 0;
    while (pos != std::string::npos) {
        out.append(text, from, pos - from);
        out.append(with);
        // Resumes after the match and does not rescan the replacement: "aaa" with "aa" replaced by
        // "b" gives "ba".
        from = pos + needle.size();
        pos = text.find(needle, from);
    }
    out.append(text, from, std::string::npos);
    // `text` stays untouched until here, so `needle` and `with` may be views into it.
    text = std::move(out);
}

}  // namespace velmora::text
