#pragma once
// Holds progress reports of a long run to a few a second, however many steps it takes.

#include <chrono>
#include <functional>

namespace velmora {

class ProgressThrottle {
public:
    using Clock = std::chrono::steady_clock;

    explicit ProgressThrottle(Clock::duration interval, std::function<Clock::time_point()> now = Clock::now)
        : interval_(interval), now_(std::move(now)) {}

    //! True on the first call and once `interval` has passed since the last true answer.
    bool due() {
        const Clock::time_point now = now_();
        if (sent_ && now - last_ < interval_) return false;
        sent_ = true;
        last_ = now;
        return true;
    }

    //! Counts a report sent regardless (a phase's first or last one).
    void sent() {
        sent_ = true;
        last_ = now_();
    }

private:
    Clock::duration interval_;
    std::function<Clock::time_point()> now_;
    bool sent_ = false;
    Clock::time_point last_{};
};

}  // namespace velmora
