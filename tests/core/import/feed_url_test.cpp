// Feed URL normal form and the duplicate source search.

#include "core/import/feed_url.hpp"

#include <gtest/gtest.h>

namespace velmora::import {
namespace {

// Pins the normal form of feed addresses and the duplicate search built on it. The search gets an
// address that is already normalised and compares it with the normal form of each stored one, so
// differences in host case, outer spaces or trailing slashes do not hide a duplicate.
TEST(NormalizeSourceUrl, Cases) {
    // Scheme and host are lowered while the path keeps its case. With no slash after the host the
    // query is lowered as well: "?Key=ABC" becomes "?key=abc", but "/x?Key=ABC" stays. Text
    // without a scheme keeps its case.
    const std::pair<std::string, std::string> cases[] = {
        {"HTTPS://Example.COM/Feeds/Urun.XML/", "https://example.com/Feeds/Urun.XML"},
        {"  https://example.com/feed.xml  ", "https://example.com/feed.xml"},
        {"https://example.com/feed.xml///", "https://example.com/feed.xml"},
        {"Example.COM/Feed/", "Example.COM/Feed"},
        {"  Example.COM//  ", "Example.COM"},
        {"https://Example.com?Key=ABC", "https://example.com?key=abc"},
        {"https://Example.com/x?Key=ABC", "https://example.com/x?Key=ABC"},
        {"https://Example.COM///", "https://example.com"},
        {"https://Example.COM/", "https://example.com"},
        {"https://Example.COM", "https://example.com"},
        {"https://Example.COM:8080/A%2F", "https://example.com:8080/A%2F"},
        {"", ""},
        {"HTTP://", "http:"},  // step 6 strips the slashes of "://" too
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(normalize_source_url(input), expected) << input;
    EXPECT_NE(normalize_source_url("https://example.com/Feed"),
              normalize_source_url("https://example.com/feed"));
}

struct Brief {
    std::int64_t id;
    std::string name;
    std::optional<std::string> source_url;
};

TEST(FindSourceByNormalizedUrl, FirstEqualSourceWins) {
    // The first entry has no address and is passed over. Entries 3 and 4 share one normal form, so
    // list order decides.
    const std::vector<Brief> briefs{{1, "Boş", std::nullopt},
                                    {2, "Başka", "https://other.com/feed"},
                                    {3, "İlk", "HTTPS://Shop.com/feed/"},
                                    {4, "İkinci", " https://shop.com/feed"}};
    const auto found = find_source_by_normalized_url(briefs, normalize_source_url("https://shop.com/feed"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "İlk");
    EXPECT_FALSE(find_source_by_normalized_url(briefs, normalize_source_url("https://shop.com/Feed")));
    EXPECT_FALSE(find_source_by_normalized_url(std::vector<Brief>{}, "x"));
}

}  // namespace
}  // namespace velmora::import
