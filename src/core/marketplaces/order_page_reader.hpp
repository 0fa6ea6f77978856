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
#include "core/marketplaces/page_signals.hpp"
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
    //! Stop: the page repeats the page before, whose items the read holds already.
    bool repeated = false;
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

//! What a read saw of a page besides its answer's body.
struct PageSeen {
    //! The answer's HTTP Link header, whose `rel="next"` target goes first.
    std::optional<std::string> link_header;
    //! The keys of the page's items in their order; a page equal to the page before is a
    //! repeat. Empty: not compared.
    std::string fingerprint;
};

//! The one reader of what a page says of the pages after it, for every paged read, by the
//! paging signals of its answer at any depth (page_signals.hpp) and its Link header: a next
//! link on the account's origin, an opaque cursor or token, an offset with a limit and a
//! total, or page numbers (a page count, a current page, a has-more flag). The read ends
//! where the answer says so: no link, no cursor, an empty or short page, the total (of the
//! items read over every page) or the last page reached. It stops with a reason where the
//! answer cannot be followed to its end: a cursor or link given again, a page that repeats
//! the page before, more promised with nothing to follow, a total that grows; a total that
//! shrinks reads on to an empty or last page, and then stops with its reason.
class PageFollower {
public:
    explicit PageFollower(PagingForm form) : form_(std::move(form)) {}

    //! The step after the page numbered `page` (from 1) that held `orders` orders.
    PageStep after(const Json& answer, std::size_t orders, std::int64_t page, const PageSeen& seen = {});

private:
    PagingForm form_;
    std::set<std::string> seen_;
    std::optional<std::int64_t> first_total_;
    std::optional<std::int64_t> last_total_;
    //! The total as first stated and as it shrank to.
    std::optional<std::pair<std::int64_t, std::int64_t>> shrunk_;
    std::string last_fingerprint_;
    bool followed_ = false;
    std::int64_t read_ = 0;
    std::int64_t offset_ = 0;
    bool zero_based_ = false;

    std::string with(std::vector<std::pair<std::string, std::string>> more) const;
    //! The read's end: a stop with the reason where the total shrank, else the end.
    PageStep finish() const;
    //! A stop for a repeated page or a grown total; notes a shrunk one.
    std::optional<PageStep> changed(const PagingSignals& signals, std::int64_t page, const PageSeen& seen);
    PageStep by_page_number(const PagingSignals& signals, std::size_t orders, std::int64_t page);
};

//! Where one page of orders leads.
struct OrderPageTaken {
    std::optional<std::string> next_path;
    //! The answer said more follow (not only a full page that may have a next one).
    bool said_more = false;
};

//! Takes one page of orders into `read`: the follower judges it by its answer, its Link
//! header and its orders' keys; its orders join the read unless the page repeats the one
//! before, and a stop is noted in `read` with its reason.
OrderPageTaken take_order_page(PageFollower& follower, OrderPagesRead& read, const Json& answer,
                               OrderList page, std::int64_t number,
                               const std::optional<std::string>& link_header);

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
