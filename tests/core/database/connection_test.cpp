// The pool over real SQLite files: connection settings on every connection, the eager
// first connection, limits, arrival order, time-outs, transactions, the idle sweep and the
// refusal of a second lease to a thread that holds one. Tests that fill a pool from one
// thread allow that thread several leases.

#include "core/database/connection.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "core/database/lease_check.hpp"
#include "platform/blocking_calls.hpp"
#include "support/temp_folder.hpp"

namespace velmora::db {
namespace {

using velmora::testing::TempFolder;

std::string pragma_text(Connection& connection, const char* pragma) {
    Statement stmt = connection.prepare(pragma);
    EXPECT_TRUE(stmt.step());
    return stmt.column_text(0);
}

// Waits (bounded) until `count` callers wait for a connection of `pool`.
void wait_for_waiters(const Pool& pool, std::size_t count) {
    // At least two seconds pass before this gives up, since each of the 2000 rounds sleeps for a
    // millisecond or more.
    for (int i = 0; i < 2000 && pool.waiting_callers() < count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The count must match exactly, so an extra waiter fails too. A failed ASSERT returns from
    // this helper alone; the calling test goes on.
    ASSERT_EQ(pool.waiting_callers(), count);
}

TEST(ConnectSqlitePool, CreatesMissingFileInWalModeWithTheFirstConnectionOpen) {
    TempFolder folder;
    const auto path = folder / "new.sqlite";
    Pool pool = connect_sqlite_pool(path);
    EXPECT_TRUE(std::filesystem::exists(path));
    // Nothing has been leased yet, so the one connection counted here is the eager one, open and
    // idle.
    EXPECT_EQ(pool.open_connections(), 1u);
    EXPECT_EQ(pool.idle_connections(), 1u);
    Connection connection = pool.acquire();
    EXPECT_EQ(pragma_text(connection, R"sql(PRAGMA journal_mode)sql"), "wal");
}

TEST(ConnectSqlitePool, MissingFolderFailsWithCannotOpenAndCreatesNothing) {
    TempFolder folder;
    const auto path = folder / "missing" / "db.sqlite";
    try {
        connect_sqlite_pool(path);
        FAIL() << "opened";
    } catch (const DriverError& e) {
        // SQLite creates a missing database file but not a missing folder, hence code 14,
        // SQLITE_CANTOPEN.
        EXPECT_STREQ(e.what(), "error returned from database: (code: 14) unable to open database file");
        EXPECT_EQ(e.result_code(), SQLITE_CANTOPEN);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

TEST(Pool, EveryConnectionHasTheSettings) {
    // Without this guard the second acquire() on this thread would be refused as a nested lease.
    const NestedLeasesAllowed several;
    TempFolder folder;
    Pool pool = connect_sqlite_pool(folder / "db.sqlite");
    std::vector<Connection> leases;
    // Holding four leases at once makes the pool open new connections instead of handing out the
    // first one again. Four is the limit under default options.
    for (int i = 0; i < 4; ++i) leases.push_back(pool.acquire());
    EXPECT_EQ(pool.open_connections(), 4u);
    // WAL mode is stored in the database file, but foreign_keys, synchronous, busy_timeout and
    // collations belong to one connection and have to be set up on each new one. Checking a single
    // lease would therefore not show that the later connections are ready.
    for (auto& connection : leases) {
        EXPECT_EQ(pragma_text(connection, R"sql(PRAGMA journal_mode)sql"), "wal");
        EXPECT_EQ(pragma_text(connection, R"sql(PRAGMA foreign_keys)sql"), "1");
        EXPECT_EQ(pragma_text(connection, R"sql(PRAGMA synchronous)sql"), "1");  // NORMAL
        EXPECT_EQ(pragma_text(connection, R"sql(PRAGMA busy_timeout)sql"), "5000");
        // names sort in Turkish order: ç after c, ı before i, ş after s
        EXPECT_EQ(pragma_text(connection, R"sql(
            SELECT group_concat(name, ',') FROM (SELECT column1 AS name FROM (VALUES ('Şahin'), ('Zara'),
            ('Çağdaş'), ('İpek'), ('Işık'), ('Cem'), ('Sude')) ORDER BY name COLLATE turkish)
        )sql"),
                  "Cem,Çağdaş,Işık,İpek,Sude,Şahin,Zara");
    }
}

TEST(Pool, ForeignKeysAreEnforcedOnFirstAndLaterConnections) {
    const NestedLeasesAllowed several;
    TempFolder folder;
    Pool pool = connect_sqlite_pool(folder / "db.sqlite");
    pool.execute(R"sql(CREATE TABLE parent (id INTEGER PRIMARY KEY))sql");
    pool.execute(
        R"sql(CREATE TABLE child (id INTEGER PRIMARY KEY, parent_id INTEGER REFERENCES parent(id)))sql");
    pool.execute(R"sql(INSERT INTO parent (id) VALUES (1))sql");
    pool.execute(R"sql(INSERT INTO child (id, parent_id) VALUES (1, 1))sql");
    // The statements above keep no lease, so the four held here are the first connection and three
    // opened later.
    std::vector<Connection> leases;
    for (int i = 0; i < 4; ++i) leases.push_back(pool.acquire());
    for (auto& connection : leases) {
        // The refused delete changes nothing, so parent row 1 is still there for the next
        // connection to try.
        try {
            connection.execute(R"sql(DELETE FROM parent WHERE id = 1)sql");
            FAIL() << "deleted";
        } catch (const DriverError& e) {
            EXPECT_STREQ(e.what(), "error returned from database: (code: 19) FOREIGN KEY constraint failed");
        }
    }
}

TEST(Pool, FifthLeaseWaitsForAReturnedConnection) {
    const NestedLeasesAllowed several;
    TempFolder folder;
    PoolOptions options;
    // Far longer than the two seconds or so that wait_for_waiters allows, so the fifth caller does
    // not time out while the test is still checking.
    options.acquire_timeout = std::chrono::seconds(20);
    Pool pool = connect_sqlite_pool(folder / "db.sqlite", options);
    std::vector<Connection> leases;
    for (int i = 0; i < 4; ++i) leases.push_back(pool.acquire());
    std::atomic<bool> got{false};
    // The waiter needs its own thread because acquire() blocks. `got` is declared before the
    // future, whose destructor waits for the thread, so the captured reference stays valid.
    auto fifth = std::async(std::launch::async, [&] {
        Connection connection = pool.acquire();
        got = true;
        return connection.query_int64(R"sql(SELECT 7)sql");
    });
    wait_for_waiters(pool, 1);
    EXPECT_FALSE(got);
    // Destroying the last lease passes its connection to the waiter. The count stays at four
    // because no fifth connection is opened.
    leases.pop_back();
    EXPECT_EQ(fifth.get(), 7);
    EXPECT_EQ(pool.open_connections(), 4u);
}

TEST(Pool, FifthLeaseTimesOutWithATurkishText) {
    const NestedLeasesAllowed several;
    TempFolder folder;
    PoolOptions options;
    options.acquire_timeout = std::chrono::milliseconds(100);
    Pool pool = connect_sqlite_pool(folder / "db.sqlite", options);
    // Plain begin() is deferred and takes no database lock, so four transactions can be open
    // together and the pool's limit is what the fifth call meets.
    std::vector<Transaction> open;
    for (int i = 0; i < 4; ++i) open.push_back(pool.begin());
    try {
        pool.begin();
        FAIL() << "leased a fifth connection";
    } catch (const DriverError& e) {
        EXPECT_EQ(e.kind(), DriverError::Kind::PoolTimedOut);
        EXPECT_STREQ(
            e.what(),
            "Veritabanı meşgul: boş bir bağlantı beklenirken süre doldu. Biraz sonra yeniden deneyin.");
    }
    // Dropping the transactions gives the connections back, and the pool must still serve after a
    // caller has timed out.
    open.clear();
    EXPECT_EQ(pool.query_int64(R"sql(SELECT 1)sql"), 1);
}

TEST(Pool, ASecondLeaseOnAThreadThatHoldsOneIsRefusedAtOnce) {
    TempFolder folder;
    Pool pool = connect_sqlite_pool(folder / "db.sqlite");
    Pool other = connect_sqlite_pool(folder / "other.sqlite");
    {
        Transaction held = pool.begin_write();
        // Passes when the call throws the internal error with this text. A DriverError would mean
        // that the call had queued and timed out, so it has its own handler ahead of the general
        // one.
        const auto refused = [&](const std::function<void()>& call) {
            try {
                call();
            } catch (const DriverError&) {
                ADD_FAILURE() << "waited for the pool";
            } catch (const Error& e) {
                EXPECT_STREQ(e.what(),
                             "İç hata: bir işlem veritabanı bağlantısı tutarken ikinci bir bağlantı istedi.");
                return;
            }
            ADD_FAILURE() << "leased a second connection";
        };
        refused([&] { pool.acquire(); });
        refused([&] { pool.query_int64(R"sql(SELECT 1)sql"); });
        // A copy shares the pool's state, so asking through one is refused in the same way.
        refused([&] {
            Pool copy = pool;
            copy.begin();
        });
        // Another pool, and another thread, are served.
        EXPECT_EQ(other.query_int64(R"sql(SELECT 2)sql"), 2);
        // The rule looks at the calling thread: the new thread holds nothing, and the pool still
        // has room for a second connection.
        EXPECT_EQ(std::async(std::launch::async, [&] { return pool.query_int64(R"sql(SELECT 3)sql"); }).get(),
                  3);
    }
    // Given back, the thread is served again.
    EXPECT_EQ(pool.query_int64(R"sql(SELECT 4)sql"), 4);
}

TEST(Transaction, ACallToAPeerInsideAWriteTransactionIsRefused) {
    TempFolder folder;
    Pool pool = connect_sqlite_pool(folder / "db.sqlite");
    // It captures nothing, so the same function can run here and on another thread, each judged by
    // what that thread has open.
    const auto refused = [] {
        try {
            blocking_calls::check("HTTP isteği");
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "İç hata: bir yazma işlemi açıkken HTTP isteği yapılmak istendi.");
            return true;
        }
        return false;
    };
    {
        // A deferred transaction holds no write lock, so a slow call inside it is let through.
        Transaction reading = pool.begin();
        EXPECT_FALSE(refused());
    }
    {
        Transaction writing = pool.begin_write();
        EXPECT_TRUE(refused());
        // Another thread holds no transaction.
        EXPECT_FALSE(std::async(std::launch::async, refused).get());
        // The mark ends with commit(), not with the object, which is still alive at the next
        // check.
        writing.commit();
        EXPECT_FALSE(refused());
    }
    {
        Transaction writing = pool.begin_write();
        writing.rollback();
        EXPECT_FALSE(refused());
    }
    { Transaction dropped = pool.begin_write(); }
    // Destruction without commit() or rollback() clears the mark too.
    EXPECT_FALSE(refused());
}

TEST(LeaseChecks, TheShippedApplicationLogsEachPlaceOnceWithoutValues) {
    TempFolder folder;
    Pool pool = connect_sqlite_pool(folder / "secret-folder.sqlite");
    // Both switches outlast this test, so they are set back to refusing below; the tests that
    // expect a refusal depend on that.
    refuse_nested_leases(false);
    refuse_blocking_calls_in_write_transactions(false);
    ::testing::internal::CaptureStderr();
    int nested_line = 0;
    int write_line = 0;
    for (int round = 0; round < 2; ++round) {
        Transaction writing = pool.begin_write();
        // The log names the source line of begin_write(), so the -1 holds as long as this
        // statement stays directly under that call. The same goes for nested_line and acquire().
        write_line = __LINE__ - 1;
        blocking_calls::check("HTTP isteği");  // goes ahead
        Connection second = pool.acquire();    // served
        nested_line = __LINE__ - 1;
        EXPECT_EQ(second.query_int64(R"sql(SELECT 5)sql"), 5);
    }
    const std::string logged = ::testing::internal::GetCapturedStderr();
    refuse_nested_leases(true);
    refuse_blocking_calls_in_write_transactions(true);

    // One line per place, naming it, whatever the rounds.
    const std::string write_place = fmt::format("tests/core/database/connection_test.cpp:{} (", write_line);
    const std::string nested_place = fmt::format("tests/core/database/connection_test.cpp:{} (", nested_line);
    EXPECT_TRUE(
        logged.starts_with("velmora: HTTP isteği inside the write transaction opened at " + write_place))
        << logged;
    EXPECT_NE(logged.find("\nvelmora: a thread that holds a connection asked the same pool for another at " +
                          nested_place),
              std::string::npos)
        << logged;
    // Two rounds reach two places each, so logging every time would give four lines instead of
    // two.
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 2) << logged;
    EXPECT_EQ(logged.find("secret-folder"), std::string::npos);
}

TEST(Pool, WaitersAreServedInArrivalOrder) {
    TempFolder folder;
    PoolOptions options;
    // With a single connection the waiters are served one after another, which makes their order
    // visible.
    options.max_connections = 1;
    Pool pool = connect_sqlite_pool(folder / "db.sqlite", options);
    std::optional<Connection> held(pool.acquire());
    std::mutex order_mutex;
    std::vector<int> order;
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) {
        threads.emplace_back([&, i] {
            Connection connection = pool.acquire();
            // Locals are destroyed in reverse order, so the lock is released before the
            // connection. The number is thus recorded while the connection is still leased, and
            // the next waiter cannot get ahead of it.
            std::lock_guard lock(order_mutex);
            order.push_back(i);
        });
        // Each waiter is queued before the next one starts.
        wait_for_waiters(pool, static_cast<std::size_t>(i) + 1);
    }
    held.reset();
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(Pool, ClosedPoolRefusesLeases) {
    TempFolder folder;
    Pool pool = connect_sqlite_pool(folder / "db.sqlite");
    pool.close();
    // close() also closes the idle first connection.
    EXPECT_EQ(pool.open_connections(), 0u);
    try {
        pool.acquire();
        FAIL();
    } catch (const DriverError& e) {
        EXPECT_STREQ(e.what(), "attempted to acquire a connection on a closed pool");
    }
}

TEST(Pool, CopiesShareConnections) {
    TempFolder folder;
    Pool pool = connect_sqlite_pool(folder / "db.sqlite");
    Pool copy = pool;
    EXPECT_TRUE(copy.same_pool(pool));
    Connection lease = copy.acquire();
    // The pool's one open connection is out on the copy's lease, so the original sees none idle.
    EXPECT_EQ(pool.idle_connections(), 0u);
}

TEST(Transaction, RollsBackUnlessCommitted) {
    TempFolder folder;
    Pool pool = connect_sqlite_pool(folder / "db.sqlite");
    pool.execute(R"sql(CREATE TABLE t (v INTEGER))sql");
    {
        Transaction tx = pool.begin_write();
        tx.execute(R"sql(INSERT INTO t (v) VALUES (?))sql", 1);
    }
    // The transaction ended without commit(), so the insert of 1 is gone.
    EXPECT_EQ(pool.query_int64(R"sql(SELECT COUNT(*) FROM t)sql"), 0);
    {
        Transaction tx = pool.begin_write();
        tx.execute(R"sql(INSERT INTO t (v) VALUES (?))sql", 2);
        tx.commit();
    }
    EXPECT_EQ(pool.query_int64(R"sql(SELECT COUNT(*) FROM t)sql"), 1);
}

TEST(Transaction, WriteTransactionTakesTheWriteLockAtBegin) {
    const NestedLeasesAllowed several;
    TempFolder folder;
    PoolOptions options;
    // Short, so the second writer is refused after about 50 ms instead of the usual 5000.
    options.busy_timeout = std::chrono::milliseconds(50);
    Pool pool = connect_sqlite_pool(folder / "db.sqlite", options);
    pool.execute(R"sql(CREATE TABLE t (v INTEGER))sql");
    Transaction writer = pool.begin_write();
    Transaction reader = pool.begin();  // deferred: no lock yet
    // In WAL mode a reader works beside an open writer, so this query succeeds while the write
    // lock is taken.
    EXPECT_EQ(reader.connection().query_int64(R"sql(SELECT COUNT(*) FROM t)sql"), 0);
    try {
        // No statement runs in this transaction: code 5, SQLITE_BUSY, has to come from
        // begin_write() itself.
        Transaction second = pool.begin_write();
        FAIL() << "two writers";
    } catch (const DriverError& e) {
        EXPECT_STREQ(e.what(), "error returned from database: (code: 5) database is locked");
    }
}

TEST(Statement, BindsPositionallyAndReadsColumnsByName) {
    TempFolder folder;
    Pool pool = connect_sqlite_pool(folder / "db.sqlite");
    Connection connection = pool.acquire();
    connection.execute(
        R"sql(CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, price REAL, note TEXT, data BLOB))sql");
    std::optional<std::string> none;
    // The empty optional is bound as NULL. The blob is given with an explicit length because its
    // first byte is zero and would end a C string.
    connection.execute(R"sql(INSERT INTO t (name, price, note, data) VALUES (?, ?, ?, ?))sql",
                       std::string("Çay"), 2.5, none, Blob{std::string_view("\0\1", 2)});
    EXPECT_EQ(connection.last_insert_rowid(), 1);
    Statement stmt = connection.prepare(R"sql(SELECT id, name, price, note, data FROM t WHERE id = ?)sql");
    stmt.bind_all(1);
    ASSERT_TRUE(stmt.step());
    EXPECT_EQ(stmt.column_int64("id"), 1);
    EXPECT_EQ(stmt.column_text("name"), "Çay");
    EXPECT_DOUBLE_EQ(stmt.column_double(stmt.column_index("price")), 2.5);
    EXPECT_TRUE(stmt.is_null(stmt.column_index("note")));
    EXPECT_EQ(stmt.column_blob(4), std::string("\0\1", 2));
    EXPECT_NE(stmt.raw(), nullptr);
    EXPECT_THROW(stmt.column_index("missing"), Error);
    EXPECT_FALSE(stmt.step());
}

TEST(Statement, CachedStatementsAreReusedWithFreshBindings) {
    TempFolder folder;
    Pool pool = connect_sqlite_pool(folder / "db.sqlite");
    Connection connection = pool.acquire();
    sqlite3_stmt* first = nullptr;
    {
        Statement stmt = connection.prepare(R"sql(SELECT ?)sql");
        // The raw handle identifies the statement, which lets the test see whether the cache gave
        // the same one back.
        first = stmt.raw();
        stmt.bind_all(5);
        ASSERT_TRUE(stmt.step());
    }
    Statement again = connection.prepare(R"sql(SELECT ?)sql");
    EXPECT_EQ(again.raw(), first);
    // Nothing is bound this time, so a 5 left over from the first use would show up here instead
    // of NULL.
    ASSERT_TRUE(again.step());
    EXPECT_TRUE(again.is_null(0));
    // The same text prepared while the cached one is in use gets its own statement.
    Statement nested = connection.prepare(R"sql(SELECT ?)sql");
    EXPECT_NE(nested.raw(), first);
}

TEST(Statement, AFullCacheNeverDropsAStatementInUse) {
    TempFolder folder;
    // All three capacities are below the three texts used in the loop, so the cache runs out of
    // room each time. A file per capacity keeps the inserted rows apart.
    for (const std::size_t capacity : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
        SCOPED_TRACE(capacity);
        PoolOptions options;
        options.statement_cache_capacity = capacity;
        Pool pool = connect_sqlite_pool(folder / ("db" + std::to_string(capacity) + ".sqlite"), options);
        Connection connection = pool.acquire();
        connection.execute_batch(R"sql(CREATE TABLE IF NOT EXISTS t (v INTEGER))sql");
        connection.execute(R"sql(INSERT INTO t (v) VALUES (?), (?))sql", 1, 2);
        Statement held = connection.prepare(R"sql(SELECT v FROM t ORDER BY v)sql");
        ASSERT_TRUE(held.step());
        // More texts than the cache holds, each twice, while `held` is in use.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(connection.query_int64(R"sql(SELECT ? + 1)sql", 1), 2);
            EXPECT_EQ(connection.query_int64(R"sql(SELECT ? + 2)sql", 1), 3);
            EXPECT_EQ(connection.query_int64(R"sql(SELECT ? + 3)sql", 1), 4);
        }
        // The cursor is still on its first row, 1, then moves to 2 and ends. A statement finalized
        // or reset during the loop could not continue like this.
        EXPECT_EQ(held.column_int64(0), 1);
        ASSERT_TRUE(held.step());
        EXPECT_EQ(held.column_int64(0), 2);
        EXPECT_FALSE(held.step());
    }
}

TEST(Pool, SweepClosesOldConnectionsAndTheNextOneRunsThePragmasAgain) {
    TempFolder folder;
    // The time is shared with the options' callback, so adding to *now ages connections without
    // any waiting.
    auto now = std::make_shared<SteadyClock::time_point>(SteadyClock::now());
    PoolOptions options;
    options.now = [now] { return *now; };
    Pool pool = connect_sqlite_pool(folder / "db.sqlite", options);
    EXPECT_EQ(pool.open_connections(), 1u);
    *now += std::chrono::seconds(601);
    // After 601 seconds the idle connection is due for the sweep, which runs with this acquire().
    // The count is still one because a new connection takes its place.
    Connection connection = pool.acquire();
    EXPECT_EQ(pool.open_connections(), 1u);
    EXPECT_EQ(pragma_text(connection, R"sql(PRAGMA foreign_keys)sql"), "1");
    EXPECT_EQ(pragma_text(connection, R"sql(PRAGMA journal_mode)sql"), "wal");
    // A connection past its lifetime is closed when it comes back.
    *now += std::chrono::seconds(1801);
    { Connection done = std::move(connection); }
    // The lease was moved into a local and given back 1801 seconds later. Its connection is closed
    // instead of going idle, which leaves none.
    EXPECT_EQ(pool.open_connections(), 0u);
}

TEST(Pool, QueryOnlyRefusesWritesOnEveryConnection) {
    const NestedLeasesAllowed several;
    TempFolder folder;
    Pool pool = connect_sqlite_pool(folder / "db.sqlite");
    pool.execute(R"sql(CREATE TABLE t (v INTEGER))sql");
    // Set while one connection is open; those opened later must pick it up as well. The table has
    // to exist before this, since writes fail from here on.
    pool.set_query_only(true);
    std::vector<Connection> leases;
    for (int i = 0; i < 4; ++i) leases.push_back(pool.acquire());
    for (auto& connection : leases) {
        EXPECT_EQ(connection.query_int64(R"sql(SELECT COUNT(*) FROM t)sql"), 0);
        EXPECT_THROW(connection.execute(R"sql(INSERT INTO t (v) VALUES (1))sql"), DriverError);
    }
}

}  // namespace
}  // namespace velmora::db
