// The application state: accessors, the catalogue-owner guard, the runtime swap and
// the catalogue resolver, on real registry and profile databases.

#include "core/app_state.hpp"

#include <gtest/gtest.h>

#include "core/database/database.hpp"
#include "core/database/migrations.hpp"
#include "support/temp_folder.hpp"

namespace velmora {
namespace {

using velmora::testing::TempFolder;

// Compared with the guard's whole message, so this copy and the text that ensure_catalog_editable
// throws have to change together.
constexpr const char* kGuardText =
    "Bu profil ana katalogdan ürün kullanıyor. Ürün, XML, marka, kategori ve seçenek ana verileri sadece ana "
    "katalog profilinde düzenlenebilir.";

class AppStateTest : public ::testing::Test {
protected:
    // The registry, the default profile and the profiles a test adds all lie under the one
    // temporary folder.
    AppStateTest() : state(init_registry(folder.path())) {}

    // Adds a profile row with its own migrated database; answers its id.
    std::int64_t add_profile(const std::string& code, const std::string& scope,
                             std::optional<std::int64_t> main) {
        const auto path = folder / "profiles" / code / "quorrin.sqlite";
        // The folder comes first because opening a database creates a missing file but not a
        // missing folder; ResolverFailures checks both halves through the resolver.
        std::filesystem::create_directories(path.parent_path());
        // The returned pool is dropped: the call is wanted for the migrated file it leaves at the
        // path.
        db::open_profile_database(path);
        state.registry_pool().execute(
            R"sql(
                INSERT INTO profiles (name, code, database_path, catalog_scope, main_catalog_profile_id,
                created_at, updated_at) VALUES (?, ?, ?, ?, ?, 't', 't')
            )sql",
            code, code, path.string(), scope, main);
        // The id is looked up by code, so a test has to give each added profile its own code.
        return state.registry_pool().query_int64(R"sql(SELECT id FROM profiles WHERE code = ?)sql", code);
    }

    // Keeps the active pool and path and replaces only scope and link, so a changed answer from
    // the guard or the resolver comes from those two values. No registry row is written, and the
    // link may name a profile that does not exist.
    void switch_to(const std::string& scope, std::optional<std::int64_t> main) {
        state.replace_active_profile(
            ActiveProfileRuntime{state.active_pool(), state.active_database_path(), scope, main});
    }

    // Turns the guard's outcome into one comparable text: the message when it throws an Error,
    // "editable" when it returns. Any exception of another type escapes and fails the test.
    std::string guard_error() {
        try {
            ensure_catalog_editable(state);
        } catch (const Error& e) {
            return e.what();
        }
        return "editable";
    }

    std::string resolve_error() {
        try {
            resolve_catalog_database(state);
        } catch (const Error& e) {
            return e.what();
        }
        return "resolved";
    }

    // Declared before state because members are built in this order and state's initialiser reads
    // the path; on the way out state is destroyed first, while the folder object still exists.
    TempFolder folder;
    AppState state;
};

TEST_F(AppStateTest, BuiltFromTheRegistryStartUp) {
    EXPECT_EQ(state.app_db_path(), folder / "app.db");
    EXPECT_EQ(state.profiles_dir(), folder / "profiles");
    EXPECT_EQ(state.active_database_path(), folder / "profiles" / "default" / "quorrin.sqlite");
    EXPECT_EQ(state.active_catalog_scope(), "private");
    EXPECT_FALSE(state.active_main_catalog_profile_id());
    // The four rows come with the database itself, as the test inserts none: start-up has already
    // migrated the default profile.
    EXPECT_EQ(state.active_pool().query_int64(R"sql(SELECT COUNT(*) FROM marketplaces)sql"), 4);
}

TEST_F(AppStateTest, GuardRefusesOnlyTheExactMainCatalogScope) {
    EXPECT_EQ(guard_error(), "editable");
    // No profile 7 is added here, yet the guard still gives its own message: it judges the scope
    // and does not follow the link.
    switch_to("main_catalog", 7);
    EXPECT_EQ(guard_error(), kGuardText);
    // A different letter case, an empty scope and an unknown word all leave the catalogue
    // editable, so the comparison is exact.
    for (const char* other : {"Main_Catalog", "", "shared", "private"}) {
        switch_to(other, std::nullopt);
        EXPECT_EQ(guard_error(), "editable") << other;
    }
}

TEST_F(AppStateTest, CopiedPoolOutlivesTheSwap) {
    // Copying the pool makes a second handle on the same database, which keeps it usable after the
    // state has moved to another one.
    db::Pool old_pool = state.active_pool();
    const auto other = folder / "other.sqlite";
    state.replace_active_profile(
        ActiveProfileRuntime{db::open_profile_database(other), other, "private", {}});
    EXPECT_FALSE(state.active_pool().same_pool(old_pool));
    EXPECT_EQ(state.active_database_path(), other);
    old_pool.execute(
        R"sql(INSERT INTO suppliers (name, created_at, updated_at) VALUES ('old', 't', 't'))sql");
    // The insert above went through the old handle without throwing; zero rows here show that it
    // did not land in the new profile's database.
    EXPECT_EQ(state.active_pool().query_int64(R"sql(SELECT COUNT(*) FROM suppliers)sql"), 0);
}

TEST_F(AppStateTest, PrivateProfileResolvesToTheActivePool) {
    EXPECT_TRUE(resolve_catalog_database(state).same_pool(state.active_pool()));
    switch_to("", std::nullopt);
    EXPECT_TRUE(resolve_catalog_database(state).same_pool(state.active_pool()));
}

TEST_F(AppStateTest, MainCatalogResolvesToANewReadOnlyPoolOfTheLinkedDatabase) {
    const std::int64_t main = add_profile("ana", "private", std::nullopt);
    db::open_profile_database(folder / "profiles" / "ana" / "quorrin.sqlite")
        .execute(R"sql(INSERT INTO suppliers (name, created_at, updated_at) VALUES ('main', 't', 't'))sql");
    switch_to("main_catalog", main);
    db::Pool first = resolve_catalog_database(state);
    db::Pool second = resolve_catalog_database(state);
    // Two calls give two pools, so the resolver opens the linked database anew each time; a caller
    // that needs several reads should keep the pool it got.
    EXPECT_FALSE(first.same_pool(second));
    EXPECT_FALSE(first.same_pool(state.active_pool()));
    EXPECT_EQ(first.query_int64(R"sql(SELECT COUNT(*) FROM suppliers)sql"), 1);
    try {
        first.execute(R"sql(INSERT INTO suppliers (name, created_at, updated_at) VALUES ('x', 't', 't'))sql");
        FAIL() << "wrote into the main catalogue";
    } catch (const db::DriverError& e) {
        EXPECT_EQ(e.result_code(), SQLITE_READONLY);
    }
}

TEST_F(AppStateTest, ResolverBringsAnOlderLinkedDatabaseUpToDate) {
    const auto path = folder / "profiles" / "eski" / "quorrin.sqlite";
    std::filesystem::create_directories(path.parent_path());
    {
        // The block closes this pool before the resolver opens the same file. Leaving out the last
        // migration gives a database exactly one step behind.
        db::Pool pool = db::connect_sqlite_pool(path);
        const auto& all = db::profile_migrations();
        db::run_profile_migrations(pool, {all.begin(), all.end() - 1});
    }
    state.registry_pool().execute(
        R"sql(
            INSERT INTO profiles (name, code, database_path, created_at, updated_at)
            VALUES ('Eski', 'eski', ?, 't', 't')
        )sql",
        path.string());
    switch_to("main_catalog",
              state.registry_pool().query_int64(R"sql(SELECT id FROM profiles WHERE code = 'eski')sql"));
    db::Pool pool = resolve_catalog_database(state);
    EXPECT_EQ(pool.query_int64(R"sql(SELECT MAX(version) FROM schema_migrations)sql"),
              db::profile_migrations().back().version);
    EXPECT_EQ(pool.query_int64(
                  R"sql(
                      SELECT COUNT(*) FROM pragma_table_info('product_marketplace_syncs')
                      WHERE name = 'is_managed'
                  )sql"),
              1);
}

TEST_F(AppStateTest, ResolverFailures) {
    switch_to("main_catalog", std::nullopt);
    EXPECT_EQ(resolve_error(),
              "Bu profil ana katalog kullanıyor ancak bağlı ana katalog profili bulunamadı.");
    // A link to an id without a row is told apart from no link at all, with a message of its own.
    switch_to("main_catalog", 999);
    EXPECT_EQ(resolve_error(), "Bağlı ana katalog profili bulunamadı.");

    // Folder present, file missing: a new migrated database.
    const std::int64_t linked = add_profile("bos", "private", std::nullopt);
    std::filesystem::remove(folder / "profiles" / "bos" / "quorrin.sqlite");
    switch_to("main_catalog", linked);
    // One row is recorded per migration, so equal counts mean that the new file received the full
    // list.
    EXPECT_EQ(resolve_catalog_database(state).query_int64(R"sql(SELECT COUNT(*) FROM schema_migrations)sql"),
              static_cast<std::int64_t>(db::profile_migrations().size()));

    // Folder missing: cannot open, and no folder is made.
    std::filesystem::remove_all(folder / "profiles" / "bos");
    EXPECT_EQ(resolve_error(),
              "database error: error returned from database: (code: 14) unable to open database file");
    EXPECT_FALSE(std::filesystem::exists(folder / "profiles" / "bos"));
}

}  // namespace
}  // namespace velmora
