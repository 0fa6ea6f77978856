/*
 * Reads the digits of a signed 64-bit integer as an unsigned magnitude first and applies the sign
 * last, so the one negative value without a positive counterpart can be checked without overflow.
 */
#include "platform/integer_text.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

namespace velmora::text {

std::optional<std::int64_t> signed_integer_text(std::string_view text) {
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (!negative) {
        if (magnitude > kMax) return std::nullopt;
        return static_cast<std::int64_t>(magnitude);
    }
    // The negative side reaches one further: kMax + 1 is 2^63, which no int64 holds as a positive
    // number to negate, so min() is returned directly.
    if (magnitude > kMax + 1) return std::nullopt;
    if (magnitude == kMax + 1) return std::numeric_limits<std::int64_t>::min();
    return -static_cast<std::int64_t>(magnitude);
}

}  // namespace velmora::text
