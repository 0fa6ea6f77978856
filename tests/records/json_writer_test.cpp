// The generic JSON writer: key order, nulls, integers, reals and escapes.

#include "records/json_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velmora {
namespace {

struct Inner {
    std::int64_t id = 0;
    std::optional<std::string> label;
};
VELMORA_RECORD(Inner, id, label)

struct Outer {
    std::string zeta;
    std::int64_t is_active = 0;
    bool flag = false;
    std::optional<double> price;
    std::uint64_t count = 0;
    std::vector<Inner> items;
    std::optional<Inner> nested;
    nlohmann::json body;
};
VELMORA_RECORD(Outer, zeta, is_active, flag, price, count, items, nested, body)

TEST(JsonWriterTest, WritesRecordKeysInDeclaredOrderWithNulls) {
    Outer o;
    o.zeta = "a\"b\nç";
    o.is_active = 1;
    o.flag = true;
    // This is 2^64 - 1, the largest unsigned 64-bit value. A writer that went through a signed
    // type would print -1 here, and one that went through double would lose the last digits.
    o.count = 18446744073709551615ULL;
    o.items = {{1, "x"}, {2, std::nullopt}};
    // The input object has b before a, yet the expected text has a first: nlohmann::json keeps
    // object keys sorted, while the record's own keys stay in the order given to VELMORA_RECORD.
    o.body = nlohmann::json::parse(R"({"b":[1,2.5,null],"a":"t"})");
    EXPECT_EQ(
        write_json(o),
        R"({"zeta":"a\"b\nç","is_active":1,"flag":true,"price":null,"count":18446744073709551615,)"
        R"("items":[{"id":1,"label":"x"},{"id":2,"label":null}],"nested":null,"body":{"a":"t","b":[1,2.5,null]}})");
}

TEST(JsonWriterTest, WritesEmptyListsAndAbsentResults) {
    EXPECT_EQ(write_json(std::vector<Inner>{}), "[]");
    EXPECT_EQ(write_json(std::optional<Inner>{}), "null");
    EXPECT_EQ(write_json(std::optional<std::string>{"https://x/a.png"}), R"("https://x/a.png")");
}

TEST(JsonWriterTest, WritesRealsInShortestFormAndNonFiniteAsNull) {
    struct Case {
        double value;
        const char* text;
    };
    // The pairs sit on both sides of each switch in notation: 1e15 is written out in full and 1e16
    // with an exponent, 0.00001 in full and 0.000001 as 1e-6.
    const Case cases[] = {
        {100.0, "100.0"},
        {149.9, "149.9"},
        {0.1, "0.1"},
        {-0.0, "-0.0"},
        {0.0, "0.0"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e16"},
        {0.00001, "0.00001"},
        {0.000001, "1e-6"},
        {1.25e-7, "1.25e-7"},
        {18446744073709551616.0, "1.8446744073709552e19"},
        {-2.5, "-2.5"},
        {std::numeric_limits<double>::infinity(), "null"},
        {std::nan(""), "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(write_json(c.value), c.text) << c.text;
}

TEST(JsonWriterTest, EscapesControlCharactersTheStandardWay) {
    EXPECT_EQ(write_json(std::string("\x01\t\\/\x7f")), "\"\\u0001\\t\\\\/\x7f\"");
    // A lone 0xff byte cannot occur in UTF-8, so it is replaced by U+FFFD, the bytes EF BF BD, and
    // the output stays valid text.
    EXPECT_EQ(write_json(std::string("a\xff")), "\"a\xEF\xBF\xBD\"");
}

}  // namespace
}  // namespace velmora
