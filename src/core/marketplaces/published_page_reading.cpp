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
constexpr std::uint64_t kMaxParallelPages = 200;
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
    ParallelPages(const PublishedPageFetch& fetch, std::uint64_t pages, std::uint64_t readers)
        : fetch_(fetch), pages_(pages), window_(readers * 2) {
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
    std::uint64_t next_ = 0;
    std::uint64_t consumed_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::uint64_t failed_page_ = 0;
    std::map<std::uint64_t, PublishedProductsPage> arrived_;
    std::vector<std::thread> threads_;
};

}  // namespace

PublishedPagePlan plan_published_pages(std::uint64_t counted_total, std::optional<std::uint64_t> max_pages) {
    PublishedPagePlan plan;
    plan.pages = std::max<std::uint64_t>(
        1, counted_total / kPublishedPageSize + (counted_total % kPublishedPageSize != 0 ? 1 : 0));
    plan.page_limit = std::clamp<std::uint64_t>(max_pages.value_or(plan.pages + 2), 1, kMaxPageLimit);
    plan.parallel_pages = std::min({plan.pages, plan.page_limit, kMaxParallelPages});
    plan.readers = std::min(readers_for(counted_total), plan.parallel_pages);
    return plan;
}

std::uint64_t read_published_product_pages(std::uint64_t counted_total,
                                           std::optional<std::uint64_t> max_pages,
                                           const PublishedPageFetch& fetch, const PublishedPageSink& sink,
                                           const PublishedReadProgress& progress) {
    const PublishedPagePlan plan = plan_published_pages(counted_total, max_pages);
    const std::uint64_t shown_total = std::max<std::uint64_t>(counted_total, 1);
    // The counted total is of listings; a listing with variants gives a record per variant.
    const auto listings_of = [](const PublishedProductsPage& page) {
        return page.listings.value_or(page.products.size());
    };
    std::uint64_t records = 0;
    std::uint64_t listings = 0;
    std::optional<std::string> token;
    {
        ParallelPages parallel(fetch, plan.parallel_pages, plan.readers);
        for (std::uint64_t page = 0; page < plan.parallel_pages; ++page) {
            PublishedProductsPage read = parallel.take(page);
            records += read.products.size();
            listings += listings_of(read);
            token = read.next_page_token;
            sink(std::move(read));
            progress(fmt::format("Trendyol ürünleri {} paralel kanaldan okunuyor. {} / {} kayıt alındı.",
                                 plan.readers, listings, shown_total),
                     listings, counted_total, ReadReport::page);
        }
    }

    std::uint64_t next_page = plan.parallel_pages;
    const auto page_numbers_end = [&] {
        return !token && next_page >= kPageNumberCeiling / kPublishedPageSize;
    };
    // The page after this one, asked for while this one is handed on; only a page the
    // loop would ask for next is asked for early.
    std::future<PublishedProductsPage> ahead;
    while (next_page < plan.page_limit && listings < counted_total) {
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
        const std::uint64_t stated = std::max(read.total.value_or(counted_total), listings);
        ++next_page;
        const bool last = count < kPublishedPageSize || (!token && listings >= stated);
        if (!last && next_page < plan.page_limit && listings < counted_total && !page_numbers_end()) {
            ahead = std::async(std::launch::async,
                               [&fetch, page = next_page, next = token] { return fetch(page, next); });
        }
        sink(std::move(read));
        progress(fmt::format("Trendyol ürünleri okunuyor. {} / {} kayıt alındı.", listings, stated), listings,
                 stated, ReadReport::page);
        if (last) break;
    }
    if (listings < counted_total && next_page >= plan.page_limit) {
        progress(fmt::format("Trendyol ürünleri okunurken sayfa limiti doldu. {} / {} kayıt alındı.",
                             listings, counted_total),
                 listings, counted_total, ReadReport::notice);
    }
    return records;
}

}  // namespace velmora::marketplace
