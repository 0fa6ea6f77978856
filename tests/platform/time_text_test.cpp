// The order time forms shops write, read to one instant.

#include "platform/time_text.hpp"

#include <gtest/gtest.h>

namespace velmora::time_text {
namespace {

std::string read(std::string_view text) {
    const auto time = read_time(text);
    return time ? clock::format_rfc3339(*time) : "-";
}

TEST(TimeTextTest, EveryFormReadsToItsInstant) {
    const std::pair<const char*, const char*> cases[] = {
        {"1765965600", "2025-12-17T10:00:00+00:00"},         // epoch seconds
        {"1765965600123", "2025-12-17T10:00:00.123+00:00"},  // epoch milliseconds
        {"2026-12-17T10:00:00Z", "2026-12-17T10:00:00+00:00"},
        {"2026-12-17T13:00:00.25+03:00", "2026-12-17T10:00:00.250+00:00"},
        {"2026-12-17T10:00:00-0130", "2026-12-17T11:30:00+00:00"},
        {"2026-12-17 10:00", "2026-12-17T07:00:00+00:00"},  // Türkiye's local time
        {"2026-12-17T10:00", "2026-12-17T07:00:00+00:00"},
        {"17.12.2026 13:00", "2026-12-17T10:00:00+00:00"},
        {"17/12/2026", "2026-12-16T21:00:00+00:00"},
        {"1.2.2026 09:05:30", "2026-02-01T06:05:30+00:00"},
        {"Thu, 17 Dec 2026 10:00:00 GMT", "2026-12-17T10:00:00+00:00"},
        {"Thu, 17 Dec 2026 13:00:00 +0300", "2026-12-17T10:00:00+00:00"},
        {"20261217T100000Z", "2026-12-17T10:00:00+00:00"},
        {" 2026-12-17 ", "2026-12-16T21:00:00+00:00"},
        // nothing read
        {"2026-02-30T10:00:00Z", "-"},
        {"2026-12-17T24:30:00Z", "-"},
        {"1899-12-31T00:00:00Z", "-"},
        {"17 Dec 2026 10:00", "-"},  // RFC 2822 names its zone
        {"123", "-"},
        {"yarın", "-"},
        {"", "-"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(read(text), expected) << text;
}

}  // namespace
}  // namespace velmora::time_text
