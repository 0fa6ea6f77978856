// A signed integer written as text: a sign and ASCII digits within 64 bits, nothing else.

#include "platform/integer_text.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string_view>

namespace velmora::text {
namespace {

TEST(SignedIntegerText, ReadsASignAndDigitsWithinSixtyFourBits) {
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    const struct {
        std::string_view text;
        std::optional<std::int64_t> number;
    } cases[] = {
        {"42", 42},
        {"-7", -7},
        {"+0012", 12},
        {"-0", 0},
        {"9223372036854775807", kMax},
        {"-9223372036854775808", kMin},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"\xd9\xa1", std::nullopt},  // ARABIC-INDIC DIGIT ONE
    };
    for (const auto& c : cases) EXPECT_EQ(signed_integer_text(c.text), c.number) << c.text;
}

}  // namespace
}  // namespace velmora::text
