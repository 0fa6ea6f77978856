#include "core/import/feed_encoding.hpp"

#include <iconv.h>

#include <algorithm>
#include <cstring>

#include "core/import/feed_decoding.hpp"
#include "platform/text.hpp"

namespace velmora::import {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
    return out;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The value of the encoding pseudo-attribute of a leading XML declaration.
std::optional<std::string> declared_encoding(std::string_view head) {
    std::size_t pos = 0;
    while (pos < head.size() && is_space(head[pos])) ++pos;
    if (head.substr(pos, 5) != "<?xml") return std::nullopt;
    const std::size_t end = head.find("?>", pos);
    const std::string_view declaration =
        head.substr(pos + 5, end == std::string_view::npos ? head.npos : end - pos - 5);
    const std::size_t key = declaration.find("encoding");
    if (key == std::string_view::npos) return std::nullopt;
    std::size_t at = key + 8;
    while (at < declaration.size() && is_space(declaration[at])) ++at;
    if (at >= declaration.size() || declaration[at] != '=') return std::nullopt;
    ++at;
    while (at < declaration.size() && is_space(declaration[at])) ++at;
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) return std::nullopt;
    const char quote = declaration[at];
    const std::size_t close = declaration.find(quote, at + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return std::string(declaration.substr(at + 1, close - at - 1));
}

bool is_wide_name(const std::string& lower) {
    return lower.starts_with("utf-16") || lower.starts_with("utf16") || lower.starts_with("utf-32") ||
           lower.starts_with("utf32") || lower.starts_with("ucs-2") || lower.starts_with("ucs2") ||
           lower.starts_with("ucs-4") || lower.starts_with("ucs4") || lower == "unicode" ||
           lower == "csunicode" || lower == "iso-10646-ucs-2" || lower == "unicodefeff" ||
           lower == "unicodefffe";
}

// Encoding labels as browsers read them: each label names the encoding whose decoder a
// browser uses for it (a feed declaring ISO-8859-9 gets windows-1254, a superset that also
// decodes the bytes 0x80..0x9F that Turkish shop software writes). `iconv` is that
// encoding's name for iconv.
struct EncodingLabels {
    std::string_view iconv;
    bool single_byte;
    std::string_view labels;  // separated by single spaces
};

// Browsers read Big5 with the HKSCS extensions; glibc's BIG5-HKSCS alone lacks common
// CP950 characters, so the label takes our own Big5 decoder (see feed_decoding).
constexpr std::string_view kBig5 = "BIG5";

constexpr EncodingLabels kEncodingLabels[] = {
    {"UTF-8", false, "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8"},
    {"IBM866", true, "866 cp866 csibm866 ibm866"},
    {"ISO-8859-2", true,
     "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2"},
    {"ISO-8859-3", true,
     "csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 latin3"},
    {"ISO-8859-4", true,
     "csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 latin4"},
    {"ISO-8859-5", true,
     "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 iso_8859-5:1988"},
    {"ISO-8859-6", true,
     "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 iso-8859-6-e iso-8859-6-i "
     "iso-ir-127 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987"},
    {"ISO-8859-7", true,
     "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 iso88597 iso_8859-7 "
     "iso_8859-7:1987 sun_eu_greek"},
    {"ISO-8859-8", true,
     "csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 iso88598 iso_8859-8 "
     "iso_8859-8:1988 visual csiso88598i iso-8859-8-i logical"},
    {"ISO-8859-10", true, "csisolatin6 iso-8859-10 iso-ir-157 iso8859-10 iso885910 l6 latin6"},
    {"ISO-8859-13", true, "iso-8859-13 iso8859-13 iso885913"},
    {"ISO-8859-14", true, "iso-8859-14 iso8859-14 iso885914"},
    {"ISO-8859-15", true, "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9"},
    {"ISO-8859-16", true, "iso-8859-16"},
    {"KOI8-R", true, "cskoi8r koi koi8 koi8-r koi8_r"},
    {"KOI8-U", true, "koi8-ru koi8-u"},
    {"MACINTOSH", true, "csmacintosh mac macintosh x-mac-roman"},
    {"WINDOWS-874", true, "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874"},
    {"WINDOWS-1250", true, "cp1250 windows-1250 x-cp1250"},
    {"WINDOWS-1251", true, "cp1251 windows-1251 x-cp1251"},
    {"WINDOWS-1252", true,
     "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 iso88591 "
     "iso_8859-1 "
     "iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252"},
    {"WINDOWS-1253", true, "cp1253 windows-1253 x-cp1253"},
    {"WINDOWS-1254", true,
     "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 latin5 "
     "windows-1254 x-cp1254"},
    {"WINDOWS-1255", true, "cp1255 windows-1255 x-cp1255"},
    {"WINDOWS-1256", true, "cp1256 windows-1256 x-cp1256"},
    {"WINDOWS-1257", true, "cp1257 windows-1257 x-cp1257"},
    {"WINDOWS-1258", true, "cp1258 windows-1258 x-cp1258"},
    {"MAC-CYRILLIC", true, "x-mac-cyrillic x-mac-ukrainian"},
    {"GBK", false, "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk"},
    {"GB18030", false, "gb18030"},
    {kBig5, false, "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {"EUC-JP", false, "cseucpkdfmtjapanese euc-jp x-euc-jp"},
    {"ISO-2022-JP", false, "csiso2022jp iso-2022-jp"},
    {"CP932", false, "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    {"CP949", false,
     "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 ksc_5601 "
     "windows-949"},
};

const EncodingLabels* encoding_of_label(std::string_view lower) {
    for (const EncodingLabels& encoding : kEncodingLabels) {
        std::string_view labels = encoding.labels;
        while (!labels.empty()) {
            const std::size_t space = labels.find(' ');
            if (labels.substr(0, space) == lower) return &encoding;
            if (space == std::string_view::npos) break;
            labels.remove_prefix(space + 1);
        }
    }
    return nullptr;
}

// True when the bytes hold non-ASCII characters and all of them are valid UTF-8 multi-byte
// sequences (a sequence cut off by the end of the bytes is let pass).
bool holds_utf8_letters(std::string_view bytes) {
    const auto non_ascii = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
    if (std::none_of(bytes.begin(), bytes.end(), non_ascii)) return false;
    // Drop a lead byte and its continuation bytes at the very end when they are too few.
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((c & 0xC0) == 0x80) continue;
        const std::size_t needed = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (needed > back) bytes.remove_suffix(back);
        break;
    }
    return text::is_valid_utf8(bytes);
}

// Replays bytes read ahead, then continues with the inner stream.
class PrefixedSource : public ByteSource {
public:
    PrefixedSource(std::string prefix, std::unique_ptr<ByteSource> inner)
        : prefix_(std::move(prefix)), inner_(std::move(inner)) {}
    std::size_t read(char* out, std::size_t max) override {
        if (pos_ < prefix_.size()) {
            const std::size_t take = std::min(max, prefix_.size() - pos_);
            std::memcpy(out, prefix_.data() + pos_, take);
            pos_ += take;
            return take;
        }
        return inner_->read(out, max);
    }

private:
    std::string prefix_;
    std::size_t pos_ = 0;
    std::unique_ptr<ByteSource> inner_;
};

// What the start of a feed asks to be converted from (see `feed_encoding_to_convert`).
std::optional<FeedEncodingPlan> feed_encoding_plan(std::string_view head) {
    // UTF-32 first: its little-endian byte-order mark begins with UTF-16's.
    if (head.starts_with(std::string_view("\xFF\xFE\0\0", 4)) ||
        head.starts_with(std::string_view("\0\0\xFE\xFF", 4))) {
        return FeedEncodingPlan{"UTF-32", InvalidUnit::Quad};
    }
    if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF"))
        return FeedEncodingPlan{"UTF-16", InvalidUnit::Pair};
    // A UTF-8 byte-order mark wins over any declaration: the text was written as UTF-8.
    if (head.starts_with(kUtf8Bom)) return std::nullopt;
    // UTF-16 and UTF-32 without a byte-order mark, told by the way they write "<".
    if (head.starts_with(std::string_view("\0\0\0<", 4)))
        return FeedEncodingPlan{"UTF-32BE", InvalidUnit::Quad};
    if (head.starts_with(std::string_view("<\0\0\0", 4)))
        return FeedEncodingPlan{"UTF-32LE", InvalidUnit::Quad};
    if (head.starts_with(std::string_view("\0<\0?", 4)))
        return FeedEncodingPlan{"UTF-16BE", InvalidUnit::Pair};
    if (head.starts_with(std::string_view("<\0?\0", 4)))
        return FeedEncodingPlan{"UTF-16LE", InvalidUnit::Pair};
    std::optional<std::string> declared = declared_encoding(head);
    if (!declared) return std::nullopt;
    const std::string lower = ascii_lower(text::trim(*declared));
    // A 16- or 32-bit encoding declared in bytes that read as ASCII is not what they are.
    if (lower.empty() || is_wide_name(lower)) return std::nullopt;
    const EncodingLabels* encoding = encoding_of_label(lower);
    if (encoding && encoding->iconv == kBig5)
        return FeedEncodingPlan{std::string(kBig5), InvalidUnit::MultiByte, true};
    std::string name = encoding ? std::string(encoding->iconv) : *declared;
    if (name == "UTF-8") return std::nullopt;
    const iconv_t probe = iconv_open("UTF-8", name.c_str());
    if (probe == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    iconv_close(probe);
    // Many feeds declare a single-byte encoding and are written in UTF-8: converting them
    // again would garble every letter.
    if (encoding && encoding->single_byte && holds_utf8_letters(head)) return std::nullopt;
    InvalidUnit unit = InvalidUnit::Byte;
    if (encoding && !encoding->single_byte)
        unit = name == "CP932" ? InvalidUnit::ShiftJis : InvalidUnit::MultiByte;
    return FeedEncodingPlan{std::move(name), unit};
}

}  // namespace

std::optional<std::string> feed_encoding_to_convert(std::string_view head) {
    std::optional<FeedEncodingPlan> plan = feed_encoding_plan(head);
    if (!plan) return std::nullopt;
    return std::move(plan->name);
}

std::unique_ptr<ByteSource> utf8_feed_source(std::unique_ptr<ByteSource> raw) {
    std::string head(kFeedSniffSize, '\0');
    std::size_t filled = 0;
    while (filled < head.size()) {
        const std::size_t got = raw->read(head.data() + filled, head.size() - filled);
        if (got == 0) break;
        filled += got;
    }
    head.resize(filled);
    const std::optional<FeedEncodingPlan> plan = feed_encoding_plan(head);
    if (!plan && head.starts_with(kUtf8Bom)) head.erase(0, kUtf8Bom.size());
    auto replay = std::make_unique<PrefixedSource>(std::move(head), std::move(raw));
    std::unique_ptr<ByteSource> inner = std::move(replay);
    if (!plan) return inner;
    std::unique_ptr<ByteSource> decoded = decoding_source(*plan, inner);
    return decoded ? std::move(decoded) : std::move(inner);
}

std::string decode_feed_bytes(std::string_view raw) {
    const std::optional<FeedEncodingPlan> plan = feed_encoding_plan(raw.substr(0, kFeedSniffSize));
    if (!plan) {
        if (raw.starts_with(kUtf8Bom)) raw.remove_prefix(kUtf8Bom.size());
        return text::lossy_utf8(raw);
    }
    std::unique_ptr<ByteSource> bytes = std::make_unique<MemorySource>(raw);
    std::unique_ptr<ByteSource> source = decoding_source(*plan, bytes);
    if (!source) return text::lossy_utf8(raw);
    std::string out;
    char chunk[1 << 16];
    for (;;) {
        const std::size_t got = source->read(chunk, sizeof chunk);
        if (got == 0) break;
        out.append(chunk, got);
    }
    // A converted UTF-16 or UTF-32 text may start with the byte-order mark as U+FEFF.
    if (std::string_view(out).starts_with(kUtf8Bom)) out.erase(0, kUtf8Bom.size());
    return out;
}

}  // namespace velmora::import
