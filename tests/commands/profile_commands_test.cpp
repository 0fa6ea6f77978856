// The profile commands and database_status end to end on a real registry and real
// profile folders: create, activate, delete, theme, the overview and their refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "commands/database.hpp"
#include "commands/profiles.hpp"
#include "core/database/database.hpp"
#include "core/database/migrations.hpp"
#include "core/profiles/overview.hpp"
#include "core/profiles/profile_queries.hpp"
#include "records/json_writer.hpp"
#include "support/error_of.hpp"
#include "support/product_seed.hpp"
#include "support/temp_folder.hpp"

namespace velmora {
namespace {

using velmora::testing::error_of;
using velmora::testing::kNoError;
using velmora::testing::TempFolder;

// Gives each test a registry and profile folders of its own in a fresh temporary folder, so ids
// start over in every test: the default profile is id 1 and the first created one is id 2. Several
// tests rely on those numbers.
class ProfileCommandsTest : public ::testing::Test {
protected:
    ProfileCommandsTest() : state(init_registry(folder.path())) {}

    // Returns a reference into the overview passed in, so that overview must outlive it. Tests
    // that keep the record hold the overview in a local first; those passing a temporary read the
    // field within the same expression. An unknown code throws, which fails the test with the code
    // in the message.
    const ProfileRecord& by_code(const ProfilesOverview& overview, const std::string& code) {
        for (const auto& p : overview.profiles)
            if (p.code == code) return p;
        throw std::runtime_error("no profile " + code);
    }

    // The overview does not say which row is new, so the highest id in it is taken. That holds
    // while a new row's id is above those still present and nobody else creates profiles
    // meanwhile, so threads that create at the same time call create_profile directly.
    std::int64_t create(const std::string& name, std::optional<std::string> scope = std::nullopt,
                        std::optional<std::int64_t> main = std::nullopt) {
        const ProfilesOverview overview = create_profile(state, CreateProfileRequest{name, scope, main});
        std::int64_t id = 0;
        for (const auto& p : overview.profiles) id = std::max(id, p.id);
        return id;
    }

    // Must stay declared before state: members are constructed in this order and destroyed in
    // reverse, so the path exists when init_registry uses it and the databases in state are let go
    // before the folder.
    TempFolder folder;
    AppState state;
};

TEST_F(ProfileCommandsTest, ListShowsTheDefaultProfileWithCountsAndTheRunningPath) {
    state.active_pool().execute(
        R"sql(INSERT INTO suppliers (name, created_at, updated_at) VALUES ('S', 't', 't'))sql");
    // Supplier 1 is the row inserted just above, and source 1 is used the same way by the product
    // below. The fixed ids work because the profile database is new in each test.
    state.active_pool().execute(
        R"sql(
            INSERT INTO xml_sources (supplier_id, name, source_type, created_at, updated_at)
            VALUES (1, 'X', 'f', 't', 't')
        )sql");
    state.active_pool().execute(
        R"sql(
            INSERT INTO products (supplier_id, xml_source_id, name, created_at, updated_at)
            VALUES (1, 1, 'P', 't', 't')
        )sql");
    // The placeholders are the marketplace, its credentials and the account's active flag: the
    // three things the cases below vary to decide whether a marketplace counts as active.
    const char* account =
        R"sql(
            INSERT INTO marketplace_accounts (marketplace_id, name, credentials_encrypted, is_active,
            created_at, updated_at) VALUES (?, 'a', ?, ?, 't', 't')
        )sql";
    state.active_pool().execute(account, 1, "keyring:v1:x", 1);
    state.active_pool().execute(account, 1, "keyring:v1:y", 1);  // same marketplace: counted once
    // Credentials of blanks alone must count as none, so marketplace 2 adds nothing.
    state.active_pool().execute(account, 2, "   ", 1);
    // Has credentials, but the account itself is switched off, so marketplace 3 adds nothing
    // either.
    state.active_pool().execute(account, 3, "k", 0);
    // The opposite case: the account added next is active and has credentials, but its marketplace
    // is off. Of the five accounts only the two on marketplace 1 qualify, which gives the expected
    // count of 1.
    state.active_pool().execute(R"sql(UPDATE marketplaces SET is_active = 0 WHERE id = 4)sql");
    state.active_pool().execute(account, 4, "k", 1);

    const ProfilesOverview overview = list_profiles(state);
    ASSERT_EQ(overview.profiles.size(), 1u);
    ASSERT_TRUE(overview.active_profile);
    EXPECT_EQ(overview.active_profile->product_count, 1);
    EXPECT_EQ(overview.active_profile->active_marketplace_count, 1);
    EXPECT_EQ(overview.profiles[0].product_count, 1);
    EXPECT_EQ(overview.active_profile_database_path,
              (folder / "profiles" / "default" / "quorrin.sqlite").string());
    // Checked as text because field names, their order and the form of nulls and flags are part of
    // the result. Finding the text at position 0 makes this a prefix test; the database path after
    // it varies with the temporary folder.
    const std::string json = write_json(overview);
    EXPECT_EQ(
        json.find("{\"profiles\":[{\"id\":1,\"name\":\"Ana Profil\",\"code\":\"default\",\"database_path\":"),
        0u)
        << json;
    EXPECT_NE(json.find("\"main_catalog_profile_id\":null,\"theme_key\":\"default\",\"is_active\":1,"
                        "\"product_count\":1,\"active_marketplace_count\":1,"),
              std::string::npos);
}

// One unreadable profile must not cost the user the whole list. Three profiles are spoiled in
// different ways, and each must still appear with whatever counts its file can give.
TEST_F(ProfileCommandsTest, OverviewToleratesBrokenProfileDatabases) {
    // The ids are kept because the checks below match rows by id and so do not depend on the order
    // of the list. The folders follow from the names: silinen, bos-dosya and eski-sema.
    const std::int64_t gone = create("Silinen");
    const std::int64_t plain = create("Boş Dosya");
    const std::int64_t old_schema = create("Eski Şema");
    std::filesystem::remove(folder / "profiles" / "silinen" / "quorrin.sqlite");
    {
        // Migrated before the products were counted per source: counted over its products.
        db::Pool pool = db::connect_sqlite_pool(folder / "profiles" / "eski-sema" / "quorrin.sqlite");
        const testing::ProductSeed seed{pool};
        const std::int64_t source = seed.source();
        seed.product(source, "P");
        seed.product(source, "R");
        // Without the table of ready-made counts the two seeded products have to be counted
        // directly, hence the 2 expected below. The block ends the pool's life before the overview
        // reads the file.
        pool.execute(R"sql(DROP TABLE xml_source_product_counts)sql");
    }
    {
        // Not migrated: no products table, but accounts and marketplaces exist.
        std::filesystem::remove(folder / "profiles" / "bos-dosya" / "quorrin.sqlite");
        // Connecting to the removed path starts a new, empty SQLite file. The two tables made by
        // hand below are all it holds, so the product count has nothing to read while the
        // marketplace count still works.
        db::Pool pool = db::connect_sqlite_pool(folder / "profiles" / "bos-dosya" / "quorrin.sqlite");
        pool.execute(
            R"sql(CREATE TABLE marketplaces (id INTEGER PRIMARY KEY, code TEXT, is_active INTEGER))sql");
        pool.execute(
            R"sql(
                CREATE TABLE marketplace_accounts (marketplace_id INTEGER, is_active INTEGER,
                credentials_encrypted TEXT)
            )sql");
        pool.execute(R"sql(INSERT INTO marketplaces VALUES (1, 'trendyol', 1))sql");
        pool.execute(R"sql(INSERT INTO marketplace_accounts VALUES (1, 1, 'k'))sql");
    }
    const ProfilesOverview overview = list_profiles(state);
    EXPECT_EQ(overview.profiles.size(), 4u);
    for (const auto& p : overview.profiles) {
        if (p.id == gone) {
            // Neither count can be negative, so a sum of 0 shows that both are 0.
            EXPECT_EQ(p.product_count + p.active_marketplace_count, 0);
        }
        if (p.id == plain) {
            EXPECT_EQ(p.product_count, 0);
            EXPECT_EQ(p.active_marketplace_count, 1);
        }
        if (p.id == old_schema) {
            EXPECT_EQ(p.product_count, 2);
        }
    }
    // Listing must only read. SQLite can create a missing file on opening, and an empty file left
    // here would hide that the profile's database is gone.
    EXPECT_FALSE(std::filesystem::exists(folder / "profiles" / "silinen" / "quorrin.sqlite"));
}

// Walks through one creation: the name loses its outer blanks, and the code is made from it in
// lower case, with plain letters for the Turkish ones and a dash for the space.
TEST_F(ProfileCommandsTest, CreateMakesAnInactiveProfileWithItsOwnMigratedDatabase) {
    const ProfilesOverview overview =
        create_profile(state, CreateProfileRequest{"  Çiçek Mağazası ", std::string("private"), 1});
    const ProfileRecord& created = by_code(overview, "cicek-magazasi");
    EXPECT_EQ(created.name, "Çiçek Mağazası");
    EXPECT_EQ(created.is_active, 0);
    EXPECT_FALSE(created.main_catalog_profile_id);  // ignored for a private profile
    EXPECT_EQ(created.theme_key, "default");
    EXPECT_EQ(created.created_at, created.updated_at);
    const auto path = folder / "profiles" / "cicek-magazasi" / "quorrin.sqlite";
    EXPECT_EQ(created.database_path, path.string());
    // Compares the migrations recorded as successful with the number built into the program, so a
    // database that stopped halfway would be noticed.
    EXPECT_EQ(db::open_profile_database(path).query_int64(
                  R"sql(SELECT COUNT(*) FROM schema_migrations WHERE success)sql"),
              static_cast<std::int64_t>(db::profile_migrations().size()));
    // Creating does not switch: the default profile stays active in the registry and the running
    // state still uses its database.
    EXPECT_EQ(overview.active_profile->code, "default");
    EXPECT_EQ(state.active_database_path(), folder / "profiles" / "default" / "quorrin.sqlite");

    // The same name again: base-2 in a folder of its own.
    const ProfilesOverview again = create_profile(state, CreateProfileRequest{"Çiçek Mağazası", {}, {}});
    EXPECT_EQ(by_code(again, "cicek-magazasi-2").name, "Çiçek Mağazası");
    EXPECT_TRUE(std::filesystem::exists(folder / "profiles" / "cicek-magazasi-2" / "quorrin.sqlite"));
}

// A code is free only if neither a row nor a folder holds it. The registry knows no depo here, but
// the folder exists, so creation moves on to depo-2 instead of mixing its database with someone's
// files.
TEST_F(ProfileCommandsTest, CreateNeverAdoptsALeftoverFolder) {
    std::filesystem::create_directories(folder / "profiles" / "depo");
    { std::ofstream(folder / "profiles" / "depo" / "left-behind.txt") << "x"; }
    const ProfilesOverview overview = create_profile(state, CreateProfileRequest{"Depo", {}, {}});
    EXPECT_EQ(by_code(overview, "depo-2").database_path,
              (folder / "profiles" / "depo-2" / "quorrin.sqlite").string());
}

TEST_F(ProfileCommandsTest, CreateRefusals) {
    // A valid linked profile, needed for the last case: it draws on the catalog of profile 1 and
    // so may not serve as a main catalog itself. This rules out chains of links.
    const std::int64_t linked = create("Bağlı", std::string("main_catalog"), 1);
    // The scope is matched by exact case, so MAIN_CATALOG is refused. A missing, zero or negative
    // main profile counts as none chosen, while 999 is a plausible id that has no row and gets the
    // not-found text.
    const std::vector<std::pair<CreateProfileRequest, std::string>> cases = {
        {{" ", {}, {}}, "Profil adı zorunlu."},
        {{"A", std::string("MAIN_CATALOG"), {}},
         "Ürün havuzu modu geçersiz. Kendi ürün havuzu veya ana katalogdan kullan seçilmeli."},
        {{"A", std::string("main_catalog"), {}},
         "Ana katalogdan kullanmak için bir ürün havuzu seçmelisiniz."},
        {{"A", std::string("main_catalog"), 0},
         "Ana katalogdan kullanmak için bir ürün havuzu seçmelisiniz."},
        {{"A", std::string("main_catalog"), -3},
         "Ana katalogdan kullanmak için bir ürün havuzu seçmelisiniz."},
        {{"A", std::string("main_catalog"), 999}, "Profil bulunamadı."},
        {{"A", std::string("main_catalog"), linked},
         "Ana katalog olarak sadece kendi ürün havuzu olan bir profil seçilebilir."},
    };
    for (const auto& [request, text] : cases)
        EXPECT_EQ(error_of([&] { create_profile(state, request); }), text);
    // The default profile and the linked one; none of the refused requests may leave a row.
    EXPECT_EQ(state.registry_pool().query_int64(R"sql(SELECT COUNT(*) FROM profiles)sql"), 2);
    // The folder the name A would have got. Its absence shows that the refusals leave nothing on
    // disk.
    EXPECT_FALSE(std::filesystem::exists(folder / "profiles" / "a"));
    EXPECT_EQ(state.registry_pool().query_int64(
                  R"sql(SELECT main_catalog_profile_id FROM profiles WHERE code = 'bagli')sql"),
              1);
}

// Activation has to change two things together: the active flag in the registry and the pool, path
// and catalog scope in the running state. This test looks at both after one switch, then switches
// back and repeats a switch to the same profile.
TEST_F(ProfileCommandsTest, ActivateSwitchesRegistryAndRuntime) {
    const std::int64_t main = create("Ana Katalog");
    const std::int64_t child = create("Şube", std::string("main_catalog"), main);
    // Keeps a handle on the old pool so that same_pool can tell later whether the state really
    // moved to another one.
    db::Pool before = state.active_pool();

    const ProfileActivationResult result = activate_profile(state, ActivateProfileRequest{child});
    EXPECT_EQ(result.profile.id, child);
    EXPECT_EQ(result.profile.is_active, 1);
    EXPECT_FALSE(result.requires_restart);
    EXPECT_EQ(result.message, "Profil değiştirildi. Yeni çalışma alanı hazır.");
    EXPECT_EQ(state.active_catalog_scope(), "main_catalog");
    EXPECT_EQ(state.active_main_catalog_profile_id(), main);
    EXPECT_EQ(state.active_database_path(), folder / "profiles" / "sube" / "quorrin.sqlite");
    EXPECT_FALSE(state.active_pool().same_pool(before));
    EXPECT_EQ(state.registry_pool().query_int64(R"sql(SELECT COUNT(*) FROM profiles WHERE is_active = 1)sql"),
              1);
    // One distinct stamp over the three rows means that the switch gives them all the same
    // updated_at, including the profiles that were not active before or after.
    EXPECT_EQ(state.registry_pool().query_int64(R"sql(SELECT COUNT(DISTINCT updated_at) FROM profiles)sql"),
              1);
    const std::string json = write_json(result);
    EXPECT_NE(json.find("\"is_active\":1,\"product_count\":0,\"active_marketplace_count\":0,"),
              std::string::npos);
    EXPECT_NE(
        json.find(
            "},\"requires_restart\":false,\"message\":\"Profil değiştirildi. Yeni çalışma alanı hazır.\"}"),
        std::string::npos)
        << json;

    const ProfilesOverview overview = list_profiles(state);
    std::vector<std::int64_t> order;
    for (const auto& p : overview.profiles) order.push_back(p.id);
    // The list begins with the profile just activated. All rows share one updated_at at this
    // point, so that stamp cannot be what orders them.
    EXPECT_EQ(order, (std::vector<std::int64_t>{child, main, 1}));

    // Back to a private profile: writes are allowed again at once.
    activate_profile(state, ActivateProfileRequest{main});
    // The linked profile took its products from another catalog. After the switch the check must
    // go by the new scope at once, with no restart in between.
    EXPECT_NO_THROW(ensure_catalog_editable(state));
    // Activating the active profile again still runs every step.
    db::Pool current = state.active_pool();
    activate_profile(state, ActivateProfileRequest{main});
    // A different pool although the profile is the same: activation does not take a short cut when
    // the id is already active.
    EXPECT_FALSE(state.active_pool().same_pool(current));
}

// Which thread finishes last is not fixed, so the test does not expect a certain winner. It
// requires that the row marked active and the database in use belong to the same profile, which
// would fail if two activations could interleave between the registry and the running state.
TEST_F(ProfileCommandsTest, ConcurrentActivationsLeaveRegistryAndRuntimeOnOneProfile) {
    const std::int64_t a = create("A");
    const std::int64_t b = create("B");
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i) {
        // The counter is captured by value because the loop changes it while the threads run. The
        // rest is captured by reference, which holds because all threads are joined before those
        // locals go away.
        threads.emplace_back([&, i] { activate_profile(state, ActivateProfileRequest{i % 2 == 0 ? a : b}); });
    }
    for (auto& thread : threads) thread.join();
    const std::int64_t active =
        state.registry_pool().query_int64(R"sql(SELECT id FROM profiles WHERE is_active = 1)sql");
    EXPECT_EQ(state.active_database_path(),
              std::filesystem::path(load_profile(state.registry_pool(), active).database_path));
}

// Calls the builder directly so that it can be given a made-up running path. With no rows there is
// no active profile to take a path from, so the argument itself must appear in the result, and the
// missing profile is written as null.
TEST_F(ProfileCommandsTest, EmptyRegistryOverviewStillNamesTheRunningPath) {
    state.registry_pool().execute(R"sql(DELETE FROM profiles)sql");
    const ProfilesOverview overview =
        build_profiles_overview(state.registry_pool(), state.profiles_dir(), "/run/quorrin.sqlite");
    EXPECT_TRUE(overview.profiles.empty());
    EXPECT_FALSE(overview.active_profile);
    EXPECT_EQ(
        write_json(overview),
        R"({"profiles":[],"active_profile":null,"active_profile_database_path":"/run/quorrin.sqlite"})");
}

TEST_F(ProfileCommandsTest, ActivateRecreatesAMissingDatabase) {
    const std::int64_t id = create("Yeni");
    // The whole folder goes, not just the file. In that case activation builds a new database
    // without asking, whereas a folder that remains without its database is refused, as the test
    // for a gone database shows.
    std::filesystem::remove_all(folder / "profiles" / "yeni");
    activate_profile(state, ActivateProfileRequest{id});
    // Every embedded migration is applied to the new file.
    EXPECT_EQ(
        state.active_pool().query_int64(R"sql(SELECT COUNT(*) FROM schema_migrations WHERE success)sql"),
        static_cast<std::int64_t>(db::profile_migrations().size()));
}

TEST_F(ProfileCommandsTest, BrokenProfileDatabaseIsNotActivated) {
    const std::int64_t id = create("Bozuk");
    // Spoils the recorded checksum of one applied migration. The file stays a valid SQLite
    // database, but its history no longer matches the built-in migrations, so opening it for use
    // has to fail.
    db::open_profile_database(folder / "profiles" / "bozuk" / "quorrin.sqlite")
        .execute(R"sql(UPDATE schema_migrations SET checksum = zeroblob(48) WHERE version = 5)sql");
    db::Pool before = state.active_pool();
    // Reads the stamp and active flag of each row as one text, in id order, so that comparing two
    // readings reveals a change to either. The connection goes back when the lambda returns,
    // before the activation needs the registry.
    const auto stamps = [&] {
        db::Connection connection = state.registry_pool().acquire();
        db::Statement stmt =
            connection.prepare(R"sql(SELECT updated_at || is_active FROM profiles ORDER BY id)sql");
        std::vector<std::string> out;
        while (stmt.step()) out.push_back(stmt.column_text(0));
        return out;
    };
    const auto before_stamps = stamps();
    EXPECT_EQ(
        error_of([&] { activate_profile(state, ActivateProfileRequest{id}); }),
        "Bu profilin veritabanı açılamadı: " + (folder / "profiles" / "bozuk" / "quorrin.sqlite").string() +
            " (migration error: migration 5 was previously applied but has been modified). Başka bir "
            "profile geçin ya da bu dosyayı bir yedeğiyle değiştirin.");
    // A failed activation must leave the running state as it was, down to the same pool. The new
    // database therefore has to be opened before anything is switched.
    EXPECT_TRUE(state.active_pool().same_pool(before));
    EXPECT_EQ(state.registry_pool().query_int64(R"sql(SELECT id FROM profiles WHERE is_active = 1)sql"), 1);
    EXPECT_EQ(state.registry_pool().query_int64(R"sql(SELECT COUNT(*) FROM profiles WHERE is_active = 1)sql"),
              1);
    EXPECT_EQ(stamps(), before_stamps);  // the registry was not switched

    // An id of 0 means that nothing was chosen and gets a text of its own; 77 could be an id but
    // has no row.
    EXPECT_EQ(error_of([&] { activate_profile(state, ActivateProfileRequest{0}); }),
              "Aktifleştirilecek profil seçilmeli.");
    EXPECT_EQ(error_of([&] { activate_profile(state, ActivateProfileRequest{77}); }), "Profil bulunamadı.");
}

// A damaged active database must not stop the program from starting. The problem is kept and
// reported wherever that database is asked for, while the list and the other profiles go on
// working.
TEST_F(ProfileCommandsTest, ADamagedActiveDatabaseStartsOnTheListWithThatProfileMarked) {
    const std::int64_t other = create("Diğer");
    const auto damaged = folder / "profiles" / "default" / "quorrin.sqlite";
    state.replace_active_profile(ActiveProfileRuntime{});  // lets go of the file
    // The side files of write-ahead logging go too, so that SQLite cannot bring back good pages
    // from a log that belonged to the old content.
    for (const char* name : {"quorrin.sqlite-wal", "quorrin.sqlite-shm"})
        std::filesystem::remove(damaged.parent_path() / name);
    { std::ofstream(damaged, std::ios::trunc) << std::string(4096, 'x'); }

    // A second state on the same folder stands for a restart. Building it must succeed although
    // the active profile's file is no longer a database.
    AppState restarted(init_registry(folder.path()));
    const std::string problem = error_of([&] { restarted.active_pool(); });
    // A prefix test: the text in the parentheses comes from the failed opening and is left
    // unchecked, but the path before it must be that of the damaged file.
    EXPECT_EQ(problem.rfind("Bu profilin veritabanı açılamadı: " + damaged.string() + " (", 0), 0u)
        << problem;
    // Both ways into the active profile must give the identical text, and the folder check below
    // repeats it too.
    EXPECT_EQ(error_of([&] { restarted.active_catalog_link(); }), problem);
    const ProfileFolderFindings findings = check_profile_folders(restarted);
    EXPECT_EQ(findings.active_database_problem, problem);
    // Only the damaged profile may be named; the second one, which has a good database, must not
    // be.
    ASSERT_EQ(findings.unopenable_profiles.size(), 1u);
    EXPECT_EQ(findings.unopenable_profiles[0].profile_id, 1);
    EXPECT_EQ(findings.unopenable_profiles[0].message.rfind("Bu profilin veritabanı açılamadı: ", 0), 0u);
    EXPECT_EQ(list_profiles(restarted).profiles.size(), 2u);
    // Another profile opens, and the program works on it.
    activate_profile(restarted, ActivateProfileRequest{other});
    // A successful switch clears the kept problem. Going back to the damaged profile is still
    // refused afterwards, because its file is examined again.
    EXPECT_FALSE(restarted.active_database_problem());
    EXPECT_EQ(restarted.active_pool().query_int64(R"sql(SELECT COUNT(*) FROM suppliers)sql"), 0);
    EXPECT_TRUE(
        error_of([&] { activate_profile(restarted, ActivateProfileRequest{1}); }).starts_with("Bu profilin"));
}

TEST_F(ProfileCommandsTest, AGoneDatabaseIsMadeEmptyOnlyWhenTheSellerAsks) {
    const std::int64_t id = create("Mağaza");
    const auto database = folder / "profiles" / "magaza" / "quorrin.sqlite";
    // The empty suffix is the database itself, the others are its side files. Removing a file that
    // does not exist is no error, so it does not matter whether the side files were there. The
    // folder stays.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(database.string() + suffix);
    const std::string said =
        "Bu profilin veritabanı bulunamadı: " + database.string() +
        ". Dosyayı bir yedekten bu yere geri koyun ya da profil listesinden bu profil için "
        "boş bir veritabanı oluşturun.";
    const ProfileFolderFindings findings = check_profile_folders(state);
    ASSERT_EQ(findings.unopenable_profiles.size(), 1u);
    EXPECT_EQ(findings.unopenable_profiles[0].profile_id, id);
    EXPECT_EQ(findings.unopenable_profiles[0].message, said);
    // Tells a missing file from one that cannot be opened, since only the missing one can be
    // answered by making an empty database.
    EXPECT_TRUE(findings.unopenable_profiles[0].database_missing);
    EXPECT_EQ(error_of([&] { activate_profile(state, ActivateProfileRequest{id}); }), said);
    // Neither the check nor the refused activation may create the file; otherwise the next attempt
    // would open an empty database as if nothing had been lost.
    EXPECT_FALSE(std::filesystem::exists(database));
    EXPECT_EQ(state.active_profile_code(), "default");
    // The third argument is the consent to an empty database. With it the same request that was
    // just refused succeeds, and the new database has its tables but no suppliers.
    activate_profile(state, ActivateProfileRequest{id}, true);
    EXPECT_EQ(state.active_profile_code(), "magaza");
    EXPECT_EQ(state.active_pool().query_int64(R"sql(SELECT COUNT(*) FROM suppliers)sql"), 0);
    EXPECT_TRUE(check_profile_folders(state).unopenable_profiles.empty());
}

TEST_F(ProfileCommandsTest, ADatabaseOfANewerProgramIsNeitherOpenedNorMigrated) {
    const std::int64_t id = create("Yeni Sürüm");
    const auto database = folder / "profiles" / "yeni-surum" / "quorrin.sqlite";
    // Records a migration with a number far above those built in, as a later program would leave
    // behind. The row is marked successful, so the unknown version is the reason for the refusal
    // and not a failed migration.
    db::connect_sqlite_pool(database).execute(
        R"sql(INSERT INTO schema_migrations (version, description, success, checksum, execution_time)
              VALUES (9999, 'future', TRUE, zeroblob(48), 0))sql");
    const std::string said = "Bu profil programın daha yeni bir sürümüyle kaydedilmiş; programı güncelleyin.";
    EXPECT_EQ(error_of([&] { activate_profile(state, ActivateProfileRequest{id}); }), said);
    const ProfileFolderFindings findings = check_profile_folders(state);
    ASSERT_EQ(findings.unopenable_profiles.size(), 1u);
    EXPECT_EQ(findings.unopenable_profiles[0].message, said);
    EXPECT_FALSE(findings.unopenable_profiles[0].database_missing);
}

// Two folders without a row of their own, each with a different reason why it cannot become a
// profile. The check must list both with that reason, and attaching them must fail with the same
// text.
TEST_F(ProfileCommandsTest, AFolderOfAnotherProfilesDatabaseFileOrOfANameThatIsNoTextIsNamedNotAttached) {
    create("Mağaza");
    const auto linked = folder / "profiles" / "magaza-yedek";
    std::filesystem::create_directories(linked);
    // What `cp -al` and `rsync --link-dest` backups make.
    std::filesystem::create_hard_link(folder / "profiles" / "magaza" / "quorrin.sqlite",
                                      linked / "quorrin.sqlite");
    // The byte FF never occurs in valid UTF-8, so this name cannot be shown or stored as text. The
    // database inside is a true copy, not a link, which leaves the name as the only thing wrong
    // with it.
    const std::filesystem::path raw_name = folder / "profiles" / std::string("eski\xff");
    std::filesystem::create_directories(raw_name);
    std::filesystem::copy_file(folder / "profiles" / "magaza" / "quorrin.sqlite",
                               raw_name / "quorrin.sqlite");

    const ProfileFolderFindings findings = check_profile_folders(state);
    ASSERT_EQ(findings.unregistered_folders.size(), 2u);
    // The fixed positions rely on the order of the findings, with the eski folder before
    // magaza-yedek.
    const UnregisteredProfileFolder& bad_name = findings.unregistered_folders[0];
    const UnregisteredProfileFolder& hard_link = findings.unregistered_folders[1];
    // The three bytes are the UTF-8 form of U+FFFD, the replacement character, put in place of the
    // byte that could not be read.
    EXPECT_EQ(bad_name.name, "eski\xEF\xBF\xBD");
    EXPECT_EQ(
        bad_name.refusal,
        "Bu klasörün adı geçerli bir metin (UTF-8) değil: eski\xEF\xBF\xBD. Klasörü yalnızca harf, rakam ve "
        "tire içeren bir adla yeniden adlandırıp tekrar deneyin.");
    EXPECT_EQ(hard_link.name, "magaza-yedek");
    EXPECT_EQ(
        hard_link.refusal,
        "Bu klasörün veritabanı \"Mağaza\" profilinin veritabanıyla aynı dosya (sabit bağlantı ya da "
        "bağlanmış klasör): magaza-yedek. Aynı veritabanı iki profil olamaz; ayrı bir profil için dosyanın "
        "bir kopyasını kullanın.");
    // No count is offered for a folder whose database already belongs to a registered profile.
    EXPECT_FALSE(hard_link.product_count);

    for (const UnregisteredProfileFolder& offer : findings.unregistered_folders) {
        // Attaching is asked for by the shown name. For the unreadable folder that name differs
        // from the one on disk, so the request must be refused instead of starting a new folder
        // under it.
        EXPECT_EQ(error_of([&] {
                      attach_profile_folder(state, AttachProfileFolderRequest{offer.name, {}});
                  }),
                  *offer.refusal);
    }
    EXPECT_EQ(list_profiles(state).profiles.size(), 2u);
    // Nothing was made under the shown name.
    EXPECT_FALSE(std::filesystem::exists(folder / "profiles" / "eski\xEF\xBF\xBD"));
}

TEST_F(ProfileCommandsTest, DeleteRemovesRowAndFolder) {
    const std::int64_t id = create("Geçici");
    const auto dir = folder / "profiles" / "gecici";
    // Something besides the database, in a subfolder, to show that deletion takes the whole folder
    // with it.
    std::filesystem::create_directories(dir / "exports");
    { std::ofstream(dir / "exports" / "urunler.csv") << "a;b"; }
    const ProfilesOverview overview = delete_profile(state, DeleteProfileRequest{id});
    EXPECT_EQ(overview.profiles.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir));
    EXPECT_TRUE(std::filesystem::exists(folder / "profiles" / "default" / "quorrin.sqlite"));
    // The code is free again.
    EXPECT_EQ(by_code(create_profile(state, CreateProfileRequest{"Geçici", {}, {}}), "gecici").is_active, 0);
}

TEST_F(ProfileCommandsTest, DeleteRefusals) {
    const std::int64_t main = create("Ana");
    const std::int64_t a = create("A", std::string("main_catalog"), main);
    const std::int64_t b = create("B", std::string("main_catalog"), main);
    EXPECT_EQ(error_of([&] { delete_profile(state, DeleteProfileRequest{0}); }),
              "Silinecek profil seçilmeli.");
    EXPECT_EQ(error_of([&] { delete_profile(state, DeleteProfileRequest{-1}); }),
              "Silinecek profil seçilmeli.");
    EXPECT_EQ(error_of([&] { delete_profile(state, DeleteProfileRequest{99}); }), "Profil bulunamadı.");
    EXPECT_EQ(error_of([&] { delete_profile(state, DeleteProfileRequest{1}); }),
              "Şu an kullanılan profil silinemez. Önce başka bir profile geçin.");
    // The text carries the number of profiles that depend on this one, here the two linked above.
    // Once both are deleted the same request goes through, so the order of the three deletions
    // below matters.
    EXPECT_EQ(error_of([&] { delete_profile(state, DeleteProfileRequest{main}); }),
              "Bu profil 2 alt profil tarafından ana katalog olarak kullanılıyor. Önce bu profilleri silin "
              "veya ürün "
              "havuzu modlarını değiştirin.");
    delete_profile(state, DeleteProfileRequest{a});
    delete_profile(state, DeleteProfileRequest{b});
    delete_profile(state, DeleteProfileRequest{main});
    EXPECT_EQ(state.registry_pool().query_int64(R"sql(SELECT COUNT(*) FROM profiles)sql"), 1);

    // An inactive row whose stored path names the running database: the path is only a
    // record, its own database is its folder's, and the running one stays.
    const std::int64_t twin = create("Eş");
    // The extra dot makes the stored path differ as text from the running one although both lead
    // to the same file. A plain comparison of strings would not notice that.
    state.registry_pool().execute(R"sql(UPDATE profiles SET database_path = ? WHERE id = ?)sql",
                                  (folder / "profiles" / "." / "default" / "quorrin.sqlite").string(), twin);
    delete_profile(state, DeleteProfileRequest{twin});
    EXPECT_TRUE(std::filesystem::exists(folder / "profiles" / "default" / "quorrin.sqlite"));
}

TEST_F(ProfileCommandsTest, DeleteNeverRemovesTheFolderOfAPathOutsideProfiles) {
    const std::int64_t id = create("Dış");
    const auto outside = folder / "outside";
    std::filesystem::create_directories(outside);
    { std::ofstream(outside / "quorrin.sqlite") << "precious"; }
    { std::ofstream(outside / "other.txt") << "precious"; }
    // Points the row at a file outside the profiles folder. Deletion must not follow the stored
    // path: both outside files stay, and the folder that belongs to the profile's code is removed
    // instead.
    state.registry_pool().execute(R"sql(UPDATE profiles SET database_path = ? WHERE id = ?)sql",
                                  (outside / "quorrin.sqlite").string(), id);
    delete_profile(state, DeleteProfileRequest{id});
    EXPECT_TRUE(std::filesystem::exists(outside / "quorrin.sqlite"));
    EXPECT_TRUE(std::filesystem::exists(outside / "other.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder / "profiles" / "dis"));  // its own folder goes
}

TEST_F(ProfileCommandsTest, DeleteRemovesTheFolderEvenWhenItsDatabaseIsGone) {
    // What a removal cut short leaves: the folder without its database. Kept, it would take
    // the code from the next profile of that name.
    const std::int64_t id = create("Eksik");
    const auto dir = folder / "profiles" / "eksik";
    // Only the database goes; the note written next keeps the folder from being empty, so removing
    // it has to work for a folder with content and no database.
    std::filesystem::remove(dir / "quorrin.sqlite");
    { std::ofstream(dir / "note.txt") << "x"; }
    delete_profile(state, DeleteProfileRequest{id});
    EXPECT_EQ(state.registry_pool().query_int64(R"sql(SELECT COUNT(*) FROM profiles WHERE id = ?)sql", id),
              0);
    EXPECT_FALSE(std::filesystem::exists(dir));
    EXPECT_EQ(by_code(create_profile(state, CreateProfileRequest{"Eksik", {}, {}}), "eksik").name, "Eksik");
}

TEST_F(ProfileCommandsTest, DeleteReportsAFolderThatCannotBeRemoved) {
    const std::int64_t id = create("Bağ");
    const auto dir = folder / "profiles" / "bag";
    const auto elsewhere = folder / "elsewhere";
    // Moves the real folder away and puts a link in its place. Deletion must not work through the
    // link, so the database at the other end has to survive.
    std::filesystem::rename(dir, elsewhere);
    std::filesystem::create_directory_symlink(elsewhere, dir);
    const std::string text = error_of([&] { delete_profile(state, DeleteProfileRequest{id}); });
    EXPECT_EQ(text.rfind("Profil silindi ancak profil klasörü kaldırılamadı: ", 0), 0u) << text;
    EXPECT_TRUE(std::filesystem::exists(elsewhere / "quorrin.sqlite"));
    // The row is gone even though an error was reported: the text says that the profile was
    // deleted and only its folder remained.
    EXPECT_EQ(state.registry_pool().query_int64(R"sql(SELECT COUNT(*) FROM profiles WHERE id = ?)sql", id),
              0);
}

TEST_F(ProfileCommandsTest, UpdateThemeStoresTheNormalisedKey) {
    // Outer blanks and capitals are taken off before the key is checked and stored, so this
    // becomes forest.
    const ProfilesOverview overview = update_profile_theme(state, UpdateProfileThemeRequest{1, "  Forest "});
    EXPECT_EQ(overview.active_profile->theme_key, "forest");
    const std::string first = overview.active_profile->updated_at;
    EXPECT_EQ(update_profile_theme(state, UpdateProfileThemeRequest{1, "forest"}).active_profile->theme_key,
              "forest");
    // Not earlier rather than later, because two updates in quick succession can carry the same
    // stamp.
    EXPECT_GE(list_profiles(state).active_profile->updated_at, first);
    EXPECT_EQ(error_of([&] {
                  update_profile_theme(state, UpdateProfileThemeRequest{0, "forest"});
              }),
              "Tema güncellenecek profil seçilmeli.");
    // The same unknown id is used twice to show the order of the checks. The unsupported key blue
    // is refused before the profile is looked up, while the supported key rose gets as far as the
    // missing row.
    EXPECT_EQ(error_of([&] {
                  update_profile_theme(state, UpdateProfileThemeRequest{99, "blue"});
              }),
              "Seçilen profil teması desteklenmiyor.");
    EXPECT_EQ(error_of([&] {
                  update_profile_theme(state, UpdateProfileThemeRequest{99, "rose"});
              }),
              "Profil bulunamadı.");
}

TEST_F(ProfileCommandsTest, DatabaseStatusOfTheActiveProfile) {
    const std::int64_t id = create("Durum");
    activate_profile(state, ActivateProfileRequest{id});
    // An inactive supplier, to show that the status counts suppliers whatever their flag.
    state.active_pool().execute(
        R"sql(INSERT INTO suppliers (name, is_active, created_at, updated_at) VALUES ('S', 0, 't', 't'))sql");
    const DatabaseStatus status = database_status(state);
    // The paths are joined in as they are, without JSON escaping, so the expected text holds as
    // long as the temporary folder's path has no character that needs it.
    EXPECT_EQ(write_json(status), "{\"engine\":\"sqlite\",\"mode\":\"wal\",\"status\":\"ready\",\"path\":\"" +
                                      (folder / "profiles" / "durum" / "quorrin.sqlite").string() +
                                      "\",\"app_db_path\":\"" + (folder / "app.db").string() +
                                      "\",\"supplier_count\":1}");
}

TEST_F(ProfileCommandsTest, LongNamesGetACodeThatFitsTheFileSystem) {
    const std::string ascii(250, 'a');
    // 250 characters but 500 bytes, since this letter takes two bytes in UTF-8. It must be
    // accepted, which shows that the limit on names counts characters.
    std::string turkish;
    for (int i = 0; i < 250; ++i) turkish += "ş";
    const std::string code_of_ascii(200, 'a');
    const std::string code_of_turkish(200, 's');
    // Codes are cut to 200 characters, and a suffix comes on top of that, giving 202 for the
    // second entry. In the last entry the cut falls right after the dash at position 200; the dash
    // is dropped, leaving 199. The order matters, because the second entry needs the first to
    // exist.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {ascii, code_of_ascii},
        {ascii, code_of_ascii + "-2"},  // the same long name twice
        {turkish, code_of_turkish},
        {std::string(249, 'b'), std::string(200, 'b')},
        {std::string(199, 'c') + " " + std::string(50, 'c'), std::string(199, 'c')},  // no trailing dash
    };
    for (const auto& [name, code] : cases) {
        const ProfilesOverview overview = create_profile(state, CreateProfileRequest{name, {}, {}});
        const ProfileRecord& created = by_code(overview, code);
        EXPECT_EQ(created.name, name);
        EXPECT_TRUE(std::filesystem::exists(folder / "profiles" / code / "quorrin.sqlite")) << code;
    }
    // One letter more makes 251 characters and is refused, while 250 passed above.
    EXPECT_EQ(error_of([&] {
                  create_profile(state, CreateProfileRequest{turkish + "ş", {}, {}});
              }),
              "Profil adı en fazla 250 karakter olabilir.");
}

TEST_F(ProfileCommandsTest, AFolderThatCannotBeExaminedEndsTheCreation) {
    // The profiles folder replaced by a link to itself: every look inside it fails.
    const auto profiles = folder / "profiles";
    std::filesystem::rename(profiles, folder / "profiles.away");
    // The target is relative and so leads back to the link itself. Looking up anything below it
    // fails with an error, which must not be taken for a name that is free.
    std::filesystem::create_directory_symlink("profiles", profiles);
    const std::string text = error_of([&] { create_profile(state, CreateProfileRequest{"Kapalı", {}, {}}); });
    // Removes the link, not a folder behind it. The real folder is put back before the checks
    // because the last one creates a profile in it.
    std::filesystem::remove(profiles);
    std::filesystem::rename(folder / "profiles.away", profiles);
    // The end of the text is the system's own wording for a loop of links, so this line depends on
    // the platform's messages.
    EXPECT_EQ(text, "Profil klasörü denetlenemedi: Too many levels of symbolic links");
    EXPECT_EQ(state.registry_pool().query_int64(R"sql(SELECT COUNT(*) FROM profiles)sql"), 1);
    EXPECT_EQ(by_code(create_profile(state, CreateProfileRequest{"Kapalı", {}, {}}), "kapali").name,
              "Kapalı");
}

TEST_F(ProfileCommandsTest, TheSuffixesHaveAnEnd) {
    // Takes each code that creation could try: dolu first, then dolu-2 up to dolu-1000. There is
    // no dolu-1, because the plain code counts as the first.
    for (int suffix = 1; suffix <= 1000; ++suffix) {
        std::filesystem::create_directory(
            folder / "profiles" / (suffix == 1 ? std::string("dolu") : "dolu-" + std::to_string(suffix)));
    }
    EXPECT_EQ(error_of([&] {
                  create_profile(state, CreateProfileRequest{"Dolu", {}, {}});
              }),
              "Bu ad için boş bir profil kodu bulunamadı. Profile başka bir ad verin.");
    // Frees the very last candidate, to show that 1000 itself is still tried and the search does
    // not stop one short.
    std::filesystem::remove(folder / "profiles" / "dolu-1000");
    EXPECT_NO_THROW(by_code(create_profile(state, CreateProfileRequest{"Dolu", {}, {}}), "dolu-1000"));
}

// Two orders are possible. If the deletion comes first, the activation finds no row; if the
// activation comes first, the deletion is refused because the profile is in use. Either way
// exactly one side fails, and many rounds give both orders a chance to occur.
TEST_F(ProfileCommandsTest, ActivateAndDeleteOfOneProfileRaceSafely) {
    for (int round = 0; round < 200; ++round) {
        const std::int64_t id = create("Yarış");
        std::string activate_error;
        std::string delete_error;
        // Each thread writes only its own string, and both are read after the joins, so they need
        // no lock.
        std::thread activating(
            [&] { activate_error = error_of([&] { activate_profile(state, ActivateProfileRequest{id}); }); });
        std::thread deleting(
            [&] { delete_error = error_of([&] { delete_profile(state, DeleteProfileRequest{id}); }); });
        activating.join();
        deleting.join();

        const db::Pool& registry = state.registry_pool();
        // Stops the test on failure, since the next line takes the active profile without checking
        // that there is one.
        ASSERT_EQ(registry.query_int64(R"sql(SELECT COUNT(*) FROM profiles WHERE is_active = 1)sql"), 1)
            << round;
        const ProfileRecord active = *load_active_profile(registry);
        // The runtime serves the active row's database, and that database is on disk.
        ASSERT_EQ(state.active_database_path(), std::filesystem::path(active.database_path)) << round;
        ASSERT_TRUE(std::filesystem::exists(active.database_path)) << round;
        const bool deleted =
            registry.query_int64(R"sql(SELECT COUNT(*) FROM profiles WHERE id = ?)sql", id) == 0;
        if (deleted) {
            // Activated last was refused: the row was gone.
            EXPECT_EQ(activate_error, "Profil bulunamadı.") << round;
            EXPECT_EQ(delete_error, kNoError) << round;
            EXPECT_FALSE(std::filesystem::exists(folder / "profiles" / "yaris")) << round;
        } else {
            EXPECT_EQ(active.id, id) << round;
            EXPECT_EQ(activate_error, kNoError) << round;
            EXPECT_EQ(delete_error, "Şu an kullanılan profil silinemez. Önce başka bir profile geçin.")
                << round;
            // Back to the default profile, so the next round can delete this one.
            activate_profile(state, ActivateProfileRequest{1});
            // Removing the profile frees its code, so each round starts with only the default
            // profile and the folder yaris is available again.
            delete_profile(state, DeleteProfileRequest{id});
        }
    }
}

TEST_F(ProfileCommandsTest, AStaleSecondDeleteNeverTouchesANewerProfileOfTheSameCode) {
    const std::int64_t old_id = create("Tekrar");
    delete_profile(state, DeleteProfileRequest{old_id});
    const std::int64_t new_id = create("Tekrar");
    // The rest of the test depends on this: the second profile takes over the code but not the id.
    // A repeated deletion by the old id then finds nothing, where one that went by code or folder
    // would hit the new profile.
    ASSERT_NE(new_id, old_id);
    EXPECT_EQ(error_of([&] { delete_profile(state, DeleteProfileRequest{old_id}); }), "Profil bulunamadı.");
    EXPECT_TRUE(std::filesystem::exists(folder / "profiles" / "tekrar" / "quorrin.sqlite"));
    EXPECT_EQ(load_profile(state.registry_pool(), new_id).code, "tekrar");
}

TEST_F(ProfileCommandsTest, ActivatingAMissingProfileChangesNothing) {
    const std::int64_t id = create("Geçici");
    // Removes just the row and leaves folder and database in place, so the refusal has to come
    // from the registry and not from a missing file.
    state.registry_pool().execute(R"sql(DELETE FROM profiles WHERE id = ?)sql", id);
    EXPECT_EQ(error_of([&] { activate_profile(state, ActivateProfileRequest{id}); }), "Profil bulunamadı.");
    // The former active profile must keep its flag; clearing it before the new row is found would
    // leave the registry with no active profile.
    EXPECT_EQ(state.registry_pool().query_int64(R"sql(SELECT id FROM profiles WHERE is_active = 1)sql"), 1);
}

TEST_F(ProfileCommandsTest, AnInterruptedCreationLeavesNothingBehindAfterTheNextStart) {
    // What a kill during creation leaves: a temporary folder with a half-migrated database.
    const auto unfinished = folder / "profiles" / ".new-profile-Ab12Cd";
    std::filesystem::create_directories(unfinished);
    {
        db::Pool pool = db::connect_sqlite_pool(unfinished / "quorrin.sqlite");
        // Runs the first migration alone, which leaves a real database that is not complete. The
        // pool ends with the block, before the restart has to remove the folder.
        db::run_profile_migrations(pool, {db::profile_migrations()[0]});
    }
    // Starting on the same folder does the cleaning up; no command has been run when the next line
    // looks.
    AppState restarted(init_registry(folder.path()));
    EXPECT_FALSE(std::filesystem::exists(unfinished));
    const ProfilesOverview overview = create_profile(restarted, CreateProfileRequest{"Yeni", {}, {}});
    EXPECT_EQ(by_code(overview, "yeni").code, "yeni");
    // A creation leaves only the finished folder.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "profiles"))
        names.push_back(entry.path().filename().string());
    // Directory entries come in no fixed order, so they are sorted before the comparison.
    // Comparing the full list also shows that the creation's own temporary folder is gone.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"default", "yeni"}));
}

TEST_F(ProfileCommandsTest, ConcurrentCreationsOfOneNameGetTheirOwnCodes) {
    std::vector<std::thread> threads;
    // Sized before the threads start, so each one writes to an element of its own and the vector
    // never moves while they run.
    std::vector<std::string> errors(6);
    for (std::size_t i = 0; i < errors.size(); ++i) {
        threads.emplace_back([&, i] {
            errors[i] = error_of([&] { create_profile(state, CreateProfileRequest{"Aynı", {}, {}}); });
        });
    }
    for (auto& thread : threads) thread.join();
    // None of the six may fail: a creation that finds the code taken by another has to go on to
    // the next suffix instead of reporting an error.
    for (const auto& text : errors) EXPECT_EQ(text, kNoError);
    // The pattern covers the plain code and its suffixed forms, so six rows mean that each
    // creation left one.
    EXPECT_EQ(
        state.registry_pool().query_int64(R"sql(SELECT COUNT(*) FROM profiles WHERE code LIKE 'ayni%')sql"),
        6);
}

}  // namespace
}  // namespace velmora
