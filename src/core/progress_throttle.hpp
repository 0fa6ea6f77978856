#pragma once
// Holds progress reports of a long run to a few a second, however many steps it takes,
// without losing the ones that matter: a notice, and the last report of a phase.

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

class ProgressThrottle {
public:
    using Clock = std::chrono::steady_clock;
    //! Sends one report; made only when the report goes out.
    using Send = std::function<void()>;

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

    //! A step's report of `phase`: sent when due; otherwise held as the phase's latest,
    //! so that it still goes out (by `flush`, or before a report that must) when no later
    //! report of the phase replaces it. A report sent drops what its phase held.
    void offer(std::string_view phase, Send send) {
        const auto held =
            std::find_if(held_.begin(), held_.end(), [&](const auto& h) { return h.first == phase; });
        if (held != held_.end()) held_.erase(held);
        if (due()) {
            send();
        } else {
            held_.emplace_back(std::string(phase), std::move(send));
        }
    }
    void offer(Send send) { offer({}, std::move(send)); }

    //! A report that always goes out (a notice, or a phase's first or last one), after the
    //! held reports, so that reports keep their order.
    void always(const Send& send) {
        flush();
        sent();
        send();
    }

    //! Sends the held reports in the order they came: the end of a phase or of the run.
    void flush() {
        if (held_.empty()) return;
        std::vector<std::pair<std::string, Send>> held = std::exchange(held_, {});
        sent();
        for (auto& [phase, send] : held) send();
    }

    //! True while a report waits to be flushed.
    bool holding() const { return !held_.empty(); }

private:
    Clock::duration interval_;
    std::function<Clock::time_point()> now_;
    bool sent_ = false;
    Clock::time_point last_{};
    std::vector<std::pair<std::string, Send>> held_;
};

}  // namespace velmora
