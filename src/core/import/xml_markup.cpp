/*
 * Turns the bytes at a '<' into one event: read_markup looks at the second byte and hands over to
 * the reader for that kind of markup, which searches for its end, calls fill() while that end is
 * not buffered, sets the event and moves pos_ past what it used. Offsets count from pos_, and
 * pointers are recomputed after each fill(). Start and end tags share the stack of open names,
 * whose top an end tag must match. Event names and texts are views into the buffer, so a caller
 * that keeps them beyond the next read has to copy them.
 */
#include <algorithm>
#include <cstring>

#include "core/import/xml_reader.hpp"
#include "core/import/xml_reader_limits.hpp"
#include "core/import/xml_scan.hpp"
#include "platform/text.hpp"

// The reader's markup: tags, comments, CDATA sections, instructions and the document
// type, each read whole (up to its bound) from the buffer.

namespace velmora::import {

using namespace xml_limits;
using namespace xml_scan;
using text::equals_ascii_ci;

bool XmlReader::read_until(std::string_view terminator, std::size_t from, std::size_t& found) {
    for (;;) {
        const std::string_view window(data_ + pos_, end_ - pos_);
        const std::size_t at = window.find(terminator, from);
        if (at != std::string_view::npos) {
            found = at;
            return true;
        }
        // A terminator may be split over two reads, so the next search backs up by its length less
        // one: after 100 bytes without "-->", `from` becomes 98. The max keeps the search out of
        // the markup's opening, and the size test keeps the unsigned subtraction from wrapping.
        if (window.size() + 1 > terminator.size())
            from = std::max(from, window.size() + 1 - terminator.size());
        if (window.size() > kMaxMarkupBytes) return fail(std::string(kMarkupTooLong), pos_);
        if (!fill()) return false;
    }
}

// A long section comes out as several CData events. in_cdata_ records that pos_ stands inside the
// content rather than at a '<'; the opening is consumed with the first piece, so a continuation
// has none of its bytes in front.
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
        // A full window holds `from` + kMaxTextPiece + 2 bytes, which makes `held` exactly
        // kMaxTextPiece; with less, more input is read first.
        if (held >= kMaxTextPiece) {
            const std::size_t piece = utf8_piece_end(data_ + pos_ + from, held);
            event.kind = XmlEventKind::CData;
            event.name = {};
            event.text = window.substr(from, piece);
            // Advances by the cut length, not by `held`, so bytes that the cut leaves out begin
            // the next piece.
            pos_ += from + piece;
            in_cdata_ = true;
            return true;
        }
        searched = std::max(searched, window.size() >= 2 ? window.size() - 2 : 0);
        if (!fill()) return stopped_ ? false : fail("CDATA bölümü kapanmadan belge bitti.", pos_);
    }
}

// Quotes have no meaning in an end tag, so the first '>' after "</" ends it. `found` is its offset
// from pos_, which stays unmoved.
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
    // Kept across fill(), so a value split between reads stays quoted. In <a t="x>y"> the '>' at
    // offset 7 is passed over and `found` becomes 10.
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

// A '>' counts only outside quotes and brackets: in <!DOCTYPE a [<!ELEMENT b ANY>]> the one at
// offset 28 is skipped at depth 1, and `found` is 30.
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

// False means fewer than `count` bytes could be had; callers test stopped_ to tell a stopped
// reader from the plain end of the input.
bool XmlReader::have(std::size_t count) {
    while (end_ - pos_ < count) {
        if (!fill()) return false;
    }
    return true;
}

bool XmlReader::read_markup(XmlEvent& event) {
    // When stopped_ is already set, fail() is not called, so a message about the document's end
    // cannot replace the earlier reason. The other readers here follow the same rule.
    if (!have(2)) return stopped_ ? false : fail("Belge bir etiketin içinde bitti.", pos_);
    const char second = data_[pos_ + 1];
    // Callers reuse one event and some branches set only the name or only the text, so a view left
    // from the previous event must be cleared.
    event.name = {};
    event.text = {};
    if (second == '/') return read_end_tag(event);
    if (second == '!') return read_section(event);
    if (second == '?') return read_instruction(event);
    return read_start_tag(event);
}

bool XmlReader::read_end_tag(XmlEvent& event) {
    // The usual end tag, "</" + the open name + ">", is checked in place.
    if (!starts_.empty()) {
        // For "item" the '>' is expected at offset 6 and seven bytes must be buffered. Otherwise,
        // or from the depth in gt_depth_ on, the full check below decides.
        const std::string_view open = top_name();
        if (starts_.size() <= gt_depth_ && end_ - pos_ > open.size() + 2 &&
            data_[pos_ + 2 + open.size()] == '>' &&
            same_bytes(std::string_view(data_ + pos_ + 2, open.size()), open)) {
            event.kind = XmlEventKind::EndTag;
            event.name = std::string_view(data_ + pos_ + 2, open.size());
            // The name stays on the stack for now, so path() still names the closing element while
            // the caller handles this event; second_pass compares it with the product path at that
            // point.
            pop_pending_ = true;
            pos_ += open.size() + 3;
            return true;
        }
    }
    std::size_t found = 0;
    if (!read_end_tag_end(found)) {
        return stopped_ ? false : fail("Kapanış etiketi tamamlanmadan belge bitti.", pos_);
    }
    std::string_view name(data_ + pos_ + 2, found - 2);
    while (!name.empty() && is_space(name.back())) name.remove_suffix(1);
    if (starts_.empty()) {
        return fail("Açılmamış bir öğe için kapanış etiketi: </" + text::lossy_utf8(name) + ">.", pos_);
    }
    const std::string_view open = top_name();
    // A valid name that differs is a mismatch at once. Only a name with invalid UTF-8 is repaired
    // and compared again, which spares the copy in the usual case.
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

bool XmlReader::read_section(XmlEvent& event) {
    std::size_t found = 0;
    if (have(4) && std::memcmp(data_ + pos_, "<!--", 4) == 0) {
        // The search starts behind the opening, so the dashes of "<!-->" do not close the comment,
        // while "<!---->" gives an empty one.
        if (!read_until("-->", 4, found))
            return stopped_ ? false : fail("Yorum kapanmadan belge bitti.", pos_);
        event.kind = XmlEventKind::Comment;
        event.text = std::string_view(data_ + pos_ + 4, found - 4);
        pos_ += found + 3;
        return true;
    }
    if (stopped_) return false;
    if (have(9) && std::memcmp(data_ + pos_, "<![CDATA[", 9) == 0) return read_cdata(event, 9);
    if (stopped_) return false;
    // Matched in any letter case, unlike the CDATA opening above.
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

bool XmlReader::read_instruction(XmlEvent& event) {
    std::size_t found = 0;
    if (!read_until("?>", 2, found)) {
        return stopped_ ? false : fail("İşlem talimatı kapanmadan belge bitti.", pos_);
    }
    const std::string_view content(data_ + pos_ + 2, found - 2);
    // The character after "xml" decides: <?xml-stylesheet ...?> is an ordinary processing
    // instruction.
    const bool declaration = content.starts_with("xml") && (content.size() == 3 || is_space(content[3]));
    event.kind = declaration ? XmlEventKind::Declaration : XmlEventKind::ProcessingInstruction;
    event.text = content;
    pos_ += found + 2;
    return true;
}

bool XmlReader::read_start_tag(XmlEvent& event) {
    // The name runs to white space, '/' or '>'; a tag without attributes ends right there.
    std::size_t from = 1;
    {
        // These pointers live only in this block, before read_tag_end can call fill(). A name cut
        // off by the buffer's end is scanned again from offset 1.
        const char* const name = data_ + pos_ + 1;
        const char* const stop = find_name_stop(name, data_ + end_);
        if (stop != data_ + end_ && stop != name) {
            const char c = *stop;
            // A '/' that is the last buffered byte is left to the full scan, which can read on to
            // see what follows.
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
                // An empty element is pushed too, so path() includes it during its event; the
                // pending pop then removes it.
                pop_pending_ = empty;
                pos_ = static_cast<std::size_t>(stop - data_) + (empty ? 2 : 1);
                return true;
            }
            // White space: attributes follow, and no quote has been passed yet.
            if (is_space(c)) from = static_cast<std::size_t>(stop - name) + 1;
        }
    }
    std::size_t found = 0;
    if (!read_tag_end(found, from)) return stopped_ ? false : fail("Etiket tamamlanmadan belge bitti.", pos_);
    // For <a b="c"/> `found` is 9; without the closing '/', the name is "a" and the text keeps its
    // leading space before b="c".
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
    // gt_depth_ was taken before this push: with three elements open it holds 3, so those three
    // keep the quick end tag check and deeper ones lose it.
    push_name(event.name);
    pop_pending_ = empty;
    pos_ += found + 1;
    return true;
}

}  // namespace velmora::import
