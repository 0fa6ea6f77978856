/*
 * Pins the text forms of times and digests to known values.
 */
#include <gtest/gtest.h>

#include "platform/clock.hpp"
#include "platform/hash.hpp"

using namespace velmora;
using namespace std::chrono;

TEST(Clock, FormatsRfc3339WithFewestFractionDigits) {
    const clock::TimePoint base{sys_days{2025y / January / 31}.time_since_epoch() + 14h + 5min + 9s};
    struct Case {
        nanoseconds extra;
        const char* expected;
    };
    // The fraction has none, 3, 6 or 9 digits, the shortest that loses nothing: 5 us needs six.
    const Case cases[] = {
        {0ns, "2025-01-31T14:05:09+00:00"},
        {120ms, "2025-01-31T14:05:09.120+00:00"},
        {5us, "2025-01-31T14:05:09.000005+00:00"},
        {7ns, "2025-01-31T14:05:09.000000007+00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(clock::format_rfc3339(base + c.extra), c.expected);
}

TEST(Clock, InjectedSourceAndParseRoundTrip) {
    const clock::TimePoint fixed{sys_days{2026y / December / 15}.time_since_epoch() + 1h};
    clock::ScopedSource source([&] { return fixed; });
    EXPECT_EQ(clock::now_rfc3339(), "2026-12-15T01:00:00+00:00");
    clock::TimePoint parsed;
    // The offset is taken off: 04:00 at +03:00 is 01:00 UTC, and .5 is written back as .500.
    ASSERT_TRUE(clock::parse_rfc3339("2026-12-15T04:00:00.5+03:00", parsed));
    EXPECT_EQ(clock::format_rfc3339(parsed), "2026-12-15T01:00:00.500+00:00");
    // A space in place of the T and a missing offset are accepted too.
    ASSERT_TRUE(clock::parse_rfc3339("2025-01-31 14:05:09", parsed));
    EXPECT_FALSE(clock::parse_rfc3339("2025-13-01T00:00:00Z", parsed));
}

TEST(Hash, KnownDigests) {
    EXPECT_EQ(hash::sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const auto d = hash::sha384("abc");
    // Sixteen hex digits cover the first 8 of the digest's 48 bytes.
    EXPECT_EQ(hash::to_hex(d.data(), d.size()).substr(0, 16), "cb00753f45a35e8b");
}
