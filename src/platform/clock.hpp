#pragma once
// The one clock of the system and the one RFC 3339 formatter.

#include <chrono>
#include <functional>
#include <string>

namespace velmora::clock {

using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;

//! The current UTC time; tests replace the source with `set_source`.
TimePoint now();

//! Replaces the time source (tests); an empty function restores the system clock.
void set_source(std::function<TimePoint()> source);

//! RFC 3339 in UTC: "YYYY-MM-DDTHH:MM:SS", a fraction only when non-zero (the fewest of
//! 3, 6 or 9 digits that show it exactly), then "+00:00" (never "Z").
std::string format_rfc3339(TimePoint time);

//! `format_rfc3339(now())`.
std::string now_rfc3339();

//! Parses the forms the system writes and reads back ("+00:00" or "Z" or another offset,
//! 0-9 fraction digits, "T" or a blank between date and time, or a date alone).
//! Answers false on anything else.
bool parse_rfc3339(std::string_view text, TimePoint& out);

//! Scoped replacement of the time source for tests.
class ScopedSource {
public:
    explicit ScopedSource(std::function<TimePoint()> source) { set_source(std::move(source)); }
    ~ScopedSource() { set_source({}); }
    ScopedSource(const ScopedSource&) = delete;
    ScopedSource& operator=(const ScopedSource&) = delete;
};

}  // namespace velmora::clock
