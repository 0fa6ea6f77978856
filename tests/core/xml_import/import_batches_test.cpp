// The batch record: first error, and the mend of batches a crash left running.

#include "core/xml_import/import_batches.hpp"

#include <gtest/gtest.h>

#include "core/database/interrupted_runs.hpp"
#include "core/database/lease_check.hpp"
#include "support/import_fixture.hpp"

namespace velmora {
namespace {

using testing::ImportFixture;
using namespace xml_import;

class ImportBatchesTest : public ImportFixture {};

// Marks four items in a chosen order to show which message is picked: one without a message is
// passed over, and among the rest the id decides.
TEST_F(ImportBatchesTest, FirstErrorIsTheLowestFailedIdWithAMessage) {
    const db::NestedLeasesAllowed several;  // writes on a held connection, reads through the pool
    const std::int64_t source = add_source(add_supplier());
    const std::int64_t batch = insert_import_batch(pool, source, "2026-03-01T10:00:00+00:00");
    EXPECT_EQ(first_batch_error(pool, batch), std::nullopt);
    db::Connection connection = pool.acquire();
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 4; ++i) {
        ids.push_back(insert_raw_import_item(connection, batch, source, "P", std::nullopt, std::nullopt, "{}",
                                             sha256_digest("{}"), "t"));
    }
    mark_raw_import_item(connection, ids[0], "success", std::nullopt);
    mark_raw_import_item(connection, ids[1], "failed", std::nullopt);
    EXPECT_EQ(first_batch_error(pool, batch), std::nullopt);
    // The later item is marked first. "birinci" still wins afterwards, so the choice follows the
    // id and not the order of marking.
    mark_raw_import_item(connection, ids[3], "failed", std::string("ikinci"));
    mark_raw_import_item(connection, ids[2], "failed", std::string("birinci"));
    EXPECT_EQ(first_batch_error(pool, batch), "birinci");
    // The digest is written as 64 lowercase hex digits.
    EXPECT_EQ(sha256_digest("{}"), "44136fa355b3678a1146ad16f7e8649e94fb4fc21fe77e8310c060f61caaff8a");
}

// Three batches stand for the three cases: left running, running under a live guard, and already
// closed.
TEST_F(ImportBatchesTest, RunningBatchesBecomeFailedUnlessTheirRunIsLive) {
    const std::int64_t source = add_source(add_supplier());
    const std::int64_t crashed = insert_import_batch(pool, source, "2026-03-01T09:00:00+00:00");
    const std::int64_t live = insert_import_batch(pool, source, "2026-03-01T09:30:00+00:00");
    const std::int64_t done = insert_import_batch(pool, source, "2026-03-01T08:00:00+00:00");
    close_import_batch(pool, done, "success", BatchCounters{3, 3, 0, 3, 0, 0}, std::nullopt, "x");
    {
        // The guard marks the batch as live only within this block. The mend counts 1, as the
        // guarded batch is spared and the closed one is not running.
        LiveBatch guard(pool.path(), live);
        EXPECT_EQ(db::mend_interrupted_import_batches(pool), 1);
    }
    // In SQL a NULL makes the whole joined text NULL, so this also proves that the message and the
    // finish time were both set.
    EXPECT_EQ(
        text("SELECT status || '|' || error_message || '|' || finished_at FROM import_batches WHERE id = " +
             std::to_string(crashed)),
        "failed|" + std::string(db::kInterruptedBatchMessage) + "|2026-03-01T10:00:00+00:00");
    EXPECT_EQ(text("SELECT status FROM import_batches WHERE id = " + std::to_string(live)), "running");
    EXPECT_EQ(text("SELECT status FROM import_batches WHERE id = " + std::to_string(done)), "success");
    // Opening the profile again (start-up) mends the one left.
    AppState again(init_registry(folder.path()));
    // The guard ended with its block, so the batch spared above now counts as interrupted.
    EXPECT_EQ(text("SELECT status FROM import_batches WHERE id = " + std::to_string(live)), "failed");
}

}  // namespace
}  // namespace velmora
