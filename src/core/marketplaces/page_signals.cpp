/*
 * Finds out how an answer pages by looking at the words of its keys, not at a fixed schema.
 * `read_paging_signals` walks the nested objects level by level and hands each scalar to
 * `read_member`, which sorts it into links and cursors first, then flags, then numbers. A signal
 * already set is not overwritten, so the walk's order decides which value wins.
 * `next_of_link_header` is a separate reader for the HTTP header and shares no state with the
 * walk.
 */
#include "core/marketplaces/page_signals.hpp"

#include <algorithm>
#include <deque>
#include <vector>

#include "core/marketplaces/answer_keys.hpp"
#include "platform/text.hpp"

namespace velmora::marketplace {

namespace {

// The root has depth 0, so objects at depths 0 to 5 are read and one at depth 6 is not queued.
constexpr int kDepthLimit = 6;
// Counts the objects taken from the queue, the root included, which bounds the work on a wide
// answer.
constexpr std::size_t kObjectLimit = 64;

using Words = std::vector<std::string>;

bool has(const Words& words, std::string_view word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}
bool has_any(const Words& words, std::initializer_list<std::string_view> some) {
    return std::any_of(some.begin(), some.end(), [&](std::string_view word) { return has(words, word); });
}

// Tells a followable address or path from an opaque cursor. A cursor that begins with "/" is
// therefore taken for a link.
bool is_link(std::string_view value) {
    value = text::trim(value);
    return (!value.empty() && value.front() == '/') || value.starts_with("http://") ||
           value.starts_with("https://");
}

// The query parameter a cursor is asked by, by the words of its key.
std::string cursor_param(const Words& key) {
    // `continuationToken` gives "continuationToken", `nextPageToken` gives "pageToken", and
    // `nextToken`, which has no "page", gives "nextToken".
    if (has(key, "token")) {
        if (has(key, "continuation")) return "continuationToken";
        if (!has(key, "page")) return "nextToken";
        return "pageToken";
    }
    if (has_any(key, {"after", "end"})) return "after";
    return "cursor";
}

// One scalar member: `key` the words of its own key, `path` those of every key to it.
void read_member(const Words& key, const Words& path, const Json& value, PagingSignals& out) {
    // Looks at the whole path, not just the last key: in `links.prev.href` only the parent says
    // that the link leads back.
    const bool backwards = has_any(path, {"prev", "previous", "before", "first", "self", "start", "back"});
    const std::optional<std::string> text =
        value.is_string() ? std::optional(value.get<std::string>()) : std::nullopt;
    // Links and cursors: named (even empty) says the answer pages by them.
    const bool link_key = has(path, "next") && !backwards &&
                          (has_any(key, {"next", "url", "href", "link", "uri"}) || has(key, "page"));
    // Two shapes count: a cursor word in the key with a direction in its path, as in `nextCursor`
    // or `pageInfo.endCursor`, or a direction as the key below a cursor word, as in
    // `paging.cursors.after`.
    const bool cursor_key =
        !backwards && ((has_any(key, {"cursor", "token", "continuation", "after"}) &&
                        has_any(path, {"next", "end", "after", "continuation"})) ||
                       (has_any(path, {"cursor", "cursors"}) && has_any(key, {"next", "after"})));
    // A null or blank value still sets `names_follow`, so a last page with `nextCursor: null` is
    // told apart from an answer that has no cursor at all. A number goes on to the checks below.
    if ((link_key || cursor_key) && (value.is_null() || text)) {
        out.names_follow = true;
        if (text && !text::trim(*text).empty()) {
            if (is_link(*text)) {
                if (link_key && !out.next_link) out.next_link = *text;
            } else if (cursor_key && !out.cursor) {
                out.cursor = *text;
                out.cursor_param = cursor_param(key);
            }
        }
        return;
    }
    const bool last_key = has(key, "last");
    const bool more_key =
        (has(key, "more") || (has(key, "next") && has_any(key, {"has", "is"}))) && !backwards;
    // The value decides between flag and number: `last: true` sets `last_page`, while a numeric
    // `lastPage: 7` falls through and becomes `total_pages` 7.
    if ((last_key || more_key) && (value.is_boolean() || text)) {
        if (const auto flag = json_boolean_value(value)) {
            if (last_key && !out.last_page) out.last_page = flag;
            if (more_key && !out.has_more) out.has_more = flag;
            return;
        }
    }
    const auto number = json_integer_value(value);
    if (!number) return;
    const bool pages = has_any(key, {"page", "pages"});
    const bool money = has_any(key, {"price", "amount", "tax", "vat", "discount", "sum"});
    // The order of these tests matters. `totalPages` must be caught before the plain "total" test,
    // or a page count would pass for an item count; `pageSize` must be caught as a limit before
    // the current-page test, or a size of 50 would pass for page 50.
    if (pages && has_any(key, {"total", "count", "last"})) {
        if (!out.total_pages) out.total_pages = number;
    } else if (has(key, "total") && !money) {
        if (!out.total) out.total = number;
    } else if (has_any(key, {"offset", "skip"}) || (key.size() == 1 && key[0] == "start")) {
        if (!out.offset) out.offset = number;
    } else if (has_any(key, {"limit", "size"}) || (has(key, "per") && pages)) {
        if (!out.limit) out.limit = number;
    } else if ((pages || (has(key, "number") && has(path, "page"))) && !has_any(key, {"next", "prev"})) {
        // Accepts `page` itself as well as `number` inside a `page` object. A numeric `nextPage`
        // is left out, as it names the page to come and not this one.
        if (!out.current_page) out.current_page = number;
    }
}

}  // namespace

PagingSignals read_paging_signals(const Json& answer) {
    PagingSignals out;
    struct Open {
        const Json* object;
        Words path;
        int depth;
    };
    // A first-in, first-out queue visits shallow objects before deeper ones, which is why a root
    // `total` beats `data.total`. The pointers refer into `answer`, which outlives the walk.
    std::deque<Open> open{{&answer, {}, 0}};
    std::size_t seen = 0;
    while (!open.empty() && seen++ < kObjectLimit) {
        Open at = std::move(open.front());
        open.pop_front();
        // Only the root can fail this test, since nothing but objects is queued; an answer that is
        // a bare array gives no signals.
        if (!at.object->is_object()) continue;
        for (const auto& member : at.object->items()) {
            const Words key = key_words(member.key());
            // Copied for each member, so that the words of one key do not leak into the path of
            // its sibling.
            Words path = at.path;
            path.insert(path.end(), key.begin(), key.end());
            if (member.value().is_object()) {
                if (at.depth + 1 < kDepthLimit)
                    open.push_back({&member.value(), std::move(path), at.depth + 1});
                continue;
            }
            if (member.value().is_array()) continue;
            read_member(key, path, member.value(), out);
        }
    }
    return out;
}

// Goes entry by entry: for `</a>; rel="prev", </b>; rel="next"` the first entry does not match,
// `at` moves to the second "<", and "/b" is returned. A "<" with no closing ">" ends the search
// with none.
std::optional<std::string> next_of_link_header(std::string_view header) {
    std::size_t at = 0;
    while (at < header.size()) {
        const std::size_t open = header.find('<', at);
        if (open == std::string_view::npos) return std::nullopt;
        const std::size_t close = header.find('>', open);
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view target = header.substr(open + 1, close - open - 1);
        // The entry's parameters run to the next "<" (a target never holds one unencoded).
        const std::size_t end = std::min(header.find('<', close), header.size());
        // Only the parameters are folded; `target` is cut from the header itself, so its spelling
        // stays as sent. Positions in `params` must not be used on `header`.
        const std::string params = text::fold_turkish(header.substr(close + 1, end - close - 1));
        for (std::size_t rel = params.find("rel"); rel != std::string::npos;
             rel = params.find("rel", rel + 3)) {
            std::size_t v = params.find_first_not_of(" \t", rel + 3);
            // "rel" may also be part of another word, so a hit that no "=" follows is passed over
            // and the search goes on.
            if (v == std::string::npos || params[v] != '=') continue;
            v = params.find_first_not_of(" \t", v + 1);
            if (v == std::string::npos) break;
            const bool quoted = params[v] == '"';
            const std::size_t from = quoted ? v + 1 : v;
            const std::size_t to = params.find_first_of(quoted ? "\"" : ";, \t", from);
            const std::string_view rels =
                std::string_view(params).substr(from, (to == std::string::npos ? params.size() : to) - from);
            // A rel value may name several relations: rel="next last".
            std::size_t word = 0;
            while (word < rels.size()) {
                const std::size_t space = std::min(rels.find(' ', word), rels.size());
                if (rels.substr(word, space - word) == "next") return std::string(text::trim(target));
                word = space + 1;
            }
        }
        // `end` lies beyond `close`, so the loop moves forward on each round and ends.
        at = end;
    }
    return std::nullopt;
}

}  // namespace velmora::marketplace
