#pragma once
// Reads every page of a seller's approved-product listing and hands the pages on in page
// order as they arrive, so a caller processes them while later pages are read and never
// holds the whole listing. The first pages are read by several readers at once (how many
// follows from the counted total); beyond them, one page at a time, as the one page reader
// follows the answers (their page numbers, next-page tokens, totals and flags). A reader
// runs ahead of the caller by a bounded number of pages.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/marketplaces/published_product_reader.hpp"

namespace velmora::marketplace {

inline constexpr std::uint64_t kPublishedPageSize = 100;

struct PublishedPagePlan {
    std::uint64_t pages = 1;
    std::uint64_t page_limit = 1;
    std::uint64_t parallel_pages = 1;
    std::uint64_t readers = 1;
};

//! The answer's page count, else pages of `page_size` (at most 100) for the counted total
//! (at least one); the page limit is `max_pages` or pages + 2, held to 1..500 pages of 100
//! (more pages when they are smaller); the pages up to 20,000 listings are read in
//! parallel, by 1 to 10 readers.
PublishedPagePlan plan_published_pages(std::uint64_t counted_total, std::optional<std::uint64_t> max_pages,
                                       std::uint64_t page_size = kPublishedPageSize,
                                       std::optional<std::uint64_t> total_pages = std::nullopt);

//! Reads one page: by number without a token, else by the token.
using PublishedPageFetch =
    std::function<PublishedProductsPage(std::uint64_t page, const std::optional<std::string>& token)>;
//! Takes one page, in page order, on the calling thread.
using PublishedPageSink = std::function<void(PublishedProductsPage&& page)>;
//! What a reading progress tells: a page read, or a notice (the page limit was hit).
enum class ReadReport { page, notice };
//! A reading progress: its message, the listings read and the total shown (both count
//! listings; a listing with variants gives one record per variant).
using PublishedReadProgress = std::function<void(const std::string& message, std::uint64_t current,
                                                 std::uint64_t total, ReadReport report)>;

//! What a reading covered: the listings read and the listing's total as the last page
//! stated it (else the counted total); fewer read than stated is a reading that stopped short.
struct PublishedReadTally {
    std::uint64_t listings = 0;
    std::uint64_t stated_total = 0;
    //! Why the reading stopped before the listing's end, where the answers made it stop
    //! (a page token given again, a total that grew), in Turkish.
    std::optional<std::string> stop_reason;
    //! The pages read.
    std::uint64_t pages = 0;
};

//! Reads page 0, then follows the answers' own paging (their page size and page count,
//! next-page tokens, totals and has-more or last-page flags) by the one page reader to the
//! last page; an answer silent on its paging is followed while its pages come back full,
//! until the counted total. The page limit ends it early with a limit notice, and a token
//! given again or a stated total that grows stops it with a notice naming the reason.
//! Answers the number of records read; `tally`, when given, receives what was read.
//! Throws the first failed page's error (or the page-number ceiling text without a
//! token); the readers still running stop before it is thrown, and the pages that had
//! not reached `sink` are dropped.
std::uint64_t read_published_product_pages(std::uint64_t counted_total,
                                           std::optional<std::uint64_t> max_pages,
                                           const PublishedPageFetch& fetch, const PublishedPageSink& sink,
                                           const PublishedReadProgress& progress,
                                           PublishedReadTally* tally = nullptr);

}  // namespace velmora::marketplace
