/*
 * Supplies the current time, from the system clock or a replaceable source, and converts time
 * points to and from RFC 3339 text. Formatting writes UTC, and parsing turns offsets into UTC, so
 * a TimePoint carries no zone. The source is shared by all threads behind a mutex; the conversions
 * keep no state.
 */
#include "platform/clock.hpp"

#include <fmt/format.h>

#include <atomic>
#include <cctype>
#include <memory>
#include <mutex>

namespace velmora::clock {
namespace {

std::mutex source_mutex;
// Shared ownership keeps a source alive for a `now()` still running it while `set_source` replaces
// it.
std::shared_ptr<std::function<TimePoint()>> source_override;

// Reads exactly `count` digits, or answers -1 when the text is too short or holds a non-digit. A
// result of 0 or more therefore also proves that those positions exist.
int digits_at(std::string_view text, size_t pos, size_t count) {
    if (pos + count > text.size()) return -1;
    int value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

TimePoint now() {
    std::shared_ptr<std::function<TimePoint()>> source;
    {
        std::lock_guard lock(source_mutex);
        source = source_override;
    }
    // Called after the lock is released, so a source may itself call `set_source` without
    // deadlock.
    if (source) return (*source)();
    return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
}

void set_source(std::function<TimePoint()> source) {
    std::lock_guard lock(source_mutex);
    source_override = source ? std::make_shared<std::function<TimePoint()>>(std::move(source)) : nullptr;
}

std::string format_rfc3339(TimePoint time) {
    using namespace std::chrono;
    // floor rounds towards the past, so one nanosecond before 1970 falls on 1969-12-31 at
    // 23:59:59.999999999 and the time of day is never negative.
    const auto day_point = floor<days>(time);
    const year_month_day date{day_point};
    const auto since_midnight = time - day_point;
    const hh_mm_ss<nanoseconds> clock_time{since_midnight};
    std::string text =
        fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", static_cast<int>(date.year()),
                    static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                    clock_time.hours().count(), clock_time.minutes().count(), clock_time.seconds().count());
    const long long nanos = clock_time.subseconds().count();
    if (nanos != 0) {
        // The shortest exact width wins: 250,000,000 ns gives ".250", 1,000 ns gives ".000001" and
        // 1,500 ns gives ".000001500".
        if (nanos % 1'000'000 == 0) {
            text += fmt::format(".{:03}", nanos / 1'000'000);
        } else if (nanos % 1'000 == 0) {
            text += fmt::format(".{:06}", nanos / 1'000);
        } else {
            text += fmt::format(".{:09}", nanos);
        }
    }
    text += "+00:00";
    return text;
}

std::string now_rfc3339() { return format_rfc3339(now()); }

bool parse_rfc3339(std::string_view text, TimePoint& out) {
    using namespace std::chrono;
    const int y = digits_at(text, 0, 4), mo = digits_at(text, 5, 2), d = digits_at(text, 8, 2);
    // The digit tests come first: once the day is read, the text has at least 10 characters and
    // indexes 4 and 7 are valid.
    if (y < 0 || mo < 0 || d < 0 || text[4] != '-' || text[7] != '-') return false;
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    if (!date.ok()) return false;
    nanoseconds offset_from_utc{0};
    nanoseconds time_of_day{0};
    size_t pos = 10;
    if (pos < text.size()) {
        if (text[pos] != 'T' && text[pos] != 't' && text[pos] != ' ') return false;
        const int h = digits_at(text, pos + 1, 2), mi = digits_at(text, pos + 4, 2),
                  s = digits_at(text, pos + 7, 2);
        if (h < 0 || mi < 0 || s < 0 || text[pos + 3] != ':' || text[pos + 6] != ':') return false;
        // Second 60 is let through for leap seconds; 23:59:60 adds up to 00:00:00 of the next day.
        if (h > 23 || mi > 59 || s > 60) return false;
        time_of_day = hours{h} + minutes{mi} + seconds{s};
        pos += 9;
        if (pos < text.size() && text[pos] == '.') {
            ++pos;
            long long fraction = 0;
            int count = 0;
            while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
                // Digits after the ninth are consumed but dropped, so the value is cut to whole
                // nanoseconds.
                if (count < 9) {
                    fraction = fraction * 10 + (text[pos] - '0');
                    ++count;
                }
                ++pos;
            }
            if (count == 0) return false;
            // Scales to nanoseconds: ".25" leaves 25 after two digits, and seven more tens make
            // 250,000,000.
            for (int i = count; i < 9; ++i) fraction *= 10;
            time_of_day += nanoseconds{fraction};
        }
        if (pos < text.size()) {
            const char sign = text[pos];
            if (sign == 'Z' || sign == 'z') {
                ++pos;
            } else if (sign == '+' || sign == '-') {
                const int oh = digits_at(text, pos + 1, 2), om = digits_at(text, pos + 4, 2);
                if (oh < 0 || om < 0 || text[pos + 3] != ':') return false;
                offset_from_utc = hours{oh} + minutes{om};
                if (sign == '-') offset_from_utc = -offset_from_utc;
                pos += 6;
            } else {
                return false;
            }
        }
        if (pos != text.size()) return false;
    }
    // Subtracting the offset gives UTC: 12:00:00+03:00 becomes 09:00:00. Text without an offset is
    // taken as UTC, and `out` is written only on success.
    out = TimePoint{sys_days{date}.time_since_epoch() + time_of_day - offset_from_utc};
    return true;
}

}  // namespace velmora::clock
