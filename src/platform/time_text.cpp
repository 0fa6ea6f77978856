/*
 * Turns a text naming a moment into a point in time. An all-digit text goes by its length to a
 * basic date or an epoch count; other text is offered to four readers in turn, and the first that
 * returns parts decides. Each reader walks a Cursor over the text and fills a Parts, sharing the
 * helpers for clock, seconds and zone, and refuses text left over at the end. The calendar check
 * and the shift from local time to UTC come afterwards, in one step shared by the basic date and
 * the four forms.
 */
#include "platform/time_text.hpp"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>

#include "platform/text.hpp"

namespace velmora::time_text {

namespace {

using namespace std::chrono;

// Epoch seconds have up to 11 digits, milliseconds more.
constexpr std::int64_t kSecondsBelow = 100'000'000'000;

// Fields as read, not yet checked against the calendar. `nanos` is the fraction of the second, and
// an unset `offset` makes instant() use its caller's local offset.
struct Parts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::int64_t nanos = 0;
    std::optional<minutes> offset;  // none: local time
};

// A cursor over the text; every reader moves it only when it reads.
struct Cursor {
    std::string_view s;
    std::size_t at = 0;
    bool done() const { return at >= s.size(); }
    char peek() const { return done() ? '\0' : s[at]; }
    bool take(char c) {
        if (peek() != c) return false;
        ++at;
        return true;
    }
    // Exactly `n` digits.
    std::optional<int> digits(std::size_t n) {
        // The cursor moves only after all `n` characters have proved to be digits, so a failed
        // read leaves it in place and the caller can try another width.
        if (at + n > s.size()) return std::nullopt;
        int value = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const char c = s[at + i];
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        at += n;
        return value;
    }
    // One or two digits.
    std::optional<int> one_or_two() {
        // Two digits are tried first, so "17" is not read as 1 with a 7 left over; "7." fails that
        // try and then reads as 7.
        if (auto two = digits(2)) return two;
        return digits(1);
    }
    void blanks() {
        while (!done() && s[at] == ' ') ++at;
    }
};

bool valid(const Parts& p) {
    // Hour, minute and second need only an upper bound, since the readers produce no negative
    // numbers. Second 60 is refused, so a leap second reads as nothing.
    if (p.year < 1900 || p.year > 2199 || p.month < 1 || p.month > 12 || p.hour > 23 || p.minute > 59 ||
        p.second > 59)
        return false;
    const year_month_day date{year{p.year}, month{static_cast<unsigned>(p.month)},
                              day{static_cast<unsigned>(p.day)}};
    // ok() knows month lengths and leap years: 29 February passes for 2028 and fails for 2026.
    return date.ok();
}

std::optional<clock::TimePoint> instant(const Parts& p, minutes local_offset) {
    if (!valid(p)) return std::nullopt;
    const sys_days days{year_month_day{year{p.year}, month{static_cast<unsigned>(p.month)},
                                       day{static_cast<unsigned>(p.day)}}};
    const auto local = days + hours{p.hour} + minutes{p.minute} + seconds{p.second} + nanoseconds{p.nanos};
    // An offset is local time minus UTC, so it is subtracted: 13:00 at 180 minutes becomes 10:00
    // UTC. An offset from the text wins over the argument.
    return clock::TimePoint(local - p.offset.value_or(local_offset));
}

// ":ss" and ".fraction" after the minutes.
bool read_seconds(Cursor& c, Parts& p, bool colons) {
    const std::size_t before = c.at;
    if (colons ? c.take(':') : true) {
        if (auto second = c.digits(2)) {
            p.second = *second;
        } else {
            // No seconds follow. Going back leaves a stray ":" for read_zone, which refuses it,
            // while a basic "1000Z" goes on to its zone.
            c.at = before;
            return true;
        }
    }
    if (c.take('.') || c.take(',')) {
        std::int64_t nanos = 0;
        int count = 0;
        while (!c.done() && std::isdigit(static_cast<unsigned char>(c.peek()))) {
            // Nine digits fill the nanoseconds; further ones are passed over, which cuts the value
            // rather than rounding it.
            if (count < 9) nanos = nanos * 10 + (c.peek() - '0'), ++count;
            ++c.at;
        }
        if (count == 0) return false;
        while (count++ < 9) nanos *= 10;
        // A short fraction has been scaled up by now: ".5" counts one digit, so 5 is multiplied by
        // ten eight times and gives 500'000'000.
        p.nanos = nanos;
    }
    return true;
}

// "Z", "+03:00", "+0300", "+03", " GMT", " UTC"; nothing is a local time.
bool read_zone(Cursor& c, Parts& p) {
    c.blanks();
    if (c.done()) return true;
    if (c.take('Z') || c.take('z')) {
        p.offset = minutes{0};
        return c.done();
    }
    const std::string_view rest = c.s.substr(c.at);
    for (const std::string_view utc :
         {std::string_view("GMT"), std::string_view("UTC"), std::string_view("UT")}) {
        // The whole rest must be the zone name, so "GMT+3" is refused.
        if (text::equals_ascii_ci(rest, utc)) {
            p.offset = minutes{0};
            return true;
        }
    }
    const char sign = c.peek();
    if (sign != '+' && sign != '-') return false;
    ++c.at;
    const auto h = c.digits(2);
    if (!h) return false;
    int m = 0;
    if (c.take(':')) {
        const auto mm = c.digits(2);
        if (!mm) return false;
        m = *mm;
    } else if (auto mm = c.digits(2)) {
        m = *mm;
    }
    // Leftover characters fail the zone: "+030" reads 03, finds no second pair of digits and still
    // has a 0 to go.
    if (!c.done() || *h > 23 || m > 59) return false;
    // The sign covers hours and minutes together: "-0530" gives -(5 * 60 + 30) = -330.
    p.offset = minutes{(sign == '-' ? -1 : 1) * (*h * 60 + m)};
    return true;
}

// "hh:mm[:ss[.f]]" after a date, then a zone; a date alone is its midnight.
bool read_clock(Cursor& c, Parts& p) {
    if (c.done()) return true;
    if (!(c.take('T') || c.take('t') || c.take(' '))) return false;
    c.blanks();
    const auto hour = c.one_or_two();
    if (!hour || !c.take(':')) return false;
    const auto minute = c.digits(2);
    if (!minute) return false;
    p.hour = *hour;
    p.minute = *minute;
    return read_seconds(c, p, true) && read_zone(c, p);
}

// "2026-12-17[T10:00[:00[.5]]][zone]"
std::optional<Parts> iso_extended(std::string_view s) {
    Cursor c{s};
    Parts p;
    const auto y = c.digits(4);
    if (!y || !c.take('-')) return std::nullopt;
    const auto mo = c.digits(2);
    if (!mo || !c.take('-')) return std::nullopt;
    const auto d = c.digits(2);
    if (!d) return std::nullopt;
    p.year = *y, p.month = *mo, p.day = *d;
    if (!read_clock(c, p)) return std::nullopt;
    return p;
}

// "20261217T100000Z"
std::optional<Parts> iso_basic(std::string_view s) {
    Cursor c{s};
    Parts p;
    const auto y = c.digits(4);
    const auto mo = c.digits(2);
    const auto d = c.digits(2);
    // A failed digits() call does not move the cursor, so the three results can be tested together
    // here.
    if (!y || !mo || !d || !(c.take('T') || c.take('t'))) return std::nullopt;
    const auto h = c.digits(2);
    const auto mi = c.digits(2);
    if (!h || !mi) return std::nullopt;
    p.year = *y, p.month = *mo, p.day = *d, p.hour = *h, p.minute = *mi;
    if (!read_seconds(c, p, false) || !read_zone(c, p)) return std::nullopt;
    return p;
}

// "17.12.2026 13:00", "17/12/2026", "17-12-2026 13:00:05": day first, as written here.
std::optional<Parts> day_first(std::string_view s) {
    Cursor c{s};
    Parts p;
    const auto d = c.one_or_two();
    if (!d) return std::nullopt;
    const char separator = c.peek();
    if (separator != '.' && separator != '/' && separator != '-') return std::nullopt;
    ++c.at;
    const auto mo = c.one_or_two();
    // The second separator must repeat the first, so "17.12/2026" is refused.
    if (!mo || !c.take(separator)) return std::nullopt;
    const auto y = c.digits(4);
    if (!y) return std::nullopt;
    p.year = *y, p.month = *mo, p.day = *d;
    if (!read_clock(c, p)) return std::nullopt;
    return p;
}

// "Thu, 17 Dec 2026 10:00:00 GMT", "17 Dec 2026 10:00 +0300".
std::optional<Parts> rfc2822(std::string_view s) {
    static constexpr std::array<std::string_view, 12> kMonths{"jan", "feb", "mar", "apr", "may", "jun",
                                                              "jul", "aug", "sep", "oct", "nov", "dec"};
    Cursor c{s};
    Parts p;
    // The weekday is skipped and not compared with the date. The bound of 4 keeps a later comma,
    // such as one before a fraction of a second, from being taken for the weekday's.
    if (const auto comma = s.find(','); comma != std::string_view::npos && comma <= 4) {
        c.at = comma + 1;
        c.blanks();
    }
    const auto d = c.one_or_two();
    if (!d || !c.take(' ')) return std::nullopt;
    c.blanks();
    // The loop below indexes three characters without a bounds check of its own.
    if (c.at + 3 > s.size()) return std::nullopt;
    std::string name;
    for (std::size_t i = 0; i < 3; ++i)
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(s[c.at + i])));
    int month = 0;
    for (std::size_t i = 0; i < kMonths.size(); ++i)
        if (kMonths[i] == name) month = static_cast<int>(i) + 1;
    if (month == 0) return std::nullopt;
    c.at += 3;
    c.blanks();
    const auto y = c.digits(4);
    if (!y) return std::nullopt;
    p.year = *y, p.month = month, p.day = *d;
    c.blanks();
    const auto h = c.one_or_two();
    if (!h || !c.take(':')) return std::nullopt;
    const auto mi = c.digits(2);
    if (!mi) return std::nullopt;
    p.hour = *h, p.minute = *mi;
    if (!read_seconds(c, p, true)) return std::nullopt;
    if (c.done()) return std::nullopt;  // RFC 2822 always names its zone
    if (!read_zone(c, p) || !p.offset) return std::nullopt;
    return p;
}

// Takes the count as seconds below `kSecondsBelow` and as milliseconds from there on, so
// 1800000000 and 1800000000000 name the same instant. No local offset is needed, because epoch
// counts are already in UTC.
std::optional<clock::TimePoint> epoch(std::string_view digits) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    const clock::TimePoint time =
        value < kSecondsBelow ? clock::TimePoint(seconds{value}) : clock::TimePoint(milliseconds{value});
    // Within the years every other form reads.
    const auto days = floor<std::chrono::days>(time);
    const year_month_day date{sys_days{days}};
    if (date.year() < year{1900} || date.year() > year{2199}) return std::nullopt;
    return time;
}

}  // namespace

std::optional<clock::TimePoint> read_time(std::string_view raw, minutes local_offset) {
    const std::string_view t = text::trim(raw);
    if (t.empty()) return std::nullopt;
    if (t.find_first_not_of("0123456789") == std::string_view::npos) {
        // Eight digits are a basic date ("20261217"); 9 to 11 epoch seconds, 12 to 14
        // epoch milliseconds.
        if (t.size() == 8) {
            Parts p;
            Cursor c{t};
            // All eight characters are digits, so each read succeeds and can be dereferenced
            // directly. The comma operators run the reads from left to right, as the moving cursor
            // requires.
            p.year = *c.digits(4), p.month = *c.digits(2), p.day = *c.digits(2);
            return instant(p, local_offset);
        }
        if (t.size() < 9 || t.size() > 14) return std::nullopt;
        return epoch(t);
    }
    for (const auto reader : {iso_extended, iso_basic, day_first, rfc2822}) {
        // Once a form matches, its parts are final: "30.02.2026" is read by day_first, fails in
        // instant(), and no later reader is tried.
        if (auto parts = reader(t)) return instant(*parts, local_offset);
    }
    return std::nullopt;
}

}  // namespace velmora::time_text
