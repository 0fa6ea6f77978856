// The profile database schema and the migration runner on real files: a new database,
// the history table, and the refusals (dirty, missing, modified, failing migration).

#include "core/database/migrations.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "core/database/database.hpp"
#include "core/marketplaces/order_normalizer.hpp"
#include "platform/hash.hpp"
#include "support/temp_folder.hpp"

namespace velmora::db {
namespace {

using velmora::testing::TempFolder;

// Runs `sql` and collects the first column of every row as text. It takes its own lease, so a test
// that already holds a Connection from the same pool has to query through that one: a second lease
// on the thread is refused.
std::vector<std::string> names(const Pool& pool, const char* sql) {
    Connection connection = pool.acquire();
    Statement stmt = connection.prepare(sql);
    std::vector<std::string> out;
    while (stmt.step()) out.push_back(stmt.column_text(0));
    return out;
}

// The versions recorded as applied, in order, and every embedded version: equal once a
// database is up to date.
std::vector<std::string> applied_versions(const Pool& pool) {
    return names(pool, R"sql(SELECT version FROM schema_migrations WHERE success ORDER BY version)sql");
}
std::vector<std::string> embedded_versions() {
    std::vector<std::string> versions;
    // Turned into text because names() returns the recorded versions as text.
    for (const auto& migration : profile_migrations()) versions.push_back(std::to_string(migration.version));
    return versions;
}

std::vector<std::string> tables(const Pool& pool) {
    // Leaves out SQLite's own tables and the runner's history table. The tables behind the search
    // indexes are ordinary entries in sqlite_master and stay in. The sorting makes the result
    // comparable with a fixed list.
    return names(pool,
                 R"sql(
                     SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'
                     AND name != 'schema_migrations' ORDER BY name
                 )sql");
}

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    // The separator goes in front of each part after the first, so no blank is left at either end.
    for (const auto& part : parts) out += (out.empty() ? "" : " ") + part;
    return out;
}

// Opens the file and returns the text of the migration failure, or "opened" if there was none, so
// that a comparison with the expected message shows what happened instead. An exception of another
// type passes through to the test.
std::string migration_error(const std::filesystem::path& path) {
    try {
        open_profile_database(path);
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.kind(), DatabaseError::Kind::Migration);
        return e.what();
    }
    return "opened";
}

TEST(ProfileMigrations, EmbedsEveryFileWithCrLfLineEnds) {
    // The table below pins the version and description of each migration, so adding one means
    // adding a row. Up to 56 the nth entry is version n; after that gaps begin, with 61 following
    // 56. Tests that cut the list by position stay below that point.
    const auto& list = profile_migrations();
    // Every file, in version order; versions may leave gaps.
    const std::vector<std::pair<std::int64_t, std::string>> expected = {
        {1, "initial"},
        {2, "indexes"},
        {3, "product marketplace syncs"},
        {4, "orders invoices"},
        {5, "invoice provider accounts"},
        {6, "attribute value mappings"},
        {7, "marketplace batch tracking"},
        {8, "local catalog"},
        {9, "product option names"},
        {10, "app settings"},
        {11, "product marketplace fields"},
        {12, "local options"},
        {13, "seed local options"},
        {14, "xml catalog mappings"},
        {15, "xml rejected options"},
        {16, "xml missing product policy"},
        {17, "xml price stock policy"},
        {18, "xml price stock schedule"},
        {19, "product change job tracking"},
        {20, "price stock change history"},
        {21, "import batch outcome counts"},
        {22, "marketplace variant links"},
        {23, "marketplace live snapshot"},
        {24, "product marketplace management"},
        {25, "product images product index"},
        {26, "import lookup indexes"},
        {27, "products updated at index"},
        {28, "readiness catalog product ids"},
        {29, "product marketplace sale state"},
        {30, "product search"},
        {31, "product list indexes"},
        {32, "order invoice change"},
        {33, "marketplace catalog search"},
        {34, "variant stock index"},
        {35, "variant hand edits"},
        {36, "lira currency codes"},
        {37, "marketplace listing codes"},
        {38, "product marketplace sync variants"},
        {39, "turkish product search"},
        {40, "product list counts"},
        {41, "product change runs"},
        {42, "order times rfc3339"},
        {43, "order lines catalog links"},
        {44, "import item warnings"},
        {45, "product value counts"},
        {46, "product search terms"},
        {47, "order states"},
        {48, "order times every form"},
        {49, "source in stock quantity"},
        {50, "marketplace attribute origin"},
        {51, "variant code keys"},
        {52, "sync variant stock codes"},
        {53, "account key refusal"},
        {54, "account request hold"},
        {55, "pending price stock figures"},
        {56, "order line discounts"},
        {61, "marketplace approval"},
        {63, "product hand edits"},
        {64, "child key indexes"},
        {65, "product deletion queue"},
        {70, "source prices exclude vat"},
        {80, "approval from trendyol only"},
        {81, "marketplace rejection"},
        {82, "invoice seller link"},
        {85, "rederive order states"},
        {90, "source in stock quantity optional"},
        {91, "variant stock unknown"},
        {95, "accepted content"},
        {120, "search rows in bulk"},
        {121, "source fetch failure"},
        {122, "variant tax rate unread"},
        {123, "approval reads trendyol"},
        {124, "content fingerprint sent images"},
        {125, "order payable check"}};
    // Stops the test when the lengths differ, since the loop indexes both lists with the same i.
    ASSERT_EQ(list.size(), expected.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].version, expected[i].first);
        EXPECT_EQ(list[i].description, expected[i].second);
        // The runner compares the recorded text byte for byte through a checksum, so a migration
        // embedded with other line ends would look modified to a database that already ran it.
        // Each LF must therefore follow a CR, the last one included.
        const std::string& sql = list[i].sql;
        // size() - 2 would wrap around on a shorter text.
        ASSERT_GE(sql.size(), 2u);
        EXPECT_EQ(sql.substr(sql.size() - 2), "\r\n") << list[i].version;
        for (std::size_t at = sql.find('\n'); at != std::string::npos; at = sql.find('\n', at + 1))
            ASSERT_TRUE(at > 0 && sql[at - 1] == '\r') << "bare LF in migration " << list[i].version;
    }
}

// Compares in both directions: each file must have an embedded migration with the same bytes, and
// the equal counts at the end show that no embedded one lacks a file.
TEST(ProfileMigrations, EmbeddedBytesEqualTheFilesInTheTree) {
    const std::filesystem::path dir =
        std::filesystem::path(VELMORA_SOURCE_DIR) / "src/core/database/migrations";
    std::set<std::string> seen;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        // Binary mode keeps CR LF as stored on platforms that translate line ends.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        // The first four characters of the file name are the version in decimal, so a name
        // starting with 0010 gives 10. A name that does not start with a number makes stoll throw,
        // which fails the test.
        const std::int64_t version = std::stoll(entry.path().filename().string().substr(0, 4));
        const auto& list = profile_migrations();
        const auto embedded = std::find_if(
            list.begin(), list.end(), [&](const auto& migration) { return migration.version == version; });
        // Stops before the end iterator could be dereferenced.
        ASSERT_NE(embedded, list.end()) << entry.path();
        EXPECT_EQ(embedded->sql, bytes.str());
        seen.insert(entry.path().filename().string());
    }
    EXPECT_EQ(seen.size(), profile_migrations().size());
}

TEST(OpenProfileDatabase, NewFileGetsTheWholeSchemaAndHistory) {
    TempFolder folder;
    Pool pool = open_profile_database(folder / "quorrin.sqlite");
    // The tables, the two search indexes with their eight tables of the engine's own, and
    // the two tables of those indexes' terms.
    EXPECT_EQ(
        joined(tables(pool)),
        "app_logs app_settings attribute_mappings attribute_value_mappings brand_mappings category_mappings "
        "import_batches invoice_provider_accounts invoices jobs local_brands local_categories "
        "local_option_values local_options marketplace_accounts marketplace_attribute_values "
        "marketplace_brands marketplace_categories marketplace_category_attributes marketplace_listing_codes "
        "marketplace_order_items marketplace_orders marketplace_variant_links marketplaces "
        "pending_rederivations "
        "product_brand_counts product_category_counts product_change_price_stock_history product_changes "
        "product_deletion_queue product_hand_edits product_images product_marketplace_readiness "
        "product_marketplace_sync_variants product_marketplace_syncs product_search_texts product_snapshots "
        "product_variant_hand_edits "
        "product_variants products products_search products_search_config products_search_data "
        "products_search_docsize products_search_idx products_search_terms products_without_images "
        "raw_import_items suppliers variant_search_texts variants_search variants_search_config "
        "variants_search_data variants_search_docsize variants_search_idx variants_search_terms "
        "xml_catalog_mappings xml_field_mappings xml_rejected_options xml_source_product_counts xml_sources");
    // Every index the migrations create and do not drop later, by name.
    std::set<std::string> created;
    // Group 1 holds the verb, with UNIQUE if present, and group 2 the index name. IF EXISTS and IF
    // NOT EXISTS are matched separately, so that IF is not taken for the name.
    const std::regex index_statement(
        R"((CREATE\s+(?:UNIQUE\s+)?|DROP\s+)INDEX\s+(?:IF\s+(?:NOT\s+)?EXISTS\s+)?(\w+))", std::regex::icase);
    // Replays the statements in migration order, so an index that is dropped is removed from the
    // set and one created again later is put back. What remains must be what the finished schema
    // holds.
    for (const auto& migration : profile_migrations()) {
        for (std::sregex_iterator at(migration.sql.begin(), migration.sql.end(), index_statement), end;
             at != end; ++at) {
            // The pattern ignores case, so the first letter is raised before it is compared, and
            // the cast keeps toupper defined for negative char values. C means CREATE; the other
            // verb the pattern allows is DROP.
            if (std::toupper(static_cast<unsigned char>((*at)[1].str()[0])) == 'C')
                created.insert((*at)[2]);
            else
                created.erase((*at)[2]);
        }
    }
    // ESCAPE makes the underscore literal instead of a wildcard. A std::set of strings is sorted
    // by bytes, as is SQLite's ORDER BY under the default collation, so both lists come in the
    // same order.
    EXPECT_EQ(names(pool, R"sql(
                  SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx\_%' ESCAPE '\' ORDER BY name
              )sql"),
              std::vector<std::string>(created.begin(), created.end()));
    // Every index of the schema is either an idx_ index or one the engine keeps for a key.
    EXPECT_EQ(names(pool,
                    R"sql(
                        SELECT name FROM sqlite_master WHERE type = 'index'
                        AND name NOT LIKE 'idx\_%' ESCAPE '\' AND name NOT LIKE 'sqlite_autoindex_%'
                    )sql")
                  .size(),
              0u);
    // The triggers that keep the product search indexes and the lists' counts.
    EXPECT_EQ(
        names(pool,
              R"sql(SELECT name FROM sqlite_master WHERE type IN ('trigger', 'view') ORDER BY name)sql"),
        (std::vector<std::string>{
            "product_brand_counts_update",    "product_category_counts_update",
            "product_images_added",           "product_images_moved",
            "product_images_removed",         "product_marketplace_syncs_accept_content",
            "product_search_delete",          "product_search_insert",
            "product_search_update",          "product_value_counts_delete",
            "product_value_counts_insert",    "products_without_images_delete",
            "products_without_images_insert", "products_without_images_renumber",
            "variant_search_delete",          "variant_search_insert",
            "variant_search_update",          "xml_source_counts_delete",
            "xml_source_counts_insert",       "xml_source_counts_source_delete",
            "xml_source_counts_update"}));

    // Taken after the last names() call, because that helper needs a lease of its own on this
    // thread.
    Connection connection = pool.acquire();
    Statement history = connection.prepare(
        R"sql(
            SELECT version, description, success, length(checksum), typeof(checksum), execution_time,
            installed_on FROM schema_migrations ORDER BY version
        )sql");
    // One row per embedded migration, in version order.
    std::size_t at = 0;
    const auto& list = profile_migrations();
    while (history.step()) {
        // Guards list[at] against more rows than there are migrations; the check after the loop
        // catches fewer.
        ASSERT_LT(at, list.size());
        EXPECT_EQ(history.column_int64(0), list[at].version);
        EXPECT_EQ(history.column_text(1), list[at].description);
        EXPECT_EQ(history.column_int64(2), 1);
        // The checksum is stored as 48 raw bytes and not as hex text, which the typeof column
        // confirms.
        EXPECT_EQ(history.column_int64(3), 48);
        EXPECT_EQ(history.column_text(4), "blob");
        EXPECT_GE(history.column_int64(5), 0);
        EXPECT_EQ(history.column_text(6).size(), 19u);  // "YYYY-MM-DD HH:MM:SS"
        ++at;
    }
    EXPECT_EQ(at, list.size());
}

TEST(OpenProfileDatabase, SeedRowsAreTheOnlyRows) {
    TempFolder folder;
    Pool pool = open_profile_database(folder / "quorrin.sqlite");
    // Walks the tables found in the schema rather than a fixed list, so a table added later has to
    // be empty or be given a branch here.
    for (const auto& table : tables(pool)) {
        // A table name cannot be bound as a parameter, so it is joined into the text. The names
        // come from sqlite_master.
        const std::int64_t count = pool.query_int64("SELECT COUNT(*) FROM " + table);
        if (table == "marketplaces") {
            EXPECT_EQ(count, 4);
        } else if (table == "local_options") {
            EXPECT_EQ(count, 10);
        } else if (table == "local_option_values") {
            // The total of the values per option checked further down: 10 + 6 + 9 + 3 + 3 = 31.
            EXPECT_EQ(count, 31);
        } else if (table.starts_with("products_search_") || table.starts_with("variants_search_")) {
            // The search indexes' own records (their version and structure).
        } else {
            EXPECT_EQ(count, 0) << table;
        }
    }
    EXPECT_EQ(names(pool,
                    R"sql(
                        SELECT id || ':' || code || ':' || name || ':' || is_active FROM marketplaces
                        ORDER BY id
                    )sql"),
              (std::vector<std::string>{"1:trendyol:Trendyol:1", "2:pazarama:Pazarama:1",
                                        "3:opencart:Opencart:1", "4:woocommerce:WooCommerce:1"}));
    // The normalized names are in lower case with Turkish letters folded to ASCII, as Ağırlık
    // becomes agirlik. The ids are pinned too, because the option values refer to them.
    EXPECT_EQ(
        names(pool,
              R"sql(SELECT id || ':' || name || ':' || normalized_name FROM local_options ORDER BY id)sql"),
        (std::vector<std::string>{"1:Renk:renk", "2:Beden:beden", "3:Numara:numara", "4:Boy:boy",
                                  "5:Boyut:boyut", "6:Uzunluk:uzunluk", "7:Materyal:materyal",
                                  "8:Desen:desen", "9:Hacim:hacim", "10:Ağırlık:agirlik"}));
    // The LEFT JOIN keeps options without values, and COUNT(v.id) skips NULL, so boy gives 0
    // rather than disappearing or counting as 1.
    EXPECT_EQ(names(pool,
                    R"sql(
                        SELECT o.normalized_name || '=' || COUNT(v.id) FROM local_options o LEFT
                        JOIN local_option_values v ON v.option_id = o.id GROUP BY o.id ORDER BY o.id
                    )sql"),
              (std::vector<std::string>{"renk=10", "beden=6", "numara=9", "boy=0", "boyut=0", "uzunluk=0",
                                        "materyal=3", "desen=3", "hacim=0", "agirlik=0"}));
    // Option 8 is Desen. Its three values show the display form beside the folded form, with ü and
    // Ç turned into u and c.
    EXPECT_EQ(names(pool,
                    R"sql(
                        SELECT value || '/' || normalized_value FROM local_option_values WHERE option_id = 8
                        ORDER BY id
                    )sql"),
              (std::vector<std::string>{"Düz/duz", "Çizgili/cizgili", "Desenli/desenli"}));
    // Seed stamps are the engine's datetime('now') text.
    EXPECT_EQ(names(pool, R"sql(SELECT created_at FROM local_options WHERE id = 1)sql")[0].size(), 19u);
}

TEST(OpenProfileDatabase, SchemaKeysAndDefaultsHold) {
    TempFolder folder;
    Pool pool = open_profile_database(folder / "quorrin.sqlite");
    // One connection serves the whole test, failing statements included, because a call on the
    // pool beside it would ask for a second lease on this thread.
    Connection c = pool.acquire();
    // Gives values for a few columns and leaves out the rest, so the SELECT below reads the
    // schema's defaults.
    c.execute_batch(
        R"sql(
            INSERT INTO suppliers (name, created_at, updated_at)
            VALUES ('S', 't', 't');INSERT INTO xml_sources (supplier_id, name, source_type, created_at,
            updated_at) VALUES (1, 'X', 'url', 't', 't');
        )sql");
    Statement source = c.prepare(
        R"sql(
            SELECT missing_product_policy, missing_grace_days, missing_drop_threshold_percent,
            missing_send_stock_zero, missing_auto_passive, price_stock_update_policy,
            price_stock_check_enabled, price_stock_check_interval_minutes, auth_type, variant_mode
            FROM xml_sources
        )sql");
    ASSERT_TRUE(source.step());
    EXPECT_EQ(source.column_text(0), "passive_stock_zero_after_grace");
    EXPECT_EQ(source.column_int64(1), 2);
    // The threshold is kept as a real number. Its type is asked for before the value is read,
    // because a conversion may change what sqlite3_column_type reports.
    EXPECT_EQ(sqlite3_column_type(source.raw(), 2), SQLITE_FLOAT);
    EXPECT_DOUBLE_EQ(source.column_double(2), 70.0);
    EXPECT_EQ(source.column_int64(3), 1);
    EXPECT_EQ(source.column_int64(4), 1);
    EXPECT_EQ(source.column_text(5), "auto_price_stock");
    EXPECT_EQ(source.column_int64(6), 0);
    EXPECT_EQ(source.column_int64(7), 240);
    EXPECT_EQ(source.column_text(8), "none");
    EXPECT_EQ(source.column_text(9), "single");

    // Runs `sql` and looks for `text` anywhere in the message, since the driver puts a code in
    // front and SQLite may add names at the end. Each case passed in is a single statement, so a
    // refused one leaves nothing behind.
    const auto fails = [&](const std::string& sql, const std::string& text) {
        try {
            c.execute_batch(sql);
            ADD_FAILURE() << "accepted: " << sql;
        } catch (const DriverError& e) {
            EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
        }
    };
    // The source inserted above still refers to supplier 1.
    fails(R"sql(DELETE FROM suppliers WHERE id = 1)sql", "FOREIGN KEY constraint failed");
    fails(
        R"sql(
            INSERT INTO xml_catalog_mappings (xml_source_id, mapping_type, source_value, created_at,
            updated_at) VALUES (1, 'Brand', 'a', 't', 't')
        )sql",
        "CHECK constraint failed");
    // The seeded options have the ids 1 to 10, so 99 refers to none.
    fails(
        R"sql(
            INSERT INTO local_option_values (option_id, value, normalized_value, created_at, updated_at)
            VALUES (99, 'x', 'x', 't', 't')
        )sql",
        "FOREIGN KEY constraint failed");
    // Option 1 already has siyah from the seed rows. The insert after this one stores the same
    // normalized value under option 2 and is accepted, so the value is unique per option and not
    // across the table.
    fails(
        R"sql(
            INSERT INTO local_option_values (option_id, value, normalized_value, created_at, updated_at)
            VALUES (1, 'Siyah', 'siyah', 't', 't')
        )sql",
        "UNIQUE constraint failed");
    c.execute_batch(
        R"sql(
            INSERT INTO local_option_values (option_id, value, normalized_value, created_at, updated_at)
            VALUES (2, 'siyah', 'siyah', 't', 't')
        )sql");

    // Cascade of a change's history, and the job reference without an action.
    c.execute_batch(
        R"sql(
            INSERT INTO products (supplier_id, xml_source_id, name, created_at, updated_at)
            VALUES (1, 1, 'P', 't', 't');INSERT INTO jobs (job_type, status, priority, created_at, updated_at)
            VALUES ('sync_price_stock', 'pending', 70, 't', 't');INSERT INTO product_changes (product_id,
            change_type, detected_at, queued_job_id) VALUES (1, 'price', 't', 1);INSERT INTO
            product_change_price_stock_history (change_id, product_id, job_id, event_type, status, created_at)
            VALUES (1, 1, 1, 'queued', 'pending', 't');
        )sql");
    // Packs two defaults into one number: 3 means attempt_count 0 and max_attempts 3.
    EXPECT_EQ(c.query_int64(R"sql(SELECT attempt_count * 10 + max_attempts FROM jobs)sql"), 3);
    // The change and its history row both name job 1, and the delete is refused instead of
    // clearing or removing them.
    fails(R"sql(DELETE FROM jobs WHERE id = 1)sql", "FOREIGN KEY constraint failed");
    // Removing the change takes its history row along. With both references gone, the job itself
    // can be deleted at the end.
    c.execute_batch(R"sql(DELETE FROM product_changes WHERE id = 1)sql");
    EXPECT_EQ(c.query_int64(R"sql(SELECT COUNT(*) FROM product_change_price_stock_history)sql"), 0);
    c.execute_batch(R"sql(DELETE FROM jobs WHERE id = 1)sql");
}

TEST(OpenProfileDatabase, TwoOpensOfANewFileAtOnceBothSucceed) {
    // Repeats the race on a new file each round, since in a single run the two threads may happen
    // to take turns.
    for (int round = 0; round < 20; ++round) {
        TempFolder folder;
        const auto path = folder / "quorrin.sqlite";
        // One slot per thread, so the writes need no lock, and an empty text means that the open
        // succeeded. The array outlives the threads, which are joined before it is read.
        std::array<std::string, 2> errors;
        std::vector<std::thread> opens;
        for (auto& error : errors) {
            opens.emplace_back([&path, &error] {
                // An exception that leaves a thread function ends the process, so it is caught
                // here and kept as text for the main thread to compare.
                try {
                    open_profile_database(path);
                } catch (const std::exception& e) {
                    error = e.what();
                }
            });
        }
        for (auto& open : opens) open.join();
        EXPECT_EQ(errors, (std::array<std::string, 2>{})) << round;
        // Each version must be recorded exactly once and as successful, although two runners
        // wanted to apply it.
        EXPECT_EQ(applied_versions(connect_sqlite_pool(path)), embedded_versions());
    }
}

TEST(OpenProfileDatabase, ReopeningAnUpToDateDatabaseWritesNothing) {
    TempFolder folder;
    const auto path = folder / "quorrin.sqlite";
    { open_profile_database(path); }
    // This pool stays open as the observer; the open that follows works through a pool of its own.
    Pool pool = open_profile_database(path);
    // data_version changes on a connection when another connection commits to the file, and two
    // readings can be compared only if they come from the same connection. The queries here take
    // turns, so the pool serves them from its one open connection.
    const std::int64_t before = pool.query_int64(R"sql(PRAGMA data_version)sql");
    open_profile_database(path);
    EXPECT_EQ(applied_versions(pool), embedded_versions());
    EXPECT_EQ(pool.query_int64(R"sql(PRAGMA data_version)sql"), before);
}

TEST(OpenProfileDatabase, DatabaseOfANewerProgramIsRefusedBeforeAnyMigration) {
    TempFolder folder;
    const auto path = folder / "quorrin.sqlite";
    // The list is in version order, so back() is the highest version known to the program.
    const std::int64_t newer = profile_migrations().back().version + 1;
    {
        Pool pool = connect_sqlite_pool(path);
        // Records the unknown version in an otherwise empty database. The embedded migrations are
        // all still unapplied, so they would leave traces if the check came after them.
        run_profile_migrations(pool,
                               {make_migration(newer, "future", "CREATE TABLE future (id INTEGER);\r\n")});
    }
    try {
        open_profile_database(path);
        ADD_FAILURE() << "opened";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.kind(), DatabaseError::Kind::NewerSchema);
        EXPECT_STREQ(e.what(),
                     "Bu profil programın daha yeni bir sürümüyle kaydedilmiş; programı güncelleyin.");
    }
    Pool pool = connect_sqlite_pool(path);
    // One history row and no suppliers table show that the refusal came before migration 1.
    EXPECT_EQ(pool.query_int64(R"sql(SELECT COUNT(*) FROM schema_migrations)sql"), 1);
    EXPECT_EQ(pool.query_int64(R"sql(SELECT COUNT(*) FROM sqlite_master WHERE name = 'suppliers')sql"), 0);
}

TEST(ProfileMigrationRunner, RecordedVersionInsideTheKnownRangeButMissingIsRefusedAsMissing) {
    TempFolder folder;
    Pool pool = connect_sqlite_pool(folder / "quorrin.sqlite");
    const auto one = make_migration(1, "one", "CREATE TABLE one (id INTEGER);\r\n");
    const auto two = make_migration(2, "two", "CREATE TABLE two (id INTEGER);\r\n");
    const auto three = make_migration(3, "three", "CREATE TABLE three (id INTEGER);\r\n");
    // Versions 1 and 2 are recorded, and the next run knows 1 and 3. Because 2 lies below the
    // highest known version, it is reported as missing; a recorded version above 3 would point to
    // a newer program.
    run_profile_migrations(pool, {one, two});
    try {
        run_profile_migrations(pool, {one, three});
        ADD_FAILURE() << "ran";
    } catch (const NewerSchemaError&) {
        // This handler stands ahead of the one for MigrateError, so that the two refusals stay
        // apart.
        ADD_FAILURE() << "taken for a newer program";
    } catch (const MigrateError& e) {
        EXPECT_STREQ(e.what(),
                     "migration 2 was previously applied but is missing in the resolved migrations");
    }
}

TEST(OpenProfileDatabase, ModifiedVersionIsRefusedAfterEarlierMissingOnesAreApplied) {
    TempFolder folder;
    const auto path = folder / "quorrin.sqlite";
    const auto& list = profile_migrations();
    {
        Pool pool = connect_sqlite_pool(path);
        // Version 1 is applied alone, then 1 and 3 together. That leaves a gap in the history: 2
        // is embedded but not recorded.
        run_profile_migrations(pool, {list[0]});
        ProfileMigration third = list[2];
        // Built from version 3's own description and text, so it stands for the embedded migration
        // until the update below replaces the recorded checksum with zeros.
        third = make_migration(3, third.description, third.sql);
        run_profile_migrations(pool, {list[0], third});
        // Record another checksum for version 3.
        pool.execute(R"sql(UPDATE schema_migrations SET checksum = zeroblob(48) WHERE version = 3)sql");
    }
    // Opening applies the missing version 2 and then stops at 3, whose recorded checksum no longer
    // fits.
    EXPECT_EQ(migration_error(path),
              "migration error: migration 3 was previously applied but has been modified");
    Pool pool = connect_sqlite_pool(path);
    // Version 2 stays although 3 was refused, and nothing after 3 ran. A migration that succeeded
    // is not undone by a later refusal.
    EXPECT_EQ(names(pool, R"sql(SELECT version FROM schema_migrations ORDER BY version)sql"),
              (std::vector<std::string>{"1", "2", "3"}));
}

TEST(OpenProfileDatabase, LineEndsAreTheText) {
    TempFolder folder;
    Pool pool = connect_sqlite_pool(folder / "db.sqlite");
    run_profile_migrations(pool, {make_migration(1, "initial", "CREATE TABLE a (id INTEGER);\r\n")});
    try {
        // The same statement with LF line ends and indentation. SQLite would create the same table
        // from both, but the comparison is made on the text, so this counts as modified.
        run_profile_migrations(pool, {make_migration(1, "initial", R"sql(
            CREATE TABLE a (id INTEGER);
        )sql")});
        FAIL();
    } catch (const MigrateError& e) {
        EXPECT_STREQ(e.what(), "migration 1 was previously applied but has been modified");
    }
}

TEST(OpenProfileDatabase, DirtyRowIsRefusedFirst) {
    TempFolder folder;
    const auto path = folder / "quorrin.sqlite";
    {
        Pool pool = open_profile_database(path);
        // Sets up three problems at once: two dirty rows, and below them an unknown version 999.
        // The message names 7, so the lowest dirty version is reported, and that before 999 is
        // taken for a newer schema.
        pool.execute(R"sql(UPDATE schema_migrations SET success = 0 WHERE version IN (7, 9))sql");
        pool.execute(
            R"sql(
                INSERT INTO schema_migrations (version, description, success, checksum, execution_time)
                VALUES (999, 'x', 1, zeroblob(48), 0)
            )sql");
    }
    EXPECT_EQ(migration_error(path),
              "migration error: migration 7 is partially applied; fix and remove row from "
              "`schema_migrations` table");
}

TEST(OpenProfileDatabase, FailingMigrationLeavesNoPartialChange) {
    TempFolder folder;
    const auto path = folder / "quorrin.sqlite";
    {
        // A table that migration 10 creates already exists, after a statement that would
        // otherwise have succeeded in the same migration.
        Pool pool = connect_sqlite_pool(path);
        pool.execute(R"sql(CREATE TABLE app_settings (key TEXT PRIMARY KEY))sql");
    }
    // Migrations 1 to 9 succeed first. The error for 10 carries its number followed by the
    // driver's own text.
    const std::string text = migration_error(path);
    EXPECT_EQ(text,
              "migration error: while executing migration 10: error returned from database: (code: 1) table "
              "app_settings already exists");
    Pool pool = connect_sqlite_pool(path);
    // The nine finished migrations stay recorded. The table made by the test still has its single
    // column, so the failed migration left it alone.
    EXPECT_EQ(pool.query_int64(R"sql(SELECT MAX(version) FROM schema_migrations)sql"), 9);
    EXPECT_EQ(pool.query_int64(R"sql(SELECT COUNT(*) FROM pragma_table_info('app_settings'))sql"), 1);

    // Continues with the same nine migrations, whose records still match, and a version 10 of the
    // test's own: its first statement is valid and its second is a syntax error.
    std::vector<ProfileMigration> list(profile_migrations().begin(), profile_migrations().begin() + 9);
    list.push_back(
        make_migration(10, "two steps", "CREATE TABLE extra (id INTEGER);\r\nCREATE TABLE broken (;\r\n"));
    EXPECT_THROW(run_profile_migrations(pool, list), MigrateError);
    // The statement for `extra` comes before the broken one, so the missing table shows that the
    // migration is rolled back as a whole. Its history row is missing as well, which leaves
    // version 10 free to run again.
    EXPECT_EQ(pool.query_int64(R"sql(SELECT COUNT(*) FROM sqlite_master WHERE name = 'extra')sql"), 0);
    EXPECT_EQ(pool.query_int64(R"sql(SELECT COUNT(*) FROM schema_migrations WHERE version = 10)sql"), 0);
}

TEST(OpenProfileDatabase, Migration8TurnsExistingBrandsAndCategoriesIntoLocalEntries) {
    TempFolder folder;
    Pool pool = connect_sqlite_pool(folder / "db.sqlite");
    const auto& all = profile_migrations();
    // Stops at version 7, so the products below are stored in the older schema and are already
    // there when migration 8 runs.
    run_profile_migrations(pool, std::vector<ProfileMigration>(all.begin(), all.begin() + 7));
    pool.execute(
        R"sql(
            INSERT INTO suppliers (name, created_at, updated_at) VALUES ('S', '2024-01-01', '2024-01-01')
        )sql");
    pool.execute(
        R"sql(
            INSERT INTO xml_sources (supplier_id, name, source_type, created_at, updated_at)
            VALUES (1, 'X', 'url', 't', 't')
        )sql");
    // One text for all six products, with brand, category path, created time and updated time as
    // its parameters.
    const char* insert =
        R"sql(
            INSERT INTO products (supplier_id, xml_source_id, name, brand, category_path, created_at,
            updated_at) VALUES (1, 1, 'P', ?, ?, ?, ?)
        )sql";
    // The first three rows differ in blanks and ASCII case and become one brand. Its times,
    // 2024-01-01 and 2024-03-01, are the earliest created and the latest updated of the three;
    // both happen to stand in the second row.
    pool.execute(insert, " Alfa", "Giyim > Tişört", "2024-01-02", "2024-02-01");
    pool.execute(insert, "alfa ", "Giyim > Tişört", "2024-01-01", "2024-03-01");
    pool.execute(insert, "ALFA", std::nullopt, "2024-01-03", "2024-01-03");
    // The folding covers ASCII letters, as SQLite's built-in lower() does, so Çilek and çilek stay
    // two brands. The category path of blanks gives no category.
    pool.execute(insert, "Çilek", "  ", "2024-01-03", "2024-01-03");
    pool.execute(insert, "çilek", std::nullopt, "2024-01-03", "2024-01-03");
    // A brand made of blanks gives no entry, so this product keeps NULL.
    pool.execute(insert, "   ", std::nullopt, "2024-01-03", "2024-01-03");
    // Called without a list, the runner takes the embedded migrations and applies those not yet
    // recorded.
    run_profile_migrations(pool);

    EXPECT_EQ(names(pool,
                    R"sql(
                        SELECT normalized_name || '|' || created_at || '|' || updated_at FROM local_brands
                        ORDER BY normalized_name
                    )sql"),
              (std::vector<std::string>{"alfa|2024-01-01|2024-03-01", "Çilek|2024-01-03|2024-01-03",
                                        "çilek|2024-01-03|2024-01-03"}));
    // Products 1 to 3 are the three spellings of alfa, and one distinct id means that they were
    // all linked to the same brand.
    EXPECT_EQ(pool.query_int64(R"sql(SELECT COUNT(DISTINCT local_brand_id) FROM products WHERE id <= 3)sql"),
              1);
    EXPECT_EQ(pool.query_int64(R"sql(SELECT COUNT(*) FROM products WHERE local_brand_id IS NULL)sql"), 1);
    // The whole path becomes one entry without a parent; it is not split at the > sign.
    EXPECT_EQ(names(pool,
                    R"sql(
                        SELECT name || '|' || full_path || '|' || normalized_path || '|' ||
                        COALESCE(parent_id, 'null') FROM local_categories
                    )sql"),
              (std::vector<std::string>{"Giyim > Tişört|Giyim > Tişört|giyim > tişört|null"}));
    // Products 1 and 2 share the path; the other four have NULL or blanks there.
    EXPECT_EQ(pool.query_int64(R"sql(SELECT COUNT(*) FROM products WHERE local_category_id = 1)sql"), 2);
}

TEST(OpenProfileDatabase, Migration33FoldsTheSyncedCatalogueForSearch) {
    TempFolder folder;
    Pool pool = connect_sqlite_pool(folder / "db.sqlite");
    const auto& all = profile_migrations();
    // The first 32 entries are versions 1 to 32, so the brand and the categories are stored before
    // migration 33 runs.
    run_profile_migrations(pool, std::vector<ProfileMigration>(all.begin(), all.begin() + 32));
    // The blanks and the letters Ş, İ and Ö each need a step of the folding: the result is
    // trimmed, in lower case and in ASCII.
    pool.execute(R"sql(
        INSERT INTO marketplace_brands (marketplace_id, marketplace_brand_id, name) VALUES (1, '9001', ' ŞAHİN Örme ')
    )sql");
    pool.execute(R"sql(
        INSERT INTO marketplace_categories (marketplace_id, marketplace_category_id, name, full_path)
        VALUES (1, '10', 'Elbise', 'Kadın Giyim > Elbise'), (1, '11', 'Çanta', NULL)
    )sql");
    run_profile_migrations(pool);
    EXPECT_EQ(names(pool, R"sql(SELECT search_name FROM marketplace_brands)sql"),
              (std::vector<std::string>{"sahin orme"}));
    // A category with a path is searched by that path. Çanta has NULL there, so its name is used
    // and becomes canta.
    EXPECT_EQ(names(pool, R"sql(SELECT search_path FROM marketplace_categories ORDER BY id)sql"),
              (std::vector<std::string>{"kadin giyim > elbise", "canta"}));
}

TEST(OpenProfileDatabase, LiraNamesOfAnOldDatabaseBecomeTheCode) {
    TempFolder folder;
    Pool pool = connect_sqlite_pool(folder / "db.sqlite");
    const auto& all = profile_migrations();
    // Versions 1 to 34 are in place, which leaves the currency migration, 36, to run over rows
    // that already exist.
    run_profile_migrations(pool, std::vector<ProfileMigration>(all.begin(), all.begin() + 34));
    pool.execute(R"sql(
        INSERT INTO suppliers (name, created_at, updated_at) VALUES ('S', 't', 't')
    )sql");
    pool.execute(R"sql(
        INSERT INTO xml_sources (supplier_id, name, source_type, created_at, updated_at) VALUES (1, 'X', 'url', 't', 't')
    )sql");
    pool.execute(R"sql(
        INSERT INTO products (supplier_id, xml_source_id, name, status, created_at, updated_at) VALUES (1, 1, 'P', 'active', 't', 't')
    )sql");
    // The first eight are spellings of lira and end as TRY. The blank before USD is trimmed, EUR
    // and GBP stay as they are, and so does the lower-case try, which is not in the accepted form
    // but is left alone.
    const std::vector<std::string> stored = {"TL",          " tl ", "Tl",   "₺",   "YTL", "Türk Lirası",
                                             "TÜRK LİRASI", "TRY",  " USD", "EUR", "GBP", "try"};
    // The currency text also serves as the sku, which makes the variants distinct. Their ids
    // follow the order of the list, so the result can be compared by position.
    for (const std::string& currency : stored) {
        pool.execute(R"sql(
            INSERT INTO product_variants (product_id, sku, currency, created_at, updated_at)
            VALUES (1, ?, ?, 't', 't')
        )sql",
                     currency, currency);
    }
    // Change 1 holds JSON with TL in its new value. Change 2 holds text that is not JSON, and a
    // NULL; neither may stop the migration.
    pool.execute(R"sql(
        INSERT INTO product_changes (product_id, variant_id, change_type, old_value, new_value, detected_at)
        VALUES (1, 1, 'price', '{"currency":"TRY","sale_price":10,"stock_quantity":1}',
        '{"currency":"TL","sale_price":12,"stock_quantity":1,"marketplace_result":{"status":"completed"}}', 't'),
        (1, 2, 'price', 'not json', NULL, 't')
    )sql");
    run_profile_migrations(pool);
    EXPECT_EQ(names(pool, R"sql(SELECT currency FROM product_variants ORDER BY id)sql"),
              (std::vector<std::string>{"TRY", "TRY", "TRY", "TRY", "TRY", "TRY", "TRY", "TRY", "USD", "EUR",
                                        "GBP", "try"}));
    // The currency is replaced inside the JSON, while the order of the members and the nested
    // object stay the same.
    EXPECT_EQ(
        names(pool, R"sql(SELECT new_value FROM product_changes WHERE id = 1)sql"),
        (std::vector<std::string>{
            R"({"currency":"TRY","sale_price":12,"stock_quantity":1,"marketplace_result":{"status":"completed"}})"}));
    EXPECT_EQ(names(pool, R"sql(SELECT old_value FROM product_changes WHERE id = 2)sql"),
              (std::vector<std::string>{"not json"}));
}

TEST(OpenProfileDatabase, ListedProductsKeepTheCodesTheirListingsHold) {
    TempFolder folder;
    Pool pool = connect_sqlite_pool(folder / "db.sqlite");
    const auto& all = profile_migrations();
    // Stops below version 37, so the listing codes have to be derived from rows that already
    // exist.
    run_profile_migrations(pool, std::vector<ProfileMigration>(all.begin(), all.begin() + 34));
    pool.execute(R"sql(
        INSERT INTO suppliers (name, created_at, updated_at) VALUES ('S', 't', 't')
    )sql");
    pool.execute(R"sql(
        INSERT INTO xml_sources (supplier_id, name, source_type, created_at, updated_at) VALUES (1, 'X', 'url', 't', 't')
    )sql");
    // On a new database the three products take the ids 1 to 3, and the four variants after them 1
    // to 4. The later inserts rely on these numbers.
    pool.execute(R"sql(
        INSERT INTO products (supplier_id, xml_source_id, name, status, created_at, updated_at) VALUES
        (1, 1, 'Sent', 'active', 't', 't'), (1, 1, 'Prepared only', 'active', 't', 't'), (1, 1, 'Matched', 'active', 't', 't')
    )sql");
    pool.execute(R"sql(
        INSERT INTO product_variants (product_id, sku, barcode, created_at, updated_at) VALUES
        (1, 'S-1', ' 8690001 ', 't', 't'), (1, 'S-2', NULL, 't', 't'), (2, 'S-3', '8690003', 't', 't'),
        (3, 'S-4', '8690004', 't', 't')
    )sql");
    // The publish status decides whether a product counts as listed: success and manual_matched
    // do, and local_only does not, so variant 3 gets no code.
    pool.execute(R"sql(
        INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, last_publish_status,
        created_at, updated_at) VALUES (1, 1, 'trendyol', 'success', 't', 'u1'), (2, 1, 'trendyol', 'local_only',
        't', 't'), (3, 1, 'trendyol', 'manual_matched', 't', 'u3')
    )sql");
    // The link for variant 4 holds another barcode than the variant itself, and no sku.
    pool.execute(R"sql(
        INSERT INTO marketplace_variant_links (marketplace_id, marketplace_code, product_id, variant_id,
        external_product_id, barcode, sku, created_at, updated_at)
        VALUES (1, 'trendyol', 3, 4, 'TY-9', 'TY-BARKOD', NULL, 't', 'l3')
    )sql");
    run_profile_migrations(pool);
    // Variant 1 takes its own barcode, trimmed, and the time u1 of its sync row. Variant 2 has no
    // barcode and gets no row. Variant 4 takes TY-BARKOD and l3 from its link instead of its own
    // 8690004 and the sync row's u3.
    EXPECT_EQ(names(pool, R"sql(
        SELECT variant_id || '|' || barcode || '|' || COALESCE(sku, '-') || '|' || origin || '|' || updated_at
        FROM marketplace_listing_codes ORDER BY variant_id
    )sql"),
              (std::vector<std::string>{"1|8690001|S-1|published|u1", "4|TY-BARKOD|-|matched|l3"}));
}

TEST(ProfileMigrations, StoredOrderTimesTakeTheFormTheImportNowWrites) {
    TempFolder folder;
    Pool pool = connect_sqlite_pool(folder / "quorrin.sqlite");
    std::vector<ProfileMigration> before;
    // Collects the migrations ahead of the named one, which is found by its description, so that
    // the orders are inserted before any stored time is converted.
    for (const ProfileMigration& m : profile_migrations()) {
        if (m.description == "order times rfc3339") break;
        before.push_back(m);
    }
    run_profile_migrations(pool, before);
    // Each stored form, and what it reads as once every migration ran: RFC 3339 in UTC,
    // or no date with the text kept beside it.
    const std::vector<std::pair<std::string, std::optional<std::string>>> stored = {
        {"1797398656766", "2026-12-16T05:24:16.766+00:00"},    // Trendyol's epoch milliseconds
        {" 1797398656766 ", "2026-12-16T05:24:16.766+00:00"},  // with blanks
        {"1765965600", "2025-12-17T10:00:00+00:00"},           // epoch seconds
        {"2026-12-16T08:30:00+03:00", "2026-12-16T05:30:00+00:00"},
        {"2026-12-16T05:30:00Z", "2026-12-16T05:30:00+00:00"},
        {"2026-12-16T05:30:00.5-01:30", "2026-12-16T07:00:00.500+00:00"},
        {"2026-12-16T05:30:00.000+00:00", "2026-12-16T05:30:00+00:00"},
        {"2026-12-16", "2026-12-16T00:00:00+00:00"},        // a date alone: its midnight, as before
        {"2026-12-17 10:00", "2026-12-17T07:00:00+00:00"},  // Türkiye's local time
        {"2026-12-17T10:00", "2026-12-17T07:00:00+00:00"},
        {"17.12.2026 13:00", "2026-12-17T10:00:00+00:00"},
        {"17/12/2026", "2026-12-16T21:00:00+00:00"},
        {"Thu, 17 Dec 2026 10:00:00 GMT", "2026-12-17T10:00:00+00:00"},
        {"Thu, 17 Dec 2026 13:00:00 +0300", "2026-12-17T10:00:00+00:00"},
        {"2026-12-16T05:30:00+0300", "2026-12-16T02:30:00+00:00"},
        {"20261217T100000Z", "2026-12-17T10:00:00+00:00"},
        {"2026-02-30T10:00:00Z", std::nullopt},  // no such day
        {"1899-12-31T00:00:00Z", std::nullopt},  // out of range
        {"yarın", std::nullopt},
    };
    // The index serves as the order id, which makes it unique. Rows are inserted in list order, so
    // the read below can go through the table and the list side by side.
    for (std::size_t i = 0; i < stored.size(); ++i) {
        pool.execute(R"sql(
            INSERT INTO marketplace_orders (marketplace_id, marketplace_code, marketplace_order_id, status,
                ordered_at, created_at, updated_at)
            VALUES (1, 'trendyol', ?, 'Created', ?, 't', 't')
        )sql",
                     std::to_string(i), stored[i].first);
    }
    run_profile_migrations(pool);
    Connection connection = pool.acquire();
    Statement read =
        connection.prepare(R"sql(SELECT ordered_at, ordered_at_text FROM marketplace_orders ORDER BY id)sql");
    // For example, 08:30 at +03:00 is stored as 05:30 in UTC, and 2026-12-17 10:00, which names no
    // zone, is taken as UTC+3 and gives 07:00. For yarın the time is NULL and the second column
    // holds yarın.
    for (const auto& [raw, expected] : stored) {
        ASSERT_TRUE(read.step());
        EXPECT_EQ(read.column_optional_text(0), expected) << raw;
        // Exactly one of the two columns is filled: the raw text is kept only where no time could
        // be read from it.
        EXPECT_EQ(read.column_optional_text(1), expected ? std::nullopt : std::optional(raw)) << raw;
    }
    // Sorted by the column, the readable times stand in the order of their instants.
    EXPECT_EQ(marketplace::order_time_rfc3339("17.12.2026 13:00"), "2026-12-17T10:00:00+00:00");
}

// Approvals the first approval column copied from listing statuses a price/stock send wrote
// are cleared; a listing read's and a later approval by Trendyol stay.
TEST(ProfileMigrations, BackfilledApprovalsWaitForTheMarketplaceAgain) {
    TempFolder folder;
    Pool pool = connect_sqlite_pool(folder / "db.sqlite");
    // Takes the migrations strictly below `version`, so the one named is still to run. It goes by
    // number because the list has gaps after 56, where a position no longer equals a version.
    const auto upto = [](std::int64_t version) {
        std::vector<ProfileMigration> out;
        for (const ProfileMigration& m : profile_migrations())
            if (m.version < version) out.push_back(m);
        return out;
    };
    // Stops before the approval column exists; the statuses inserted below are what it is first
    // filled from.
    run_profile_migrations(pool, upto(61));
    pool.execute(R"sql(INSERT INTO suppliers (name, created_at, updated_at) VALUES ('S', 't', 't'))sql");
    pool.execute(R"sql(
        INSERT INTO xml_sources (supplier_id, name, source_type, created_at, updated_at) VALUES (1, 'X', 'url', 't', 't')
    )sql");
    pool.execute(R"sql(
        INSERT INTO products (supplier_id, xml_source_id, name, status, created_at, updated_at) VALUES
        (1, 1, 'Priced', 'active', 't', 't'), (1, 1, 'Imported', 'active', 't', 't'),
        (1, 1, 'Matched', 'active', 't', 't'), (1, 1, 'Approved later', 'active', 't', 't')
    )sql");
    // Product 1 has a price and stock send beside its on_sale status. Products 2 and 3 have the
    // publish statuses imported and manual_matched and no such send, and product 4 has no listing
    // status yet.
    pool.execute(R"sql(
        INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, last_publish_status,
        last_price_stock_status, marketplace_listing_status, marketplace_last_seen_at, created_at, updated_at)
        VALUES (1, 1, 'trendyol', 'success', 'success', 'on_sale', '2026-01-05T10:00:00Z', 't', 't'),
        (2, 1, 'trendyol', 'imported', NULL, 'on_sale', '2026-01-05T10:00:00Z', 't', 't'),
        (3, 1, 'trendyol', 'manual_matched', NULL, 'not_on_sale', '2026-01-05T10:00:00Z', 't', 't'),
        (4, 1, 'trendyol', 'success', NULL, NULL, NULL, 't', 't')
    )sql");
    // Brings in the approval column and its first filling, but leaves version 80 and those after
    // it for the second run.
    run_profile_migrations(pool, upto(80));
    // Trendyol's filter approves product 4 after the approval column came.
    pool.execute(R"sql(
        UPDATE product_marketplace_syncs SET marketplace_approved_at = strftime('%Y-%m-%dT%H:%M:%SZ', 'now', '+1 hour'),
        marketplace_last_seen_at = strftime('%Y-%m-%dT%H:%M:%SZ', 'now', '+1 hour'),
        marketplace_listing_status = 'on_sale' WHERE product_id = 4
    )sql");
    // The approval written above is stamped an hour ahead, so it is clearly later than the
    // migrations run a moment ago, even though the stored times are in whole seconds.
    run_profile_migrations(pool);
    // IS NOT NULL gives 0 or 1. Product 1 loses its copied approval, while 2, 3 and 4 keep theirs.
    EXPECT_EQ(names(pool, R"sql(
        SELECT product_id || ':' || (marketplace_approved_at IS NOT NULL) FROM product_marketplace_syncs
        ORDER BY product_id
    )sql"),
              (std::vector<std::string>{"1:0", "2:1", "3:1", "4:1"}));
}

TEST(ProfileMigrations, SourcesRebuiltForAnOptionalInStockQuantityKeepEveryRowAndReference) {
    TempFolder folder;
    Pool pool = connect_sqlite_pool(folder / "db.sqlite");
    std::vector<ProfileMigration> before;
    for (const ProfileMigration& m : profile_migrations())
        if (m.version < 90) before.push_back(m);
    // Version 90 is the one that makes the quantity optional, so the sources below are stored in
    // the table as it was before the rebuild.
    run_profile_migrations(pool, before);
    pool.execute(R"sql(INSERT INTO suppliers (name, created_at, updated_at) VALUES ('S', 't', 't'))sql");
    pool.execute(R"sql(
        INSERT INTO xml_sources (supplier_id, name, source_type, source_url, created_at, updated_at) VALUES
        (1, 'Chosen', 'url', 'https://a.example/feed.xml', 't', 't'), (1, 'Default', 'url', NULL, 't', 't'),
        (1, 'Gone', 'url', NULL, 't', 't')
    )sql");
    // Neither value is the default, which the row named Default shows as 1 and 0, so a rebuild
    // that missed one of these columns would be noticed.
    pool.execute(
        R"sql(UPDATE xml_sources SET in_stock_quantity = 5, prices_exclude_vat = 1 WHERE id = 1)sql");
    // Uses up id 3. The source added after the migration must get 4, so the rebuilt table has to
    // carry on the id counter and not start from the highest row left.
    pool.execute(R"sql(DELETE FROM xml_sources WHERE id = 3)sql");
    pool.execute(R"sql(
        INSERT INTO xml_field_mappings (xml_source_id, source_field_path, target_field, created_at, updated_at)
        VALUES (1, '/a', 'name', 't', 't'), (2, '/b', 'name', 't', 't')
    )sql");
    pool.execute(R"sql(
        INSERT INTO products (supplier_id, xml_source_id, name, status, created_at, updated_at)
        VALUES (1, 1, 'P', 'active', 't', 't')
    )sql");
    run_profile_migrations(pool);

    // Every row and setting stays; a 1 the seller may have chosen is kept as well.
    EXPECT_EQ(names(pool, R"sql(
        SELECT id || '|' || name || '|' || COALESCE(in_stock_quantity, 'null') || '|' || prices_exclude_vat || '|' ||
        COALESCE(source_url, '-') FROM xml_sources ORDER BY id
    )sql"),
              (std::vector<std::string>{"1|Chosen|5|1|https://a.example/feed.xml", "2|Default|1|0|-"}));
    // Two mappings whose source ids add up to 3, that is 1 and 2: neither was deleted or changed
    // while the table they refer to was replaced.
    EXPECT_EQ(names(pool, R"sql(SELECT COUNT(*) || '|' || SUM(xml_source_id) FROM xml_field_mappings)sql"),
              (std::vector<std::string>{"2|3"}));
    EXPECT_EQ(names(pool, R"sql(SELECT COUNT(*) FROM pragma_foreign_key_check)sql"),
              (std::vector<std::string>{"0"}));
    // A new source gives no quantity, and never takes a deleted source's id.
    pool.execute(R"sql(
        INSERT INTO xml_sources (supplier_id, name, source_type, created_at, updated_at) VALUES (1, 'New', 'url', 't', 't')
    )sql");
    EXPECT_EQ(
        names(
            pool,
            R"sql(SELECT id || '|' || COALESCE(in_stock_quantity, 'null') FROM xml_sources WHERE name = 'New')sql"),
        (std::vector<std::string>{"4|null"}));
    // The references, the index and the count trigger hold on the rebuilt table.
    EXPECT_THROW(pool.execute(R"sql(
        INSERT INTO xml_field_mappings (xml_source_id, source_field_path, target_field, created_at, updated_at)
        VALUES (9, '/c', 'name', 't', 't')
    )sql"),
                 std::exception);
    // Source 1 is still in use, so the references must refuse the delete on the rebuilt table as
    // well.
    EXPECT_THROW(pool.execute(R"sql(DELETE FROM xml_sources WHERE id = 1)sql"), std::exception);
    // Dropping a table drops its indexes and triggers with it, so the rebuild has to create them
    // again. Indexes that SQLite makes for keys have no sql text and are left out.
    EXPECT_EQ(names(pool, R"sql(
        SELECT name FROM sqlite_master WHERE tbl_name = 'xml_sources' AND type IN ('index', 'trigger') AND sql IS NOT NULL
        ORDER BY name
    )sql"),
              (std::vector<std::string>{"idx_xml_sources_supplier", "xml_source_counts_source_delete"}));
    // Nothing named after the table with a suffix, such as a copy used during the rebuild, may
    // stay behind.
    EXPECT_EQ(names(pool, R"sql(SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'xml_sources_%')sql"),
              (std::vector<std::string>{"0"}));
}

TEST(ProfileMigrations, StoredFingerprintsAreRetakenOverTheImagesASendCarries) {
    TempFolder folder;
    Pool pool = connect_sqlite_pool(folder / "db.sqlite");
    const auto upto = [](std::int64_t version) {
        std::vector<ProfileMigration> out;
        for (const ProfileMigration& m : profile_migrations())
            if (m.version < version) out.push_back(m);
        return out;
    };
    // Runs the versions below 122, so the fingerprints are stored before version 124 takes them
    // again.
    run_profile_migrations(pool, upto(122));
    pool.execute(R"sql(INSERT INTO suppliers (name, created_at, updated_at) VALUES ('S', 't', 't'))sql");
    pool.execute(R"sql(
        INSERT INTO xml_sources (supplier_id, name, source_type, created_at, updated_at) VALUES (1, 'X', 'url', 't', 't')
    )sql");
    pool.execute(R"sql(
        INSERT INTO products (supplier_id, xml_source_id, name, description, status, created_at, updated_at) VALUES
        (1, 1, 'Nine images', 'D', 'active', 't', 't'), (1, 1, 'Edited since', 'D', 'active', 't', 't'),
        (1, 1, 'Two images', 'D', 'active', 't', 't')
    )sql");
    // Products 1 and 2 have nine images and a copy of the first; product 3 two.
    for (int product : {1, 2})
        for (int i = 0; i <= 9; ++i)
            pool.execute(R"sql(
                INSERT INTO product_images (product_id, image_url, sort_order, created_at)
                VALUES (?, ?, ?, 't')
            )sql",
                         product, "https://cdn.example.com/" + std::to_string(i == 9 ? 0 : i) + ".jpg", i);
    // Two distinct addresses, fewer than the eight a send carries, so the limit does not touch
    // this product.
    pool.execute(R"sql(
        INSERT INTO product_images (product_id, image_url, sort_order, created_at) VALUES
        (3, 'https://cdn.example.com/a.jpg', 0, 't'), (3, 'https://cdn.example.com/b.jpg', 1, 't')
    )sql");
    // Builds the fingerprint in its earlier form: name, description and image addresses separated
    // by 0x1F, with 0x1E between the addresses, as SHA-256 in hex. `copy` adds the repeated first
    // address at the end, where the table has it too.
    const auto former = [](const std::string& name, int count, bool copy) {
        std::string text = name + '\x1f' + "D" + '\x1f';
        for (int i = 0; i < count; ++i)
            text += (i ? "\x1e" : "") + std::string("https://cdn.example.com/") + std::to_string(i) + ".jpg";
        if (copy) text += "\x1ehttps://cdn.example.com/0.jpg";
        return hash::sha256_hex(text);
    };
    // The literals are split because a hex escape takes every hex digit that follows it: written
    // together, the D of the description would become part of the escape.
    const std::string two =
        hash::sha256_hex(std::string("Two images\x1f") + "D\x1f" +
                         "https://cdn.example.com/a.jpg\x1ehttps://cdn.example.com/b.jpg");
    // Each numbered parameter fills both hash columns, so accepted and sent start out equal.
    // Product 2 gets a hash made with another name than the one it has now.
    pool.execute(R"sql(
        INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, last_publish_status,
        accepted_content_hash, sent_content_hash, created_at, updated_at) VALUES
        (1, 1, 'trendyol', 'success', ?1, ?1, 't', 't'), (2, 1, 'trendyol', 'success', ?2, ?2, 't', 't'),
        (3, 1, 'trendyol', 'success', ?3, ?3, 't', 't')
    )sql",
                 former("Nine images", 9, true), former("Edited before", 9, true), two);
    run_profile_migrations(pool);
    // The first 8 distinct addresses, as a send carries them.
    std::string sent = std::string("Nine images\x1f") + "D\x1f";
    // The ten stored rows hold nine distinct addresses, 0 to 8. Eight of them are sent, which
    // leaves out 8.jpg as well as the second 0.jpg.
    for (int i = 0; i < 8; ++i)
        sent += (i ? "\x1e" : "") + std::string("https://cdn.example.com/") + std::to_string(i) + ".jpg";
    // Product 1's stored hash fits its present content and is replaced. Product 2's does not, so
    // it is kept and the product still differs from what was sent. For product 3 the earlier and
    // the new form give the same hash.
    EXPECT_EQ(names(pool,
                    "SELECT accepted_content_hash || sent_content_hash FROM product_marketplace_syncs "
                    "ORDER BY product_id"),
              (std::vector<std::string>{hash::sha256_hex(sent) + hash::sha256_hex(sent),
                                        former("Edited before", 9, true) + former("Edited before", 9, true),
                                        two + two}));
}

}  // namespace
}  // namespace velmora::db
