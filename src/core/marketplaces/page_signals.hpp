#pragma once
// What a page of a paged answer says of the pages after it, read by the words of its keys
// at any depth: a next link (`next`, `links.next.href`, `meta.pagination.next_page_url`),
// a cursor or token (`nextCursor`, `pageInfo.endCursor`, `paging.cursors.after`,
// `nextPageToken`), a has-more or last-page flag (`hasMore`, `pageInfo.hasNextPage`,
// `isLastPage`), a total, a page count, the current page, an offset and a limit. Keys
// match after folding case, separators and Turkish letters; objects are entered up to a
// few levels, arrays (the page's items) never. The first signal of each kind, nearest
// the root, wins.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/marketplaces/answer_readers.hpp"

namespace velmora::marketplace {

struct PagingSignals {
    std::optional<std::string> next_link;
    std::optional<std::string> cursor;
    //! The query parameter the next page is asked by with `cursor`.
    std::string cursor_param = "cursor";
    //! The answer names a link or cursor key at all, even an empty one: it pages by them.
    bool names_follow = false;
    std::optional<bool> has_more;
    std::optional<bool> last_page;
    std::optional<std::int64_t> total;
    std::optional<std::int64_t> total_pages;
    std::optional<std::int64_t> current_page;
    std::optional<std::int64_t> offset;
    std::optional<std::int64_t> limit;
};

//! The paging signals of one answer.
PagingSignals read_paging_signals(const Json& answer);

//! The target of the `rel="next"` entry of an HTTP Link header (RFC 8288), as written
//! between its angle brackets; none when the header names no next page.
std::optional<std::string> next_of_link_header(std::string_view header);

}  // namespace velmora::marketplace
