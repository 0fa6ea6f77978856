/*
 * Turns a stream of XML events into flat product nodes. `next` pulls the events, keeps the open
 * elements as a stack of interned path ids and, while a product element is open, appends attribute
 * and text values to the node's arena. The product's end tag runs `finish`, which groups the
 * values by path for the product and each of its variants, or copies the remembered grouping when
 * the layout is the same. Ids index `entries_`, so the table, the stack, the ranks and the
 * remembered layout have to stay in step; the table is therefore replaced only while no product is
 * open.
 */
#include "core/import/product_node_reader.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/text.hpp"

namespace velmora::import {
namespace {

// Checked only while no product is open, so one product may push the table past this bound before
// it is replaced.
constexpr std::size_t kMaxInternedPaths = 1 << 16;
// Up to this size the whole table is sorted to give ranks. Beyond it, a slice with an unranked
// path is sorted by path bytes, so a growing table is not sorted again and again.
constexpr std::size_t kMaxRankedPaths = 4096;

// The range '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return.
bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// False when the text plainly holds more than white space: it starts with a byte that no
// White_Space character starts with.
bool may_be_blank(std::string_view text) {
    if (text.empty()) return true;
    const auto c = static_cast<unsigned char>(text[0]);
    if (c < 0x80) return is_ascii_space(static_cast<char>(c));
    // True means only "perhaps": U+00A0 is C2 A0, but "£" is C2 A3 and passes too, so the caller
    // still has to ask `is_blank_text`. "é" (C3 A9) is ruled out here.
    return c == 0xC2 || c == 0xE1 || c == 0xE2 || c == 0xE3;
}

bool all_ascii(std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    while (n >= 8) {
        std::uint64_t word;
        // Copied rather than read through a cast pointer, since the bytes need not be aligned for
        // a 64-bit load.
        std::memcpy(&word, p, 8);
        // The mask picks the top bit of each of the eight bytes, which is set exactly in non-ASCII
        // bytes; byte order makes no difference.
        if (word & 0x8080808080808080ULL) return false;
        p += 8;
        n -= 8;
    }
    for (; n > 0; ++p, --n) {
        if (static_cast<unsigned char>(*p) >= 0x80) return false;
    }
    return true;
}

// The character of a valid character reference ("#65", "#x41"), else 0.
char32_t character_reference(std::string_view name) {
    if (name.size() < 2 || name[0] != '#') return 0;
    std::string_view digits = name.substr(1);
    int base = 10;
    // Only a lower-case x marks hexadecimal, as in XML; "#X41" is parsed as decimal and fails at
    // the X.
    if (digits[0] == 'x') {
        digits.remove_prefix(1);
        base = 16;
    }
    std::uint32_t code = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, base);
    // The digits must be used up without overflow: "#65a" stops early and "#99999999999" is out of
    // range, so both give 0. Surrogates (D800 to DFFF) are not characters, and NUL is refused
    // because 0 is the "not valid" answer.
    const bool valid = !digits.empty() && error == std::errc() && end == digits.data() + digits.size() &&
                       code != 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    return valid ? static_cast<char32_t>(code) : 0;
}

// Drops the NUL bytes of arena[start, end); answers how many it dropped.
std::size_t drop_nul_bytes(std::string& arena, std::size_t start) {
    char* const begin = arena.data() + start;
    char* const end = arena.data() + arena.size();
    // Text without a NUL, the usual case, costs one scan and no writes.
    char* out = static_cast<char*>(std::memchr(begin, '\0', static_cast<std::size_t>(end - begin)));
    if (!out) return 0;
    // Compacts in place: `out` never passes `in`, so no unread byte is overwritten. "a\0b" becomes
    // "ab" and one byte is dropped. Bytes before `start` stay put, which keeps the offsets of
    // earlier values valid.
    for (const char* in = out; in < end; ++in) {
        if (*in != '\0') *out++ = *in;
    }
    const auto dropped = static_cast<std::size_t>(end - out);
    arena.resize(arena.size() - dropped);
    return dropped;
}

// The longest prefix of `n` bytes from `p` that splits no UTF-8 sequence.
std::size_t whole_utf8_prefix(const char* p, std::size_t n) {
    std::size_t end = n;
    // Walks back over continuation bytes to the last lead byte; a sequence has at most four bytes,
    // so four steps are enough.
    for (std::size_t back = 0; back < 4 && back < end; ++back) {
        const auto c = static_cast<unsigned char>(p[end - 1 - back]);
        if ((c & 0xC0) == 0x80) continue;
        if (c < 0x80) return end;
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        // For 61 E2 82 the lead E2 is found at back = 1 and needs 3 bytes, but only 2 are there,
        // so the prefix ends at 3 - 1 - 1 = 1 and keeps just "a".
        return back + 1 >= length ? end : end - 1 - back;
    }
    // No lead byte among the bytes looked at, or no bytes at all: there is no sequence to keep
    // whole, so the length stays.
    return end;
}

}  // namespace

void append_lossy_utf8(std::string& out, std::string_view bytes) {
    // The ASCII scan comes first because it is the cheaper test; only bytes that fail both checks
    // pay for a converted copy.
    if (all_ascii(bytes) || text::is_valid_utf8(bytes)) {
        out.append(bytes);
    } else {
        out.append(text::lossy_utf8(bytes));
    }
}

bool is_blank_text(std::string_view text) {
    for (const char c : text) {
        // Everything before this byte was ASCII white space, so the answer now hangs on Unicode
        // white space, which `text::trim` decides for the whole text.
        if (static_cast<unsigned char>(c) >= 0x80) return text::trim(text).empty();
        if (!is_ascii_space(c)) return false;
    }
    return true;
}

bool append_reference(std::string& out, std::string_view name) {
    // Tested before anything is appended, so a false result leaves `out` as it was.
    if (!all_ascii(name) && !text::is_valid_utf8(name)) return false;
    if (const char32_t code = character_reference(name)) {
        text::append_utf8(out, code);
    } else if (name == "lt") {
        out += '<';
    } else if (name == "gt") {
        out += '>';
    } else if (name == "amp") {
        out += '&';
    } else if (name == "quot") {
        out += '"';
    } else if (name == "apos") {
        out += '\'';
    } else {
        // Unknown names and invalid character references stay visible as written: "nbsp" gives
        // "&nbsp;" and "#xD800" gives "&#xD800;".
        out += '&';
        out += name;
        out += ';';
    }
    return true;
}

std::optional<std::string> resolve_reference(std::string_view name) {
    std::string out;
    if (!append_reference(out, name)) return std::nullopt;
    return out;
}

ProductNodeReader::ProductNodeReader(std::unique_ptr<ByteSource> source, std::string product_node_path,
                                     std::optional<std::string> variant_node_path)
    : reader_(std::move(source)),
      product_node_path_(std::move(product_node_path)),
      variant_node_path_(std::move(variant_node_path)) {
    reader_.set_skip_blank_text(true);
    // Text is skipped from the start; `note_text_need` turns it on once an element below a product
    // opens.
    reader_.set_skip_text(true);
    // Has to run before the first event, because `open_element` takes entry 0 as the parent of the
    // root element.
    reset_paths();
}

ProductNodeReader::ProductNodeReader(std::string_view text, std::string product_node_path,
                                     std::optional<std::string> variant_node_path)
    : reader_(text),
      product_node_path_(std::move(product_node_path)),
      variant_node_path_(std::move(variant_node_path)) {
    reader_.set_skip_blank_text(true);
    reader_.set_skip_text(true);
    reset_paths();
}

void ProductNodeReader::reset_paths() {
    // The names of the open elements, to intern them again in the new table.
    std::vector<std::string> open_names;
    // Copied as strings, since the names in `entries_` are views into the table that is about to
    // be let go.
    open_names.reserve(open_.size());
    for (const std::uint32_t id : open_) open_names.emplace_back(entries_[id].name);
    table_ = std::make_shared<XmlPathTable>();
    entries_.clear();
    children_.clear();
    rank_.clear();
    ranked_ = 0;
    // Makes `reuse_layout` refuse the remembered grouping, whose ids and path views belong to the
    // old table.
    ++rank_version_;
    slot_.clear();
    stamp_.clear();
    has_last_text_path_ = false;
    // Old ids mean nothing in the new table; kept as sibling hints, they would index the wrong
    // entries.
    std::fill(last_closed_.begin(), last_closed_.end(), kNone);
    // Id 0 is the document itself, the parent of the root element.
    const std::uint32_t root = table_->add("");
    entries_.push_back({table_->path(root), {}, kNone, kNone, 0});
    std::uint32_t parent = 0;
    for (std::size_t depth = 0; depth < open_names.size(); ++depth) {
        // Goes from the root down, as each parent needs its new id before its child's path can be
        // built. The flags are worked out anew on the way.
        parent = make_path(parent, open_names[depth], false);
        open_[depth] = parent;
    }
}

std::uint32_t ProductNodeReader::make_path(std::uint32_t parent, std::string_view name, bool attribute) {
    const PathEntry& up = entries_[parent];
    // Overwrites `scratch_` before `name` is read, so `name` must not be a view into it. With the
    // empty document path as parent, "feed" gives "/feed", the form the product and variant paths
    // must have to match.
    scratch_.assign(up.path);
    scratch_ += attribute ? "/@" : "/";
    scratch_ += name;
    // The id is also the index of the entry pushed below, so the table and `entries_` must grow in
    // the same step.
    const std::uint32_t id = table_->add(scratch_);
    const std::string_view path = table_->path(id);
    PathEntry entry;
    entry.path = path;
    // A view into the stored path, not into the caller's bytes, which may not last. For "/a/@id"
    // and name "id" it starts at 6 - 2 - 1 = 3, giving "@id".
    entry.name = path.substr(path.size() - name.size() - (attribute ? 1 : 0));
    // Read before the `push_back` below, which may move the entries and leave `up` dangling.
    const bool under_product = (up.flags & (kIsProduct | kInside)) != 0;
    if (attribute) {
        // Attributes of the product element itself are recorded too.
        if (under_product) entry.flags |= kInside;
    } else {
        if (under_product) entry.flags |= kInside;
        if (path == product_node_path_) entry.flags |= kIsProduct;
        if (variant_node_path_ && path == *variant_node_path_) entry.flags |= kIsVariant;
    }
    entries_.push_back(entry);
    // The key holds an attribute's name without its "@", so lookups can use the name as the reader
    // gives it; the flag keeps it apart from a child element of the same name.
    children_.emplace(ChildKey{parent, attribute, attribute ? entry.name.substr(1) : entry.name}, id);
    return id;
}

std::uint32_t ProductNodeReader::open_element(std::string_view name) {
    // Ids already recorded in an open product refer to the current table, so the switch waits
    // until none is open. It also renumbers `open_`, hence it comes before the parent is read.
    if (entries_.size() > kMaxInternedPaths && !product_open_) reset_paths();
    const std::size_t depth = open_.size();
    const std::uint32_t parent = depth == 0 ? 0 : open_.back();
    // Slot `depth` serves the siblings of the new element and slot `depth + 1` its children, so
    // both must exist.
    if (last_closed_.size() <= depth + 1) last_closed_.resize(depth + 2, kNone);
    // Feeds repeat one layout: the element that followed the previous sibling last time is
    // most likely the one opening now.
    const std::uint32_t previous = last_closed_[depth];
    const std::uint32_t guess =
        previous != kNone ? entries_[previous].next_sibling : entries_[parent].first_child;
    std::uint32_t id;
    // The guess is only a hint: it counts only if the name matches, otherwise the map decides.
    // After `<p><a/><b/></p>` has been seen once, p's first child is a and a's next sibling is b,
    // so the same element again needs no map lookup.
    if (guess != kNone && same_bytes(entries_[guess].name, name)) {
        id = guess;
    } else {
        const auto found = children_.find(ChildKey{parent, false, name});
        id = found != children_.end() ? found->second : make_path(parent, name, false);
        // Points the hint at what really came, so the next repeat of this layout is guessed right.
        if (previous != kNone) {
            entries_[previous].next_sibling = id;
        } else {
            entries_[parent].first_child = id;
        }
    }
    open_.push_back(id);
    occurrence_.push_back(++occurrences_);
    // The new element has closed no child yet; an id left by an earlier element at this depth
    // would give a false sibling.
    last_closed_[depth + 1] = kNone;
    return id;
}

std::uint32_t ProductNodeReader::attribute_path(std::uint32_t element, std::string_view name) {
    const auto found = children_.find(ChildKey{element, true, name});
    if (found != children_.end()) return found->second;
    return make_path(element, name, true);
}

void ProductNodeReader::begin_product(XmlProductNode& node) {
    node.clear();
    node.slices_.emplace_back();  // the product's own slice, filled at its end
    product_open_ = true;
    variant_open_ = false;
    occurrences_ = 0;
    // `open_element` has already numbered the product element, so its number is reset here: the
    // product is 0 and the elements started inside it count from 1.
    occurrence_.back() = 0;
}

void ProductNodeReader::end_variant(XmlProductNode& node) {
    variant_open_ = false;
    if (!product_open_) return;
    // A variant is just a range of `values_`; its values also belong to the product's own slice.
    XmlProductNode::Slice slice;
    slice.value_begin = variant_begin_;
    slice.value_end = static_cast<std::uint32_t>(node.values_.size());
    node.slices_.push_back(slice);
}

void ProductNodeReader::record_attributes(XmlProductNode& node, std::uint32_t element, std::string_view raw) {
    if (!product_open_ || raw.empty()) return;
    if ((entries_[element].flags & (kIsProduct | kInside)) == 0) return;
    XmlAttributeIterator attributes(raw);
    XmlAttribute attribute;
    while (attributes.next(attribute)) {
        const std::size_t start = node.arena_.size();
        reader_.append_text(node.arena_, attribute.value);
        // NUL bytes go before trimming, so white space behind a leading NUL is trimmed as well.
        node.dropped_nul_bytes_ += drop_nul_bytes(node.arena_, start);
        std::string_view value = std::string_view(node.arena_).substr(start);
        const std::string_view trimmed = text::trim(value);
        if (trimmed.empty()) {
            // A blank attribute records no value, and its bytes leave the arena again.
            node.arena_.resize(start);
            continue;
        }
        const std::size_t lead = static_cast<std::size_t>(trimmed.data() - value.data());
        std::size_t kept = trimmed.size();
        const bool cut = kept > kMaxFeedValueBytes;
        if (cut) kept = whole_utf8_prefix(trimmed.data(), kMaxFeedValueBytes);
        // Closes the gap left by leading white space: "  ab " has lead 2 and kept 2, so "ab" moves
        // to `start` and the arena ends right after it. The ranges may overlap, hence memmove.
        if (lead > 0) std::memmove(node.arena_.data() + start, node.arena_.data() + start + lead, kept);
        node.arena_.resize(start + kept);
        std::uint32_t id;
        if (reader_.is_clean(attribute.name)) {
            id = attribute_path(element, attribute.name);
        } else {
            scratch_.clear();
            append_lossy_utf8(scratch_, attribute.name);
            // A real copy is needed, because `make_path` builds the new path in `scratch_`.
            const std::string name = scratch_;
            id = attribute_path(element, name);
        }
        if (cut) note_cut(node, id);
        node.values_.push_back(
            {id, static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(kept), occurrence_.back()});
    }
}

void ProductNodeReader::note_cut(XmlProductNode& node, std::uint32_t path) {
    // A linear search keeps each path listed once, however many of its values were cut.
    if (std::find(node.cut_paths_.begin(), node.cut_paths_.end(), path) == node.cut_paths_.end())
        node.cut_paths_.push_back(path);
}

void ProductNodeReader::record_piece(XmlProductNode& node, std::uint32_t path, std::string_view bytes,
                                     bool reference) {
    // Text, CDATA and references with no tag between them form one value. In `<a>x<b/>y</a>` the
    // tag resets the flag, so "x" and "y" become two values with the same path and occurrence
    // number.
    const bool continuation = has_last_text_path_ && last_text_path_ == path && !node.values_.empty();
    // What the value may still take: a value past the bound keeps its first bytes only.
    const std::size_t held = continuation ? node.values_.back().length : 0;
    if (held >= kMaxFeedValueBytes) {
        if (!bytes.empty()) note_cut(node, path);
        return;
    }
    const std::size_t room = kMaxFeedValueBytes - held;
    const std::size_t start = node.arena_.size();
    bool cut = false;
    if (reference) {
        if (!append_reference(node.arena_, bytes)) return;
    } else {
        // No more of the piece than the value may take is converted.
        cut = bytes.size() > room + 4;
        // The few bytes beyond `room` let the check below find the cut on a character boundary.
        if (cut) bytes = bytes.substr(0, room + 4);
        reader_.append_text(node.arena_, bytes);
    }
    node.dropped_nul_bytes_ += drop_nul_bytes(node.arena_, start);
    if (cut || node.arena_.size() - start > room) {
        const std::size_t kept = std::min(room, node.arena_.size() - start);
        node.arena_.resize(start + whole_utf8_prefix(node.arena_.data() + start, kept));
        note_cut(node, path);
    }
    const std::string_view piece = std::string_view(node.arena_).substr(start);
    // A blank piece is dropped, except white space a reference produced inside a value.
    if (may_be_blank(piece) && is_blank_text(piece) && !(reference && continuation && !piece.empty())) {
        node.arena_.resize(start);
        return;
    }
    if (continuation) {
        // Lengthening is enough: nothing has entered the arena since the last value, as dropped
        // pieces are taken out again, so the new bytes directly follow it.
        node.values_.back().length += static_cast<std::uint32_t>(piece.size());
    } else {
        node.values_.push_back({path, static_cast<std::uint32_t>(start),
                                static_cast<std::uint32_t>(piece.size()), occurrence_.back()});
    }
    last_text_path_ = path;
    has_last_text_path_ = true;
}

void ProductNodeReader::rank_paths(std::size_t group_begin, XmlProductNode& node) {
    // Paths rarely change from one product to the next, so their byte order is computed
    // once and reused.
    using Group = detail::XmlPathGroup;
    const auto first = node.groups_.begin() + static_cast<std::ptrdiff_t>(group_begin);
    // Ids are handed out in rising order, so `ranked_` alone tells which paths have a rank; paths
    // added later do not upset the ranks already given.
    const bool all_ranked =
        std::all_of(first, node.groups_.end(), [this](const Group& group) { return group.id < ranked_; });
    if (!all_ranked && entries_.size() <= kMaxRankedPaths) {
        std::vector<std::uint32_t> order(entries_.size());
        for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(),
                  [this](std::uint32_t a, std::uint32_t b) { return entries_[a].path < entries_[b].path; });
        rank_.assign(entries_.size(), 0);
        // Inverts the sorted list: for ids 0 to 3 with paths "", "/f", "/f/b", "/f/a", `order` is
        // 0, 1, 3, 2, so id 2 gets rank 3 and id 3 gets rank 2.
        for (std::uint32_t i = 0; i < order.size(); ++i) rank_[order[i]] = i;
        ranked_ = entries_.size();
        ++rank_version_;
    } else if (!all_ranked) {
        std::sort(first, node.groups_.end(), [](const Group& a, const Group& b) { return a.path < b.path; });
        return;
    }
    // A node has few paths: an insertion sort beats a general one.
    const auto stop = node.groups_.end();
    for (auto it = first; it != stop; ++it) {
        // Copied, because shifting larger groups to the right overwrites this place.
        const Group group = *it;
        const std::uint32_t rank = rank_[group.id];
        auto hole = it;
        for (; hole != first && rank_[(hole - 1)->id] > rank; --hole) *hole = *(hole - 1);
        *hole = group;
    }
}

bool ProductNodeReader::reuse_layout(XmlProductNode& node) const {
    // Products of a feed repeat one layout: the same paths in the same order give the same
    // groups, so the previous product's grouping is copied instead of computed again.
    if (!layout_.valid || layout_.rank_version != rank_version_ ||
        layout_.ids.size() != node.values_.size() || layout_.slices.size() != node.slices_.size()) {
        return false;
    }
    const XmlNodeValue* values = node.values_.data();
    const std::uint32_t* ids = layout_.ids.data();
    for (std::size_t i = 0, n = layout_.ids.size(); i < n; ++i) {
        if (values[i].path != ids[i]) return false;
    }
    // The same paths can be split among variants differently, and the groups are per slice, so the
    // borders must match too.
    for (std::size_t i = 0; i < node.slices_.size(); ++i) {
        if (node.slices_[i].value_begin != layout_.slices[i].value_begin ||
            node.slices_[i].value_end != layout_.slices[i].value_end) {
            return false;
        }
    }
    node.slices_.assign(layout_.slices.begin(), layout_.slices.end());
    node.groups_.assign(layout_.groups.begin(), layout_.groups.end());
    node.order_.assign(layout_.order.begin(), layout_.order.end());
    return true;
}

void ProductNodeReader::remember_layout(const XmlProductNode& node) {
    layout_.valid = true;
    layout_.rank_version = rank_version_;
    layout_.ids.resize(node.values_.size());
    for (std::size_t i = 0; i < node.values_.size(); ++i) layout_.ids[i] = node.values_[i].path;
    layout_.slices.assign(node.slices_.begin(), node.slices_.end());
    layout_.groups.assign(node.groups_.begin(), node.groups_.end());
    layout_.order.assign(node.order_.begin(), node.order_.end());
}

void ProductNodeReader::finish(XmlProductNode& node) {
    product_open_ = false;
    variant_open_ = false;
    // Slice 0 was set aside by `begin_product`; it spans every value, those of the variants
    // included.
    node.slices_[0].value_begin = 0;
    node.slices_[0].value_end = static_cast<std::uint32_t>(node.values_.size());
    // Shares ownership, so the node's path views outlive a later table reset.
    node.paths_ = table_;
    if (reuse_layout(node)) return;
    // `group_values` may rank the paths anew. With three equal products on a fresh table, the
    // first ranks, the second is remembered and the third is copied.
    const std::uint64_t version = rank_version_;
    group_values(node);
    // A grouping made while the ranks changed is not kept: a later product computes it anew.
    if (rank_version_ == version) {
        remember_layout(node);
    } else {
        layout_.valid = false;
    }
}

void ProductNodeReader::group_values(XmlProductNode& node) {
    if (slot_.size() < entries_.size()) {
        slot_.resize(entries_.size());
        stamp_.resize(entries_.size(), 0);
    }
    for (XmlProductNode::Slice& slice : node.slices_) {
        // A new generation voids all stamps at once, so nothing is cleared per slice. On
        // wrap-around old stamps could match again, so they are zeroed and counting restarts at 1,
        // as 0 marks a path never seen.
        if (++generation_ == 0) {
            std::fill(stamp_.begin(), stamp_.end(), 0);
            generation_ = 1;
        }
        const std::size_t group_begin = node.groups_.size();
        for (std::uint32_t i = slice.value_begin; i < slice.value_end; ++i) {
            const std::uint32_t id = node.values_[i].path;
            if (stamp_[id] != generation_) {
                stamp_[id] = generation_;
                // For now the slot holds the index of the path's group; `rank_paths` moves the
                // groups, after which these indexes no longer hold.
                slot_[id] = static_cast<std::uint32_t>(node.groups_.size());
                node.groups_.push_back({entries_[id].path, id, 0, 0});
            }
            ++node.groups_[slot_[id]].count;
        }
        rank_paths(group_begin, node);
        // Each group's values follow each other in `order_`, in document order.
        auto position = static_cast<std::uint32_t>(node.order_.size());
        for (std::size_t g = group_begin; g < node.groups_.size(); ++g) {
            detail::XmlPathGroup& group = node.groups_[g];
            group.first = position;
            // The slot now holds the next free place in `order_` for this path. Values with paths
            // 5, 3, 5, where path 3 sorts first, start at 0 for path 3 and 1 for path 5, and
            // `order_` becomes 1, 0, 2.
            slot_[group.id] = position;
            position += group.count;
        }
        node.order_.resize(position);
        for (std::uint32_t i = slice.value_begin; i < slice.value_end; ++i)
            node.order_[slot_[node.values_[i].path]++] = i;
        slice.group_begin = static_cast<std::uint32_t>(group_begin);
        slice.group_end = static_cast<std::uint32_t>(node.groups_.size());
    }
}

bool ProductNodeReader::next(XmlProductNode& node) {
    XmlEvent event;
    while (reader_.next(event)) {
        switch (event.kind) {
            case XmlEventKind::StartTag: {
                has_last_text_path_ = false;
                const std::uint32_t id = open_element(reader_.current_name());
                const std::uint8_t flags = entries_[id].flags;
                // Runs before the attributes are recorded, which needs an open product and a
                // cleared node.
                if (flags & kIsProduct) begin_product(node);
                if ((flags & kIsVariant) && product_open_) {
                    variant_open_ = true;
                    // Taken before the attributes are recorded, so that they fall inside the
                    // variant's range.
                    variant_begin_ = static_cast<std::uint32_t>(node.values_.size());
                }
                if (!event.text.empty()) record_attributes(node, id, event.text);
                note_text_need();
                break;
            }
            case XmlEventKind::EmptyTag: {
                has_last_text_path_ = false;
                const std::uint32_t id = open_element(reader_.current_name());
                // A variant written as one tag is a variant of its attributes; a product
                // element written so holds nothing and is none.
                const bool variant = (entries_[id].flags & kIsVariant) && product_open_ && !variant_open_;
                if (variant) {
                    variant_open_ = true;
                    variant_begin_ = static_cast<std::uint32_t>(node.values_.size());
                }
                if (!event.text.empty()) record_attributes(node, id, event.text);
                if (variant) end_variant(node);
                // The element is still on the stack, so its depth is size - 1; the end tag case
                // pops first and uses the size itself.
                last_closed_[open_.size() - 1] = id;
                open_.pop_back();
                occurrence_.pop_back();
                note_text_need();
                break;
            }
            case XmlEventKind::EndTag: {
                has_last_text_path_ = false;
                const std::uint32_t id = open_.back();
                const std::uint8_t flags = entries_[id].flags;
                open_.pop_back();
                occurrence_.pop_back();
                last_closed_[open_.size()] = id;
                // The variant is closed before the product: if both paths are the same element,
                // its slice must be there when `finish` groups the values.
                if ((flags & kIsVariant) && variant_open_) end_variant(node);
                if ((flags & kIsProduct) && product_open_) {
                    finish(node);
                    // Called after the pop, since it looks at the element that is open now.
                    note_text_need();
                    return true;
                }
                note_text_need();
                break;
            }
            case XmlEventKind::Text:
            case XmlEventKind::CData:
            case XmlEventKind::Reference: {
                if (!product_open_ || open_.empty()) break;
                const std::uint32_t id = open_.back();
                // Text directly in the product element is left out; only elements below it give
                // text values.
                if ((entries_[id].flags & kInside) == 0) break;
                record_piece(node, id, event.kind == XmlEventKind::Reference ? event.name : event.text,
                             event.kind == XmlEventKind::Reference);
                break;
            }
            default:
                break;  // comments, declarations, instructions, document type
        }
    }
    // The input ended or failed, so a product still open is given up: it was never grouped, and
    // the false result tells the caller not to use the node.
    product_open_ = false;
    variant_open_ = false;
    return false;
}

std::optional<XmlProductNode> ProductNodeReader::next() {
    XmlProductNode node;
    if (!next(node)) return std::nullopt;
    return node;
}

ProductNodeReader open_product_node_reader(std::unique_ptr<ByteSource> source,
                                           std::string_view product_node_path,
                                           std::optional<std::string_view> variant_node_path) {
    return ProductNodeReader(
        std::move(source), std::string(product_node_path),
        variant_node_path ? std::optional<std::string>(std::string(*variant_node_path)) : std::nullopt);
}

}  // namespace velmora::import
