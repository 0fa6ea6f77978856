// Payload records read from stored texts, and the job row with its looked-up names.

#include "core/jobs/job_table.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/database/lease_check.hpp"
#include "records/json_writer.hpp"
#include "records/requests/job_payloads.hpp"
#include "support/import_fixture.hpp"

namespace velmora::testing {
namespace {

// Gives the refusal's text so a test can compare it whole, position included. Only Error is
// caught; an exception of another type escapes and fails the test.
template <typename T>
std::string read_error(const std::string& text) {
    try {
        read_record_from_text<T>(text);
    } catch (const Error& error) {
        return error.what();
    }
    // Stands for a text that was accepted. It matches no refusal message, so a text read by
    // mistake fails the comparison instead of passing as an empty error.
    return "<read>";
}

// The texts are compared byte for byte, so reordering a record's fields or adding whitespace to
// the writer breaks these expectations.
TEST(JobPayloads, WriteCompactInFieldOrder) {
    EXPECT_EQ(write_json(ImportJobPayload{7}), R"({"source_id":7})");
    EXPECT_EQ(write_json(SyncPriceStockJobPayload{3, 2, true, std::string("stock_only")}),
              R"({"product_id":3,"marketplace_id":2,"force_stock_zero":true,"scope":"stock_only"})");
    EXPECT_EQ(
        write_json(CheckMarketplaceBatchJobPayload{1, 2, "sync_price_stock", "b-9", 1}),
        R"({"product_id":1,"marketplace_id":2,"operation":"sync_price_stock","batch_request_id":"b-9","check_count":1})");
}

TEST(JobPayloads, ReadDefaultsArraysAndAlphabeticalImportTexts) {
    const auto minimal =
        read_record_from_text<SyncPriceStockJobPayload>(R"({"product_id":4,"marketplace_id":1})");
    EXPECT_FALSE(minimal.force_stock_zero.get());
    EXPECT_EQ(minimal.scope.get(), "price_stock");
    // Keys are matched by name, so their order in the stored text does not matter.
    const auto alphabetical = read_record_from_text<SyncPriceStockJobPayload>(
        R"({"force_stock_zero":true,"marketplace_id":1,"product_id":4})");
    EXPECT_TRUE(alphabetical.force_stock_zero.get());
    // An array fills the fields by position, and spaces around it are allowed.
    EXPECT_EQ(read_record_from_text<ImportJobPayload>(" [5] ").source_id, 5);
    // An unknown key is skipped along with its whole value, here a nested array.
    EXPECT_EQ(read_record_from_text<ImportJobPayload>(R"({"extra":[1,2],"source_id":9})").source_id, 9);
    // Three elements for four fields: 4 is the product, 1 the marketplace, false the flag, and the
    // missing scope is no error because it has a default.
    EXPECT_EQ(read_record_from_text<SyncPriceStockJobPayload>("[4,1,false]").marketplace_id, 1);
}

TEST(JobPayloads, RefusalsCarryTheirPosition) {
    // Columns count from 1, so column 2 is the closing bracket, where the missing element is
    // noticed.
    EXPECT_EQ(read_error<ImportJobPayload>("[]"),
              "invalid length 0, expected struct ImportJobPayload with 1 element at line 1 column 2");
    // Column 4 is the 6: the one-field record is already full after the 5.
    EXPECT_EQ(read_error<ImportJobPayload>("[5,6]"), "trailing characters at line 1 column 4");
    // A missing field is known only once the object ends, so column 74 is the closing brace.
    EXPECT_EQ(read_error<CheckMarketplaceBatchJobPayload>(
                  R"({"product_id":1,"marketplace_id":2,"operation":"x","batch_request_id":"b"})"),
              "missing field `check_count` at line 1 column 74");
    // Column 26 is the closing quote of the second key: the repeat is refused before its value is
    // read.
    EXPECT_EQ(read_error<ImportJobPayload>(R"({"source_id":1,"source_id":2})"),
              "duplicate field `source_id` at line 1 column 26");
    // A default covers an absent key only; an explicit null is refused.
    EXPECT_NE(read_error<SyncPriceStockJobPayload>(R"({"product_id":4,"marketplace_id":1,"scope":null})"),
              "<read>");
    // Typed reading takes no digits in quotes, unlike the name lookup of the job row tested below.
    EXPECT_NE(read_error<PublishProductJobPayload>(R"({"product_id":"4","marketplace_id":1})"), "<read>");
}

class JobTable : public ImportFixture {};

TEST_F(JobTable, JobRowNamesComeFromThePayload) {
    const db::NestedLeasesAllowed several;  // writes on a held connection, reads through the pool
    const std::int64_t source = add_source(add_supplier(), "Ana Kaynak");
    const std::int64_t product = add_product(source, "Kupa");
    db::Connection connection = pool.acquire();
    const std::string now = "2026-03-01T10:00:00+00:00";
    const std::int64_t import_job = jobs::insert_job(
        connection,
        {jobs::kImportXml, 50, write_json(ImportJobPayload{source}), jobs::kEntityXmlSource, source}, now);
    // The payload is put together by hand because write_json would write the id as a number; for
    // product 1 it reads {"product_id":"1","marketplace_id":999}.
    const std::int64_t publish_job =
        jobs::insert_job(connection,
                         {jobs::kPublishProduct, 60,
                          R"({"product_id":")" + std::to_string(product) + R"(","marketplace_id":999})",
                          jobs::kEntityProduct, product},
                         now);
    // Neither the payload nor the empty entity id points to a product or source, so the row's
    // names must stay null.
    const std::int64_t workflow_job = jobs::insert_job(
        connection, {jobs::kImportOrders, 80, R"({"limit":5})", jobs::kEntityWorkflow, {}}, now);

    const JobRow imported = jobs::get_job(pool, import_job);
    EXPECT_EQ(imported.xml_source_name, "Ana Kaynak");
    EXPECT_EQ(imported.product_name, std::nullopt);
    EXPECT_EQ(imported.status, "pending");
    // A new job is due from the moment it was inserted.
    EXPECT_EQ(imported.next_run_at, now);
    EXPECT_EQ(imported.max_attempts, 3);
    // A product id written as a string of digits still finds the product; an unknown
    // marketplace gives no name.
    const JobRow publish = jobs::get_job(pool, publish_job);
    EXPECT_EQ(publish.product_name, "Kupa");
    EXPECT_EQ(publish.marketplace_name, std::nullopt);
    EXPECT_EQ(jobs::read_job_payload<ImportJobPayload>(imported, "yok").source_id, source);
    const JobRow workflow = jobs::get_job(pool, workflow_job);
    EXPECT_EQ(workflow.product_name, std::nullopt);
    EXPECT_EQ(workflow.xml_source_name, std::nullopt);
    EXPECT_EQ(workflow.related_entity_id, std::nullopt);

    // The id was valid a moment ago, so this is the case of a job deleted while something still
    // refers to it.
    pool.execute(R"sql(DELETE FROM jobs WHERE id = ?)sql", workflow_job);
    try {
        jobs::get_job(pool, workflow_job);
        FAIL();
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(),
                     "İstenen kayıt bulunamadı; silinmiş ya da başka bir profile ait olabilir. Listeyi "
                     "yenileyip yeniden deneyin.");
    }
}

TEST_F(JobTable, AppLogLinesAreStampedAndKeepANullContext) {
    jobs::write_app_log(pool, "info", jobs::kLogSource, "Job #1 success", "tamam");
    jobs::write_app_log(pool, "info", jobs::kLogSource, "Job #2 manuel", std::nullopt);
    // A missing context is stored as SQL NULL, not as empty text. The ids 1 and 2 follow the order
    // of the two writes above.
    EXPECT_EQ(text(R"sql(SELECT context FROM app_logs WHERE id = 2)sql"), "<null>");
    EXPECT_EQ(text(R"sql(SELECT created_at FROM app_logs WHERE id = 1)sql"), "2026-03-01T10:00:00+00:00");
    // Joining with || gives NULL as soon as one part is NULL, so this check uses the row that has
    // a context.
    EXPECT_EQ(text(R"sql(SELECT source || '|' || level || '|' || context FROM app_logs WHERE id = 1)sql"),
              "job_runner|info|tamam");
}

}  // namespace
}  // namespace velmora::testing
