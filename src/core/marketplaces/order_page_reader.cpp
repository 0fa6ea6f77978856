#include "core/marketplaces/order_page_reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <thread>

#include "core/marketplaces/page_signals.hpp"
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

std::optional<std::int64_t> whole_number(std::string_view digits) {
    digits = text::trim(digits);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// A whole number at the settings' path; none for no path.
std::optional<std::int64_t> number_at(const Json& answer, const std::optional<std::string>& path) {
    if (!path || text::trim(*path).empty()) return std::nullopt;
    const auto found = json_text_at_path(answer, *path);
    return found ? whole_number(*found) : std::nullopt;
}

// A next link as a path on the account's own origin; none for a link to another origin,
// which never gets the account's credentials.
std::optional<std::string> on_own_origin(const std::optional<std::string>& link, const PagingForm& form) {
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

// The answer's paging signals, with the account's own paths where its settings name them.
PagingSignals signals_of(const Json& answer, const PagingForm& form) {
    PagingSignals signals = read_paging_signals(answer);
    if (form.next_path && !text::trim(*form.next_path).empty())
        signals.next_link = json_text_at_path(answer, *form.next_path);
    if (const auto pages = number_at(answer, form.total_pages_path)) signals.total_pages = pages;
    if (const auto current = number_at(answer, form.current_page_path)) signals.current_page = current;
    return signals;
}

PageStep stop(std::string reason) { return {PageStep::Kind::Stop, {}, std::move(reason)}; }
PageStep next(std::string path) { return {PageStep::Kind::Next, std::move(path), {}}; }

}  // namespace

std::string PageFollower::with(std::vector<std::pair<std::string, std::string>> more) const {
    std::vector<std::pair<std::string, std::string>> query = form_.filters;
    query.insert(query.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    return query.empty() ? form_.path : build_query_string(form_.path, query);
}

PageStep PageFollower::finish() const {
    if (!shrunk_) return {};
    return stop(fmt::format(
        "{} toplamı okuma sırasında azaldı ({} → {}); son sayfaya kadar okundu, sayfalar kaydığı için bazı "
        "{}ler atlanmış olabilir",
        form_.counted, shrunk_->first, shrunk_->second, form_.counted));
}

std::optional<PageStep> PageFollower::changed(const PagingSignals& signals, std::int64_t page,
                                              const PageSeen& seen) {
    if (!seen.fingerprint.empty()) {
        if (seen.fingerprint == last_fingerprint_) {
            PageStep step = stop(fmt::format(
                "pazaryeri {}. sayfada bir önceki sayfanın {}lerini yeniden verdi", page, form_.counted));
            step.repeated = true;
            return step;
        }
        last_fingerprint_ = seen.fingerprint;
    }
    if (!signals.total) return std::nullopt;
    const std::int64_t total = *signals.total;
    if (!first_total_) first_total_ = total;
    if (total > last_total_.value_or(total))
        return stop(
            fmt::format("{} toplamı okuma sırasında arttı ({} → {})", form_.counted, *first_total_, total));
    if (total < last_total_.value_or(total)) shrunk_ = std::pair(*first_total_, total);
    last_total_ = total;
    return std::nullopt;
}

PageStep PageFollower::after(const Json& answer, std::size_t orders, std::int64_t page,
                             const PageSeen& seen) {
    const PagingSignals signals = signals_of(answer, form_);
    if (auto step = changed(signals, page, seen)) return std::move(*step);
    if (orders == 0) return finish();
    read_ += static_cast<std::int64_t>(orders);
    if (signals.has_more == false || signals.last_page == true) return finish();
    const auto total = signals.total;
    const auto limit = signals.limit;
    if (total && !shrunk_ && *total >= 0 && read_ >= *total) return {};

    // A link (the Link header's first) or a cursor: followed until the answer gives none.
    auto link =
        on_own_origin(seen.link_header ? next_of_link_header(*seen.link_header) : std::nullopt, form_);
    if (!link) link = on_own_origin(signals.next_link, form_);
    if (link) {
        if (!seen_.insert("link:" + *link).second)
            return stop(fmt::format("pazaryeri aynı sonraki sayfa bağlantısını yeniden verdi ({})", *link));
        followed_ = true;
        return next(std::move(*link));
    }
    if (signals.cursor) {
        if (!seen_.insert("cursor:" + *signals.cursor).second)
            return stop(fmt::format("pazaryeri aynı sayfa imlecini yeniden verdi ({})", *signals.cursor));
        followed_ = true;
        PageStep step = next(with({{signals.cursor_param, *signals.cursor}}));
        step.cursor = signals.cursor;
        return step;
    }
    // More promised where the pages go by links or cursors, and none given: nothing to follow.
    if (signals.has_more == true && (signals.names_follow || followed_ || seen.link_header))
        return stop(
            "pazaryeri sonraki sayfa olduğunu bildirdi ama izlenecek bir bağlantı ya da imleç vermedi");
    if (followed_) return finish();

    // An offset with a total: the next offset until the total is reached.
    if (signals.offset && total) {
        offset_ = std::max(offset_, *signals.offset) + static_cast<std::int64_t>(orders);
        if (!shrunk_ && (offset_ >= *total || (limit && static_cast<std::int64_t>(orders) < *limit)))
            return {};
        const std::int64_t size = limit.value_or(static_cast<std::int64_t>(orders));
        return next(with({{"offset", std::to_string(offset_)}, {"limit", std::to_string(size)}}));
    }
    return by_page_number(signals, orders, page);
}

// Page numbers: a page count, a total in pages of the answer's size, or a has-more flag.
// A negative page count says nothing; a total that shrank reads on to an empty page.
PageStep PageFollower::by_page_number(const PagingSignals& signals, std::size_t orders, std::int64_t page) {
    const auto total = signals.total;
    const auto limit = signals.limit;
    // -1: the answer says no page count.
    std::int64_t pages = signals.total_pages && *signals.total_pages >= 0 ? *signals.total_pages : -1;
    if (pages < 0 && total && *total >= 0 && limit && *limit > 0) pages = (*total + *limit - 1) / *limit;
    const bool total_pages = pages >= 0;
    // An answer silent on its pages goes on while its pages come back as full as asked.
    const bool full = form_.page_size && static_cast<std::int64_t>(orders) >= *form_.page_size;
    const bool more = signals.has_more == true || (!total_pages && full);
    // The page just read: as the answer says, else the first page counted from 1.
    const auto answered = signals.current_page;
    // Pages counted from 0 (the first page said 0) end at totalPages - 1, from 1 at totalPages.
    if (page == 1) zero_based_ = answered ? *answered == 0 : form_.first_page == 0;
    const std::int64_t current = answered.value_or(zero_based_ ? page - 1 : page);
    if (!shrunk_) {
        if (!total_pages && !more) return {};
        if (!total_pages && limit && static_cast<std::int64_t>(orders) < *limit) return {};
        if (total_pages && current >= (zero_based_ ? pages - 1 : pages)) return {};
    }
    PageStep step = next(with({{form_.page_param, std::to_string(current + 1)}}));
    step.guessed = !shrunk_ && !total_pages && signals.has_more != true;
    return step;
}

OrderPageTaken take_order_page(PageFollower& follower, OrderPagesRead& read, const Json& answer,
                               OrderList page, std::int64_t number,
                               const std::optional<std::string>& link_header) {
    PageSeen seen{.link_header = link_header, .fingerprint = {}};
    for (const auto& order : page) seen.fingerprint += order.marketplace_order_id + '\n';
    PageStep step = follower.after(answer, page.size(), number, seen);
    const bool repeated = step.kind == PageStep::Kind::Stop && !page.empty() && step.repeated;
    if (!repeated)
        read.orders.insert(read.orders.end(), std::make_move_iterator(page.begin()),
                           std::make_move_iterator(page.end()));
    if (step.kind == PageStep::Kind::Stop) read.stop_reason = std::move(step.reason);
    if (step.kind != PageStep::Kind::Next) return {};
    return {.next_path = std::move(step.path), .said_more = !step.guessed};
}

}  // namespace velmora::marketplace
