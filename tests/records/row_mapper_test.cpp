// Storage-class rules of the row mapper on crafted rows of a real SQLite database.

#include "records/row_mapper.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "platform/error.hpp"
#include "support/error_of.hpp"

namespace velmora {
namespace {

struct SampleRow {
    // The default is -1 so that a NULL column shows its effect: the mapper must write 0 over it,
    // which a default of 0 could not prove.
    std::int64_t id = -1;
    std::string label;
    std::optional<std::string> note;
    std::optional<std::int64_t> parent_id;
    std::optional<double> tax_rate;
};
// The order here is the order in which fields are read, and so decides which error is reported
// when several columns are wrong.
VELMORA_RECORD(SampleRow, id, label, note, parent_id, tax_rate)

struct PairRow {
    std::int64_t first = 0;
    std::optional<double> second;
};
VELMORA_RECORD(PairRow, first, second)

class RowMapperTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK); }
    // Runs after the test body, when the statements held in local pointers are already finalized.
    // sqlite3_close refuses to close a connection that still has open statements.
    void TearDown() override { sqlite3_close(db_); }

    // Prepares `sql` and steps to its first row.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> row(const std::string& sql) {
        // The step comes before the return because column values can be read only while the
        // statement stands on a row. The returned pointer owns the statement and finalizes it when
        // it goes out of scope.
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        return {stmt, sqlite3_finalize};
    }

    std::string error_of(const std::string& sql) {
        auto stmt = row(sql);
        return velmora::testing::error_of([&] { read_row<SampleRow>(stmt.get()); });
    }

    sqlite3* db_ = nullptr;
};

TEST_F(RowMapperTest, ReadsColumnsByNameInAnyOrderAndIgnoresExtraColumns) {
    // The columns come in the reverse of the declared order with an unknown one among them, so
    // reading by position would meet the REAL 1.5 at id.
    auto stmt = row(
        R"sql(
            SELECT 1.5 AS tax_rate, 'x' AS extra, 7 AS parent_id, 'n' AS note, 'Giyim' AS label, 3 AS id
        )sql");
    SampleRow r = read_row<SampleRow>(stmt.get());
    EXPECT_EQ(r.id, 3);
    EXPECT_EQ(r.label, "Giyim");
    EXPECT_EQ(r.note, "n");
    EXPECT_EQ(r.parent_id, 7);
    EXPECT_EQ(r.tax_rate, 1.5);
}

TEST_F(RowMapperTest, NullGivesZeroEmptyTextOrNone) {
    auto stmt =
        row(R"sql(SELECT NULL AS id, NULL AS label, NULL AS note, NULL AS parent_id, NULL AS tax_rate)sql");
    SampleRow r = read_row<SampleRow>(stmt.get());
    EXPECT_EQ(r.id, 0);
    EXPECT_EQ(r.label, "");
    EXPECT_FALSE(r.note.has_value());
    EXPECT_FALSE(r.parent_id.has_value());
    EXPECT_FALSE(r.tax_rate.has_value());
}

TEST_F(RowMapperTest, RefusesOtherStorageClassesAndMissingColumns) {
    struct Case {
        const char* sql;
        const char* error;
    };
    // An SQL literal fixes its storage class by its spelling: 20 is INTEGER, 1.0 is REAL, '1' is
    // TEXT and x'00ff' is BLOB. The mapper converts none of them, not even 20 for a real field.
    // Column names are matched with their case, so Label does not serve as label. In the last case
    // note is missing as well, but id comes first and names the error.
    const Case cases[] = {
        {R"sql(SELECT 1 AS id, 'a' AS label, NULL AS note, NULL AS parent_id, 20 AS tax_rate)sql",
         "error occurred while decoding column \"tax_rate\": mismatched types; optional real field (SQL type "
         "REAL) is not compatible with SQL type INTEGER"},
        {R"sql(SELECT 1.0 AS id, 'a' AS label, NULL AS note, NULL AS parent_id, NULL AS tax_rate)sql",
         "error occurred while decoding column \"id\": mismatched types; integer field (SQL type INTEGER) is "
         "not compatible with SQL type REAL"},
        {R"sql(SELECT '1' AS id, 'a' AS label, NULL AS note, NULL AS parent_id, NULL AS tax_rate)sql",
         "error occurred while decoding column \"id\": mismatched types; integer field (SQL type INTEGER) is "
         "not compatible with SQL type TEXT"},
        {R"sql(SELECT 1 AS id, 5 AS label, NULL AS note, NULL AS parent_id, NULL AS tax_rate)sql",
         "error occurred while decoding column \"label\": mismatched types; text field (SQL type TEXT) is "
         "not "
         "compatible with SQL type INTEGER"},
        {R"sql(SELECT 1 AS id, 'a' AS label, x'00ff' AS note, NULL AS parent_id, NULL AS tax_rate)sql",
         "error occurred while decoding column \"note\": mismatched types; optional text field (SQL type "
         "TEXT) "
         "is not compatible with SQL type BLOB"},
        {R"sql(
            SELECT 1 AS id, CAST(x'ff' AS TEXT) AS label, NULL AS note, NULL AS parent_id, NULL AS tax_rate
        )sql",
         "error occurred while decoding column \"label\": invalid utf-8 sequence"},
        {R"sql(SELECT 1 AS id, 'a' AS Label, NULL AS note, NULL AS parent_id, NULL AS tax_rate)sql",
         "no column found for name: label"},
        // The first failing field in declared order names the error.
        {R"sql(SELECT 'x' AS id, 'a' AS label, NULL AS parent_id, NULL AS tax_rate)sql",
         "error occurred while decoding column \"id\": mismatched types; integer field (SQL type INTEGER) is "
         "not compatible with SQL type TEXT"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.sql), c.error) << c.sql;
}

TEST_F(RowMapperTest, DeclaredRealColumnStoresWholeNumbersAsReal) {
    // The column's REAL affinity turns 20 into 20.0 on insert, so the field reads, whereas the
    // bare literal 20 AS tax_rate is refused.
    ASSERT_EQ(sqlite3_exec(db_,
                           R"sql(
                               CREATE TABLE v(id INTEGER, label TEXT, tax_rate REAL); INSERT INTO v
                               VALUES (1, 'a', 20)
                           )sql",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    auto stmt = row(R"sql(SELECT id, label, NULL AS note, NULL AS parent_id, tax_rate FROM v)sql");
    EXPECT_EQ(read_row<SampleRow>(stmt.get()).tax_rate, 20.0);
}

TEST_F(RowMapperTest, ReadsByPositionWhateverTheNames) {
    // json_extract returns the JSON number 100 as INTEGER, which a real field would refuse; the
    // CAST makes it REAL.
    auto stmt =
        row(R"sql(SELECT 4 AS a, CAST(json_extract('{"sale_price":100}', '$.sale_price') AS REAL) AS b)sql");
    PairRow r = read_row_by_position<PairRow>(stmt.get());
    EXPECT_EQ(r.first, 4);
    EXPECT_EQ(r.second, 100.0);

    // One column for two fields. The index counts from 0, so first is read from column 0 and the
    // message names index 1 for second.
    auto short_row = row(R"sql(SELECT 4)sql");
    try {
        read_row_by_position<PairRow>(short_row.get());
        FAIL() << "expected the position error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "column index out of bounds: the len is 1, but the index is 1");
    }
}

TEST_F(RowMapperTest, MapperFindsColumnsOncePerStatement) {
    ASSERT_EQ(
        sqlite3_exec(db_,
                     R"sql(CREATE TABLE t(id INTEGER, label TEXT); INSERT INTO t VALUES (1,'a'),(2,'b'))sql",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    // The statement is prepared by hand, because row() has already stepped to the first row and
    // the loop below would then start at b.
    sqlite3_stmt* raw = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(
            db_,
            R"sql(SELECT id, label, NULL AS note, NULL AS parent_id, NULL AS tax_rate FROM t ORDER BY id)sql",
            -1, &raw, nullptr),
        SQLITE_OK);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    // Built before the first step: column names are known once the statement is prepared. The same
    // mapper then reads each row the loop steps to.
    RowMapper<SampleRow> mapper(stmt.get());
    std::string labels;
    while (sqlite3_step(stmt.get()) == SQLITE_ROW) labels += mapper.read().label;
    EXPECT_EQ(labels, "ab");
}

}  // namespace
}  // namespace velmora
