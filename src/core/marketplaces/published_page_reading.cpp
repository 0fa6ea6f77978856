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

std::uint64_t read_published_product_pages(std::uint64_t counted_total,
                                           std::optional<std::uint64_t> max_pages,
                                           const PublishedPageFetch& fetch, const PublishedPageSink& sink,
                                           const PublishedReadProgress& progress, PublishedReadTally* tally) {
    // The counted total is of listings; a listing with variants gives a record per variant.
    const auto listings_of = [](const PublishedProductsPage& page) {
        return page.listings.value_or(page.products.size());
    };
    std::uint64_t records = 0;
    std::uint64_t listings = 0;
    std::uint64_t stated = counted_total;
    std::optional<std::string> token;

    // The first page alone: its answer tells how the listing is paged (the marketplace may
    // page at fewer listings than were asked for), and the rest is planned from it.
    PublishedProductsPage first = fetch(0, std::nullopt);
    first.page = 0;
    const std::uint64_t size =
        std::clamp<std::uint64_t>(first.page_size.value_or(kPublishedPageSize), 1, kPublishedPageSize);
    const std::optional<std::uint64_t> total_pages = first.total_pages;
    const PublishedPagePlan plan = plan_published_pages(counted_total, max_pages, size, total_pages);
    const std::uint64_t shown_total = std::max<std::uint64_t>(counted_total, 1);
    const auto take = [&](PublishedProductsPage&& read) {
        records += read.products.size();
        listings += listings_of(read);
        if (read.total) stated = *read.total;
        token = read.next_page_token;
        sink(std::move(read));
        progress(fmt::format("Trendyol ürünleri {} paralel kanaldan okunuyor. {} / {} kayıt alındı.",
                             plan.readers, listings, shown_total),
                 listings, counted_total, ReadReport::page);
    };
    take(std::move(first));
    if (plan.parallel_pages > 1) {
        ParallelPages parallel(fetch, 1, plan.parallel_pages, plan.readers);
        for (std::uint64_t page = 1; page < plan.parallel_pages; ++page) take(parallel.take(page));
    }

    std::uint64_t next_page = plan.parallel_pages;
    // With the answer's page count the listing ends at its last page; without it, at the
    // counted total or at a page shorter than the answer's page size.
    bool ended = total_pages ? next_page >= *total_pages : listings >= counted_total;
    const auto page_numbers_end = [&] { return !token && next_page >= kPageNumberCeiling / size; };
    // The page after this one, asked for while this one is handed on; only a page the
    // loop would ask for next is asked for early.
    std::future<PublishedProductsPage> ahead;
    while (!ended && next_page < plan.page_limit) {
        if (page_numbers_end()) {
            throw Error(
                "Trendyol API sayfalama limiti aşıldı ve response içinde nextPageToken bulunamadı. Büyük "
                "ürün "
                "listeleri için Trendyol'un token bazlı sayfalama cevabı bekleniyor.");
        }
        PublishedProductsPage read = ahead.valid() ? ahead.get() : fetch(next_page, token);
        read.page = next_page;
        token = read.next_page_token;
        const std::uint64_t count = listings_of(read);
        records += read.products.size();
        listings += count;
        if (read.total) stated = *read.total;
        const std::uint64_t shown = std::max(read.total.value_or(counted_total), listings);
        ++next_page;
        const std::optional<std::uint64_t> pages = read.total_pages ? read.total_pages : total_pages;
        ended = pages ? next_page >= *pages || count == 0
                      : count < size || listings >= counted_total || (!token && listings >= shown);
        if (!ended && next_page < plan.page_limit && !page_numbers_end()) {
            ahead = std::async(std::launch::async,
                               [&fetch, page = next_page, next = token] { return fetch(page, next); });
        }
        sink(std::move(read));
        progress(fmt::format("Trendyol ürünleri okunuyor. {} / {} kayıt alındı.", listings, shown), listings,
                 shown, ReadReport::page);
    }
    if (!ended && next_page >= plan.page_limit) {
        progress(fmt::format("Trendyol ürünleri okunurken sayfa limiti doldu. {} / {} kayıt alındı.",
                             listings, std::max(counted_total, stated)),
                 listings, std::max(counted_total, stated), ReadReport::notice);
    }
    if (tally) *tally = {.listings = listings, .stated_total = stated};
    return records;
}

}  // namespace velmora::marketplace
