#pragma once
// A small, lenient pull tokenizer for supplier feeds.
//
// Events come in document order: start, end and empty-element tags (the raw attribute
// bytes kept), text, CDATA, entity and character references as their own events, comments,
// the XML declaration, processing instructions and the document type. No DTD is processed,
// no namespace is resolved and nothing is trimmed. End tags must match the open element;
// the end of the input with an element still open is an error, and so is nesting deeper
// than 1024 elements. A '&' that does not start
// a reference of the form "&name;" is kept as text. A long text or CDATA section comes as
// several events of at most 64 KiB each (never splitting a UTF-8 sequence), so the reader
// holds one piece of a value at a time, however long the value is. A tag (with its
// attributes), comment, instruction or document type longer than 8 MiB stops the pass.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/import/byte_source.hpp"

namespace velmora::import {

//! Copies `n` bytes, `n` small, without a library call (overlapping loads and stores).
inline void copy_short(char* out, const char* in, std::size_t n) {
    if (n >= 8) {
        std::size_t i = 0;
        for (; i + 8 < n; i += 8) std::memcpy(out + i, in + i, 8);
        std::uint64_t last;
        std::memcpy(&last, in + n - 8, 8);
        std::memcpy(out + n - 8, &last, 8);
    } else if (n >= 4) {
        std::uint32_t first, last;
        std::memcpy(&first, in, 4);
        std::memcpy(&last, in + n - 4, 4);
        std::memcpy(out, &first, 4);
        std::memcpy(out + n - 4, &last, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i) out[i] = in[i];
    }
}

//! Byte equality of two short texts, without a library call.
inline bool same_bytes(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    const char* const x = a.data();
    const char* const y = b.data();
    if (n >= 8) {
        std::uint64_t u, v;
        for (std::size_t i = 0; i + 8 < n; i += 8) {
            std::memcpy(&u, x + i, 8);
            std::memcpy(&v, y + i, 8);
            if (u != v) return false;
        }
        std::memcpy(&u, x + n - 8, 8);
        std::memcpy(&v, y + n - 8, 8);
        return u == v;
    }
    if (n >= 4) {
        std::uint32_t u1, v1, u2, v2;
        std::memcpy(&u1, x, 4);
        std::memcpy(&v1, y, 4);
        std::memcpy(&u2, x + n - 4, 4);
        std::memcpy(&v2, y + n - 4, 4);
        return ((u1 ^ v1) | (u2 ^ v2)) == 0;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (x[i] != y[i]) return false;
    }
    return true;
}

enum class XmlEventKind {
    StartTag,
    EndTag,
    EmptyTag,
    Text,
    CData,
    Reference,
    Comment,
    Declaration,
    ProcessingInstruction,
    DocType,
};

//! One event. Views point into the reader's buffer and stay valid until the next call.
struct XmlEvent {
    XmlEventKind kind = XmlEventKind::Text;
    //! Tags: the qualified name as written; references: the name between '&' and ';'
    //! ("amp", "#65", "#x41").
    std::string_view name;
    //! Start and empty tags: the raw attribute bytes after the name; text, CDATA, comments,
    //! declarations, instructions and the document type: their raw content.
    std::string_view text;
};

//! Why and where a pass stopped early.
struct XmlReadError {
    std::string message;       // Turkish, for the user
    std::uint64_t offset = 0;  // byte offset in the (UTF-8) document
    std::uint64_t line = 1;
    std::uint64_t column = 1;  // in bytes, from 1
    //! "XML satır {line}, sütun {column}: {message}"
    std::string describe() const;
    //! `describe()` followed by ", bayt {offset}", the message's own full stop dropped.
    std::string describe_with_offset() const;
};

//! One attribute of a tag, both parts raw.
struct XmlAttribute {
    std::string_view name;
    std::string_view value;
};

//! Walks a raw attribute list; malformed and repeated attributes are skipped.
class XmlAttributeIterator {
public:
    explicit XmlAttributeIterator(std::string_view raw) : raw_(raw) {}
    //! The next well-formed, not repeated attribute; false when none is left.
    bool next(XmlAttribute& attribute);

private:
    static constexpr std::size_t kLinearLimit = 16;
    bool seen_before(std::string_view name);

    std::string_view raw_;
    std::size_t pos_ = 0;
    std::string_view seen_[kLinearLimit];
    std::size_t seen_count_ = 0;
    std::unordered_set<std::string_view> seen_many_;  // used once a tag has many attributes
};

//! The pull reader over a byte stream (converted to UTF-8 as the feed declares) or over a
//! whole text in memory (not copied; already UTF-8).
class XmlReader {
public:
    explicit XmlReader(std::unique_ptr<ByteSource> source);
    explicit XmlReader(std::string_view text);
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;
    XmlReader(XmlReader&&) noexcept = default;
    XmlReader& operator=(XmlReader&&) noexcept = default;

    //! The next event; false at the end of the document or at an error (see `error`).
    bool next(XmlEvent& event);

    //! The path of the element the last event concerns: for a start or empty tag the tag's
    //! own path, for an end tag the closed element's path, otherwise the enclosing element's
    //! path ("" outside the root). Names are decoded as UTF-8 with U+FFFD.
    std::string_view path() const { return std::string_view(path_.data(), path_size_); }
    std::size_t depth() const { return starts_.size(); }
    //! The name of the innermost open element, decoded as in `path()` (for a start or empty
    //! tag: the tag's own name).
    std::string_view current_name() const { return starts_.empty() ? std::string_view() : top_name(); }

    //! Whether text that is only ASCII white space up to the next tag is reported. Readers
    //! that drop blank text skip it here, before it becomes an event.
    void set_skip_blank_text(bool skip) { skip_blank_text_ = skip; }
    //! Whether text and references up to the next tag are reported at all. A reader that
    //! needs no text where it is passes over it as it streams, so text it does not keep
    //! costs no memory however long it is. CDATA and the other markup are still reported.
    void set_skip_text(bool skip) { skip_text_ = skip; }

    //! What the conversion from the feed's declared encoding replaced so far; none for a
    //! feed read as UTF-8 or a text in memory.
    const DecodeIssues* decode_issues() const { return owned_ ? source_->decode_issues() : nullptr; }

    //! True when `piece`, a view into the current event, is valid UTF-8. The buffer is
    //! validated once, ahead of the pieces, so most pieces cost no extra pass.
    bool is_clean(std::string_view piece) {
        const auto at = static_cast<std::uint64_t>(piece.data() - data_);
        return (piece.data() >= data_ && base_ + at >= clean_begin_ &&
                base_ + at + piece.size() <= clean_end_) ||
               extend_clean(piece);
    }
    //! Appends a piece of the current event as UTF-8, invalid sequences replaced by U+FFFD.
    void append_text(std::string& out, std::string_view piece) {
        if (is_clean(piece)) {
            out.append(piece);
        } else {
            append_lossy(out, piece);
        }
    }
    //! The error that stopped the pass, if any.
    const std::optional<XmlReadError>& error() const { return error_; }
    //! True once the whole document was read without error.
    bool finished() const { return finished_; }

private:
    bool fill();
    bool fail(std::string message, std::size_t at);
    bool read_text(XmlEvent& event);
    bool read_cdata(XmlEvent& event, std::size_t from);
    bool skip_blank_text();
    void skip_text();
    bool reference_at(std::size_t at, std::size_t& length);
    bool have(std::size_t count);
    bool read_markup(XmlEvent& event);
    bool read_end_tag(XmlEvent& event);
    bool read_section(XmlEvent& event);
    bool read_instruction(XmlEvent& event);
    bool read_start_tag(XmlEvent& event);
    bool read_until(std::string_view terminator, std::size_t from, std::size_t& found);
    bool read_tag_end(std::size_t& found, std::size_t from);
    bool read_end_tag_end(std::size_t& found);
    bool extend_clean(std::string_view piece);
    bool read_doctype_end(std::size_t& found);
    bool reference_length(std::size_t at, std::size_t limit, std::size_t& length) const;
    void push_name(std::string_view name) {
        starts_.push_back(path_size_);
        if (is_clean(name)) {
            const std::size_t size = path_size_ + 1 + name.size();
            if (size > path_.size()) path_.resize(std::max(size, 2 * path_.size()));
            char* const out = path_.data() + path_size_;
            *out = '/';
            copy_short(out + 1, name.data(), name.size());
            path_size_ = size;
        } else {
            push_lossy_name(name);
        }
    }
    void push_lossy_name(std::string_view name);
    static void append_lossy(std::string& out, std::string_view piece);
    void pop_name() {
        path_size_ = starts_.back();
        starts_.pop_back();
        if (starts_.size() == gt_depth_) gt_depth_ = kNoDepth;
    }
    std::string_view top_name() const {
        const std::size_t start = starts_.back() + 1;
        return std::string_view(path_.data() + start, path_size_ - start);
    }

    std::unique_ptr<ByteSource> source_;
    std::unique_ptr<char[]> owned_;
    const char* data_ = nullptr;  // owned_ in stream mode, the text in memory mode
    std::size_t capacity_ = 0;
    std::size_t pos_ = 0;                // start of unread data
    std::size_t end_ = 0;                // end of data
    bool eof_ = false;                   // the source has nothing more
    std::uint64_t base_ = 0;             // document offset of data_[0]
    std::uint64_t lines_ = 0;            // newlines in data dropped from the buffer
    std::uint64_t last_line_start_ = 0;  // document offset after the last dropped newline
    std::uint64_t clean_begin_ = 0;      // document offsets of bytes known to be valid UTF-8
    std::uint64_t clean_end_ = 0;
    std::string path_ = std::string(256, '\0');  // the path in its first `path_size_` bytes
    std::size_t path_size_ = 0;
    std::vector<std::size_t> starts_;  // offset in path_ of each open element's "/"
    static constexpr std::size_t kNoDepth = ~std::size_t{0};
    std::size_t gt_depth_ = kNoDepth;  // the outermost open element whose name holds a '>'

    bool pop_pending_ = false;
    bool in_cdata_ = false;  // a CDATA section was reported in part; its content goes on
    bool finished_ = false;
    bool stopped_ = false;
    bool skip_blank_text_ = false;
    bool skip_text_ = false;
    std::optional<XmlReadError> error_;
};

}  // namespace velmora::import
