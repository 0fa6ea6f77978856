// `run_next_job` and `run_due_jobs` through the router on a moved clock: selection order,
// the claim, success, retries with back-off, final failures with their price/stock marks,
// an import job against a feed file, and the scheduled price/stock checks.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "commands/xml_sources/xml_sources.hpp"
#include "core/database/database.hpp"
#include "core/database/lease_check.hpp"
#include "core/jobs/job_runner.hpp"
#include "core/jobs/scheduled_checks.hpp"
#include "support/feed_server.hpp"
#include "support/xml_source_fixture.hpp"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Puts rows into the job queue, asks for a run and compares the returned run with what the tables
// hold afterwards. Runs start through the router commands, or by calling the runner directly where
// a test needs a given profile link or several threads. Time comes from one field of the fixture,
// so a due date is reached by moving that field, not by waiting. Unknown job types serve as cheap
// failing work, because their error text names the type. A working import needs its source first,
// then the feed on disk, then a job whose payload holds the source's id.
class JobRuns : public XmlSourceFixture {
protected:
    // The clock source is already in place while the base class sets up, but now_ still holds its
    // default value then. The test's own time starts only after the base call, so rows the tests
    // write carry the fixed date.
    void SetUp() override {
        XmlSourceFixture::SetUp();
        // Expected stamps are offsets from this fixed instant, so a test can demand an exact retry
        // time, such as 10:01:00 after a first failure at 10:00:00.
        clock::parse_rfc3339("2026-03-01T10:00:00+00:00", now_);
    }

    // Reads now_ at the moment of the call, so the same offset gives another stamp once a test has
    // moved the clock. Offsets may be negative, which is how the scheduled-check tests write past
    // check times.
    std::string stamp(std::chrono::seconds offset = {}) const { return clock::format_rfc3339(now_ + offset); }

    //! A job row as the enqueue operations write it; its id.
    std::int64_t job(const std::string& type, std::optional<std::string> payload = std::string("{}"),
                     std::int64_t priority = 50, std::optional<std::string> next_run_at = std::nullopt,
                     std::int64_t max_attempts = 3) {
        // One connection is held for both the insert and the id, because the last row id belongs
        // to the connection that did the insert.
        auto connection = state_->active_pool().acquire();
        // Without a next_run_at the job is due at the present moment. A payload of nullopt is
        // stored as NULL, which differs from the default empty object. created_at follows the
        // moved clock, so moving now_ between two calls gives the jobs different ages.
        connection.execute(
            "INSERT INTO jobs (job_type, status, priority, payload, next_run_at, max_attempts, created_at, "
            "updated_at) VALUES (?, 'pending', ?, ?, ?, ?, ?, ?)",
            type, priority, payload, next_run_at.value_or(stamp()), max_attempts, stamp(), stamp());
        return connection.last_insert_rowid();
    }

    // Reads the first column of the first row and ignores the rest. The two markers keep an empty
    // result apart from a NULL, and since joining with || turns NULL if one part is NULL, the
    // queries wrap optional columns in coalesce.
    std::string text(std::string_view query) {
        auto connection = state_->active_pool().acquire();
        auto stmt = connection.prepare(query);
        if (!stmt.step()) return "<no row>";
        return stmt.is_null(0) ? "<null>" : stmt.column_text(0);
    }

    // The inner select fixes the order by id before the rows are joined, one log per line as
    // level, message and context. A missing context is shown as '-', because a NULL part would
    // make the whole line NULL and group_concat would drop it. With no logs at all the result is
    // "<null>".
    std::string logs() {
        return text(
            "SELECT group_concat(level || '|' || message || '|' || coalesce(context, '-'), '\n') "
            "FROM (SELECT * FROM app_logs ORDER BY id)");
    }

    //! A mapped "file" source over feed.xml of the test folder; its id.
    std::int64_t file_source() {
        // The source is made through the command, so it passes the same path as one added by a
        // user. It stores only the path of feed.xml; the tests write the content afterwards with
        // write_feed.
        const json row = ok("create_xml_source", {{"request",
                                                   {{"supplier_id", supplier()},
                                                    {"name", "Dosya"},
                                                    {"source_type", "file"},
                                                    {"file_path", (folder_ / "feed.xml").string()},
                                                    {"product_node_path", "/Urunler/Urun"},
                                                    {"variant_mode", "single"}}}});
        json items = json::array();
        // Pairs of feed tag and target field. Each tag is appended to the product node path given
        // above, so UrunKodu is read from /Urunler/Urun/UrunKodu; changing that path means
        // changing both places.
        for (const auto& [tag, target] :
             std::vector<std::pair<std::string, std::string>>{{"UrunKodu", "external_product_code"},
                                                              {"UrunAdi", "name"},
                                                              {"Fiyat", "sale_price"},
                                                              {"Stok", "stock_quantity"}}) {
            items.push_back({{"source_field_path", "/Urunler/Urun/" + tag},
                             {"target_field", target},
                             {"transform_type", nullptr},
                             {"default_value", nullptr},
                             {"is_required", false}});
        }
        ok("save_field_mappings", {{"request", {{"xml_source_id", row["id"]}, {"mappings", items}}}});
        return row["id"].get<std::int64_t>();
    }
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the next job runs. Opening it truncates the file, so a second call replaces the earlier
    // feed.
    void write_feed(const std::string& xml) { std::ofstream(folder_ / "feed.xml", std::ios::binary) << xml; }

    // Declared before moved_, whose lambda reads it: members are destroyed in reverse order, so
    // the clock source goes away while this value still exists.
    clock::TimePoint now_{};
    // Captures the fixture and not a copy of the time, so a plain change of now_ takes effect at
    // the next clock read.
    clock::ScopedSource moved_{[this] { return now_; }};
};

TEST_F(JobRuns, NothingDueAnswersNullAndAStampEqualToNowIsDue) {
    EXPECT_EQ(ok("run_next_job"), nullptr);
    const std::int64_t later = job("bilinmeyen", "{}", 50, stamp(std::chrono::seconds(1)));
    EXPECT_EQ(ok("run_next_job"), nullptr);
    // The clock now equals next_run_at to the second, which pins the due test as "at or before
    // now" and not "before now".
    now_ += std::chrono::seconds(1);
    const json run = ok("run_next_job");
    EXPECT_EQ(run["job"]["id"], later);
    EXPECT_EQ(run["message"], "Desteklenmeyen job tipi: bilinmeyen");
}

TEST_F(JobRuns, DueJobsRunByPriorityThenAgeThenId) {
    // Oldest row and lowest id, yet expected last: a higher priority number runs later, and age
    // counts only between equal priorities.
    const std::int64_t slow = job("a", "{}", 70);
    now_ += std::chrono::seconds(1);
    const std::int64_t newer = job("b", "{}", 50);
    // Back to the first instant, so the next two jobs are older than "b" although their ids are
    // higher. They share one created_at, which leaves the id to decide between them.
    now_ -= std::chrono::seconds(1);
    const std::int64_t older = job("c", "{}", 50);
    const std::int64_t older_second = job("d", "{}", 50);
    // Moves past the latest next_run_at, otherwise "b" would not be due and the order would only
    // cover three jobs.
    now_ += std::chrono::seconds(2);
    std::vector<std::int64_t> order;
    // A failed job is put off by 60 seconds and the clock stands still here, so no job can come up
    // twice in these four calls.
    for (int i = 0; i < 4; ++i) order.push_back(ok("run_next_job")["job"]["id"].get<std::int64_t>());
    EXPECT_EQ(order, (std::vector<std::int64_t>{older, older_second, newer, slow}));
}

TEST_F(JobRuns, AFailingJobBacksOffTwiceThenFailsForGood) {
    const std::int64_t id = job("bilinmeyen");
    json run = ok("run_next_job");
    EXPECT_EQ(run["job"]["status"], "pending");
    EXPECT_EQ(run["job"]["attempt_count"], 1);
    EXPECT_EQ(run["job"]["error_message"], "Desteklenmeyen job tipi: bilinmeyen");
    EXPECT_EQ(run["job"]["next_run_at"], stamp(std::chrono::seconds(60)));
    // The claim has to be given up with the reschedule, or the waiting job would still look taken.
    EXPECT_EQ(run["job"]["locked_by"], nullptr);
    EXPECT_EQ(ok("run_next_job"), nullptr);  // not due before its retry time

    now_ += std::chrono::seconds(60);
    // The second wait is 120 seconds and counts from this run's time, not from when the job was
    // created.
    EXPECT_EQ(ok("run_next_job")["job"]["next_run_at"], stamp(std::chrono::seconds(120)));
    now_ += std::chrono::seconds(120);
    // This is the third attempt and the job allows three, so it ends as failed instead of being
    // put off for 240 seconds.
    run = ok("run_next_job");
    EXPECT_EQ(run["job"]["status"], "failed");
    EXPECT_EQ(run["job"]["attempt_count"], 3);
    // A finished job keeps no due time, and the call after this confirms that it is not picked up
    // again.
    EXPECT_EQ(run["job"]["next_run_at"], nullptr);
    EXPECT_EQ(ok("run_next_job"), nullptr);
    // One log per attempt: a rescheduled attempt is a warning with the status pending, and only
    // the last one is an error.
    EXPECT_EQ(logs(), fmt::format("warn|Job #{0} pending|Desteklenmeyen job tipi: bilinmeyen\n"
                                  "warn|Job #{0} pending|Desteklenmeyen job tipi: bilinmeyen\n"
                                  "error|Job #{0} failed|Desteklenmeyen job tipi: bilinmeyen",
                                  id));
}

// The delay is the base times two for each earlier attempt, cut at 1800 seconds. From 60 the sixth
// attempt would give 1920 and from 300 the fourth would give 2400, so both become 1800.
TEST(JobRetryDelay, DoublesFromItsBaseUpToTheBound) {
    const std::vector<std::int64_t> plain = {60, 120, 240, 480, 960, 1800, 1800};
    const std::vector<std::int64_t> limited = {300, 600, 1200, 1800, 1800};
    for (std::size_t i = 0; i < plain.size(); ++i)
        EXPECT_EQ(jobs::retry_delay_seconds(static_cast<std::int64_t>(i) + 1, false), plain[i]);
    for (std::size_t i = 0; i < limited.size(); ++i)
        EXPECT_EQ(jobs::retry_delay_seconds(static_cast<std::int64_t>(i) + 1, true), limited[i]);
    // With the largest attempt number a plain doubling would overflow, so the bound has to hold
    // before the arithmetic gets that far.
    EXPECT_EQ(jobs::retry_delay_seconds(std::numeric_limits<std::int64_t>::max(), true), 1800);
}

TEST_F(JobRuns, DigitsInAFailureTextAreNoRateLimitAndOneAttemptIsFinal) {
    // Only the marketplace's HTTP 429 is a rate limit: a text holding "429" waits as any failure.
    job("kota 429");
    // 60 seconds is the plain base; the rate-limit base would have given 300.
    EXPECT_EQ(ok("run_next_job")["job"]["next_run_at"], stamp(std::chrono::seconds(60)));
    // The first job now waits for its retry, so this one is the only job due. With a single
    // attempt allowed, its first failure is also its last.
    const std::int64_t once = job("tek", "{}", 10, std::nullopt, 1);
    const json run = ok("run_next_job");
    EXPECT_EQ(run["job"]["id"], once);
    EXPECT_EQ(run["job"]["status"], "failed");
    EXPECT_EQ(text("SELECT level FROM app_logs ORDER BY id DESC LIMIT 1"), "error");
}

TEST_F(JobRuns, AFinalPriceStockFailureMarksItsSyncRowChangesAndHistory) {
    // The rows name each other by the literal id 1, so this relies on fresh tables in which the
    // supplier, source, product and variant each get the first id.
    sql("INSERT INTO xml_sources (supplier_id, name, source_type, created_at, updated_at) "
        "VALUES (" +
        std::to_string(supplier()) +
        ", 'K', 'file', 't', 't');"
        "INSERT INTO products (supplier_id, xml_source_id, name, created_at, updated_at) VALUES (1, 1, "
        "'Kupa', 't', 't');"
        "INSERT INTO product_variants (product_id, sale_price, stock_quantity, created_at, updated_at) "
        "VALUES (1, 10, 1, 't', 't');");
    // Exists only to own the second change below. Its default priority of 50 keeps it behind the
    // price/stock job, which is queued with priority 1.
    const std::int64_t other = job("başka");
    // Three starting points: a queued change tied to no job, a queued change tied to the other
    // job, and a pending change that nobody has queued.
    sql(
        fmt::format("INSERT INTO product_changes (product_id, variant_id, change_type, old_value, new_value, "
                    "detected_at, "
                    "status, queued_job_id) VALUES "
                    "(1, 1, 'price', '{{}}', NULL, 't', 'queued', NULL),"
                    "(1, 1, 'stock', '{{}}', '{{\"stock_quantity\":3}}', 't', 'queued', {}),"
                    "(1, 1, 'price', '{{}}', NULL, 't', 'pending', NULL)",
                    other));
    const std::int64_t trendyol = count("SELECT id FROM marketplaces WHERE code = 'trendyol'");
    // A single attempt makes the first failure final, which is the case in which the sync row and
    // the changes are marked.
    const std::int64_t id =
        job("sync_price_stock", fmt::format(R"({{"product_id":1,"marketplace_id":{}}})", trendyol), 1,
            std::nullopt, 1);

    const json run = ok("run_next_job");
    // The handler's first gate: no readiness check was run for the product.
    const std::string error = "Önce ürün hazırlık kontrolü çalıştırılmalı.";
    EXPECT_EQ(run["message"], error);
    EXPECT_EQ(run["job"]["product_name"], "Kupa");
    EXPECT_EQ(run["job"]["marketplace_name"], "Trendyol");
    // No sync row was inserted above, so the failure mark has to create it. The publish status
    // stays NULL, because a price/stock failure says nothing about publishing.
    EXPECT_EQ(
        text("SELECT marketplace_code || '|' || last_price_stock_status || '|' || last_price_stock_message "
             "|| '|' || last_price_stock_synced_at || '|' || coalesce(last_publish_status, '-') "
             "FROM product_marketplace_syncs"),
        "trendyol|failed|" + error + "|" + stamp() + "|-");
    // Both queued changes of the product fail. The one without a job takes this job's id, the
    // other keeps its owner, and the pending one is left as it was.
    EXPECT_EQ(text("SELECT group_concat(status || ':' || coalesce(queued_job_id, '-'), ',') FROM "
                   "(SELECT * FROM product_changes ORDER BY id)"),
              fmt::format("failed:{},failed:{},pending:-", id, other));
    // The change had no new_value, so the marketplace result becomes the whole object.
    EXPECT_EQ(text("SELECT new_value FROM product_changes WHERE id = 1"),
              R"({"marketplace_result":{"marketplace":"trendyol","message":"Trendyol: )" + error +
                  R"(","status":"failed"}})");
    // Here new_value already held a stock figure, and the result is merged beside it instead of
    // replacing it.
    EXPECT_EQ(text("SELECT json_extract(new_value, '$.stock_quantity') FROM product_changes WHERE id = 2"),
              "3");
    // Only the change of this job (or of none) enters the history.
    EXPECT_EQ(
        text("SELECT group_concat(change_id || '|' || job_id || '|' || marketplace_id || '|' || event_type "
             "|| '|' || status || '|' || coalesce(batch_id, '-'), ',') FROM "
             "product_change_price_stock_history"),
        fmt::format("1|{}|{}|failed|failed|-", id, trendyol));
}

TEST_F(JobRuns, APublishJobWithoutPayloadLogsTheMissedSyncMark) {
    const std::int64_t id = job("publish_product", std::nullopt);
    ok("run_next_job");
    // The sync mark needs the product named in the payload. Its absence is logged first and does
    // not stop the ordinary retry handling, which writes the second line.
    EXPECT_EQ(logs(),
              fmt::format("warn|Job #{0} sync failure status kaydedilemedi|Publish job payload bulunamadi.\n"
                          "warn|Job #{0} pending|Publish job payload bulunamadi.",
                          id));
}

TEST_F(JobRuns, AnImportJobImportsTheFeedAndReportsItsFirstError) {
    const std::int64_t source = file_source();
    write_feed(product_feed(3));
    const std::int64_t first = job("import_xml", fmt::format(R"({{"source_id":{}}})", source));
    json run = ok("run_next_job");
    EXPECT_EQ(run["message"], "Import tamamlandi: 3 basarili, 0 hatali, batch #1");
    EXPECT_EQ(run["job"]["status"], "success");
    EXPECT_EQ(run["job"]["error_message"], nullptr);
    EXPECT_EQ(run["job"]["xml_source_name"], "Dosya");
    EXPECT_EQ(count("SELECT COUNT(*) FROM products WHERE xml_source_id = " + std::to_string(source)), 3);
    EXPECT_EQ(logs(),
              fmt::format("info|Job #{} success|Import tamamlandi: 3 basarili, 0 hatali, batch #1", first));

    // One good product and one whose name is a single blank and which has no code. The bad item is
    // counted as an error, but the job itself still ends in success.
    write_feed(std::string(kFeedHead) + product_elements(1) + "<Urun><UrunAdi> </UrunAdi></Urun></Urunler>");
    job("import_xml", fmt::format(R"({{"source_id":{}}})", source));
    run = ok("run_next_job");
    EXPECT_EQ(run["job"]["status"], "success");
    // Only the start of the text is fixed: the counts, the second batch number and the lead-in to
    // the first error. The wording of the item's own error is left open.
    EXPECT_TRUE(run["message"].get<std::string>().starts_with(
        "Import tamamlandi: 1 basarili, 1 hatali, batch #2 Ilk hata: "))
        << run["message"];
}

TEST_F(JobRuns, AnImportJobWritesIntoTheProfileItWasTakenFrom) {
    const std::int64_t source = file_source();
    write_feed(product_feed(2));
    job("import_xml", fmt::format(R"({{"source_id":{}}})", source));
    // The link is taken before the switch below and holds the pool of the first profile, so the
    // run does not have to ask which profile is active.
    const ActiveCatalogLink taken = state_->active_catalog_link();

    // The user activates another profile while the run is under way.
    const std::filesystem::path other = folder_ / "other.sqlite";
    state_->replace_active_profile(
        ActiveProfileRuntime{db::open_profile_database(other), other, "private", {}});
    const std::optional<JobRunResult> run = jobs::run_one_job(*state_, taken);

    // An assertion that ends the test, since the lines below read through the optional.
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->job.status, "success") << run->message;
    // The two products are in the profile the job came from, and the newly active one stays empty.
    EXPECT_EQ(taken.pool.query_int64("SELECT COUNT(*) FROM products"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM products"), 0);
}

TEST_F(JobRuns, ImportJobRefusalsBecomeTheJobsError) {
    const std::string guard =
        "Bu profil ana katalogdan ürün kullanıyor. Ürün, XML, marka, kategori ve seçenek ana verileri sadece "
        "ana "
        "katalog profilinde düzenlenebilir.";
    // The clock does not move in this loop. Each refused job waits 60 seconds for its retry, so
    // the next call finds only the job just added.
    for (const auto& [payload, expected] : std::vector<std::pair<std::optional<std::string>, std::string>>{
             {std::nullopt, "Import job payload bulunamadi."},
             {"[]", "invalid length 0, expected struct ImportJobPayload with 1 element at line 1 column 2"},
             {R"({"source_id":77})",
              "İstenen kayıt bulunamadı; silinmiş ya da başka bir profile ait olabilir. Listeyi yenileyip "
              "yeniden deneyin."}}) {
        job("import_xml", payload);
        EXPECT_EQ(ok("run_next_job")["message"], expected);
    }
    const std::int64_t source = file_source();
    write_feed(product_feed(1));
    // Same database and pool, but now described as a profile on the main catalogue. Only that
    // description changes, so the refusal comes from the profile's kind and not from its data.
    state_->replace_active_profile(
        ActiveProfileRuntime{state_->active_pool(), state_->active_database_path(), "main_catalog", 1});
    job("import_xml", fmt::format(R"({{"source_id":{}}})", source));
    EXPECT_EQ(ok("run_next_job")["message"], guard);
    EXPECT_EQ(count("SELECT COUNT(*) FROM products"), 0);
}

TEST_F(JobRuns, OverlappingRunsClaimEachJobOnce) {
    // One attempt per job means no job returns to the queue, so the total number of runs must
    // equal the number of jobs.
    for (int i = 0; i < 24; ++i) job("bilinmeyen", "{}", 50, std::nullopt, 1);
    const ActiveCatalogLink link = state_->active_catalog_link();
    std::atomic<int> runs{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        // Each worker runs until the runner returns an empty optional. The threads only read now_,
        // which nothing changes before they are joined.
        workers.emplace_back([&] {
            while (jobs::run_one_job(*state_, link)) ++runs;
        });
    }
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(runs.load(), 24);
    // An attempt count of one on all 24 rows shows that no job was claimed by two workers; the run
    // counter alone could not tell which job was repeated.
    EXPECT_EQ(count("SELECT COUNT(*) FROM jobs WHERE status = 'failed' AND attempt_count = 1"), 24);
    EXPECT_EQ(count("SELECT COUNT(*) FROM app_logs"), 24);
    // A claim on a job that is no longer pending takes nothing.
    EXPECT_FALSE(jobs::claim_job(link.pool, 1));
}

TEST_F(JobRuns, DueRunsAreCountedClampedAndSummarised) {
    EXPECT_EQ(
        ok("run_due_jobs"),
        json::parse(
            R"({"processed_count":0,"postponed_count":0,"stopped_early":false,"message":"Bekleyen job yok.","runs":[]})"));
    // The four calls below use up 5, 1, 1 and 25 jobs, 32 in total, so 40 keep each call from
    // running short. Single attempts also keep postponed jobs out of the message.
    for (int i = 0; i < 40; ++i) job("bilinmeyen", "{}", 50, std::nullopt, 1);
    // A null limit means the default of 5, values below one are raised to 1, and large ones are
    // cut to 25.
    for (const auto& [limit, expected] :
         std::vector<std::pair<json, int>>{{nullptr, 5}, {0, 1}, {-3, 1}, {1000, 25}}) {
        const json result = ok("run_due_jobs", {{"limit", limit}});
        EXPECT_EQ(result["processed_count"], expected) << limit;
        EXPECT_EQ(result["runs"].size(), static_cast<std::size_t>(expected));
        EXPECT_EQ(result["message"],
                  fmt::format("{} job çalıştırıldı. 0 XML kontrol job'u planlandı.", expected));
    }
    // A limit that is not a number is refused as an error and does not fall back to the default.
    EXPECT_EQ(error("run_due_jobs", {{"limit", "beş"}}).empty(), false);
}

TEST_F(JobRuns, ARunCountsThePostponedJobsApartFromThoseItRan) {
    // An unknown type fails its attempt: with attempts left it goes back to waiting.
    job("bilinmeyen", "{}", 10, std::nullopt, 3);
    job("bilinmeyen", "{}", 20, std::nullopt, 1);
    job("bilinmeyen", "{}", 30, std::nullopt, 2);
    const json result = ok("run_due_jobs", {{"limit", 10}});
    // The processed count includes the postponed jobs: three were taken and two of them wait
    // again. The message splits the same three into one run and two postponed.
    EXPECT_EQ(result["processed_count"], 3);
    EXPECT_EQ(result["postponed_count"], 2);
    EXPECT_EQ(
        result["message"],
        "1 job çalıştırıldı, 2 job ertelendi (tekrar deneme veya bekleme). 0 XML kontrol job'u planlandı.");
}

TEST_F(JobRuns, AFailureTextHolding429DoesNotStopTheSeries) {
    // A rate limit is the marketplace's HTTP 429 (account_hold_test), never digits in a text.
    job("a", "{}", 10);
    // The middle priority puts this job between two others, so a series that stopped at it would
    // leave "c" unprocessed.
    job("kota 429", "{}", 20);
    job("c", "{}", 30);
    const json result = ok("run_due_jobs", {{"limit", 10}});
    EXPECT_EQ(result["processed_count"], 3);
    EXPECT_EQ(result["stopped_early"], false);
    EXPECT_EQ(result["runs"][1]["message"], "Desteklenmeyen job tipi: kota 429");
}

TEST_F(JobRuns, OnlyAFailedRunCanReportARateLimit) {
    const std::int64_t source = file_source();
    // 429 products put that number into the success message, where a search of the text for a rate
    // limit would find it.
    write_feed(product_feed(429));
    job("import_xml", fmt::format(R"({{"source_id":{}}})", source), 10);
    job("b", "{}", 20);
    job("c", "{}", 30);
    const json result = ok("run_due_jobs", {{"limit", 10}});
    EXPECT_EQ(result["runs"][0]["message"], "Import tamamlandi: 429 basarili, 0 hatali, batch #1");
    EXPECT_EQ(result["processed_count"], 3);
    EXPECT_EQ(result["stopped_early"], false);
}

// The trigger below counts down in the same statement it makes fail. RAISE(FAIL) keeps the changes
// already made, so the countdown survives; an abort would undo it and the fault would not run out.
// It watches only the step from running to success or failed, so putting a job back to pending
// still works.
TEST_F(JobRuns, ACompletionWriteIsRetriedAndNeverLeavesTheJobRunning) {
    // The completion update of a run fails `remaining` times, as on a busy or full disk.
    sql(R"sql(
        CREATE TABLE completion_faults (remaining INTEGER NOT NULL);
        INSERT INTO completion_faults VALUES (0);
        CREATE TRIGGER completion_fault BEFORE UPDATE OF status ON jobs
        WHEN OLD.status = 'running' AND NEW.status IN ('success', 'failed')
             AND (SELECT remaining FROM completion_faults) > 0
        BEGIN
            UPDATE completion_faults SET remaining = remaining - 1;
            SELECT RAISE(FAIL, 'disk I/O error');
        END;
    )sql");
    const auto run_with_faults = [&](int faults) {
        sql(fmt::format("UPDATE completion_faults SET remaining = {}", faults));
        return ok("run_next_job");
    };

    // One failed write: the retry records the final failure as usual.
    const std::int64_t once = job("bilinmeyen", "{}", 50, std::nullopt, 1);
    json run = run_with_faults(1);
    EXPECT_EQ(run["job"]["id"], once);
    EXPECT_EQ(run["job"]["status"], "failed");
    EXPECT_EQ(run["job"]["error_message"], "Desteklenmeyen job tipi: bilinmeyen");
    // The counter reached zero, so the first write did hit the fault and the recorded failure came
    // from a later try.
    EXPECT_EQ(count("SELECT remaining FROM completion_faults"), 0);

    // The write keeps failing: the job goes back to the queue with its attempt counted.
    const std::int64_t stuck = job("bilinmeyen", "{}", 50, std::nullopt, 1);
    // 1000 is meant to outlast the retries, so the runner has to fall back to putting the job in
    // the queue again.
    run = run_with_faults(1000);
    EXPECT_EQ(run["job"]["id"], stuck);
    EXPECT_EQ(run["message"], "Desteklenmeyen job tipi: bilinmeyen");
    // Pending although the job allows one attempt and has used it: that attempt's result could not
    // be stored, so it may not end the job.
    EXPECT_EQ(run["job"]["status"], "pending");
    EXPECT_EQ(run["job"]["attempt_count"], 1);
    EXPECT_EQ(run["job"]["locked_by"], nullptr);
    EXPECT_EQ(run["job"]["next_run_at"], stamp(std::chrono::seconds(60)));
    // The row carries the reason the result was not saved, while the returned message keeps the
    // job's own error.
    const std::string kept = run["job"]["error_message"].get<std::string>();
    EXPECT_TRUE(kept.starts_with("Job sonucu kaydedilemedi (") &&
                kept.find("disk I/O error") != std::string::npos)
        << kept;
    EXPECT_EQ(text("SELECT level || '|' || message || '|' || context FROM app_logs ORDER BY id DESC LIMIT 1"),
              fmt::format("warn|Job #{} pending|{}", stuck, kept));

    // Taken again once due, it ends like any run.
    now_ += std::chrono::seconds(60);
    run = run_with_faults(0);
    EXPECT_EQ(run["job"]["id"], stuck);
    EXPECT_EQ(run["job"]["status"], "failed");
    // The lost attempt stays counted, so the total ends at two, above the allowed one, and the job
    // now fails for good.
    EXPECT_EQ(run["job"]["attempt_count"], 2);
}

TEST_F(JobRuns, AJobDeletedDuringItsRunEndsAndTheSeriesGoesOn) {
    const std::int64_t source = file_source();
    write_feed(product_feed(2));
    const std::int64_t gone = job("import_xml", fmt::format(R"({{"source_id":{}}})", source), 10);
    job("b", "{}", 20);
    job("c", "{}", 30);
    // The queue is cleared while the import writes its items.
    sql(R"sql(
        CREATE TRIGGER clear_queue AFTER INSERT ON raw_import_items
        BEGIN
            DELETE FROM jobs WHERE status = 'running';
        END;
    )sql");

    // The trigger removes the import's own row at its first item. The other two jobs are still
    // pending then, so the delete does not touch them.
    const json result = ok("run_due_jobs", {{"limit", 10}});
    ASSERT_EQ(result["processed_count"], 3);
    // The run still reports the job it claimed, although the row can no longer be read back.
    EXPECT_EQ(result["runs"][0]["job"]["id"], gone);
    EXPECT_EQ(result["runs"][0]["message"], "Import tamamlandi: 2 basarili, 0 hatali, batch #1");
    EXPECT_EQ(result["runs"][1]["message"], "Desteklenmeyen job tipi: b");
    EXPECT_EQ(result["runs"][2]["message"], "Desteklenmeyen job tipi: c");
    EXPECT_EQ(count("SELECT COUNT(*) FROM jobs"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM products"), 2);
    // The result has no row to go to, so this warning is where the outcome of the deleted job is
    // kept.
    EXPECT_EQ(text("SELECT level || '|' || message || '|' || context FROM app_logs ORDER BY id LIMIT 1"),
              fmt::format("warn|Job #{} çalışırken silindi|Import tamamlandi: 2 basarili, 0 hatali, batch #1",
                          gone));
}

TEST_F(JobRuns, ADueSourceIsQueuedAndRunInTheSameCall) {
    const std::int64_t source = file_source();
    write_feed(product_feed(2));
    sql("UPDATE xml_sources SET price_stock_check_enabled = 1");
    // The limit of one is enough because the due sources are queued before jobs are picked, so the
    // new job runs in this very call.
    const json result = ok("run_due_jobs", {{"limit", 1}});
    EXPECT_EQ(result["message"], "1 job çalıştırıldı. 1 XML kontrol job'u planlandı.");
    EXPECT_EQ(result["runs"][0]["job"]["priority"], 60);
    EXPECT_EQ(result["runs"][0]["job"]["payload"], fmt::format(R"({{"source_id":{}}})", source));
    EXPECT_EQ(result["runs"][0]["job"]["related_entity_type"], "xml_source");
    EXPECT_EQ(result["runs"][0]["message"], "Import tamamlandi: 2 basarili, 0 hatali, batch #1");
    // Both stamps are set when the check is queued, which is what stops the next call from
    // queueing the source again.
    EXPECT_EQ(text("SELECT last_price_stock_checked_at || '|' || updated_at FROM xml_sources"),
              stamp() + "|" + stamp());
    // Checked just now: the next call queues nothing.
    EXPECT_EQ(ok("run_due_jobs")["message"], "Bekleyen job yok.");
    // A profile on the main catalogue gets no scheduled checks.
    now_ += std::chrono::hours(5);
    // Five hours on, the source would be worth another look, but the profile's kind keeps the
    // scheduler from queueing it.
    state_->replace_active_profile(
        ActiveProfileRuntime{state_->active_pool(), state_->active_database_path(), "main_catalog", 1});
    EXPECT_EQ(ok("run_due_jobs")["message"], "Bekleyen job yok.");
}

TEST_F(JobRuns, ScheduledChecksFollowTheirDueRules) {
    const db::NestedLeasesAllowed several;  // seeds on a held connection, queues through the pool
    struct Case {
        const char* name;
        std::int64_t interval;
        std::optional<std::string> last_checked;
        bool due;
        const char* type = "url";
        int active = 1;
    };
    // Now is 10:00 UTC and intervals below 15 minutes count as 15. 11:30+03:00 is 08:30 UTC, 90
    // minutes back, so an interval of 60 is over; 08:30-01:00 is 09:30 UTC, only 30 minutes back.
    // A stamp that cannot be read, such as one without an offset, with an empty fraction or on 29
    // February 2026, counts as never checked and is due, though read loosely it would lie too
    // close.
    const std::vector<Case> cases = {
        {"never checked", 240, std::nullopt, true},
        {"interval below the floor", 5, stamp(-std::chrono::minutes(10)), false},
        {"exactly the floor", 5, stamp(-std::chrono::minutes(15)), true},
        {"a minute early", 240, stamp(-std::chrono::minutes(239)), false},
        {"another offset", 60, "2026-03-01T11:30:00+03:00", true},
        {"in the future", 15, stamp(std::chrono::minutes(5)), false},
        {"without seconds", 240, "2026-03-01T09:59+00:00", true},
        {"without offset", 240, "2026-03-01T09:59:00", true},
        {"lower-case letters", 240, "2026-03-01t09:00:00z", false},
        {"a nanosecond early", 15, "2026-03-01T09:45:00.000000001+00:00", false},
        {"a zero fraction", 15, "2026-03-01T09:45:00.000+00:00", true},
        {"an empty fraction", 240, "2026-03-01T09:59:00.+00:00", true},
        {"a negative offset", 60, "2026-03-01T08:30:00-01:00", false},
        {"a leap second", 15, "2026-03-01T09:44:60+00:00", true},
        {"a day that does not exist", 240, "2026-02-29T09:59:00+00:00", true},
        {"hour 24", 240, "2026-03-01T24:00:00+00:00", true},
        {"inactive", 15, std::nullopt, false, "url", 0},
        {"manual", 15, std::nullopt, false, "manual"},
    };
    const std::int64_t supplier_id = supplier();
    for (const Case& c : cases) {
        // Leaves one source and at most one job per case, so the queries below need no filter.
        sql("DELETE FROM jobs; DELETE FROM xml_sources;");
        auto connection = state_->active_pool().acquire();
        connection.execute(
            "INSERT INTO xml_sources (supplier_id, name, source_type, is_active, price_stock_check_enabled, "
            "price_stock_check_interval_minutes, last_price_stock_checked_at, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, 1, ?, ?, 't', 't')",
            supplier_id, c.name, c.type, c.active, c.interval, c.last_checked);
        const std::int64_t id = connection.last_insert_rowid();
        EXPECT_EQ(jobs::queue_due_price_stock_checks(state_->active_pool(), now_, 5), c.due ? 1u : 0u)
            << c.name;
        // A due source is stamped with the present time; one that is not due must keep its stamp
        // letter for letter, even if it is unreadable.
        EXPECT_EQ(text("SELECT last_price_stock_checked_at FROM xml_sources"),
                  c.due ? stamp() : c.last_checked.value_or("<null>"))
            << c.name;
        if (c.due) {
            EXPECT_EQ(
                text(
                    "SELECT job_type || '|' || priority || '|' || payload || '|' || related_entity_id || '|' "
                    "|| next_run_at FROM jobs"),
                fmt::format("import_xml|60|{{\"source_id\":{}}}|{}|{}", id, id, stamp()))
                << c.name;
        }
    }
}

TEST_F(JobRuns, AnOpenImportHoldsTheCheckAndOnlyTheOldestAreExamined) {
    const std::int64_t supplier_id = supplier();
    // Gives sources 1, 2 and 3 stamps of 600, 599 and 30 minutes ago, so the id order is also the
    // order of age.
    for (int i = 0; i < 3; ++i)
        sql(fmt::format(
            "INSERT INTO xml_sources (supplier_id, name, source_type, price_stock_check_enabled, "
            "last_price_stock_checked_at, created_at, updated_at) VALUES ({}, 'S{}', 'file', 1, '{}', "
            "'t', 't')",
            supplier_id, i, stamp(-std::chrono::minutes(i == 2 ? 30 : 600 - i))));
    sql("INSERT INTO jobs (job_type, status, priority, related_entity_type, related_entity_id, created_at, "
        "updated_at) VALUES ('import_xml', 'running', 50, 'xml_source', 1, 't', 't')");
    // The two oldest are examined: source 1 has an open import, source 2 is queued; the
    // third (newest stamp) is not looked at.
    EXPECT_EQ(jobs::queue_due_price_stock_checks(state_->active_pool(), now_, 2), 1u);
    EXPECT_EQ(text("SELECT group_concat(related_entity_id) FROM jobs WHERE priority = 60"), "2");
    // The held source keeps its old stamp. Had it been stamped, it would have to wait a full
    // interval after its import ended.
    EXPECT_EQ(text("SELECT last_price_stock_checked_at FROM xml_sources WHERE id = 1"),
              stamp(-std::chrono::minutes(600)));
    sql("UPDATE jobs SET status = 'success' WHERE related_entity_id = 1");
    // With the import closed, source 1 is taken at once, while source 2 was stamped a moment ago.
    EXPECT_EQ(jobs::queue_due_price_stock_checks(state_->active_pool(), now_, 2), 1u);
    EXPECT_EQ(text("SELECT group_concat(related_entity_id) FROM jobs WHERE priority = 60"), "2,1");
}

TEST_F(JobRuns, ADueSourceBehindManyCheckedSourcesIsQueued) {
    const db::NestedLeasesAllowed several;  // seeds on a held connection, queues through the pool
    const std::int64_t supplier_id = supplier();
    auto connection = state_->active_pool().acquire();
    const auto add = [&](const std::string& name, std::int64_t interval, std::chrono::minutes ago) {
        connection.execute(
            R"sql(INSERT INTO xml_sources (supplier_id, name, source_type, price_stock_check_enabled,
                price_stock_check_interval_minutes, last_price_stock_checked_at, created_at, updated_at)
              VALUES (?, ?, 'url', 1, ?, ?, 't', 't'))sql",
            supplier_id, name, interval, stamp(-ago));
        return connection.last_insert_rowid();
    };
    // These 55 were checked 60 to 114 minutes ago with a daily interval: older stamps than the due
    // source has, but none of them due.
    for (int i = 0; i < 55; ++i) add(fmt::format("Günlük {}", i), 1440, std::chrono::minutes(60 + i));
    // Due, since 20 minutes exceed its 15, although it has the newest stamp of all.
    const std::int64_t quarter = add("Çeyrek", 15, std::chrono::minutes(20));
    // A source with an open import is passed over without taking a place.
    const std::int64_t busy = add("Açık", 15, std::chrono::minutes(600));
    connection.execute(
        R"sql(INSERT INTO jobs (job_type, status, priority, related_entity_type, related_entity_id, created_at,
            updated_at) VALUES ('import_xml', 'pending', 50, 'xml_source', ?, 't', 't'))sql",
        busy);

    // With room for one, the choice must be made among sources that are due and free. Cutting the
    // list by age first would pick a daily source or the busy one and queue nothing.
    EXPECT_EQ(jobs::queue_due_price_stock_checks(state_->active_pool(), now_, 1), 1u);
    EXPECT_EQ(text("SELECT group_concat(related_entity_id) FROM jobs WHERE priority = 60"),
              std::to_string(quarter));
}

}  // namespace
}  // namespace velmora::testing
