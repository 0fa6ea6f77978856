// Registry start-up on real folders: first start, repairs, upgrades, recreated
// databases, and the registry queries' ordering.

#include "core/profiles/registry.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "core/database/database.hpp"
#include "core/database/lease_check.hpp"
#include "core/database/migrations.hpp"
#include "core/profiles/profile_queries.hpp"
#include "platform/clock.hpp"
#include "platform/credential_store.hpp"
#include "support/temp_folder.hpp"

namespace velmora {
namespace {

using velmora::testing::TempFolder;

// A registry with rows written directly, for the repair and ordering cases.
db::Pool registry_with(const TempFolder& folder, const std::vector<std::string>& inserts) {
    std::filesystem::create_directories(folder / "profiles");
    db::Pool pool = db::connect_sqlite_pool(folder / "app.db");
    ensure_registry_schema(pool);
    for (const auto& sql : inserts) pool.execute(sql);
    return pool;
}

std::string row(const std::string& code, int active, const std::string& updated_at,
                const TempFolder& folder) {
    const auto path = (folder / "profiles" / code / "quorrin.sqlite").string();
    return "INSERT INTO profiles (name, code, database_path, is_active, created_at, updated_at) VALUES ('" +
           code + "', '" + code + "', '" + path + "', " + std::to_string(active) + ", 't0', '" + updated_at +
           "')";
}

TEST(InitRegistry, EmptyFolderGetsTheDefaultProfile) {
    TempFolder folder;
    InitializedRegistry registry = init_registry(folder.path());
    const auto database = folder / "profiles" / "default" / "quorrin.sqlite";
    EXPECT_TRUE(std::filesystem::exists(folder / "app.db"));
    EXPECT_TRUE(std::filesystem::exists(database));
    EXPECT_EQ(registry.app_db_path, folder / "app.db");
    EXPECT_EQ(registry.profiles_dir, folder / "profiles");
    EXPECT_EQ(registry.active_database_path, database);

    auto profiles = load_profiles(registry.registry_pool);
    ASSERT_EQ(profiles.size(), 1u);
    const ProfileRecord& p = profiles[0];
    EXPECT_EQ(p.name, "Ana Profil");
    EXPECT_EQ(p.code, "default");
    EXPECT_EQ(p.is_active, 1);
    EXPECT_EQ(p.catalog_scope, "private");
    EXPECT_EQ(p.theme_key, "default");
    EXPECT_FALSE(p.main_catalog_profile_id);
    EXPECT_EQ(p.created_at, p.updated_at);
    clock::TimePoint parsed;
    EXPECT_TRUE(clock::parse_rfc3339(p.created_at, parsed));
    EXPECT_NE(p.created_at.find("+00:00"), std::string::npos);
    EXPECT_EQ(p.database_path, database.string());
    EXPECT_TRUE(std::filesystem::path(p.database_path).is_absolute());
    // Every embedded migration is applied.
    EXPECT_EQ(
        registry.active_pool.query_int64(R"sql(SELECT COUNT(*) FROM schema_migrations WHERE success)sql"),
        static_cast<std::int64_t>(db::profile_migrations().size()));
    EXPECT_EQ(registry.active_profile.id, p.id);
}

TEST(InitRegistry, SecondStartAddsNothing) {
    TempFolder folder;
    const auto first = init_registry(folder.path());
    const auto second = init_registry(folder.path());
    EXPECT_EQ(second.registry_pool.query_int64(R"sql(SELECT COUNT(*) FROM profiles)sql"), 1);
    EXPECT_EQ(second.active_profile.id, first.active_profile.id);
    EXPECT_EQ(second.active_profile.updated_at, first.active_profile.updated_at);
}

TEST(InitRegistry, NoActiveRowActivatesTheLowestIdWithoutTouchingItsStamp) {
    TempFolder folder;
    {
        registry_with(folder, {row("b", 0, "2024-05-01T00:00:00+00:00", folder),
                               row("a", 0, "2024-01-01T00:00:00+00:00", folder)});
    }
    const auto registry = init_registry(folder.path());
    EXPECT_EQ(registry.active_profile.code, "b");
    EXPECT_EQ(registry.active_profile.updated_at, "2024-05-01T00:00:00+00:00");
    EXPECT_EQ(
        registry.registry_pool.query_int64(R"sql(SELECT COUNT(*) FROM profiles WHERE is_active = 1)sql"), 1);
    EXPECT_TRUE(std::filesystem::exists(folder / "profiles" / "b" / "quorrin.sqlite"));
}

TEST(InitRegistry, SeveralActiveRowsStayAndTheLatestIsLoaded) {
    TempFolder folder;
    {
        registry_with(folder, {row("a", 1, "2024-01-01T00:00:00+00:00", folder),
                               row("b", 1, "2024-03-01T00:00:00+00:00", folder),
                               row("c", 1, "2024-03-01T00:00:00+00:00", folder),
                               row("d", 0, "2025-01-01T00:00:00+00:00", folder)});
    }
    const auto registry = init_registry(folder.path());
    EXPECT_EQ(registry.active_profile.code, "c");  // equal stamps: the greater id
    EXPECT_EQ(
        registry.registry_pool.query_int64(R"sql(SELECT COUNT(*) FROM profiles WHERE is_active = 1)sql"), 3);
    std::vector<std::string> order;
    for (const auto& p : load_profiles(registry.registry_pool)) order.push_back(p.code);
    EXPECT_EQ(order, (std::vector<std::string>{"c", "b", "a", "d"}));
}

TEST(InitRegistry, OldLayoutGetsTheThreeColumnsOnce) {
    const db::NestedLeasesAllowed several;  // reads on a held connection beside the pool's own
    TempFolder folder;
    {
        db::Pool pool = db::connect_sqlite_pool(folder / "app.db");
        pool.execute(
            R"sql(
                CREATE TABLE profiles (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, code TEXT NOT
                NULL UNIQUE, database_path TEXT NOT NULL, is_active INTEGER NOT NULL DEFAULT 0, created_at
                TEXT NOT NULL, updated_at TEXT NOT NULL)
            )sql");
        pool.execute(
            R"sql(
                INSERT INTO profiles (name, code, database_path, is_active, created_at, updated_at)
                VALUES ('Eski', 'eski', ?, 1, 't', 't')
            )sql",
            (folder / "profiles" / "eski" / "quorrin.sqlite").string());
    }
    auto registry = init_registry(folder.path());
    db::Connection connection = registry.registry_pool.acquire();
    db::Statement info =
        connection.prepare(R"sql(SELECT name FROM pragma_table_info('profiles') ORDER BY cid)sql");
    std::vector<std::string> columns;
    while (info.step()) columns.push_back(info.column_text(0));
    EXPECT_EQ(columns, (std::vector<std::string>{"id", "name", "code", "database_path", "is_active",
                                                 "created_at", "updated_at", "catalog_scope",
                                                 "main_catalog_profile_id", "theme_key"}));
    EXPECT_EQ(registry.active_profile.catalog_scope, "private");
    EXPECT_EQ(registry.active_profile.theme_key, "default");
    EXPECT_FALSE(registry.active_profile.main_catalog_profile_id);
    ensure_registry_schema(registry.registry_pool);  // again: nothing changes
    EXPECT_EQ(connection.query_int64(R"sql(SELECT COUNT(*) FROM pragma_table_info('profiles'))sql"), 10);
}

TEST(InitRegistry, DeletedActiveDatabaseIsRecreatedEmpty) {
    TempFolder folder;
    { init_registry(folder.path()); }
    std::filesystem::remove_all(folder / "profiles" / "default");
    auto registry = init_registry(folder.path());
    EXPECT_TRUE(std::filesystem::exists(folder / "profiles" / "default" / "quorrin.sqlite"));
    // Every embedded migration is applied.
    EXPECT_EQ(
        registry.active_pool.query_int64(R"sql(SELECT COUNT(*) FROM schema_migrations WHERE success)sql"),
        static_cast<std::int64_t>(db::profile_migrations().size()));
    EXPECT_EQ(registry.active_pool.query_int64(R"sql(SELECT COUNT(*) FROM suppliers)sql"), 0);
}

TEST(InitRegistry, StrayProfileDatabaseInTheDataFolderIsIgnored) {
    TempFolder folder;
    { std::ofstream(folder / "quorrin.sqlite") << "not a database"; }
    auto registry = init_registry(folder.path());
    EXPECT_EQ(registry.active_profile.code, "default");
    std::ifstream in(folder / "quorrin.sqlite");
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "not a database");
}

TEST(InitRegistry, FailuresCarryTheirPrefixes) {
    TempFolder folder;
    // app.db is a folder: the registry cannot be opened.
    std::filesystem::create_directories(folder / "app.db");
    try {
        init_registry(folder.path());
        FAIL();
    } catch (const db::ProfileError& e) {
        EXPECT_EQ(e.kind(), db::ProfileError::Kind::Database);
        EXPECT_EQ(
            std::string(e.what()).rfind("profile database error: error returned from database: (code: ", 0),
            0u)
            << e.what();
    }

    TempFolder second;
    {
        auto registry = init_registry(second.path());
        registry.active_pool.execute(
            R"sql(UPDATE schema_migrations SET checksum = zeroblob(48) WHERE version = 3)sql");
    }
    // A profile database that fails its migrations stops no start: it is the start's problem.
    const auto registry = init_registry(second.path());
    ASSERT_TRUE(registry.active_database_problem);
    EXPECT_EQ(
        *registry.active_database_problem,
        "Bu profilin veritabanı açılamadı: " + (second / "profiles" / "default" / "quorrin.sqlite").string() +
            " (migration error: migration 3 was previously applied but has been modified). Başka bir "
            "profile geçin ya da bu dosyayı bir yedeğiyle değiştirin.");

    TempFolder third;
    { std::ofstream(third / "profiles") << "a file where the folder goes"; }
    try {
        init_registry(third.path());
        FAIL();
    } catch (const db::ProfileError& e) {
        EXPECT_EQ(e.kind(), db::ProfileError::Kind::Io);
        EXPECT_EQ(std::string(e.what()).rfind("profile io error: ", 0), 0u);
    }
    EXPECT_STREQ(db::ProfileError::missing_active_profile().what(), "active profile was not found");
}

TEST(InitRegistry, ACopiedDataFolderOpensItsOwnDatabasesAndKeepsItsOwnSecrets) {
    MemoryCredentialStore store;
    ScopedCredentialStore scoped(store);
    TempFolder original;
    {
        auto registry = init_registry(original.path());
        store.write(kAppSecretsService, "marketplace-account:default:1", "asıl-anahtar");
        registry.active_pool.execute(
            R"sql(INSERT INTO suppliers (name, created_at, updated_at) VALUES ('Asıl', 't', 't'))sql");
    }
    TempFolder copy;
    std::filesystem::copy(
        original.path(), copy.path(),
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    auto registry = init_registry(copy.path());
    // The row still records the original's path; the copy opens its own file.
    EXPECT_EQ(registry.active_profile.database_path,
              (original / "profiles" / "default" / "quorrin.sqlite").string());
    EXPECT_EQ(registry.active_database_path, copy / "profiles" / "default" / "quorrin.sqlite");
    registry.active_pool.execute(R"sql(UPDATE suppliers SET name = 'Kopya')sql");
    registry.active_pool.close();
    db::Pool first = db::connect_sqlite_pool(original / "profiles" / "default" / "quorrin.sqlite");
    EXPECT_EQ(first.query_int64(R"sql(SELECT COUNT(*) FROM suppliers WHERE name = 'Asıl')sql"), 1);

    // The copy has an identity of its own and starts with the original's secrets: what it
    // writes or removes is its own.
    EXPECT_EQ(store.read(kAppSecretsService, "marketplace-account:default:1"), "asıl-anahtar");
    store.write(kAppSecretsService, "marketplace-account:default:1", "kopya-anahtar");
    init_registry(original.path());
    EXPECT_EQ(store.read(kAppSecretsService, "marketplace-account:default:1"), "asıl-anahtar");
    // Moved rather than copied, a folder keeps its identity.
    TempFolder around;
    const auto moved = around / "tasindi";
    std::filesystem::rename(copy.path(), moved);
    init_registry(moved);
    EXPECT_EQ(store.read(kAppSecretsService, "marketplace-account:default:1"), "kopya-anahtar");
    std::filesystem::rename(moved, copy.path());
}

std::string identity_in_file(const std::filesystem::path& data) {
    std::ifstream in(data / "data-folder.id");
    std::string id;
    std::getline(in, id);
    return id;
}

void copy_folder(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

TEST(DataFolderIdentity, AfterCopyAndRenameTheOriginalKeepsItsIdentityWhicheverStartsFirst) {
    // cp -a A B; mv A A2: the folder's device and inode tell A2 (A itself) from B.
    for (const bool copy_first : {true, false}) {
        MemoryCredentialStore store;
        ScopedCredentialStore scoped(store);
        TempFolder around;
        const auto a = around / "A", b = around / "B", a2 = around / "A2";
        std::filesystem::create_directories(a);
        { init_registry(a); }
        const std::string original = identity_in_file(a);
        store.write(kAppSecretsService, "marketplace-account:default:1", "asıl");
        copy_folder(a, b);
        std::filesystem::rename(a, a2);
        const auto start = [&](const std::filesystem::path& data) { init_registry(data); };
        if (copy_first) {
            start(b);
            start(a2);
        } else {
            start(a2);
            start(b);
        }
        EXPECT_EQ(identity_in_file(a2), original) << copy_first;
        EXPECT_NE(identity_in_file(b), original) << copy_first;
        // The copy starts with the original's key, as its own.
        set_credential_folder_identity(identity_in_file(b));
        EXPECT_EQ(store.read(kAppSecretsService, "marketplace-account:default:1"), "asıl");
        store.write(kAppSecretsService, "marketplace-account:default:1", "kopya");
        set_credential_folder_identity(identity_in_file(a2));
        EXPECT_EQ(store.read(kAppSecretsService, "marketplace-account:default:1"), "asıl");
        set_credential_folder_identity("");
    }
}

TEST(DataFolderIdentity, TheFileAndTheRegistryRestoreEachOtherAndOnlyALossOfBothIsSaid) {
    MemoryCredentialStore store;
    ScopedCredentialStore scoped(store);
    TempFolder folder;
    { EXPECT_FALSE(init_registry(folder.path()).data_folder_notice); }
    const std::string id = identity_in_file(folder.path());
    const auto garble = [&](const std::string& text) {
        std::ofstream(folder / "data-folder.id", std::ios::trunc) << text;
    };
    const auto drop_row = [&] {
        db::connect_sqlite_pool(folder / "app.db").execute(R"sql(DELETE FROM data_folder_identity)sql");
    };
    // The file deleted, emptied or garbled: the registry gives it back.
    for (const std::string& damage : {std::string("deleted"), std::string(""), std::string("zz\n\x01")}) {
        if (damage == "deleted")
            std::filesystem::remove(folder / "data-folder.id");
        else
            garble(damage);
        const auto registry = init_registry(folder.path());
        EXPECT_FALSE(registry.data_folder_notice) << damage;
        EXPECT_EQ(identity_in_file(folder.path()), id) << damage;
    }
    // The registry's copy lost, or the whole registry: the file gives it back.
    drop_row();
    { EXPECT_FALSE(init_registry(folder.path()).data_folder_notice); }
    std::filesystem::remove(folder / "app.db");
    { EXPECT_FALSE(init_registry(folder.path()).data_folder_notice); }
    std::filesystem::remove(folder / "data-folder.id");
    { EXPECT_FALSE(init_registry(folder.path()).data_folder_notice); }
    EXPECT_EQ(identity_in_file(folder.path()), id);

    // Both lost: a new identity, and the first screen says the keys must be saved again.
    garble("bozuk");
    drop_row();
    auto registry = init_registry(folder.path());
    EXPECT_EQ(registry.data_folder_notice,
              "Bu veri klasörünün anahtarlık kimliği bulunamadı: pazaryeri, fatura ve görsel depolama API "
              "anahtarları bu klasörde bulunamadı. Her hesabın API bilgilerini yeniden kaydedin.");
    EXPECT_NE(identity_in_file(folder.path()), id);
    registry.active_pool.close();
    EXPECT_FALSE(init_registry(folder.path()).data_folder_notice);
}

// A sparse 2 GB identity file is never read whole: it is set aside as damaged and the
// registry's copy gives the identity back.
TEST(DataFolderIdentity, AHugeIdentityFileIsSetAsideUnread) {
    MemoryCredentialStore store;
    ScopedCredentialStore scoped(store);
    TempFolder folder;
    { init_registry(folder.path()); }
    const std::string id = identity_in_file(folder.path());
    std::filesystem::resize_file(folder / "data-folder.id", std::uintmax_t{2} << 30);
    const auto registry = init_registry(folder.path());
    ASSERT_TRUE(registry.data_folder_notice);
    EXPECT_NE(
        registry.data_folder_notice->find("kenara alındı: " + (folder / "data-folder.id.okunamadi").string()),
        std::string::npos);
    EXPECT_EQ(identity_in_file(folder.path()), id);
    EXPECT_EQ(std::filesystem::file_size(folder / "data-folder.id.okunamadi"), std::uintmax_t{2} << 30);
    // Written whole again, nothing of a temporary name left beside it.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".data-folder.id")) << entry.path();
}

TEST(DataFolderIdentity, AFolderOlderThanIdentitiesGetsOneWithoutANotice) {
    MemoryCredentialStore store;
    ScopedCredentialStore scoped(store);
    TempFolder folder;
    { init_registry(folder.path()); }
    // As an earlier version left it: no file, no table in the registry.
    std::filesystem::remove(folder / "data-folder.id");
    db::connect_sqlite_pool(folder / "app.db").execute(R"sql(DROP TABLE data_folder_identity)sql");
    const auto registry = init_registry(folder.path());
    EXPECT_FALSE(registry.data_folder_notice);
    EXPECT_EQ(identity_in_file(folder.path()).size(), 32u);
}

TEST(InitRegistry, ADatabaseGoneFromItsStandingFolderIsSaidAndNotMadeAgain) {
    TempFolder folder;
    { init_registry(folder.path()); }
    const auto database = folder / "profiles" / "default" / "quorrin.sqlite";
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(database.string() + suffix);
    const auto registry = init_registry(folder.path());
    EXPECT_EQ(registry.active_database_problem,
              "Bu profilin veritabanı bulunamadı: " + database.string() +
                  ". Dosyayı bir yedekten bu yere geri koyun ya da profil listesinden bu profil için boş bir "
                  "veritabanı oluşturun.");
    EXPECT_FALSE(std::filesystem::exists(database));
}

TEST(InitRegistry, ADatabaseOfANewerProgramIsRefusedWithOneSentence) {
    TempFolder folder;
    {
        auto registry = init_registry(folder.path());
        registry.active_pool.execute(
            R"sql(INSERT INTO schema_migrations (version, description, success, checksum, execution_time)
                  VALUES (9999, 'future', TRUE, zeroblob(48), 0))sql");
    }
    const auto registry = init_registry(folder.path());
    EXPECT_EQ(registry.active_database_problem,
              "Bu profil programın daha yeni bir sürümüyle kaydedilmiş; programı güncelleyin.");
    db::Pool pool = db::connect_sqlite_pool(folder / "profiles" / "default" / "quorrin.sqlite");
    EXPECT_EQ(pool.query_int64(R"sql(SELECT MAX(version) FROM schema_migrations)sql"), 9999);
}

TEST(ProfileQueries, NullScopeAndThemeReadAsDefaultsAndMissingIdsFail) {
    TempFolder folder;
    db::Pool pool = db::connect_sqlite_pool(folder / "app.db");
    pool.execute(
        R"sql(
            CREATE TABLE profiles (id INTEGER PRIMARY KEY, name TEXT, code TEXT, database_path TEXT,
            catalog_scope TEXT, main_catalog_profile_id INTEGER, theme_key TEXT, is_active INTEGER, created_at
            TEXT, updated_at TEXT)
        )sql");
    EXPECT_TRUE(load_profiles(pool).empty());
    EXPECT_FALSE(load_active_profile(pool));
    pool.execute(R"sql(INSERT INTO profiles VALUES (1, 'A', 'a', '/x', NULL, NULL, NULL, 0, 't', 't'))sql");
    const ProfileRecord a = load_profile(pool, 1);
    EXPECT_EQ(a.catalog_scope, "private");
    EXPECT_EQ(a.theme_key, "default");
    EXPECT_EQ(a.product_count, 0);
    for (std::int64_t id : {0, -1, 2}) {
        try {
            load_profile(pool, id);
            FAIL();
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Profil bulunamadı.");
        }
    }
    EXPECT_FALSE(load_active_profile(pool));
}

}  // namespace
}  // namespace velmora
