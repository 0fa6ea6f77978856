#include "core/marketplaces/order_page_reader.hpp"

#include <algorithm>
#include <thread>

#include "platform/clock.hpp"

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

}  // namespace velmora::marketplace
