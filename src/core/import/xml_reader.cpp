/*
 * Loads feed bytes into one buffer, decides what the next unread byte starts, and cuts text and
 * references out of it. next() drives this: it calls fill() when the buffer runs dry, then hands
 * over to the CDATA, markup or text reader. fill() moves unread bytes to the front and may replace
 * the buffer, so code that calls it keeps positions relative to pos_ and takes pointers again
 * afterwards. fail() records the error and sets stopped_, which tells a failure from an ordinary
 * false. The attribute iterator works apart from this, on the raw bytes of one tag.
 */
#include "core/import/xml_reader.hpp"

#include <algorithm>
#include <cstring>

#include "core/import/feed_encoding.hpp"
#include "core/import/xml_reader_limits.hpp"
#include "core/import/xml_scan.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"

namespace velmora::import {
namespace {

using text::equals_ascii_ci;
using namespace xml_scan;

using namespace xml_limits;

}  // namespace

std::string XmlReadError::describe() const {
    return "XML satır " + std::to_string(line) + ", sütun " + std::to_string(column) + ": " + message;
}

std::string XmlReadError::describe_with_offset() const {
    std::string out = describe();
    if (out.ends_with('.')) out.pop_back();
    return out + ", bayt " + std::to_string(offset);
}

// The first 16 distinct names are compared one by one. Storing the 16th copies them all into the
// set, so from then on a single insert both checks and records a name.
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
        // In `a b="1"` the scan stops at b instead of '=', so a is dropped and b is read as the
        // next name.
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
        // Without a closing quote the value has no end, so the rest of the list is given up.
        if (close == std::string_view::npos) {
            pos_ = size;
            return false;
        }
        const std::string_view value = raw_.substr(pos_ + 1, close - pos_ - 1);
        pos_ = close + 1;
        // Only names with a quoted value get here: `a="1" a="2"` yields the first, but `a=1 a="2"`
        // yields the second.
        if (seen_before(name)) continue;  // repeated
        attribute = {name, value};
        return true;
    }
}

XmlReader::XmlReader(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {}

// Setting eof_ keeps fill() away from the null source_. Error offsets count from after the byte
// order mark, and the caller's text must outlive the reader.
XmlReader::XmlReader(std::string_view text) {
    if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
    data_ = text.data();
    capacity_ = end_ = text.size();
    eof_ = true;
}

// False means the end of the input or, with stopped_ set, an error. Pointers into the buffer must
// be taken again even after false, since the unread bytes are moved before the read.
bool XmlReader::fill() {
    if (eof_ || stopped_) return false;
    try {
        // The source is wrapped on the first call, inside the try, so an exception from the
        // conversion is reported as a read error.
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
        // pos_ is 0 here, so only unread bytes are held. With 253 KiB of 256 KiB unread, 3 KiB is
        // free, less than 4096, and the buffer doubles to 512 KiB. A full buffer would ask for 0
        // bytes, and the result would pass for the end of the input.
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

// push_name() has already stored the start offset. The size is taken after decoding because U+FFFD
// needs three bytes and can make the name longer. With 250 bytes of path used, a 10-byte name
// needs 261, so 256 grows to 512.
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
    // The closed element's name is removed only now, so path() could still give it after the
    // previous event.
    if (pop_pending_) {
        pop_name();
        pop_pending_ = false;
    }
    for (;;) {
        if (pos_ >= end_ && !fill()) {
            if (stopped_) return false;
            // The end of the input counts as success only outside CDATA and with no element open.
            if (in_cdata_) return fail("CDATA bölümü kapanmadan belge bitti.", end_);
            if (!starts_.empty()) {
                return fail(
                    "Belge beklenmedik biçimde bitti: <" + std::string(top_name()) + "> öğesi kapanmadı.",
                    end_);
            }
            finished_ = true;
            return false;
        }
        // Tested before '<', which is plain content inside CDATA.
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

// False without an error leaves the run unread, so read_text() reports its white space together
// with the text after it.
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
        // fill() moves pos_, so the index is carried across as a distance: pos_ 100 and i 130
        // become 30, and i is 30 again once pos_ is 0.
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
        // On false pos_ equals end_, and next() finds the end or the error through its own fill().
        if (!fill()) return;
    }
}

// Grows the range of bytes known to be valid until it covers the piece, if it can. The range is
// kept in document offsets, so it survives moves of the buffer.
bool XmlReader::extend_clean(std::string_view piece) {
    if (piece.empty()) return true;
    if (!data_ || piece.data() < data_ || piece.data() + piece.size() > data_ + end_) {
        return is_ascii(piece) || text::is_valid_utf8(piece);
    }
    const std::uint64_t begin = base_ + static_cast<std::uint64_t>(piece.data() - data_);
    const std::uint64_t end = begin + piece.size();
    if (begin >= clean_begin_ && end <= clean_end_) return true;
    // Start over at the piece if it does not begin in or right after the known range, or if the
    // range ends in dropped bytes, where the subtraction below would wrap.
    if (begin < clean_begin_ || begin > clean_end_ || clean_end_ < base_) clean_begin_ = clean_end_ = begin;
    const auto from = static_cast<std::size_t>(clean_end_ - base_);
    const std::size_t to =
        std::min(end_, std::max(static_cast<std::size_t>(end - base_), from + kValidateAhead));
    // With 0 to 100 known and a piece from 90 to 120, checking resumes at 100. A sequence cut off
    // by the end of the data stays outside the range and is checked again later.
    clean_end_ += valid_utf8_prefix(data_ + from, to - from);
    return end <= clean_end_;
}

void XmlReader::append_lossy(std::string& out, std::string_view piece) {
    out.append(text::lossy_utf8(piece));
}

// `at` is the index of the '&', and the length includes '&' and ';': "&amp;" gives 5. An empty
// name or one over 64 bytes is no reference.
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

// `at` is relative to pos_, so it still holds after fill(). False can also mean a read error, so
// callers test stopped_.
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
    // The first byte needs no look: next() has ruled out '<', and a '&' here has just proved
    // stray.
    std::size_t cut = 1;
    for (;;) {
        const char* const base = data_ + pos_;
        // A piece ends at the next markup or reference, or at the piece bound.
        const char* const stop = data_ + std::min(end_, pos_ + kMaxTextPiece);
        const char* const hit = find_either(base + cut, stop, '<', '&');
        cut = static_cast<std::size_t>(hit - base);
        if (hit == stop) {
            if (cut >= kMaxTextPiece) {
                // If byte 65535 is the 0xC3 of a two-byte sequence, the cut moves back to 65535
                // and the next piece starts with it.
                cut = utf8_piece_end(base, cut);
                break;
            }
            if (fill()) continue;
            if (stopped_) return false;
            break;
        }
        if (*hit == '<') break;
        // "a & b&amp;c" gives the text "a & b", the reference "amp" and the text "c": the first
        // '&' is followed by a space and passed over, the second ends the piece.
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

}  // namespace velmora::import
