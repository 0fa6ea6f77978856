#include "core/import/xml_reader.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/import/feed_encoding.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"

namespace velmora::import {
namespace {

using text::equals_ascii_ci;

constexpr std::size_t kInitialCapacity = 256 * 1024;
constexpr std::size_t kMaxReferenceName = 64;
constexpr std::size_t kMinReadSize = 4096;
// Deeper nesting is refused: every open level lengthens each path, so a small document
// of endless nesting would cost memory quadratic in its size.
constexpr std::size_t kMaxDepth = 1024;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

constexpr std::size_t kValidateAhead = 64 * 1024;

// The longest text or CDATA event: a longer run is reported in pieces of about this size,
// so the buffer holds a piece at a time however long the value is.
constexpr std::size_t kMaxTextPiece = 64 * 1024;

// The longest tag, comment, instruction or document type the reader holds whole; a longer
// one stops the pass (its attributes or content would have to be held at once).
constexpr std::size_t kMaxMarkupBytes = 8 * 1024 * 1024;
constexpr std::string_view kMarkupTooLong =
    "Bir etiket ya da bölüm 8 MiB'tan uzun; XML daha fazla okunamadı.";

// The end of a piece of `n` bytes from `p` that splits no UTF-8 sequence: `n` moved back
// before a sequence it would cut (at most three bytes).
std::size_t utf8_piece_end(const char* p, std::size_t n) {
    for (std::size_t back = 0; back < 4 && back < n; ++back) {
        const auto c = static_cast<unsigned char>(p[n - 1 - back]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look at the one before
        if (c < 0x80) return n;
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        return back + 1 >= length ? n : n - 1 - back;
    }
    return n;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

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
const char* find_either(const char* p, const char* end, char a, char b) {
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
const char* find_any(const char* p, const char* end, char a, char b, char c) {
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
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#endif
    for (; p < end; ++p) count += *p == '\n';
    return count;
}

// The length of the longest prefix of whole, valid UTF-8 sequences.
std::size_t valid_utf8_prefix(const char* p, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
#if defined(__SSE2__)
        while (n - i >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const int mask = _mm_movemask_epi8(v);
            if (mask) {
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

}  // namespace

std::string XmlReadError::describe() const {
    return "XML satır " + std::to_string(line) + ", sütun " + std::to_string(column) + ": " + message;
}

std::string XmlReadError::describe_with_offset() const {
    std::string out = describe();
    if (out.ends_with('.')) out.pop_back();
    return out + ", bayt " + std::to_string(offset);
}

bool XmlAttributeIterator::seen_before(std::string_view name) {
    if (seen_count_ < kLinearLimit) {
        if (std::find(seen_, seen_ + seen_count_, name) != seen_ + seen_count_) return true;
        seen_[seen_count_++] = name;
        if (seen_count_ == kLinearLimit) seen_many_.insert(seen_, seen_ + seen_count_);
        return false;
    }
    return !seen_many_.insert(name).second;
}

bool XmlAttributeIterator::next(XmlAttribute& attribute) {
    const std::size_t size = raw_.size();
    for (;;) {
        while (pos_ < size && is_space(raw_[pos_])) ++pos_;
        if (pos_ >= size) return false;
        const std::size_t name_start = pos_;
        while (pos_ < size && !is_space(raw_[pos_]) && raw_[pos_] != '=' && raw_[pos_] != '"' &&
               raw_[pos_] != '\'' && raw_[pos_] != '/' && raw_[pos_] != '>') {
            ++pos_;
        }
        const std::string_view name = raw_.substr(name_start, pos_ - name_start);
        if (name.empty()) {
            // Junk: skip one character, or a whole quoted run.
            const char c = raw_[pos_];
            if (c == '"' || c == '\'') {
                const std::size_t close = raw_.find(c, pos_ + 1);
                pos_ = close == std::string_view::npos ? size : close + 1;
            } else {
                ++pos_;
            }
            continue;
        }
        while (pos_ < size && is_space(raw_[pos_])) ++pos_;
        if (pos_ >= size || raw_[pos_] != '=') continue;  // an attribute without a value
        ++pos_;
        while (pos_ < size && is_space(raw_[pos_])) ++pos_;
        if (pos_ >= size) return false;
        const char quote = raw_[pos_];
        if (quote != '"' && quote != '\'') {
            while (pos_ < size && !is_space(raw_[pos_])) ++pos_;  // an unquoted value
            continue;
        }
        const std::size_t close = raw_.find(quote, pos_ + 1);
        if (close == std::string_view::npos) {
            pos_ = size;
            return false;
        }
        const std::string_view value = raw_.substr(pos_ + 1, close - pos_ - 1);
        pos_ = close + 1;
        if (seen_before(name)) continue;  // repeated
        attribute = {name, value};
        return true;
    }
}

XmlReader::XmlReader(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {}

XmlReader::XmlReader(std::string_view text) {
    if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
    data_ = text.data();
    capacity_ = end_ = text.size();
    eof_ = true;
}

bool XmlReader::fill() {
    if (eof_ || stopped_) return false;
    try {
        if (!owned_) {
            source_ = utf8_feed_source(std::move(source_));
            capacity_ = kInitialCapacity;
            owned_ = std::make_unique<char[]>(capacity_);
            data_ = owned_.get();
        }
        if (pos_ > 0) {
            // Drop consumed bytes, keeping count of their lines for error positions.
            const char* const start = owned_.get();
            lines_ += count_newlines(start, pos_);
            const void* last = memrchr(start, '\n', pos_);
            if (last)
                last_line_start_ =
                    base_ + static_cast<std::uint64_t>(static_cast<const char*>(last) - start) + 1;
            std::memmove(owned_.get(), start + pos_, end_ - pos_);
            base_ += pos_;
            end_ -= pos_;
            pos_ = 0;
        }
        if (capacity_ - end_ < kMinReadSize) {
            auto grown = std::make_unique<char[]>(capacity_ * 2);
            std::memcpy(grown.get(), owned_.get(), end_);
            owned_ = std::move(grown);
            data_ = owned_.get();
            capacity_ *= 2;
        }
        const std::size_t got = source_->read(owned_.get() + end_, capacity_ - end_);
        if (got == 0) {
            eof_ = true;
            return false;
        }
        end_ += got;
        return true;
    } catch (const std::exception& error) {
        fail(error.what(), end_);
        return false;
    }
}

bool XmlReader::fail(std::string message, std::size_t at) {
    XmlReadError error;
    error.message = std::move(message);
    error.offset = base_ + at;
    const char* const start = data_ ? data_ : "";
    std::uint64_t line_start = last_line_start_;
    std::uint64_t lines = lines_;
    if (at > 0 && data_) {
        lines += count_newlines(start, at);
        const void* last = memrchr(start, '\n', at);
        if (last) line_start = base_ + static_cast<std::uint64_t>(static_cast<const char*>(last) - start) + 1;
    }
    error.line = lines + 1;
    error.column = error.offset - line_start + 1;
    error_ = std::move(error);
    stopped_ = true;
    return false;
}

void XmlReader::push_lossy_name(std::string_view name) {
    const std::string decoded = text::lossy_utf8(name);
    const std::size_t size = path_size_ + 1 + decoded.size();
    if (size > path_.size()) path_.resize(std::max(size, 2 * path_.size()));
    path_[path_size_] = '/';
    std::memcpy(path_.data() + path_size_ + 1, decoded.data(), decoded.size());
    path_size_ = size;
}

bool XmlReader::next(XmlEvent& event) {
    if (stopped_ || finished_) return false;
    if (pop_pending_) {
        pop_name();
        pop_pending_ = false;
    }
    for (;;) {
        if (pos_ >= end_ && !fill()) {
            if (stopped_) return false;
            if (in_cdata_) return fail("CDATA bölümü kapanmadan belge bitti.", end_);
            if (!starts_.empty()) {
                return fail(
                    "Belge beklenmedik biçimde bitti: <" + std::string(top_name()) + "> öğesi kapanmadı.",
                    end_);
            }
            finished_ = true;
            return false;
        }
        if (in_cdata_) return read_cdata(event, 0);
        if (data_[pos_] == '<') return read_markup(event);
        if (skip_text_) {
            skip_text();
            continue;
        }
        if (skip_blank_text_ && is_space(data_[pos_])) {
            if (skip_blank_text()) continue;
            if (stopped_) return false;
        }
        return read_text(event);
    }
}

bool XmlReader::skip_blank_text() {
    std::size_t i = pos_;
    for (;;) {
        const char* const data = data_;
        const std::size_t end = end_;
        i = static_cast<std::size_t>(skip_spaces(data + i, data + end) - data);
        if (i < end) {
            if (data[i] != '<') return false;
            pos_ = i;
            return true;
        }
        // A run too long to hold is read as text, in pieces.
        if (i - pos_ >= kMaxTextPiece) return false;
        i -= pos_;
        if (!fill()) {
            if (stopped_) return false;
            pos_ = end_;
            return true;
        }
        i += pos_;
    }
}

void XmlReader::skip_text() {
    // What was passed over is dropped at the next fill, so the buffer does not grow.
    for (;;) {
        const void* const hit = std::memchr(data_ + pos_, '<', end_ - pos_);
        if (hit) {
            pos_ = static_cast<std::size_t>(static_cast<const char*>(hit) - data_);
            return;
        }
        pos_ = end_;
        if (!fill()) return;
    }
}

bool XmlReader::extend_clean(std::string_view piece) {
    if (piece.empty()) return true;
    if (!data_ || piece.data() < data_ || piece.data() + piece.size() > data_ + end_) {
        return is_ascii(piece) || text::is_valid_utf8(piece);
    }
    const std::uint64_t begin = base_ + static_cast<std::uint64_t>(piece.data() - data_);
    const std::uint64_t end = begin + piece.size();
    if (begin >= clean_begin_ && end <= clean_end_) return true;
    if (begin < clean_begin_ || begin > clean_end_ || clean_end_ < base_) clean_begin_ = clean_end_ = begin;
    const auto from = static_cast<std::size_t>(clean_end_ - base_);
    const std::size_t to =
        std::min(end_, std::max(static_cast<std::size_t>(end - base_), from + kValidateAhead));
    clean_end_ += valid_utf8_prefix(data_ + from, to - from);
    return end <= clean_end_;
}

void XmlReader::append_lossy(std::string& out, std::string_view piece) {
    out.append(text::lossy_utf8(piece));
}

bool XmlReader::reference_length(std::size_t at, std::size_t limit, std::size_t& length) const {
    const std::size_t stop = std::min(limit, at + 2 + kMaxReferenceName);
    for (std::size_t i = at + 1; i < stop; ++i) {
        const char c = data_[i];
        if (c == ';') {
            if (i == at + 1) return false;
            length = i - at + 1;
            return true;
        }
        if (is_space(c) || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'') return false;
    }
    return false;
}

bool XmlReader::reference_at(std::size_t at, std::size_t& length) {
    // A reference name is short: make sure its longest form is in the buffer.
    while (end_ - pos_ < at + 2 + kMaxReferenceName) {
        if (!fill()) break;
    }
    if (stopped_) return false;
    return reference_length(pos_ + at, end_, length);
}

bool XmlReader::read_text(XmlEvent& event) {
    // The text runs to the next '<' or to the next reference; a stray '&' stays in it.
    std::size_t length = 0;
    if (data_[pos_] == '&') {
        if (reference_at(0, length)) {
            event.kind = XmlEventKind::Reference;
            event.name = std::string_view(data_ + pos_ + 1, length - 2);
            event.text = {};
            pos_ += length;
            return true;
        }
        if (stopped_) return false;
    }
    std::size_t cut = 1;
    for (;;) {
        const char* const base = data_ + pos_;
        // A piece ends at the next markup or reference, or at the piece bound.
        const char* const stop = data_ + std::min(end_, pos_ + kMaxTextPiece);
        const char* const hit = find_either(base + cut, stop, '<', '&');
        cut = static_cast<std::size_t>(hit - base);
        if (hit == stop) {
            if (cut >= kMaxTextPiece) {
                cut = utf8_piece_end(base, cut);
                break;
            }
            if (fill()) continue;
            if (stopped_) return false;
            break;
        }
        if (*hit == '<') break;
        if (reference_at(cut, length)) break;
        if (stopped_) return false;
        ++cut;
    }
    event.kind = XmlEventKind::Text;
    event.name = {};
    event.text = std::string_view(data_ + pos_, cut);
    pos_ += cut;
    return true;
}

bool XmlReader::read_until(std::string_view terminator, std::size_t from, std::size_t& found) {
    for (;;) {
        const std::string_view window(data_ + pos_, end_ - pos_);
        const std::size_t at = window.find(terminator, from);
        if (at != std::string_view::npos) {
            found = at;
            return true;
        }
        if (window.size() + 1 > terminator.size())
            from = std::max(from, window.size() + 1 - terminator.size());
        if (window.size() > kMaxMarkupBytes) return fail(std::string(kMarkupTooLong), pos_);
        if (!fill()) return false;
    }
}

bool XmlReader::read_cdata(XmlEvent& event, std::size_t from) {
    // `from` bytes of the section's opening are still in front of its content.
    std::size_t searched = from;
    for (;;) {
        // A piece ends at the section's end or at the piece bound.
        const std::string_view window(data_ + pos_, std::min(end_ - pos_, from + kMaxTextPiece + 2));
        const std::size_t at = window.find("]]>", std::min(searched, window.size()));
        if (at != std::string_view::npos) {
            event.kind = XmlEventKind::CData;
            event.name = {};
            event.text = window.substr(from, at - from);
            pos_ += at + 3;
            in_cdata_ = false;
            return true;
        }
        // Two bytes stay for a terminator that the next read completes.
        const std::size_t held = window.size() > from + 2 ? window.size() - from - 2 : 0;
        if (held >= kMaxTextPiece) {
            const std::size_t piece = utf8_piece_end(data_ + pos_ + from, held);
            event.kind = XmlEventKind::CData;
            event.name = {};
            event.text = window.substr(from, piece);
            pos_ += from + piece;
            in_cdata_ = true;
            return true;
        }
        searched = std::max(searched, window.size() >= 2 ? window.size() - 2 : 0);
        if (!fill()) return stopped_ ? false : fail("CDATA bölümü kapanmadan belge bitti.", pos_);
    }
}

bool XmlReader::read_end_tag_end(std::size_t& found) {
    std::size_t i = 2;
    for (;;) {
        const char* const base = data_ + pos_;
        const char* const hit = find_either(base + i, data_ + end_, '>', '>');
        if (hit != data_ + end_) {
            found = static_cast<std::size_t>(hit - base);
            return true;
        }
        i = end_ - pos_;
        if (i > kMaxMarkupBytes) return fail(std::string(kMarkupTooLong), pos_);
        if (!fill()) return false;
    }
}

bool XmlReader::read_tag_end(std::size_t& found, std::size_t from) {
    // The first '>' outside a quoted attribute value, searched from `from` (outside quotes).
    std::size_t i = from;
    char quote = 0;
    for (;;) {
        const char* const base = data_ + pos_;
        const char* const stop = data_ + end_;
        const char* const hit =
            quote ? find_either(base + i, stop, quote, quote) : find_any(base + i, stop, '>', '"', '\'');
        if (hit != stop) {
            i = static_cast<std::size_t>(hit - base);
            if (quote) {
                quote = 0;
            } else if (*hit == '>') {
                found = i;
                return true;
            } else {
                quote = *hit;
            }
            ++i;
            continue;
        }
        i = end_ - pos_;
        if (i > kMaxMarkupBytes) return fail(std::string(kMarkupTooLong), pos_);
        if (!fill()) return false;
    }
}

bool XmlReader::read_doctype_end(std::size_t& found) {
    std::size_t i = 9;
    int depth = 0;
    char quote = 0;
    for (;;) {
        for (; pos_ + i < end_; ++i) {
            const char c = data_[pos_ + i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++depth;
            } else if (c == ']') {
                if (depth > 0) --depth;
            } else if (c == '>' && depth == 0) {
                found = i;
                return true;
            }
        }
        if (i > kMaxMarkupBytes) return fail(std::string(kMarkupTooLong), pos_);
        if (!fill()) return false;
    }
}

bool XmlReader::read_markup(XmlEvent& event) {
    const auto need = [this](std::size_t count) {
        while (end_ - pos_ < count) {
            if (!fill()) return false;
        }
        return true;
    };
    if (!need(2)) return stopped_ ? false : fail("Belge bir etiketin içinde bitti.", pos_);
    const char second = data_[pos_ + 1];
    std::size_t found = 0;
    event.name = {};
    event.text = {};

    if (second == '/') {
        // The usual end tag, "</" + the open name + ">", is checked in place.
        if (!starts_.empty()) {
            const std::string_view open = top_name();
            if (starts_.size() <= gt_depth_ && end_ - pos_ > open.size() + 2 &&
                data_[pos_ + 2 + open.size()] == '>' &&
                same_bytes(std::string_view(data_ + pos_ + 2, open.size()), open)) {
                event.kind = XmlEventKind::EndTag;
                event.name = std::string_view(data_ + pos_ + 2, open.size());
                pop_pending_ = true;
                pos_ += open.size() + 3;
                return true;
            }
        }
        if (!read_end_tag_end(found)) {
            return stopped_ ? false : fail("Kapanış etiketi tamamlanmadan belge bitti.", pos_);
        }
        std::string_view name(data_ + pos_ + 2, found - 2);
        while (!name.empty() && is_space(name.back())) name.remove_suffix(1);
        if (starts_.empty()) {
            return fail("Açılmamış bir öğe için kapanış etiketi: </" + text::lossy_utf8(name) + ">.", pos_);
        }
        const std::string_view open = top_name();
        if (!same_bytes(name, open) && (text::is_valid_utf8(name) || text::lossy_utf8(name) != open)) {
            return fail("Kapanış etiketi </" + text::lossy_utf8(name) + "> açık <" + std::string(open) +
                            "> öğesiyle eşleşmiyor.",
                        pos_);
        }
        event.kind = XmlEventKind::EndTag;
        event.name = name;
        pop_pending_ = true;
        pos_ += found + 1;
        return true;
    }

    if (second == '!') {
        if (need(4) && std::memcmp(data_ + pos_, "<!--", 4) == 0) {
            if (!read_until("-->", 4, found))
                return stopped_ ? false : fail("Yorum kapanmadan belge bitti.", pos_);
            event.kind = XmlEventKind::Comment;
            event.text = std::string_view(data_ + pos_ + 4, found - 4);
            pos_ += found + 3;
            return true;
        }
        if (stopped_) return false;
        if (need(9) && std::memcmp(data_ + pos_, "<![CDATA[", 9) == 0) return read_cdata(event, 9);
        if (stopped_) return false;
        if (end_ - pos_ >= 9 && equals_ascii_ci(std::string_view(data_ + pos_, 9), "<!DOCTYPE")) {
            if (!read_doctype_end(found)) {
                return stopped_ ? false : fail("Belge türü bildirimi kapanmadan belge bitti.", pos_);
            }
            event.kind = XmlEventKind::DocType;
            event.text = std::string_view(data_ + pos_ + 9, found - 9);
            pos_ += found + 1;
            return true;
        }
        return fail("Geçersiz biçimlendirme: '<!' ile başlayan tanınmayan bölüm.", pos_);
    }

    if (second == '?') {
        if (!read_until("?>", 2, found)) {
            return stopped_ ? false : fail("İşlem talimatı kapanmadan belge bitti.", pos_);
        }
        const std::string_view content(data_ + pos_ + 2, found - 2);
        const bool declaration = content.starts_with("xml") && (content.size() == 3 || is_space(content[3]));
        event.kind = declaration ? XmlEventKind::Declaration : XmlEventKind::ProcessingInstruction;
        event.text = content;
        pos_ += found + 2;
        return true;
    }

    // The name runs to white space, '/' or '>'; a tag without attributes ends right there.
    std::size_t from = 1;
    {
        const char* const name = data_ + pos_ + 1;
        const char* const stop = find_name_stop(name, data_ + end_);
        if (stop != data_ + end_ && stop != name) {
            const char c = *stop;
            const bool empty = c == '/' && stop + 1 != data_ + end_ && stop[1] == '>';
            if (c == '>' || empty) {
                if (starts_.size() >= kMaxDepth) {
                    return fail("Öğeler " + std::to_string(kMaxDepth) + " düzeyden daha derin iç içe geçmiş.",
                                pos_);
                }
                event.kind = empty ? XmlEventKind::EmptyTag : XmlEventKind::StartTag;
                event.name = std::string_view(name, static_cast<std::size_t>(stop - name));
                event.text = std::string_view(stop, 0);
                push_name(event.name);
                pop_pending_ = empty;
                pos_ = static_cast<std::size_t>(stop - data_) + (empty ? 2 : 1);
                return true;
            }
            // White space: attributes follow, and no quote has been passed yet.
            if (is_space(c)) from = static_cast<std::size_t>(stop - name) + 1;
        }
    }
    if (!read_tag_end(found, from)) return stopped_ ? false : fail("Etiket tamamlanmadan belge bitti.", pos_);
    std::string_view inner(data_ + pos_ + 1, found - 1);
    const bool empty = !inner.empty() && inner.back() == '/';
    if (empty) inner.remove_suffix(1);
    std::size_t name_end = 0;
    while (name_end < inner.size() && !is_space(inner[name_end]) && inner[name_end] != '/') ++name_end;
    if (name_end == 0) return fail("Geçersiz etiket: öğe adı yok.", pos_);
    if (starts_.size() >= kMaxDepth) {
        return fail("Öğeler " + std::to_string(kMaxDepth) + " düzeyden daha derin iç içe geçmiş.", pos_);
    }
    event.kind = empty ? XmlEventKind::EmptyTag : XmlEventKind::StartTag;
    event.name = inner.substr(0, name_end);
    event.text = inner.substr(name_end);
    // A quoted '>' may be part of a name; such an element's end tag takes the full check.
    if (gt_depth_ == kNoDepth && event.name.find('>') != std::string_view::npos) gt_depth_ = starts_.size();
    push_name(event.name);
    pop_pending_ = empty;
    pos_ += found + 1;
    return true;
}

}  // namespace velmora::import
