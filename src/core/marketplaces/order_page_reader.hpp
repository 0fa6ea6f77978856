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
