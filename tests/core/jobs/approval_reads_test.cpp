// Trendyol's review takes hours or days after the create batch: the product that waits is
// read again by its account's approval reads, on the job table's own due times, until
// Trendyol approves or rejects it or 14 days pass. The fake decides by the injectable clock.

#include "core/jobs/approval_reads.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "commands/publication/publication.hpp"
#include "fakes/trendyol_fake.hpp"
#include "support/error_of.hpp"
#include "support/publish_fixture.hpp"

namespace velmora::testing {
namespace {

class ApprovalReads : public PublishJobs {
protected:
    ApprovalReads() {
        add_account(kTrendyol, {{"submit_mode", "live"}});
        batches = script_trendyol_batches(fake, "77");
        listing = script_trendyol_listing(fake, "77", std::make_shared<TrendyolListing>());
        batches->review = listing;
    }

    //! Sends the product and closes its create batch.
    void send() {
        enqueue_publish(kTrendyol);
        run();
        advance(30s);
        run();
    }
    //! Runs every job due now; the messages of the approval reads.
    std::vector<std::string> run_due() {
        std::vector<std::string> reads;
        for (std::string message = run(); message != "<none>"; message = run())
            if (last_job.job_type == "read_trendyol_approvals") reads.push_back(message);
        return reads;
    }
    MarketplacePublicationCell cell() {
        for (const auto& row : list_marketplace_publication_matrix(state).products)
            for (const auto& c : row.marketplaces)
                if (c.marketplace_id == kTrendyol) return c;
        return {};
    }
    //! The due times of the pending approval reads.
    std::string pending_reads() {
        return text(R"sql(
            SELECT coalesce(group_concat(next_run_at, ' '), '-') FROM (SELECT next_run_at FROM jobs
            WHERE job_type = 'read_trendyol_approvals' AND status = 'pending' ORDER BY id)
        )sql");
    }
    std::int64_t approval_requests() {
        std::int64_t n = 0;
        for (const RecordedRequest& request : fake.requests())
            if (request.path.find("/products/approved") != std::string::npos ||
                request.path.find("/products/unapproved") != std::string::npos)
                ++n;
        return n;
    }

    //! The stamp `offset` after the fixture's start.
    static std::string at(std::chrono::seconds offset) { return clock::format_rfc3339(kStart + offset); }

    std::shared_ptr<TrendyolBatches> batches;
    std::shared_ptr<TrendyolListing> listing;
};

TEST_F(ApprovalReads, ARejectionHoursAfterTheBatchReachesTheCardAndEndsTheReads) {
    listing->reviews["8690001"] = {.after = 5h,
                                   .reasons = std::vector<std::string>{"Ürün görselinde filigran var"}};
    send();
    EXPECT_EQ(cell().awaiting_approval, 1);
    EXPECT_EQ(pending_reads(), at(30s + 1h));

    // Hourly on its first day: four reads find it waiting, the fifth its rejection.
    for (int hour = 1; hour <= 4; ++hour) {
        advance(1h);
        const auto reads = run_due();
        ASSERT_EQ(reads.size(), 1u) << hour;
        EXPECT_EQ(cell().awaiting_approval, 1) << hour;
    }
    advance(1h);
    run_due();
    EXPECT_EQ(cell().awaiting_approval, 0);
    EXPECT_EQ(cell().rejection_reasons, R"(["Ürün görselinde filigran var"])");
    EXPECT_EQ(count_failed_publications(state).rejected_count, 1);
    // Decided: nothing more is asked.
    EXPECT_EQ(pending_reads(), "-");
    const auto asked = approval_requests();
    advance(24h);
    EXPECT_TRUE(run_due().empty());
    EXPECT_EQ(approval_requests(), asked);
}

TEST_F(ApprovalReads, AnApprovalOnTheThirdDayIsFoundBySixHourlyReads) {
    listing->reviews["8690001"] = {.after = 50h};
    send();
    // A day of hourly reads, then every six hours.
    for (int hour = 1; hour <= 24; ++hour) {
        advance(1h);
        run_due();
    }
    EXPECT_EQ(pending_reads(), at(30s + 24h + 6h));
    advance(5h);
    EXPECT_TRUE(run_due().empty());
    advance(1h);
    EXPECT_EQ(run_due().size(), 1u);
    EXPECT_EQ(cell().awaiting_approval, 1);
    for (int i = 0; i < 4 && cell().awaiting_approval == 1; ++i) {
        advance(6h);
        run_due();
    }
    EXPECT_EQ(cell().awaiting_approval, 0);
    EXPECT_EQ(cell().external_product_id, "5001");
    EXPECT_EQ(pending_reads(), "-");
}

TEST_F(ApprovalReads, AProductNeitherFilterListsIsNotListedAndAfterFourteenDaysUnanswered) {
    listing->reviews["8690001"] = {.after = 10000h, .never_listed = true};
    send();
    const MarketplacePublicationCell first = cell();
    ASSERT_TRUE(first.approval_not_listed_at.has_value());
    EXPECT_EQ(*first.approval_not_listed_at, at(30s));
    EXPECT_EQ(first.approval_unanswered_since, std::nullopt);

    // A closed laptop: no read is lost, none is repeated for the hours missed.
    advance(20h);
    EXPECT_EQ(run_due().size(), 1u);
    for (int i = 0; i < 80 && pending_reads() != "-"; ++i) {
        advance(6h);
        run_due();
    }
    EXPECT_EQ(pending_reads(), "-");
    const MarketplacePublicationCell last = cell();
    EXPECT_EQ(last.approval_unanswered_since, at(30s));
    EXPECT_EQ(last.approval_not_listed_at, at(30s));
    EXPECT_EQ(last.awaiting_approval, 1);
    // Read every six hours from the 20th hour on, the last read is the first at or past the
    // 14th day's end (336 h): at 338 h.
    EXPECT_EQ(text("SELECT approval_read_at FROM product_marketplace_syncs"), at(30s + 338h));
}

TEST_F(ApprovalReads, TheSellerAsksAgainForTheTickedOrEveryWaitingProduct) {
    listing->reviews["8690001"] = {.after = 3h};
    send();
    const auto account = text("SELECT id FROM marketplace_accounts WHERE marketplace_id = 1");
    const std::int64_t account_id = std::stoll(account);
    EXPECT_EQ(error_of([&] {
                  refresh_trendyol_approvals(
                      state, {.account_id = account_id, .product_ids = std::vector<std::int64_t>{}});
              }),
              "Onay durumu yenilenecek ürün seçilmedi.");
    EXPECT_EQ(error_of([&] {
                  refresh_trendyol_approvals(state, {.account_id = account_id,
                                                     .product_ids = std::vector<std::int64_t>{product + 50}});
              }),
              "Seçilen ürünlerin hiçbiri Trendyol onayı beklemiyor.");

    // Asked before the hour: read at once, still waiting, and read failures on the card.
    advance(10min);
    listing->unapproved_down = true;
    const JobRow job = refresh_trendyol_approvals(
        state, {.account_id = account_id, .product_ids = std::vector<std::int64_t>{product}});
    EXPECT_EQ(job.job_type, "read_trendyol_approvals");
    EXPECT_EQ(job.next_run_at, stamp());
    EXPECT_EQ(run_due().size(), 1u);
    ASSERT_TRUE(cell().approval_read_error.has_value());
    EXPECT_TRUE(cell().approval_read_error->starts_with("Trendyol onay durumu okunamadı: "));

    listing->unapproved_down = false;
    advance(3h);
    refresh_trendyol_approvals(state, {.account_id = account_id, .product_ids = std::nullopt});
    run_due();
    EXPECT_EQ(cell().awaiting_approval, 0);
    EXPECT_EQ(cell().approval_read_error, std::nullopt);
    EXPECT_EQ(error_of([&] {
                  refresh_trendyol_approvals(state, {.account_id = account_id, .product_ids = std::nullopt});
              }),
              "Trendyol onayı bekleyen ürün yok.");
}

TEST(ApprovalReadTimes, HourlyOnTheFirstDaySixHourlyAfterAndNeverPastTheFourteenth) {
    const clock::TimePoint since{std::chrono::hours(1000)};
    struct Case {
        std::optional<std::chrono::hours> read;
        std::optional<std::chrono::hours> next;
    };
    const Case cases[] = {{std::nullopt, 0h}, {0h, 1h},     {23h, 24h},           {24h, 30h},
                          {300h, 306h},       {333h, 336h}, {336h, std::nullopt}, {400h, std::nullopt}};
    for (const Case& c : cases) {
        const auto read = c.read ? std::optional(since + *c.read) : std::nullopt;
        const auto next = jobs::next_approval_read(since, read);
        ASSERT_EQ(next.has_value(), c.next.has_value()) << (c.read ? c.read->count() : -1);
        if (next) {
            EXPECT_EQ(*next, since + *c.next) << (c.read ? c.read->count() : -1);
        }
    }
}

}  // namespace
}  // namespace velmora::testing
