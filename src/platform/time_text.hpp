#pragma once
// Reads the times marketplaces and shop systems write for an order: epoch seconds or
// milliseconds (told apart by magnitude), RFC 3339 and ISO 8601 forms with any offset
// (the basic "20261217T100000Z" too), RFC 2822 ("Thu, 17 Dec 2026 10:00:00 GMT",
// "+0300"), and the local forms of a Turkish shop ("2026-12-17 10:00", "17.12.2026 13:00",
// "17/12/2026"), which carry no zone and are taken at the given local offset. Years 1900
// to 2199; an impossible date or time ("30 February", "24:30") reads as nothing.

#include <chrono>
#include <optional>
#include <string_view>

#include "platform/clock.hpp"

namespace velmora::time_text {

//! Türkiye's offset from UTC, the local time of a text without a zone.
inline constexpr std::chrono::minutes kTurkeyOffset{180};

//! The instant the text names; none for a text no form reads. Surrounding white space
//! is set aside.
std::optional<clock::TimePoint> read_time(std::string_view text,
                                          std::chrono::minutes local_offset = kTurkeyOffset);

}  // namespace velmora::time_text
