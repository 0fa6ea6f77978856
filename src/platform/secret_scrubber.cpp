/*
 * Masks the credentials of a request in text that comes back from a peer, also where the peer
 * repeats them encoded or in part. Each secret added is stored raw, as lower-case pieces and as a
 * list of encoded spellings. Scrubbing then makes three passes, each on the result of the one
 * before: encoded runs that decode to a secret, the stored spellings, and pieces of a secret in
 * any ASCII letter case. A secret has to be added before the text is scrubbed, while scrubbing
 * itself leaves the stored state unchanged.
 */
#include "platform/secret_scrubber.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "platform/text.hpp"
#include "platform/text_escapes.hpp"

namespace velmora {

namespace {

// A character's index is its 6-bit value, which both the encoder and the decoder rely on.
constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Collects six bits per digit and gives out a byte whenever eight are there. The standard and the
// URL alphabet are both read, even mixed; the first '=' ends the input and any other character
// gives none. Leftover bits are dropped, so unpadded text needs no special case: "YQ" yields "a".
std::optional<std::string> base64_decode(std::string_view text) {
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=') break;
        std::size_t value = kBase64Alphabet.find(c);
        if (c == '-') value = 62;
        if (c == '_') value = 63;
        if (value == std::string_view::npos) return std::nullopt;
        buffer = (buffer << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

std::string without_padding(std::string text) {
    while (!text.empty() && text.back() == '=') text.pop_back();
    return text;
}

// Swaps the two characters that differ in the URL alphabet and drops the padding: "+/8=" becomes
// "-_8".
std::string base64url(std::string text) {
    for (char& c : text) {
        if (c == '+') c = '-';
        if (c == '/') c = '_';
    }
    return without_padding(std::move(text));
}

std::string hex_encode(std::string_view bytes, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 0xF];
    }
    return out;
}

bool is_unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Upper and Lower name the case of the hex digits; Form writes a blank as '+' and everything else
// like Upper.
enum class PercentForm { Upper, Lower, Form };

std::string percent_encode(std::string_view text, PercentForm form) {
    std::string out;
    for (unsigned char c : text) {
        if (is_unreserved(c)) {
            out += static_cast<char>(c);
        } else if (c == ' ' && form == PercentForm::Form) {
            out += '+';
        } else {
            out += fmt::format(fmt::runtime(form == PercentForm::Lower ? "%{:02x}" : "%{:02X}"), c);
        }
    }
    return out;
}

// Decodes one UTF-8 sequence at `at` (advancing it); a broken one yields its first byte.
char32_t next_code_point(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    // A stray continuation byte, or a sequence running past the end, advances by one byte, so a
    // caller's loop always moves on and never reads beyond the text.
    if (length == 0 || at + length > text.size()) {
        ++at;
        return lead;
    }
    // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. C3 A9 thus gives (0x03 << 6) | 0x29 = 0xE9.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) code = (code << 6) | (byte(at + i) & 0x3F);
    at += length;
    return code;
}

// How a serialiser escapes a JSON string beyond what must be escaped: non-ASCII characters
// as \u escapes (Python, Jackson), the HTML-sensitive ones (Go), both (.NET), "/" as "\/"
// (PHP), with lower- or upper-case hex.
struct JsonForm {
    bool non_ascii = false;
    // Covers < > & ' + ` and =; the double quote has its own escape in every form.
    bool html = false;
    bool upper_hex = false;
    bool slash = false;
};

// Escapes the text one character at a time. Inside the switch, `continue` goes on with the next
// character of the while loop, so only characters without a short escape reach the code below it.
std::string json_escape(std::string_view text, const JsonForm& form) {
    const char* hex = form.upper_hex ? "\\u{:04X}" : "\\u{:04x}";
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = at;
        const char32_t c = next_code_point(text, at);
        switch (c) {
            case '"':
                out += "\\\"";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            case '\b':
                out += "\\b";
                continue;
            case '\f':
                out += "\\f";
                continue;
            case '/':
                out += form.slash ? "\\/" : "/";
                continue;
            default:
                break;
        }
        const bool html =
            c < 0x80 && std::string_view("<>&'+`=").find(static_cast<char>(c)) != std::string_view::npos;
        // Control characters are escaped whatever the form says, since JSON does not allow them
        // bare.
        if (c < 0x20 || (form.non_ascii && c >= 0x80) || (form.html && html)) {
            if (c > 0xFFFF) {
                // Above the BMP one character takes two UTF-16 units: U+1F600 leaves v = 0xF600,
                // which gives D83D and DE00.
                const char32_t v = c - 0x10000;
                out += fmt::format(fmt::runtime(hex), static_cast<unsigned>(0xD800 + (v >> 10)));
                out += fmt::format(fmt::runtime(hex), static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
            } else {
                out += fmt::format(fmt::runtime(hex), static_cast<unsigned>(c));
            }
        } else {
            // Copies the original bytes rather than encoding `c` again, so a broken byte comes out
            // as it went in.
            out.append(text.substr(start, at - start));
        }
    }
    return out;
}

// RFC 4648 base32, padded, in upper case.
std::string base32_encode(std::string_view bytes) {
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (unsigned char c : bytes) {
        // Old bits are shifted out at the top of `buffer`; only the lowest `bits` of it are still
        // to be read.
        buffer = (buffer << 8) | c;
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            out += alphabet[(buffer >> bits) & 31];
        }
    }
    // The last one to four bits are filled up with zeros on the right: "a" (01100001) gives 01100
    // and 00100, so "ME" and six '='.
    if (bits > 0) out += alphabet[(buffer << (5 - bits)) & 31];
    while (out.size() % 8 != 0) out += '=';
    return out;
}

std::string ascii_lowered(std::string text) {
    for (char& c : text) c = text::ascii_lower(c);
    return text;
}

// Hex digits of every byte with `separator` between them ("61:62:63", as key dumps write).
std::string hex_separated(std::string_view bytes, bool upper, char separator) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out += separator;
        out += hex_encode(bytes.substr(i, 1), upper);
    }
    return out;
}

// Every byte as "%XX", the unreserved ones too.
std::string percent_every_byte(std::string_view text, bool upper) {
    std::string out;
    for (unsigned char c : text) out += fmt::format(fmt::runtime(upper ? "%{:02X}" : "%{:02x}"), c);
    return out;
}

// Every character as a "\u" escape (UTF-16 code units, surrogate pairs above the BMP).
std::string unicode_escape_every_char(std::string_view text, bool upper) {
    const char* form = upper ? "\\u{:04X}" : "\\u{:04x}";
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = next_code_point(text, at);
        if (c > 0xFFFF) {
            const char32_t v = c - 0x10000;
            out += fmt::format(fmt::runtime(form), static_cast<unsigned>(0xD800 + (v >> 10)));
            out += fmt::format(fmt::runtime(form), static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
        } else {
            out += fmt::format(fmt::runtime(form), static_cast<unsigned>(c));
        }
    }
    return out;
}

enum class EntityForm { Decimal, HexLower, HexUpper };

// Every character as a numeric HTML entity ("&#97;", "&#x61;").
std::string entity_every_char(std::string_view text, EntityForm form) {
    const char* pattern = form == EntityForm::Decimal    ? "&#{};"
                          : form == EntityForm::HexLower ? "&#x{:x};"
                                                         : "&#x{:X};";
    std::string out;
    for (std::size_t at = 0; at < text.size();)
        out += fmt::format(fmt::runtime(pattern), static_cast<unsigned>(next_code_point(text, at)));
    return out;
}

// The characters of `text` in reverse order (a UTF-8 sequence kept whole).
std::string reversed_characters(std::string_view text) {
    // The views point into `text`, and a broken byte counts as a character of its own, so the
    // result has all the bytes of the input.
    std::vector<std::string_view> characters;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        next_code_point(text, at);
        characters.push_back(text.substr(start, at - start));
    }
    std::string out;
    for (auto it = characters.rbegin(); it != characters.rend(); ++it) out.append(*it);
    return out;
}

// Lower case, because it is searched for in lowered text; its 14 bytes also cap the shortest
// decoding that mask_encoded_runs looks at.
constexpr std::string_view kAuthorizationLine = "authorization:";

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects hex digits only, as encoded_runs collects them, and drops an odd last digit: "4a6" gives
// the one byte 0x4A. It always has a value; the optional matches the return type of base64_decode,
// so a caller can choose between the two in one expression.
std::optional<std::string> hex_decode(std::string_view digits) {
    const auto value = [](char c) { return c <= '9' ? c - '0' : (text::ascii_lower(c) - 'a' + 10); };
    std::string out;
    out.reserve(digits.size() / 2);
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out += static_cast<char>((value(digits[i]) << 4) | value(digits[i + 1]));
    return out;
}

enum class RunKind { Base64, Hex };

// One encoded run of a text: where it stands and its digits, escapes undone.
struct EncodedRun {
    RunKind kind;
    std::size_t begin;
    std::size_t end;
    // Can be shorter than end - begin: an escaped digit such as %2B takes three bytes of the text,
    // and padding is left out.
    std::string digits;
};

// The base64 digit at `at` and its length in the text ("\/" and %2B, %2F, %3D count as one
// digit); 0 when none stands there.
std::size_t base64_digit_at(std::string_view text, std::size_t at, char& digit) {
    const char c = text[at];
    if (kBase64Alphabet.find(c) != std::string_view::npos || c == '-' || c == '_' || c == '=') {
        digit = c;
        return 1;
    }
    if (c == '\\' && at + 1 < text.size() && text[at + 1] == '/') {
        digit = '/';
        return 2;
    }
    if (c == '%' && at + 2 < text.size()) {
        const char high = text[at + 1];
        // Only the second hex digit can be a letter here, so lowering it alone accepts both %2B
        // and %2b.
        const char low = text::ascii_lower(text[at + 2]);
        if (high == '2' && low == 'b')
            digit = '+';
        else if (high == '2' && low == 'f')
            digit = '/';
        else if (high == '3' && low == 'd')
            digit = '=';
        else
            return 0;
        return 3;
    }
    return 0;
}

// Every maximal run of base64 digits (padding only at its end) and of hex digits.
std::vector<EncodedRun> encoded_runs(std::string_view text) {
    std::vector<EncodedRun> runs;
    for (std::size_t at = 0; at < text.size();) {
        char digit = 0;
        if (base64_digit_at(text, at, digit) == 0 || digit == '=') {
            ++at;
            continue;
        }
        EncodedRun run{RunKind::Base64, at, at, {}};
        bool padded = false;
        while (at < text.size()) {
            const std::size_t length = base64_digit_at(text, at, digit);
            // A digit after padding belongs to the next run, so "YQ==Yg==" gives two runs that are
            // decoded separately. `at` stays on that digit and the outer loop starts there.
            if (length == 0 || (padded && digit != '=')) break;
            padded = padded || digit == '=';
            if (!padded) run.digits += digit;
            at += length;
        }
        run.end = at;
        runs.push_back(std::move(run));
    }
    // Hex digits may stand inside a longer base64 run ("0x…"): their runs are read on their own.
    for (std::size_t at = 0; at < text.size();) {
        if (!is_hex_digit(text[at])) {
            ++at;
            continue;
        }
        const std::size_t begin = at;
        while (at < text.size() && is_hex_digit(text[at])) ++at;
        runs.push_back({RunKind::Hex, begin, at, std::string(text.substr(begin, at - begin))});
    }
    // The hex runs follow all the base64 ones, so the list as a whole is not in order of position
    // and may overlap.
    return runs;
}

// Three names count for every request; a request can list more of its own. Letter case is ignored,
// as HTTP header names have none that matters.
bool is_credential_header(const http::Request& request, std::string_view name) {
    for (std::string_view known : {"Authorization", "Proxy-Authorization", "Cookie"}) {
        if (text::equals_ascii_ci(name, known)) return true;
    }
    return std::any_of(request.credential_headers.begin(), request.credential_headers.end(),
                       [&](const std::string& listed) { return text::equals_ascii_ci(name, listed); });
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
    std::string out;
    // Four digits for each started group of three bytes: four bytes reserve (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned n = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kBase64Alphabet[(n >> 18) & 63];
        out += kBase64Alphabet[(n >> 12) & 63];
        out += kBase64Alphabet[(n >> 6) & 63];
        out += kBase64Alphabet[n & 63];
    }
    // One byte left gives two digits and "==", two bytes give three digits and "=": "a" becomes
    // "YQ==".
    if (i < bytes.size()) {
        unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kBase64Alphabet[(n >> 18) & 63];
        out += kBase64Alphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kBase64Alphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Takes the secrets from the credential headers only; a request without any gives a scrubber that
// returns texts unchanged.
SecretScrubber SecretScrubber::for_request(const http::Request& request) {
    SecretScrubber scrubber;
    for (const http::Header& header : request.headers) {
        if (!is_credential_header(request, header.name)) continue;
        const std::string_view value = text::trim(header.value);
        scrubber.add(value);
        const std::size_t blank = value.find(' ');
        if (blank == std::string_view::npos) continue;
        // "<scheme> <token>": the token alone, and the user and password of a Basic value.
        const std::string_view scheme = value.substr(0, blank);
        const std::string_view token = text::trim(value.substr(blank + 1));
        scrubber.add(token);
        if (!text::equals_ascii_ci(scheme, "Basic")) continue;
        if (auto decoded = base64_decode(token)) {
            // Split at the first colon, so the password may hold more of them: "u:x:y" gives "u"
            // and "x:y". A token that does not decode or has no colon stays covered as a whole.
            const std::size_t colon = decoded->find(':');
            if (colon != std::string::npos)
                scrubber.add_basic(std::string_view(*decoded).substr(0, colon),
                                   std::string_view(*decoded).substr(colon + 1));
        }
    }
    return scrubber;
}

// Stores a secret for all three passes of scrub. A secret below the minimum length is not kept
// raw, but its encodings still go on to add_escaped, where those long enough become forms. Adding
// a secret twice changes nothing, as both lists refuse duplicates.
void SecretScrubber::add(std::string_view secret) {
    const std::string_view trimmed = text::trim(secret);
    if (trimmed.empty()) return;
    const std::string raw(trimmed);
    if (raw.size() >= kMinimumSecretLength &&
        std::find(secrets_.begin(), secrets_.end(), raw) == secrets_.end()) {
        secrets_.push_back(raw);
        const std::string lowered = ascii_lowered(raw);
        // A secret too short for one window is kept whole. A longer one is cut into every window
        // of kSecretRunLength characters, so a piece of that length is enough to be found: with
        // two characters more than that, there are three windows.
        if (lowered.size() < kSecretRunLength) {
            short_lowered_.push_back(lowered);
        } else {
            for (std::size_t at = 0; at + kSecretRunLength <= lowered.size(); ++at)
                lowered_runs_.insert(lowered.substr(at, kSecretRunLength));
        }
    }
    add_escaped(raw);
    // The secret encoded on its own, as a peer may echo it back: base64 (padded, unpadded,
    // URL-safe) and hex in either case. A Basic token or value added here thus brings its
    // base64-encoded-again form too.
    const std::string encoded = base64_encode(raw);
    add_escaped(encoded);
    add_escaped(without_padding(encoded));
    add_escaped(base64url(encoded));
    add_escaped(hex_encode(raw, false));
    add_escaped(hex_encode(raw, true));
    const std::string base32 = base32_encode(raw);
    // Base32 is read without regard to case, so a peer may write either one.
    for (const std::string& form : {base32, without_padding(base32)}) {
        add_escaped(form);
        add_escaped(ascii_lowered(form));
    }
    for (const char separator : {':', '-', ' '}) {
        add_escaped(hex_separated(raw, false, separator));
        add_escaped(hex_separated(raw, true, separator));
    }
    add_escaped(reversed_characters(raw));
}

// Adds one spelling of a secret together with that spelling as it looks inside a URL, a JSON
// string or an HTML text. The escapes are applied to every encoding add passes in, so a base64 '/'
// is also known as %2F and \/.
void SecretScrubber::add_escaped(const std::string& form) {
    add_form(form);
    for (PercentForm percent : {PercentForm::Upper, PercentForm::Lower, PercentForm::Form})
        add_form(percent_encode(form, percent));
    // Each bit switches one option, so the sixteen values cover every combination; 5, for one, is
    // non-ASCII escapes with upper-case hex. Many give the same text, which add_form keeps once.
    for (int flags = 0; flags < 16; ++flags)
        add_form(json_escape(form, {.non_ascii = (flags & 1) != 0,
                                    .html = (flags & 2) != 0,
                                    .upper_hex = (flags & 4) != 0,
                                    .slash = (flags & 8) != 0}));
    add_form(text::escape_html(form, false));
    add_form(text::escape_html(form, true));
    // Every character escaped, as some writers encode a value whole.
    for (const bool upper : {false, true}) {
        add_form(percent_every_byte(form, upper));
        const std::string escaped = unicode_escape_every_char(form, upper);
        add_form(escaped);
        add_form(json_escape(escaped, {}));  // the escapes written inside a JSON string
    }
    for (EntityForm entity : {EntityForm::Decimal, EntityForm::HexLower, EntityForm::HexUpper})
        add_form(entity_every_char(form, entity));
}

// Adds the user, the password and their pair as secrets of their own. The encoded pair is added as
// a secret too, not merely as a form, so that pieces of the token and the token encoded once more
// are recognised as well.
void SecretScrubber::add_basic(std::string_view user, std::string_view password) {
    add(user);
    add(password);
    const std::string pair = fmt::format("{}:{}", user, password);
    add(pair);
    const std::string encoded = base64_encode(pair);
    add(encoded);
    add(without_padding(encoded));
    add(base64url(encoded));
}

// Scrubs before it cuts, as a secret split by the cut could no longer be recognised. The limit
// counts bytes and leaves out the "..." that is appended.
std::string SecretScrubber::excerpt(std::string_view text) const {
    std::string scrubbed = scrub(text);
    if (scrubbed.size() <= kPeerExcerptLength) return scrubbed;
    std::size_t cut = kPeerExcerptLength;
    // Step back over continuation bytes to the start of the character at the cut.
    while (cut > 0 && (static_cast<unsigned char>(scrubbed[cut]) & 0xC0) == 0x80) --cut;
    scrubbed.resize(cut);
    return scrubbed + "...";
}

// Files a form under its first byte for mask_forms. Forms below the minimum length are left out,
// because they would also match ordinary text.
void SecretScrubber::add_form(std::string form) {
    if (form.size() < kMinimumSecretLength) return;
    if (std::find(forms_.begin(), forms_.end(), form) != forms_.end()) return;
    // Longest first within its first byte's list, so the longest form at a place is found first.
    std::vector<std::string>& bucket = forms_by_first_byte_[static_cast<unsigned char>(form.front())];
    const auto at = std::find_if(bucket.begin(), bucket.end(),
                                 [&](const std::string& kept) { return kept.size() < form.size(); });
    // The bucket gets a copy first; the move in the next line empties `form`.
    bucket.insert(at, form);
    forms_.push_back(std::move(form));
}

std::string SecretScrubber::mask_forms(std::string_view text) const {
    // One pass: each place is tried against the forms of its first byte only, and the
    // spans of every form found (overlapping ones merged) are masked, so a form that
    // overlaps another one leaves no part of either.
    std::string out;
    // `copied` is the end of the input already written out, and [span_begin, span_end) the span
    // still open. It is written only when a later match starts outside it, or after the loop.
    std::size_t copied = 0;
    std::size_t span_begin = 0, span_end = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        for (const std::string& form : forms_by_first_byte_[static_cast<unsigned char>(text[at])]) {
            if (text.compare(at, form.size(), form) != 0) continue;
            // A match that starts inside the open span only extends it: [1, 9) and [5, 13) become
            // [1, 13) under one mask. One that starts exactly at the end opens a new span with its
            // own mask.
            if (at >= span_end) {
                if (span_end > span_begin) {
                    out.append(text.substr(copied, span_begin - copied));
                    out += kSecretMask;
                    copied = span_end;
                }
                span_begin = at;
            }
            span_end = std::max(span_end, at + form.size());
            // The list is ordered by length, so no other form at this place could reach further.
            break;
        }
    }
    // The last span is still open when the text ends.
    if (span_end > span_begin) {
        out.append(text.substr(copied, span_begin - copied));
        out += kSecretMask;
        copied = span_end;
    }
    out.append(text.substr(copied));
    return out;
}

std::string SecretScrubber::scrub(std::string_view text) const {
    // Every secret kept raw is also a form, so without forms there is nothing to look for in the
    // other passes either.
    if (forms_.empty()) return std::string(text);
    // Runs first: a form masked inside a run would split it and hide what the rest decodes to.
    return mask_secret_runs(mask_forms(mask_encoded_runs(text)));
}

// Finds what is left of a secret in another letter case or cut short, by comparing lowered text
// with the lowered windows and the short secrets.
std::string SecretScrubber::mask_secret_runs(std::string_view text) const {
    if (short_lowered_.empty() && lowered_runs_.empty()) return std::string(text);
    // Lowering replaces bytes one for one, so positions found in `lowered` hold for `text` too.
    const std::string lowered = ascii_lowered(std::string(text));
    std::vector<std::pair<std::size_t, std::size_t>> spans;  // [begin, end), in order of their begin
    for (std::size_t at = 0; at < lowered.size(); ++at) {
        if (at + kSecretRunLength <= lowered.size() &&
            lowered_runs_.contains(lowered.substr(at, kSecretRunLength)))
            spans.emplace_back(at, at + kSecretRunLength);
        for (const std::string& secret : short_lowered_)
            if (lowered.compare(at, secret.size(), secret) == 0) spans.emplace_back(at, at + secret.size());
    }
    if (spans.empty()) return std::string(text);
    std::string out;
    // Starts as an empty span at the first match, so the loop treats that match like one that
    // touches the span before it.
    std::size_t copied = 0, span_begin = spans.front().first, span_end = spans.front().first;
    for (const auto& [begin, end] : spans) {
        // Windows that overlap or touch are one run, masked once.
        if (begin > span_end) {
            out.append(text.substr(copied, span_begin - copied));
            out += kSecretMask;
            copied = span_end;
            span_begin = begin;
        }
        // The spans are sorted by begin only; a short secret may end before a window already
        // merged.
        span_end = std::max(span_end, end);
    }
    // Writes the last merged run, which the loop leaves open, and then the rest of the text.
    out.append(text.substr(copied, span_begin - copied));
    out += kSecretMask;
    out.append(text.substr(span_end));
    return out;
}

// True when the decoded bytes hold a secret exactly as it was added, or an authorization header
// line in any letter case. The line counts even when its value is none of the known secrets.
bool SecretScrubber::reveals_secret(std::string_view decoded) const {
    if (std::any_of(secrets_.begin(), secrets_.end(), [&](const std::string& secret) {
            return decoded.find(secret) != std::string_view::npos;
        }))
        return true;
    std::string lower(decoded);
    for (char& c : lower) c = text::ascii_lower(c);
    return lower.find(kAuthorizationLine) != std::string::npos;
}

// Decodes every long enough run of base64 or hex digits and masks those that reveal something.
// This catches a secret encoded together with other text, where its own encoding does not appear:
// base64 digits depend on the position within a group of three bytes.
std::string SecretScrubber::mask_encoded_runs(std::string_view text) const {
    if (secrets_.empty()) return std::string(text);
    // The shortest decoding worth reading holds the shortest secret or an authorization line.
    std::size_t shortest = kAuthorizationLine.size();
    for (const std::string& secret : secrets_) shortest = std::min(shortest, secret.size());
    std::vector<std::pair<std::size_t, std::size_t>> masked;  // [begin, end) of the text
    for (const EncodedRun& run : encoded_runs(text)) {
        const bool hex = run.kind == RunKind::Hex;
        // The digits that n bytes take at least, rounded up for base64: for n = 14 that is 28 hex
        // or (56 + 2) / 3 = 19 base64 digits.
        const std::size_t needed = hex ? shortest * 2 : (shortest * 4 + 2) / 3;
        if (run.digits.size() < needed) continue;
        bool reveals = false;
        // The run may start anywhere in the peer's encoding: try each alignment.
        for (std::size_t skip = 0; skip < (hex ? 2u : 4u) && !reveals; ++skip) {
            // Base64 repeats every four digits and hex every two, so these offsets cover all
            // alignments. In "xYWJj" the digits read as "abc" only after one is skipped.
            const std::string_view digits = std::string_view(run.digits).substr(skip);
            const std::optional<std::string> decoded = hex ? hex_decode(digits) : base64_decode(digits);
            reveals = decoded && reveals_secret(*decoded);
        }
        // The whole run is masked, with its escapes and padding, not only the digits that hold the
        // secret.
        if (reveals) masked.emplace_back(run.begin, run.end);
    }
    if (masked.empty()) return std::string(text);
    // Needed because encoded_runs lists base64 before hex, while the loop below walks the text
    // from front to back.
    std::sort(masked.begin(), masked.end());
    std::string out;
    std::size_t at = 0;
    for (const auto& [begin, end] : masked) {
        // Lies wholly within what is masked already, such as a hex run inside a base64 run.
        if (end <= at) continue;
        // A run that overlaps the one masked before extends its mask.
        if (begin >= at) {
            out.append(text.substr(at, begin - at));
            out += kSecretMask;
        }
        // Continues behind the run: after [0, 20), a run [15, 30) adds no second mask but moves
        // `at` to 30, so its tail is dropped as well.
        at = end;
    }
    out.append(text.substr(at));
    return out;
}

}  // namespace velmora
