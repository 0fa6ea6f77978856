#include "core/marketplaces/published_page_reading.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "core/marketplaces/order_page_reader.hpp"
#include "platform/error.hpp"

namespace velmora::marketplace {

namespace {

constexpr std::uint64_t kMaxPageLimit = 500;
constexpr std::uint64_t kPageNumberCeiling = 20000;

std::uint64_t readers_for(std::uint64_t total) {
    if (total <= 500) return 1;
    if (total <= 2000) return 2;
    if (total <= 7500) return 4;
    if (total <= 20000) return 6;
    if (total <= 40000) return 8;
    return 10;
}

// The parallel pages: readers take the next page number while they run ahead of the
// consumer by less than the window; the consumer takes the pages in number order.
class ParallelPages {
public:
    //! Reads pages `first` up to (not including) `pages`.
    ParallelPages(const PublishedPageFetch& fetch, std::uint64_t first, std::uint64_t pages,
                  std::uint64_t readers)
        : fetch_(fetch), pages_(pages), window_(readers * 2), next_(first), consumed_(first) {
        for (std::uint64_t i = 0; i < readers; ++i) threads_.emplace_back([this] { read(); });
    }
    ~ParallelPages() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }
    ParallelPages(const ParallelPages&) = delete;
    ParallelPages& operator=(const ParallelPages&) = delete;

    //! Page `page` once it has arrived. Every page before the first failed one is still
    //! handed on (it was started before the failure); that page and later ones rethrow
    //! its failure.
    PublishedProductsPage take(std::uint64_t page) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return arrived_.contains(page) || (failure_ && page >= failed_page_); });
        if (!arrived_.contains(page)) std::rethrow_exception(failure_);
        PublishedProductsPage out = std::move(arrived_.at(page));
        arrived_.erase(page);
        consumed_ = page + 1;
        lock.unlock();
        changed_.notify_all();
        return out;
    }

private:
    void read() {
        for (;;) {
            std::uint64_t page = 0;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] {
                    return stopping_ || failure_ || next_ >= pages_ || next_ < consumed_ + window_;
                });
                if (stopping_ || failure_ || next_ >= pages_) return;
                page = next_++;
            }
            try {
                PublishedProductsPage read = fetch_(page, std::nullopt);
                read.page = page;
                std::lock_guard lock(mutex_);
                arrived_.emplace(page, std::move(read));
            } catch (...) {
                std::lock_guard lock(mutex_);
                if (!failure_ || page < failed_page_) {
                    failure_ = std::current_exception();
                    failed_page_ = page;
                }
            }
            changed_.notify_all();
        }
    }

    const PublishedPageFetch& fetch_;
    const std::uint64_t pages_;
    const std::uint64_t window_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t next_;
    std::uint64_t consumed_;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::uint64_t failed_page_ = 0;
    std::map<std::uint64_t, PublishedProductsPage> arrived_;
    std::vector<std::thread> threads_;
};

}  // namespace

PublishedPagePlan plan_published_pages(std::uint64_t counted_total, std::optional<std::uint64_t> max_pages,
                                       std::uint64_t page_size, std::optional<std::uint64_t> total_pages) {
    const std::uint64_t size = std::clamp<std::uint64_t>(page_size, 1, kPublishedPageSize);
    // Smaller pages take more of them for the same listings: the bounds scale with the size.
    const std::uint64_t scale = kPublishedPageSize / size;
    PublishedPagePlan plan;
    plan.pages = total_pages ? std::max<std::uint64_t>(1, *total_pages)
                             : std::max<std::uint64_t>(1, counted_total / size + (counted_total % size != 0));
    plan.page_limit = std::clamp<std::uint64_t>(max_pages.value_or(plan.pages + 2), 1, kMaxPageLimit * scale);
    plan.parallel_pages = std::min({plan.pages, plan.page_limit, kPageNumberCeiling / size});
    plan.readers = std::min(readers_for(counted_total), plan.parallel_pages);
    return plan;
}

namespace {

// What a page says of its paging: its answer's own, else (a page made otherwise) what its
// fields hold of it.
Json paging_of(const PublishedProductsPage& page) {
    if (page.paging.is_object()) return page.paging;
    Json paging = Json::object();
    if (page.next_page_token) paging["nextPageToken"] = *page.next_page_token;
    if (page.total) paging["totalElements"] = *page.total;
    if (page.total_pages) paging["totalPages"] = *page.total_pages;
    if (page.page_size) paging["size"] = *page.page_size;
    return paging;
}

// The listing as the one page reader follows it: every page, those read ahead in parallel
// included, is judged in page order by what its answer says of the pages after it; a page
// silent on its paging goes on, while it comes back full, until the counted total.
class ListingFollow {
public:
    ListingFollow(std::uint64_t counted_total, std::uint64_t size)
        : follower_({.page_size = static_cast<std::int64_t>(size), .first_page = 0, .counted = "ürün"}),
          counted_(counted_total),
          stated_(counted_total),
          size_(size) {}

    //! Counts the page and answers whether the listing goes on after it.
    bool judge(const PublishedProductsPage& page) {
        const std::uint64_t count = page.listings.value_or(page.products.size());
        records_ += page.products.size();
        listings_ += count;
        ++pages_;
        if (page.total) stated_ = *page.total;
        const PageStep step = follower_.after(paging_of(page), count, static_cast<std::int64_t>(pages_));
        token_ = step.cursor;
        if (step.kind == PageStep::Kind::Stop) stop_reason_ = step.reason;
        if (step.kind != PageStep::Kind::Next) return false;
        return !(step.guessed && listings_ >= counted_);
    }

    //! Page numbers go no further than the marketplace serves them; beyond, only a token does.
    bool page_numbers_end(std::uint64_t next_page) const {
        return !token_ && next_page >= kPageNumberCeiling / size_;
    }

    const std::optional<std::string>& token() const { return token_; }
    std::uint64_t records() const { return records_; }
    std::uint64_t listings() const { return listings_; }
    std::uint64_t stated() const { return stated_; }
    PublishedReadTally tally() const {
        return {.listings = listings_, .stated_total = stated_, .stop_reason = stop_reason_, .pages = pages_};
    }

private:
    PageFollower follower_;
    std::uint64_t counted_;
    std::uint64_t stated_;
    std::uint64_t size_;
    std::uint64_t records_ = 0;
    std::uint64_t listings_ = 0;
    std::uint64_t pages_ = 0;
    std::optional<std::string> token_;
    std::optional<std::string> stop_reason_;
};

}  // namespace

std::uint64_t read_published_product_pages(std::uint64_t counted_total,
                                           std::optional<std::uint64_t> max_pages,
                                           const PublishedPageFetch& fetch, const PublishedPageSink& sink,
                                           const PublishedReadProgress& progress, PublishedReadTally* tally) {
    // The first page alone: its answer tells how the listing is paged (the marketplace may
    // page at fewer listings than were asked for), and the rest is planned from it.
    PublishedProductsPage first = fetch(0, std::nullopt);
    first.page = 0;
    const std::uint64_t size =
        std::clamp<std::uint64_t>(first.page_size.value_or(kPublishedPageSize), 1, kPublishedPageSize);
    const PublishedPagePlan plan = plan_published_pages(counted_total, max_pages, size, first.total_pages);
    ListingFollow listing(counted_total, size);
    const std::uint64_t shown_total = std::max<std::uint64_t>(counted_total, 1);
    const auto take_parallel = [&](PublishedProductsPage&& read) {
        const bool more = listing.judge(read);
        sink(std::move(read));
        progress(fmt::format("Trendyol ürünleri {} paralel kanaldan okunuyor. {} / {} kayıt alındı.",
                             plan.readers, listing.listings(), shown_total),
                 listing.listings(), counted_total, ReadReport::page);
        return more;
    };
    bool more = take_parallel(std::move(first));
    std::uint64_t next_page = 1;
    if (more && plan.parallel_pages > 1) {
        ParallelPages parallel(fetch, 1, plan.parallel_pages, plan.readers);
        for (; more && next_page < plan.parallel_pages; ++next_page)
            more = take_parallel(parallel.take(next_page));
    }

    // The page after this one, asked for while this one is handed on; only a page the
    // loop would ask for next is asked for early.
    std::future<PublishedProductsPage> ahead;
    while (more && next_page < plan.page_limit) {
        if (listing.page_numbers_end(next_page)) {
            throw Error(
                "Trendyol API sayfalama limiti aşıldı ve response içinde nextPageToken bulunamadı. Büyük "
                "ürün "
                "listeleri için Trendyol'un token bazlı sayfalama cevabı bekleniyor.");
        }
        PublishedProductsPage read = ahead.valid() ? ahead.get() : fetch(next_page, listing.token());
        read.page = next_page;
        more = listing.judge(read);
        const std::uint64_t shown = std::max(read.total.value_or(counted_total), listing.listings());
        ++next_page;
        if (more && next_page < plan.page_limit && !listing.page_numbers_end(next_page)) {
            ahead = std::async(std::launch::async, [&fetch, page = next_page, next = listing.token()] {
                return fetch(page, next);
            });
        }
        sink(std::move(read));
        progress(fmt::format("Trendyol ürünleri okunuyor. {} / {} kayıt alındı.", listing.listings(), shown),
                 listing.listings(), shown, ReadReport::page);
    }
    const std::uint64_t shown = std::max(counted_total, listing.stated());
    if (more && next_page >= plan.page_limit) {
        progress(fmt::format("Trendyol ürünleri okunurken sayfa limiti doldu. {} / {} kayıt alındı.",
                             listing.listings(), shown),
                 listing.listings(), shown, ReadReport::notice);
    }
    const PublishedReadTally read = listing.tally();
    if (read.stop_reason) {
        progress(
            fmt::format("Trendyol ürünlerinin okuması {}. sayfadan sonra durdu ({}). {} / {} kayıt alındı.",
                        read.pages, *read.stop_reason, read.listings, shown),
            read.listings, shown, ReadReport::notice);
    }
    if (tally) *tally = read;
    return listing.records();
}

}  // namespace velmora::marketplace
