// The listed-product import's key rules, its page plan, its page reads over loopback
// HTTP, and the progress throttle.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "core/marketplaces/published_page_reading.hpp"
#include "core/marketplaces/published_product_keys.hpp"
#include "core/progress_throttle.hpp"
#include "fakes/fake_marketplace.hpp"
#include "support/error_of.hpp"

namespace velmora::marketplace {
namespace {

using nlohmann::json;
using testing::error_of;
using testing::FakeAnswer;
using testing::FakeMarketplace;
using testing::kNoError;

// Pure functions are checked against tables, while page reading is checked in two halves.
// read_published_product_pages runs on scripted page callbacks, and fetch_published_products_page
// sends real requests to a FakeMarketplace. The plan sets how many pages are read in parallel and
// where reading must stop; the reader then hands pages to the sink in page order. The expected
// numbers rest on 100 listings a page. The throttle tests move a clock variable by hand, so no
// test has to sleep.
TEST(PublishedProductKeys, CodeKeyKeepsOnlyAsciiLettersAndDigits) {
    // A run of other characters becomes one dash, and dashes at either end are dropped. In
    // "Tişört" the neighbours ş and ö together give the single dash of TI-RT, and "ığü" has
    // nothing left, so its key is empty. A caller must expect that empty key.
    const std::pair<std::string, std::string> cases[] = {
        {"Kadın Tişört 42", "KAD-N-TI-RT-42"},
        {"  a--b  ", "A-B"},
        {"ığü", ""},
        {"Türkiye Pazar", "T-RKIYE-PAZAR"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(code_key(input), expected) << input;
}

// With both ids present the two functions disagree on purpose: the product id prefers content_id,
// the group key prefers product_main_id. Swapping the order in either one would change the keys of
// listings that carry both.
TEST(PublishedProductKeys, IdAndGroupKeyTakeTheirCandidatesInTheirOwnOrder) {
    PublishedMarketplaceProduct both{.title = "x", .content_id = "C1", .product_main_id = "M1"};
    EXPECT_EQ(published_marketplace_product_id(both), "C1");
    EXPECT_EQ(published_product_group_key(both), "M1");

    // A stock code alone is enough for both keys.
    PublishedMarketplaceProduct sku_only{.title = "x", .stock_code = "S1"};
    EXPECT_EQ(published_marketplace_product_id(sku_only), "S1");
    EXPECT_EQ(published_product_group_key(sku_only), "S1");

    // A title is not an identity, so the id stays empty, but the group key still falls back to
    // "TY-" plus the code key of the title. The ı of "Yazlık" becomes the dash in YAZL-K.
    PublishedMarketplaceProduct bare{.title = "Yazlık Elbise"};
    EXPECT_EQ(published_marketplace_product_id(bare), std::nullopt);
    EXPECT_EQ(published_product_group_key(bare), "TY-YAZL-K-ELBISE");
}

// The whole status is compared without regard to case and without trimming, so "deleted " with its
// trailing blank counts as active. A missing status is active too.
TEST(PublishedProductKeys, InactiveStatuses) {
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {"ARCHIVED", true}, {"Passive", true},      {"deleted", true},
        {"Deleted", true},  {"deleted ", false},    {"undeleted", false},
        {"onSale", false},  {"blacklisted", false}, {std::nullopt, false},
    };
    for (const auto& [status, inactive] : cases) {
        EXPECT_EQ(published_product_is_inactive({.title = "x", .status = status}), inactive)
            << status.value_or("<none>");
    }
}

TEST(PublishedPagePlan, FollowsTheCountedTotalAndThePageLimit) {
    struct Case {
        std::uint64_t total;
        std::optional<std::uint64_t> max_pages;
        PublishedPagePlan plan;
    };
    // Pages are the total divided by 100, rounded up and at least 1. Without a caller's limit the
    // page limit is two more, capped at 500: 101 records give 2 pages and limit 4, while 50000
    // give 500 pages and limit 500, not 502. A caller's limit is held between 1 and 500, so 0
    // becomes 1 and 1000 becomes 500. Parallel pages stop at 200 even when 250 are planned.
    const Case cases[] = {
        {0, std::nullopt, {1, 3, 1, 1}},
        {100, std::nullopt, {1, 3, 1, 1}},
        {101, std::nullopt, {2, 4, 2, 1}},
        {250, std::nullopt, {3, 5, 3, 1}},
        {0, 0, {1, 1, 1, 1}},
        {1000, 1000, {10, 500, 10, 2}},
        {25000, std::nullopt, {250, 252, 200, 8}},
        {50000, std::nullopt, {500, 500, 200, 10}},
    };
    for (const Case& c : cases) {
        const PublishedPagePlan plan = plan_published_pages(c.total, c.max_pages);
        // The ties compare the four fields as one tuple, so a failure shows the whole plan and not
        // just the first wrong field.
        EXPECT_EQ(std::tie(plan.pages, plan.page_limit, plan.parallel_pages, plan.readers),
                  std::tie(c.plan.pages, c.plan.page_limit, c.plan.parallel_pages, c.plan.readers))
            << c.total;
    }
}

// A page of `count` records.
PublishedProductsPage page_of(std::uint64_t count, std::optional<std::string> token = std::nullopt,
                              std::optional<std::uint64_t> total = std::nullopt) {
    // The records are blank and the page number is left unset. The sinks below still see 0, 1, 2
    // and so on, because the reader numbers each page itself before handing it on.
    return {.total = total,
            .products = std::vector<PublishedMarketplaceProduct>(count),
            .next_page_token = token};
}

TEST(PublishedPageReading, StopsAtTheCountedTotalOrThePageLimit) {
    std::vector<std::uint64_t> order;
    std::vector<std::string> messages;
    // Only the page number is kept, which is enough to prove both the order and that no page is
    // handed on twice.
    const auto sink = [&](PublishedProductsPage&& page) { order.push_back(page.page); };
    const auto progress = [&](const std::string& message, std::uint64_t, std::uint64_t, ReadReport) {
        messages.push_back(message);
    };
    // Counts that under-report: the parallel pages already give the total, nothing more is read.
    std::uint64_t requests = 0;
    // The result counts the records received, 200, not the 150 announced. Two pages already cover
    // the total, so the spare pages that the limit allows are not requested.
    EXPECT_EQ(read_published_product_pages(
                  150, std::nullopt,
                  [&](std::uint64_t, const std::optional<std::string>&) { return ++requests, page_of(100); },
                  sink, progress),
              200u);
    EXPECT_EQ(order, (std::vector<std::uint64_t>{0, 1}));
    EXPECT_EQ(requests, 2u);

    // A page limit of 1 ends the reading with the notice.
    order.clear();
    messages.clear();
    // The total calls for five pages but the limit allows one, so reading ends normally with 100
    // records. The shortfall shows only in the last progress message, not as an error.
    EXPECT_EQ(read_published_product_pages(
                  500, 1, [](std::uint64_t, const std::optional<std::string>&) { return page_of(100); }, sink,
                  progress),
              100u);
    EXPECT_EQ(messages.back(), "Trendyol ürünleri okunurken sayfa limiti doldu. 100 / 500 kayıt alındı.");
}

TEST(PublishedPageReading, ReadsEveryListingWhenListingsCarrySeveralVariants) {
    // 20,500 listings of three variants: past the 200 parallel pages the stop compares
    // listings with the counted total, not their 61,500 records, and so does the progress.
    std::vector<std::uint64_t> order;
    std::string last_message;
    std::uint64_t most = 0;
    std::uint64_t last_total = 0;
    EXPECT_EQ(read_published_product_pages(
                  20500, std::nullopt,
                  [](std::uint64_t page, const std::optional<std::string>&) {
                      // Each page holds 300 records from 100 listings. The 200 parallel pages
                      // bring 20,000 listings and 60,000 records, so a stop that counted records
                      // would end there and lose the last 500 listings. Five more pages, 200 to
                      // 204, complete the total.
                      PublishedProductsPage read = page_of(300, "p" + std::to_string(page + 1), 20500);
                      read.listings = 100;
                      return read;
                  },
                  [&](PublishedProductsPage&& page) { order.push_back(page.page); },
                  [&](const std::string& message, std::uint64_t current, std::uint64_t total, ReadReport) {
                      last_message = message;
                      // The highest value is kept because a report that counted records would
                      // overshoot 20,500 somewhere along the way, even if the last one looked
                      // right.
                      most = std::max(most, current);
                      last_total = total;
                  }),
              61500u);
    // This has to be an assertion that ends the test, since back() on an empty vector is
    // undefined.
    ASSERT_EQ(order.size(), 205u);
    EXPECT_EQ(order.back(), 204u);
    EXPECT_EQ(most, 20500u);
    EXPECT_EQ(last_total, 20500u);
    EXPECT_EQ(last_message, "Trendyol ürünleri okunuyor. 20500 / 20500 kayıt alındı.");
}

// A total of 5000 plans 50 pages, all within the parallel part, so pages after 7 may already have
// been read when it fails. The sink must still get exactly 0 to 6: handing on page 8 would leave a
// gap. The callback's own error text reaches the caller unchanged.
TEST(PublishedPageReading, PagesBeforeAFailedOneAreStillHandedOn) {
    std::vector<std::uint64_t> order;
    const std::string failure = error_of([&] {
        read_published_product_pages(
            5000, std::nullopt,
            [](std::uint64_t page, const std::optional<std::string>&) {
                if (page == 7) throw Error("sayfa 7 okunamadı");
                return page_of(100);
            },
            [&](PublishedProductsPage&& page) { order.push_back(page.page); },
            [](const std::string&, std::uint64_t, std::uint64_t, ReadReport) {});
    });
    EXPECT_EQ(failure, "sayfa 7 okunamadı");
    EXPECT_EQ(order, (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5, 6}));
}

TEST(PublishedPageReading, OnePageRequestOverHttp) {
    FakeMarketplace fake;
    // The negative totalElements must read as no total at all. It must not fall through to the 9
    // under "total", which would pass for a real count. The product list is found under "data".
    fake.on(
        "GET", "/integration/product/sellers/42/products/approved",
        FakeAnswer(R"({"totalElements":-5,"total":9,"data":{"content":[{"title":"A","barcode":"B1"}]}})"));
    fake.start();
    // The blanks around the supplier id are deliberate: the request path below has a plain 42, so
    // the id is trimmed before it goes into the URL.
    const MarketplaceAccountCredentialsRow account{
        .code = "trendyol",
        .credentials_encrypted = R"({"api_key":"K","api_secret":"S"})",
        .settings = R"({"base_url":")" + fake.base() + R"(","supplier_id":" 42 ","auth_type":"basic"})"};
    const MarketplaceHttpClient client = build_marketplace_http_client();

    // A size of 0 is raised to 1, and a token of blanks counts as no token, so the request goes by
    // page number.
    const PublishedProductsPage page =
        fetch_published_products_page(account, client, 3, 0, std::nullopt, "   ");
    EXPECT_EQ(fake.last().target, "/integration/product/sellers/42/products/approved?page=3&size=1");
    EXPECT_EQ(page.page, 3u);
    EXPECT_EQ(page.total, std::nullopt);
    EXPECT_EQ(page.next_page_token, std::nullopt);
    ASSERT_EQ(page.products.size(), 1u);
    EXPECT_EQ(page.products[0].barcode, "B1");

    // A size of 250 is lowered to 100. With a real token the page number 3 is left out of the
    // query, and the token is percent-encoded: "/" becomes %2F and the blank %20.
    fetch_published_products_page(account, client, 3, 250, std::nullopt, "a/b c");
    EXPECT_EQ(fake.last().target,
              "/integration/product/sellers/42/products/approved?size=100&nextPageToken=a%2Fb%20c");
    fetch_published_products_page(account, client, 0, 50, "onSale", std::nullopt);
    EXPECT_EQ(fake.last().target,
              "/integration/product/sellers/42/products/approved?page=0&size=50&status=onSale");

    // Registering the route again replaces its answer. An answer with a count but no product list
    // has to fail, because reading it as an empty page would look like a finished import.
    fake.on("GET", "/integration/product/sellers/42/products/approved", FakeAnswer(R"({"totalElements":3})"));
    EXPECT_NE(
        error_of([&] { fetch_published_products_page(account, client, 0, 100, std::nullopt, std::nullopt); }),
        kNoError);
    // The fake does not serve this base URL. Getting the supplier_id text instead of a connection
    // error shows that the check comes before any request.
    MarketplaceAccountCredentialsRow blank = account;
    blank.settings = R"({"base_url":"http://127.0.0.1:1","supplier_id":"  "})";
    EXPECT_EQ(
        error_of([&] { fetch_published_products_page(blank, client, 0, 100, std::nullopt, std::nullopt); }),
        "supplier_id bos olamaz.");
    blank.settings = std::nullopt;
    EXPECT_EQ(
        error_of([&] { fetch_published_products_page(blank, client, 0, 100, std::nullopt, std::nullopt); }),
        "Trendyol HTTP ayarları bulunamadı.");
}

TEST(ProgressThrottle, LetsAReportThroughOncePerInterval) {
    // The throttle reads time through the callback, so moving this variable is what makes time
    // pass.
    ProgressThrottle::Clock::time_point now{};
    ProgressThrottle throttle(std::chrono::milliseconds(250), [&] { return now; });
    EXPECT_TRUE(throttle.due());
    now += std::chrono::milliseconds(100);
    EXPECT_FALSE(throttle.due());
    // This is 250 ms after the first report, so exactly one interval is enough. The refused call
    // at 100 ms did not restart the interval.
    now += std::chrono::milliseconds(150);
    EXPECT_TRUE(throttle.due());
    now += std::chrono::milliseconds(200);
    // A report sent outside due() restarts the interval at 450 ms. The next check at 550 ms is 300
    // ms after the last due report but only 100 ms after this one, so it is refused.
    throttle.sent();
    now += std::chrono::milliseconds(100);
    EXPECT_FALSE(throttle.due());
}

TEST(ProgressThrottle, NeverLosesANoticeOrTheLastReportOfAPhase) {
    // Steps at a moment in ms: "o" offers report R of phase R[0], "a" sends R always,
    // "f" flushes; the reports that went out, in order.
    struct Step {
        int at;
        char op;
        std::string report;
    };
    // In the first case a1 goes out at 0 and a2 is held at 100, inside the 250 ms interval. At 200
    // a3 takes its place, so the notice at 210 first releases a3 and then goes out itself.
    const std::pair<std::vector<Step>, std::vector<std::string>> cases[] = {
        // A notice right after a held page report: both, in order.
        {{{0, 'o', "a1"}, {100, 'o', "a2"}, {200, 'o', "a3"}, {210, 'a', "N"}}, {"a1", "a3", "N"}},
        // A later report of the phase replaces what it held; one sent drops it.
        {{{0, 'o', "a1"}, {100, 'o', "a2"}, {400, 'o', "a3"}, {410, 'f', ""}}, {"a1", "a3"}},
        // Another phase's report going out leaves the held one for the flush.
        {{{0, 'o', "a1"}, {100, 'o', "a2"}, {300, 'o', "b1"}, {310, 'f', ""}}, {"a1", "b1", "a2"}},
        // Held reports of two phases go out in the order they came.
        {{{0, 'o', "a1"}, {100, 'o', "a2"}, {150, 'o', "b1"}, {160, 'a', "done"}},
         {"a1", "a2", "b1", "done"}},
        // An always report counts as sent: the next offer within the interval is held.
        {{{0, 'a', "first"}, {100, 'o', "a1"}, {300, 'o', "a2"}}, {"first", "a2"}},
    };
    for (const auto& [steps, expected] : cases) {
        ProgressThrottle::Clock::time_point now{};
        ProgressThrottle throttle(std::chrono::milliseconds(250), [&] { return now; });
        std::vector<std::string> sent;
        std::string trace;
        for (const Step& step : steps) {
            now = ProgressThrottle::Clock::time_point{} + std::chrono::milliseconds(step.at);
            // A held report runs in a later step, so the callback carries its own copy of the text
            // and refers only to the shared list.
            const auto send = [&sent, report = step.report] { sent.push_back(report); };
            if (step.op == 'o') throttle.offer(step.report.substr(0, 1), send);
            if (step.op == 'a') throttle.always(send);
            if (step.op == 'f') throttle.flush();
            trace += fmt::format("{}{}@{} ", step.op, step.report, step.at);
        }
        EXPECT_EQ(sent, expected) << trace;
    }
}

TEST(PublishedPageReading, APageBeyondWhatOnePageMayHoldIsRefused) {
    FakeMarketplace fake;
    fake.start();
    const MarketplaceAccountCredentialsRow account{
        .code = "trendyol",
        .credentials_encrypted = R"({"api_key":"K","api_secret":"S"})",
        .settings = R"({"base_url":")" + fake.base() + R"(","supplier_id":"42","auth_type":"basic"})"};
    const MarketplaceHttpClient client = build_marketplace_http_client();
    // With no variants the "variants" key is missing altogether, because the array only comes into
    // being with the first push_back. The description exists to inflate the body.
    const auto page_of_listings = [](std::size_t listings, std::size_t variants, std::size_t description) {
        json content = json::array();
        for (std::size_t i = 0; i < listings; ++i) {
            json product{{"title", "Ürün"}, {"description", std::string(description, 'x')}};
            for (std::size_t v = 0; v < variants; ++v)
                product["variants"].push_back({{"barcode", fmt::format("B{}-{}", i, v)}});
            content.push_back(std::move(product));
        }
        return json{{"totalElements", listings}, {"content", content}}.dump();
    };
    // The first body sits exactly on both limits, 1000 listings with 1000 x 10 = 10000 variants,
    // and is accepted although only 100 were requested. The others each pass one limit alone: 1001
    // listings, 100 x 101 = 10100 variants, and a single listing whose 17 MiB description exceeds
    // the body size.
    const std::pair<std::string, std::string> cases[] = {
        {page_of_listings(1000, 10, 0), ""},
        {page_of_listings(1001, 0, 0),
         "Trendyol ürün sayfası 1001 ürün döndürdü; bir sayfada en çok 1000 ürün kabul edilir (istenen 100). "
         "Sayfa okunmadı."},
        {page_of_listings(100, 101, 0),
         "Trendyol ürün sayfası 10100 varyant döndürdü; bir sayfada en çok 10000 varyant kabul edilir. Sayfa "
         "okunmadı."},
        {page_of_listings(1, 0, 17 * 1024 * 1024),
         "Pazaryeri isteği: pazaryerinin cevabı okunamadı. Biraz sonra yeniden deneyin. Ayrıntı: Yanıt "
         "gövdesi 16 MiB sınırını aşıyor."},
    };
    for (const auto& [body, text] : cases) {
        fake.on("GET", "/integration/product/sellers/42/products/approved", FakeAnswer(body));
        std::size_t records = 0;
        const std::string failure = error_of([&] {
            records = fetch_published_products_page(account, client, 0, 100, std::nullopt, std::nullopt)
                          .products.size();
        });
        // An empty expected text stands for an accepted page, for which error_of gives kNoError.
        EXPECT_EQ(failure, text.empty() ? std::string(kNoError) : text) << body.size();
        if (text.empty()) {
            // Each variant becomes a record of its own, so 1000 listings give 10000 records.
            EXPECT_EQ(records, 10000u);
        }
    }
}

}  // namespace
}  // namespace velmora::marketplace
