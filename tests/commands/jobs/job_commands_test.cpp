// The job commands the user starts by hand, through the router on a real profile
// database: queueing an import, the list with its names, order and limit, clearing
// around running jobs, and the manual retry with its refusals and log line.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/database/lease_check.hpp"
#include "support/product_session.hpp"

namespace velmora {
namespace {

// Calls the job commands through the router and checks both their answers and the rows they leave
// in the jobs table. Rows in states that no command here produces, such as running or failed, are
// inserted directly by a helper, with a chosen creation time where order matters. Queueing,
// listing, counting, clearing and retrying are each tested on their own. The retry test also reads
// the application log, because a successful retry writes one line there and a refused one writes
// none.
class JobCommandsTest : public testing::ProductSession {
protected:
    //! A job row written as the runner would leave it.
    std::int64_t job(const std::string& type, const std::string& status, const std::string& payload,
                     const std::string& created_at = "2026-03-01T10:00:00+00:00") {
        // Only a failed job gets 3 used attempts and an error text; other statuses get 0 and NULL.
        // The creation time also fills updated_at.
        active_.execute(
            R"sql(
                INSERT INTO jobs (job_type, status, priority, payload, attempt_count, error_message,
                created_at, updated_at) VALUES (?, ?, 70, ?, ?, ?, ?, ?)
            )sql",
            type, status, payload, status == "failed" ? 3 : 0,
            status == "failed" ? std::optional<std::string>("HTTP 500") : std::nullopt, created_at,
            created_at);
        // The newest row has the highest id, so this is the job just inserted, as long as nothing
        // else adds jobs in between.
        return active_.query_int64(R"sql(SELECT MAX(id) FROM jobs)sql");
    }
    // The condition is pasted into the SQL as it stands, so pass fixed text only; 1 = 1 counts the
    // whole table.
    std::int64_t count(const std::string& where) {
        return active_.query_int64("SELECT COUNT(*) FROM jobs WHERE " + where);
    }
};

TEST_F(JobCommandsTest, EnqueueImportQueuesADueImportJobEachTime) {
    const std::int64_t source = seed().source("Tedarikçi", "Keten XML");
    const auto first = ok("enqueue_import_xml_source", {{"sourceId", source}});
    EXPECT_EQ(first["job_type"], "import_xml");
    EXPECT_EQ(first["status"], "pending");
    EXPECT_EQ(first["priority"], 50);
    EXPECT_EQ(first["payload"], fmt::format(R"({{"source_id":{}}})", source));
    EXPECT_EQ(first["related_entity_type"], "xml_source");
    EXPECT_EQ(first["related_entity_id"], source);
    EXPECT_EQ(first["attempt_count"], 0);
    EXPECT_EQ(first["max_attempts"], 3);
    // Equal times mean that the job is due as soon as it is queued, with no delay.
    EXPECT_EQ(first["next_run_at"], first["created_at"]);
    EXPECT_EQ(first["updated_at"], first["created_at"]);
    EXPECT_EQ(first["xml_source_name"], "Keten XML");
    EXPECT_TRUE(first["product_name"].is_null());

    // A second one for the same source; a source that does not exist queues nothing.
    const auto second = ok("enqueue_import_xml_source", {{"sourceId", source}});
    EXPECT_GT(second["id"].get<std::int64_t>(), first["id"].get<std::int64_t>());
    for (const std::int64_t unknown : {std::int64_t{999999}, std::int64_t{-1}, std::int64_t{0}})
        EXPECT_EQ(error("enqueue_import_xml_source", {{"sourceId", unknown}}),
                  fmt::format("XML kaynağı bulunamadı: #{}", unknown));
    EXPECT_EQ(count("job_type = 'import_xml'"), 2);

    // A number written as a string is not converted: the arguments are refused before any source
    // is looked up.
    EXPECT_EQ(
        error("enqueue_import_xml_source", {{"sourceId", "1"}}),
        "`enqueue_import_xml_source` komutunun bilgileri geçersiz: `sourceId` alanı bir tam sayı olmalı, "
        "metin geldi.");
    // The pool and the path stay the same and only the kind of profile changes, so the source
    // still exists and the refusal can only come from the kind.
    state_->replace_active_profile(
        ActiveProfileRuntime{state_->active_pool(), state_->active_database_path(), "main_catalog", 1});
    // Finding the text at position 0 means that the message starts with it; the rest of the
    // wording is left open.
    EXPECT_EQ(error("enqueue_import_xml_source", {{"sourceId", source}}).rfind("Bu profil ana katalogdan", 0),
              0u);
    EXPECT_EQ(count("job_type = 'import_xml'"), 2);
}

TEST_F(JobCommandsTest, ListJoinsTheNamesThroughThePayload) {
    EXPECT_EQ(ok("list_jobs"), nlohmann::json::array());
    const std::int64_t source = seed().source("Tedarikçi", "Keten XML");
    const std::int64_t product = seed().product(source, "Keten Gömlek");
    // The four jobs are inserted from newest to oldest, at seconds 05, 04, 03 and 02, so their ids
    // rise while their times fall. The order expected below therefore proves sorting by time;
    // sorting by id would reverse it.
    const auto check =
        job("check_marketplace_batch", "pending",
            fmt::format(R"({{"product_id":{},"marketplace_id":1,"operation":"sync_price_stock",)"
                        R"("batch_request_id":"b-1","check_count":1}})",
                        product),
            "2026-03-01T10:00:05+00:00");
    const auto import = job("import_xml", "pending", fmt::format(R"({{"source_id":{}}})", source),
                            "2026-03-01T10:00:04+00:00");
    // This payload names no product, marketplace or source. The job must still be listed, with all
    // three names null, and not dropped by the joins.
    const auto workflow = job("import_orders", "pending", R"({"limit":25})", "2026-03-01T10:00:03+00:00");
    const auto unknown = job("publish_product", "pending",
                             fmt::format(R"({{"product_id":"{}","marketplace_id":99}})", product),
                             "2026-03-01T10:00:02+00:00");

    const auto rows = ok("list_jobs");
    ASSERT_EQ(ids(rows), (std::vector<std::int64_t>{check, import, workflow, unknown}));
    EXPECT_EQ(rows[0]["product_name"], "Keten Gömlek");
    EXPECT_EQ(rows[0]["marketplace_name"], "Trendyol");
    EXPECT_TRUE(rows[0]["xml_source_name"].is_null());
    EXPECT_TRUE(rows[1]["product_name"].is_null());
    EXPECT_EQ(rows[1]["xml_source_name"], "Keten XML");
    for (const char* name : {"product_name", "marketplace_name", "xml_source_name"}) {
        EXPECT_TRUE(rows[2][name].is_null()) << name;
    }
    // A product id written as a string of digits still finds its name; marketplace 99 none.
    EXPECT_EQ(rows[3]["product_name"], "Keten Gömlek");
    EXPECT_TRUE(rows[3]["marketplace_name"].is_null());
}

TEST_F(JobCommandsTest, ListAnswersTheHundredNewestHigherIdFirstOnATie) {
    // Integer division puts three jobs in each minute: i from 0 to 2 gives minute 00, and i from
    // 147 to 149 gives minute 49.
    for (int i = 0; i < 150; ++i) {
        job("import_orders", "pending", R"({"limit":1})", fmt::format("2026-03-01T10:{:02}:00+00:00", i / 3));
    }
    const auto rows = ok("list_jobs");
    ASSERT_EQ(rows.size(), 100u);
    // Three jobs share each minute; the newest minute (49) holds ids 148..150.
    EXPECT_EQ(rows[0]["id"], 150);
    EXPECT_EQ(rows[1]["id"], 149);
    EXPECT_EQ(rows[2]["id"], 148);
    // Counting down from 150, the hundredth row is 51. Ids 49, 50 and 51 share minute 16, so the
    // limit cuts through a tie and must keep the highest id of the three.
    EXPECT_EQ(rows[99]["id"], 51);
}

TEST_F(JobCommandsTest, CountsCoverTheWholeQueueBeyondTheListedHundred) {
    EXPECT_EQ(ok("count_jobs"),
              (nlohmann::json{{"total", 0}, {"pending", 0}, {"running", 0}, {"success", 0}, {"failed", 0}}));
    // With the three jobs below this makes 133, which is 33 more than the list shows, so counts
    // taken from the listed rows would be wrong.
    for (int i = 0; i < 130; ++i) job("import_orders", "success", R"({"limit":1})");
    job("import_orders", "failed", R"({"limit":1})");
    job("import_orders", "failed", R"({"limit":1})");
    job("import_orders", "running", R"({"limit":1})");
    ASSERT_EQ(ok("list_jobs").size(), 100u);
    EXPECT_EQ(
        ok("count_jobs"),
        (nlohmann::json{{"total", 133}, {"pending", 0}, {"running", 1}, {"success", 130}, {"failed", 2}}));
}

TEST_F(JobCommandsTest, ClearKeepsRunningJobs) {
    EXPECT_EQ(ok("clear_jobs"), (nlohmann::json{{"deleted_count", 0}}));
    // Seven jobs, two of them running: the other five go, whatever their status.
    for (const char* status : {"running", "running", "pending", "pending", "success", "failed", "failed"}) {
        job("import_orders", status, R"({"limit":1})");
    }
    EXPECT_EQ(ok("clear_jobs"), (nlohmann::json{{"deleted_count", 5}}));
    EXPECT_EQ(count("1 = 1"), 2);
    EXPECT_EQ(count("status = 'running'"), 2);
    // Clearing leaves no log line, unlike the manual retry.
    EXPECT_EQ(active_.query_int64(R"sql(SELECT COUNT(*) FROM app_logs)sql"), 0);
}

TEST_F(JobCommandsTest, RetryPutsOnlyAFailedJobBackWithFreshAttempts) {
    const db::NestedLeasesAllowed several;  // reads the log on a held connection while it adds jobs
    const std::int64_t failed = job("sync_price_stock", "failed", R"({"product_id":1,"marketplace_id":1})");
    // The helper leaves the lock columns unset. Filling them here gives the null checks below
    // something to prove: the retry itself must clear the lock.
    active_.execute(R"sql(UPDATE jobs SET locked_at = 'x', locked_by = 'local-worker' WHERE id = ?)sql",
                    failed);

    const auto row = ok("retry_failed_job", {{"jobId", failed}});
    EXPECT_EQ(row["id"], failed);
    EXPECT_EQ(row["status"], "pending");
    EXPECT_EQ(row["attempt_count"], 0);
    // Priority and payload are what the job was created with; the retry resets its progress, not
    // its content.
    EXPECT_EQ(row["priority"], 70);
    EXPECT_EQ(row["payload"], R"({"product_id":1,"marketplace_id":1})");
    // Due from the moment of the retry, not from the time the job was created.
    EXPECT_EQ(row["next_run_at"], row["updated_at"]);
    EXPECT_TRUE(row["error_message"].is_null());
    EXPECT_TRUE(row["locked_at"].is_null());
    EXPECT_TRUE(row["locked_by"].is_null());

    db::Connection connection = active_.acquire();
    db::Statement log = connection.prepare(R"sql(SELECT level, source, message, context FROM app_logs)sql");
    ASSERT_TRUE(log.step());
    EXPECT_EQ(log.column_text(0), "info");
    EXPECT_EQ(log.column_text(1), "job_runner");
    EXPECT_EQ(log.column_text(2), fmt::format("Job #{} manuel tekrar deneme için kuyruğa alındı", failed));
    EXPECT_TRUE(log.is_null(3));
    // A second step without a row shows that the retry wrote exactly one log line.
    EXPECT_FALSE(log.step());

    // The second retry, and every other status, are refused without a write.
    const std::string refusal = "Yalnızca hatalı job kayıtları tekrar denenebilir.";
    // The first retry has made this job pending, so this call also covers the refusal of a pending
    // job.
    EXPECT_EQ(error("retry_failed_job", {{"jobId", failed}}), refusal);
    for (const char* status : {"running", "success"}) {
        EXPECT_EQ(error("retry_failed_job", {{"jobId", job("import_orders", status, "{}")}}), refusal);
    }
    EXPECT_EQ(error("retry_failed_job", {{"jobId", 999}}), "Job bulunamadı.");
    // Still the one line from the successful retry, so none of the refusals above was logged.
    EXPECT_EQ(active_.query_int64(R"sql(SELECT COUNT(*) FROM app_logs)sql"), 1);
    EXPECT_EQ(error("retry_failed_job"),
              "`retry_failed_job` komutunun bilgileri geçersiz: `jobId` bilgisi eksik.");
}

}  // namespace
}  // namespace velmora
