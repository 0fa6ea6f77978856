#include "core/marketplaces/order_page_reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <thread>

#include "platform/clock.hpp"
#include "platform/text.hpp"

namespace velmora::marketplace {

void wait_out_retry_after(std::chrono::seconds wait) {
    using namespace std::chrono_literals;
    const clock::TimePoint until = clock::now() + wait;
    const auto real_until = std::chrono::steady_clock::now() + wait;
    while (clock::now() < until) {
        const auto left = real_until - std::chrono::steady_clock::now();
        if (left <= 0s) return;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, 20ms));
    }
}

namespace {

const Keys kNextLinkKeys = {
    "next",       "nextPage",        "next_page_url", "nextUrl",          "next_url",
    "links.next", "pagination.next", "meta.next",     "_links.next.href", "paging.next"};
// Cursor keys and the query parameter the next page is asked by.
const std::vector<std::pair<std::string_view, std::string_view>> kCursorKeys = {
    {"nextCursor", "cursor"},
    {"next_cursor", "cursor"},
    {"cursor.next", "cursor"},
    {"pagination.nextCursor", "cursor"},
    {"pagination.next_cursor", "cursor"},
    {"meta.nextCursor", "cursor"},
    {"meta.next_cursor", "cursor"},
    {"paging.cursors.after", "after"},
    {"nextPageToken", "pageToken"},
    {"next_page_token", "page_token"},
    {"nextToken", "nextToken"},
    {"continuationToken", "continuationToken"},
    {"pagination.nextPageToken", "pageToken"}};
const Keys kHasMoreKeys = {"hasMore",
                           "has_more",
                           "hasNext",
                           "has_next",
                           "hasNextPage",
                           "pagination.hasMore",
                           "pagination.hasNext",
                           "meta.hasMore",
                           "meta.has_more",
                           "moreAvailable"};
const Keys kLastPageKeys = {"last",     "isLastPage",      "is_last_page",
                            "lastPage", "pagination.last", "meta.isLastPage"};
const Keys kTotalKeys = {
    "total",           "totalCount",       "total_count",      "totalElements",         "totalItems",
    "total_items",     "totalOrders",      "pagination.total", "pagination.totalCount", "meta.total",
    "meta.totalCount", "meta.total_count", "data.total",       "data.totalCount"};
const Keys kOffsetKeys = {"offset", "skip", "start", "pagination.offset", "meta.offset", "data.offset"};
const Keys kLimitKeys = {"limit",           "size",       "pageSize",         "page_size",
                         "perPage",         "per_page",   "pagination.limit", "pagination.pageSize",
                         "pagination.size", "meta.limit", "meta.per_page",    "meta.pageSize",
                         "data.size",       "data.limit"};
const Keys kTotalPagesKeys = {"totalPages",     "total_pages",           "pageCount",
                              "page_count",     "pagination.totalPages", "meta.totalPages",
                              "meta.last_page", "data.totalPages",       "last_page"};
const Keys kCurrentPageKeys = {"page",
                               "currentPage",
                               "current_page",
                               "pageNumber",
                               "pagination.page",
                               "meta.currentPage",
                               "meta.current_page",
                               "data.page"};

std::optional<std::int64_t> whole_number(std::string_view digits) {
    digits = text::trim(digits);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// A whole number at the settings' path, else under the first of the usual keys.
std::optional<std::int64_t> number_at(const Json& answer, const std::optional<std::string>& path, Keys keys) {
    if (path && !text::trim(*path).empty()) {
        const auto found = json_text_at_path(answer, *path);
        return found ? whole_number(*found) : std::nullopt;
    }
    for (const std::string_view key : keys)
        if (const auto found = json_text_at_path(answer, key))
            if (const auto value = whole_number(*found)) return value;
    return std::nullopt;
}

std::optional<bool> flag_at(const Json& answer, Keys keys) {
    for (const std::string_view key : keys) {
        const Json* at = &answer;
        std::string_view rest = key;
        while (at && !rest.empty()) {
            const std::size_t dot = rest.find('.');
            at = json_member(*at, rest.substr(0, dot));
            rest = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);
        }
        if (at)
            if (const auto flag = json_boolean_value(*at)) return flag;
    }
    return std::nullopt;
}

// The next link as a path on the account's own origin; none for no link or a link to
// another origin, which never gets the account's credentials.
std::optional<std::string> next_link(const Json& answer, const PagingForm& form) {
    std::optional<std::string> link;
    if (form.next_path && !text::trim(*form.next_path).empty()) {
        link = json_text_at_path(answer, *form.next_path);
    } else {
        for (const std::string_view key : kNextLinkKeys)
            if ((link = json_text_at_path(answer, key))) break;
    }
    if (!link) return std::nullopt;
    const std::string_view value = text::trim(*link);
    if (!value.empty() && value.front() == '/') return std::string(value);
    std::string base(text::trim(form.base_url));
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (value.size() > base.size() && value.substr(0, base.size()) == base &&
        (value[base.size()] == '/' || value[base.size()] == '?'))
        return std::string(value.substr(base.size()));
    return std::nullopt;
}

PageStep stop(std::string reason) { return {PageStep::Kind::Stop, {}, std::move(reason)}; }
PageStep next(std::string path) { return {PageStep::Kind::Next, std::move(path), {}}; }

}  // namespace

std::string PageFollower::with(std::vector<std::pair<std::string, std::string>> more) const {
    std::vector<std::pair<std::string, std::string>> query = form_.filters;
    query.insert(query.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    return query.empty() ? form_.path : build_query_string(form_.path, query);
}

PageStep PageFollower::after(const Json& answer, std::size_t orders, std::int64_t page) {
    if (orders == 0) return {};
    read_ += static_cast<std::int64_t>(orders);
    if (flag_at(answer, kHasMoreKeys) == false) return {};
    if (flag_at(answer, kLastPageKeys) == true) return {};

    // A total: a growing one stops the read, one reached ends it, whatever else the page says.
    const auto limit = number_at(answer, std::nullopt, kLimitKeys);
    const auto total = number_at(answer, std::nullopt, kTotalKeys);
    if (total) {
        if (!first_total_) first_total_ = total;
        if (*total > *first_total_)
            return stop(fmt::format("{} toplamı okuma sırasında arttı ({} → {})", form_.counted,
                                    *first_total_, *total));
        if (*total >= 0 && read_ >= *total) return {};
    }

    // A link or a cursor: followed until the answer gives none.
    if (auto link = next_link(answer, form_)) {
        if (!seen_.insert("link:" + *link).second)
            return stop(fmt::format("pazaryeri aynı sonraki sayfa bağlantısını yeniden verdi ({})", *link));
        return next(std::move(*link));
    }
    for (const auto& [key, param] : kCursorKeys) {
        const auto cursor = json_text_at_path(answer, key);
        if (!cursor) continue;
        if (!seen_.insert("cursor:" + *cursor).second)
            return stop(fmt::format("pazaryeri aynı sayfa imlecini yeniden verdi ({})", *cursor));
        PageStep step = next(with({{std::string(param), *cursor}}));
        step.cursor = *cursor;
        return step;
    }

    // An offset with a total: the next offset until the total is reached.
    if (const auto offset = number_at(answer, std::nullopt, kOffsetKeys); offset && total) {
        offset_ = std::max(offset_, *offset) + static_cast<std::int64_t>(orders);
        if (offset_ >= *total) return {};
        if (limit && static_cast<std::int64_t>(orders) < *limit) return {};
        const std::int64_t size = limit.value_or(static_cast<std::int64_t>(orders));
        return next(with({{"offset", std::to_string(offset_)}, {"limit", std::to_string(size)}}));
    }

    // Page numbers: a page count, a total in pages of the answer's size, or a has-more flag.
    // A negative page count says nothing.
    std::optional<std::int64_t> total_pages = number_at(answer, form_.total_pages_path, kTotalPagesKeys);
    if (total_pages && *total_pages < 0) total_pages.reset();
    if (!total_pages && total && *total >= 0 && limit && *limit > 0)
        total_pages = (*total + *limit - 1) / *limit;
    // An answer silent on its pages goes on while its pages come back as full as asked.
    const bool full = form_.page_size && static_cast<std::int64_t>(orders) >= *form_.page_size;
    const bool more = flag_at(answer, kHasMoreKeys) == true || (!total_pages && full);
    if (!total_pages && !more) return {};
    if (!total_pages && limit && static_cast<std::int64_t>(orders) < *limit) return {};
    // The page just read: as the answer says, else the first page counted from 1.
    const auto answered = number_at(answer, form_.current_page_path, kCurrentPageKeys);
    // Pages counted from 0 (the first page said 0) end at totalPages - 1, from 1 at totalPages.
    if (page == 1) zero_based_ = answered ? *answered == 0 : form_.first_page == 0;
    const std::int64_t current = answered.value_or(zero_based_ ? page - 1 : page);
    if (total_pages && current >= (zero_based_ ? *total_pages - 1 : *total_pages)) return {};
    PageStep step = next(with({{form_.page_param, std::to_string(current + 1)}}));
    step.guessed = !total_pages && flag_at(answer, kHasMoreKeys) != true;
    return step;
}

}  // namespace velmora::marketplace
