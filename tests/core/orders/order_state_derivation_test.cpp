// An old database whose order states were written by the SQL copy of the word rule that
// migration 47 once held: opened by this program, every stored order is read again by the
// one reader, without a re-import.

#include "core/orders/order_state_derivation.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/database/migrations.hpp"
#include "support/temp_folder.hpp"

namespace velmora::orders {
namespace {

// Binary mode hands over the fixture's bytes unchanged, line endings included, so the migration
// text is the same on each platform.
std::string shipped_migration_47() {
    std::ifstream in(std::string(VELMORA_FIXTURES_DIR) + "/migrations/0047_order_states_as_shipped.sql",
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The database gets there in three runs: the versions below 47, then the fixture's 47 over rows
// already stored, then the program's own list. The rows have to go in before 47, because the
// fixture's SQL must meet them to write the states that are corrected later.
TEST(OrderStateDerivation, AnOldDatabaseReadsEveryStoredStateByTheOneReader) {
    testing::TempFolder folder;
    db::Pool pool = db::connect_sqlite_pool(folder / "eski.sqlite");
    std::vector<db::ProfileMigration> before;
    for (const db::ProfileMigration& m : db::profile_migrations()) {
        // Stopping at the first version from 47 on relies on the list being in ascending order.
        if (m.version >= 47) break;
        before.push_back(m);
    }
    db::run_profile_migrations(pool, before);
    // Status word, and the state and invoice status a seller expects once opened.
    struct Case {
        const char* status;
        const char* state;
        const char* invoice;
    };
    const Case cases[] = {
        {"İade Reddedildi", "open", "pending"},
        {"Cancel Rejected", "open", "pending"},
        {"Nonreturnable", "open", "pending"},
        {"İade İptal Edildi", "open", "pending"},
        {"Return Cancelled", "open", "pending"},
        {"İadeden Vazgeçildi", "open", "pending"},
        {"Cancelled", "closed", "not_invoiceable"},
        {"İptal Talebi", "seller_decision", "pending"},
        {"Awaiting", "awaiting_payment", "awaiting_payment"},
    };
    // The word doubles as the order id, so each row can be found again by it. The rows all start
    // as 'pending', so 'not_invoiceable' or 'awaiting_payment' at the end was written by a
    // migration or by the second reading.
    for (const Case& c : cases)
        pool.execute(R"sql(
            INSERT INTO marketplace_orders (marketplace_id, marketplace_code, marketplace_order_id, status,
                invoice_status, created_at, updated_at) VALUES (1, 'pazarama', ?, ?, 'pending', 't', 't')
        )sql",
                     c.status, c.status);
    // Migration 47 as it shipped, then every later one.
    before.push_back(db::make_migration(47, "order states", shipped_migration_47()));
    db::run_profile_migrations(pool, before);
    // Proves the starting point: this order is stored as closed although the table above expects
    // open. If it were open already, the checks below would say nothing about its correction.
    EXPECT_EQ(pool.query_int64(R"sql(
        SELECT COUNT(*) FROM marketplace_orders WHERE marketplace_order_id = 'İade Reddedildi' AND order_state = 'closed'
    )sql"),
              1);  // what the old SQL wrote
    db::run_profile_migrations(pool);

    rederive_stored_order_states(pool);
    for (const Case& c : cases) {
        // Connection and statement live for one pass of the loop, so both are released before the
        // pool is asked again below.
        db::Connection connection = pool.acquire();
        db::Statement row = connection.prepare(
            R"sql(SELECT order_state, invoice_status FROM marketplace_orders WHERE marketplace_order_id = ?)sql");
        row.bind_all(std::string(c.status));
        ASSERT_TRUE(row.step()) << c.status;
        EXPECT_EQ(row.column_text(0), c.state) << c.status;
        EXPECT_EQ(row.column_text(1), c.invoice) << c.status;
    }
    // Done once: the debt is cleared, and a state written later is left alone.
    EXPECT_EQ(pool.query_int64(R"sql(SELECT COUNT(*) FROM pending_rederivations)sql"), 0);
    // 'Nonreturnable' reads as open, so another reading would turn this hand-set 'closed' back. It
    // stays because no row in pending_rederivations asks for one.
    pool.execute(
        R"sql(UPDATE marketplace_orders SET order_state = 'closed' WHERE marketplace_order_id = 'Nonreturnable')sql");
    rederive_stored_order_states(pool);
    EXPECT_EQ(
        pool.query_int64(
            R"sql(SELECT COUNT(*) FROM marketplace_orders WHERE order_state = 'closed' AND marketplace_order_id = 'Nonreturnable')sql"),
        1);
}

// The status word alone does not settle either order. T1 says 'Created', an open word, but both of
// its lines are closed, so it ends closed and not_invoiceable. T2 is closed by its word, yet keeps
// 'issued' because an invoice was already issued for it.
TEST(OrderStateDerivation, AnOrderWhoseEveryLineIsClosedStaysClosedAndIssuedInvoicesStand) {
    testing::TempFolder folder;
    db::Pool pool = db::connect_sqlite_pool(folder / "yeni.sqlite");
    db::run_profile_migrations(pool);
    pool.execute(R"sql(
        INSERT INTO marketplace_orders (id, marketplace_id, marketplace_code, marketplace_order_id, status,
            invoice_status, created_at, updated_at)
        VALUES (1, 1, 'trendyol', 'T1', 'Created', 'pending', 't', 't'),
               (2, 1, 'trendyol', 'T2', 'Cancelled', 'issued', 't', 't')
    )sql");
    pool.execute(R"sql(
        INSERT INTO marketplace_order_items (order_id, product_name, quantity, unit_price, line_total, line_status,
            created_at)
        VALUES (1, 'Kupa', 1, 10, 10, 'Cancelled', 't'), (1, 'Tabak', 1, 10, 10, 'Returned', 't'),
               (2, 'Kupa', 1, 10, 10, NULL, 't')
    )sql");
    pool.execute(R"sql(
        INSERT INTO invoices (order_id, status, created_at, updated_at) VALUES (2, 'issued', 't', 't')
    )sql");
    // A row with this name is what makes the next call do its work. OR IGNORE lets the insert pass
    // if the migrations have already left one in the new database.
    pool.execute(R"sql(INSERT OR IGNORE INTO pending_rederivations (name) VALUES ('order_states'))sql");
    rederive_stored_order_states(pool);
    db::Connection connection = pool.acquire();
    db::Statement rows = connection.prepare(
        R"sql(SELECT marketplace_order_id || ':' || order_state || ':' || invoice_status FROM marketplace_orders ORDER BY id)sql");
    std::vector<std::string> seen;
    while (rows.step()) seen.push_back(rows.column_text(0));
    EXPECT_EQ(seen, (std::vector<std::string>{"T1:closed:not_invoiceable", "T2:closed:issued"}));
}

}  // namespace
}  // namespace velmora::orders
