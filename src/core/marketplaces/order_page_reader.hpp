#pragma once
// The page-by-page shape every paged order read shares: a page refused with a Retry-After
// is asked again once, after the wait, when the wait is short enough; a later page that
// fails ends the read with the pages before it, so no order already read is lost.
//
//   OrderPageReader reader;
//   for (std::int64_t page = 1; more; ++page)
//       if (!reader.read_page(page, [&] { more = read_one(page, reader.read.orders); })) break;
//   return std::move(reader.read);

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/marketplaces/answer_readers.hpp"
#include "core/marketplaces/marketplace_adapter.hpp"
#include "core/marketplaces/marketplace_http_client.hpp"
#include "platform/error.hpp"

namespace velmora::marketplace {

//! The longest Retry-After an order read waits out; a marketplace that asks for more has
//! its page fail (the next import reads it).
inline constexpr std::chrono::seconds kOrderRetryAfterLimit{30};

//! Waits `wait` as the system's clock counts it, and never longer than `wait` of real
//! time (a clock held still in a test does not hold the read).
void wait_out_retry_after(std::chrono::seconds wait);

//! Where a paged read goes after one page: its end, the next page's path, or a stop
//! before the end with the Turkish reason.
struct PageStep {
    enum class Kind { End, Next, Stop };
    Kind kind = Kind::End;
    std::string path;    // Next: the path (with its query) on the account's origin
    std::string reason;  // Stop
    //! Next by an opaque cursor or token: the cursor as the answer gave it.
    std::optional<std::string> cursor;
    //! Next only because a page silent on its paging came back full: more may wait or not.
    bool guessed = false;
};

//! How a paged read names its pages, from the account's settings.
struct PagingForm {
    std::string path;  // the list's path, without a query
    std::vector<std::pair<std::string, std::string>> filters;
    std::string base_url;
    std::string page_param = "page";
    std::optional<std::string> next_path;
    std::optional<std::string> total_pages_path;
    std::optional<std::string> current_page_path;
    //! The page size asked for, where the read asks one: an answer that says nothing of
    //! its pages is followed while its pages come back full.
    std::optional<std::int64_t> page_size;
    //! The number of the first page, where the answer does not say it (Trendyol counts from 0).
    std::int64_t first_page = 1;
    //! What the read counts, in the Turkish reason of a total that grows ("sipariş toplamı").
    std::string counted = "sipariş";
};

//! The one reader of what a page says of the pages after it, for every paged read: a next
//! link on the account's origin, an opaque cursor or token (`nextCursor`, `nextPageToken`,
//! …), an offset with a limit and a total, or page numbers (a page count, a current page,
//! a has-more flag). The read ends where the answer says so: no link, no cursor, an empty
//! or short page, the total (of the items read over every page) or the last page reached.
//! A cursor or link given again, or a total that grows while the read goes, stops it with
//! a reason.
class PageFollower {
public:
    explicit PageFollower(PagingForm form) : form_(std::move(form)) {}

    //! The step after the page numbered `page` (from 1) that held `orders` orders.
    PageStep after(const Json& answer, std::size_t orders, std::int64_t page);

private:
    PagingForm form_;
    std::set<std::string> seen_;
    std::optional<std::int64_t> first_total_;
    std::int64_t read_ = 0;
    std::int64_t offset_ = 0;
    bool zero_based_ = false;

    std::string with(std::vector<std::pair<std::string, std::string>> more) const;
};

class OrderPageReader {
public:
    //! The orders read so far and where the read stopped.
    OrderPagesRead read;

    //! Runs `read_one` for the page numbered `page` (from 1). A refusal whose Retry-After
    //! is within `kOrderRetryAfterLimit` is waited out and the page asked again, once per
    //! read. A failure of the first page throws as it came; a later one is kept in `read`
    //! and answers false.
    template <class ReadOne>
    bool read_page(std::int64_t page, ReadOne&& read_one) {
        try {
            try {
                read_one();
                return true;
            } catch (const MarketplaceStatusError& refused) {
                const auto wait = refused.retry_after_seconds();
                if (waited_ || !wait || *wait < 0 || *wait > kOrderRetryAfterLimit.count()) throw;
                waited_ = true;
                wait_out_retry_after(std::chrono::seconds(*wait));
            }
            read_one();
            return true;
        } catch (const Error& failed) {
            if (page <= 1) throw;
            read.failed_page = page;
            read.failure = failed.what();
            return false;
        }
    }

private:
    bool waited_ = false;
};

}  // namespace velmora::marketplace
