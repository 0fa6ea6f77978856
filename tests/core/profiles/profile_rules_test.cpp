// Profile name, scope, theme and code rules.

#include "core/profiles/profile_rules.hpp"

#include <gtest/gtest.h>

#include "core/profiles/registry.hpp"
#include "platform/clock.hpp"
#include "support/error_of.hpp"
#include "support/temp_folder.hpp"

namespace velmora {
namespace {

using velmora::testing::error_of;
using velmora::testing::TempFolder;

TEST(ProfileRules, CodesFromNames) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Ana Profil", "ana-profil"},
        {"Çiçek Mağazası", "cicek-magazasi"},
        {"ÖZGÜR ŞAHIN", "ozgur-sahin"},
        {"--Şube 2!!", "sube-2"},
        {"İzmir", "izmir"},
        {"Şık Butik İstanbul", "sik-butik-istanbul"},
        {"ISPARTA IĞDIR", "isparta-igdir"},
        {"Café Déjà", "caf-d-j"},
        {"Depo 7", "depo-7"},
        {"a---b  c", "a-b-c"},
    };
    for (const auto& [name, code] : cases) EXPECT_EQ(profile_code_from_name(name), code) << name;
}

TEST(ProfileRules, EmptySlugFallsBackToUnixSeconds) {
    clock::ScopedSource fixed([] { return clock::TimePoint(std::chrono::seconds(1700000000)); });
    EXPECT_EQ(profile_code_from_name("Привет"), "profil-1700000000");
    EXPECT_EQ(profile_code_from_name("!!! 🙂"), "profil-1700000000");
}

TEST(ProfileRules, NamesScopesAndThemes) {
    EXPECT_EQ(validate_profile_name("  Depo\u00A0 "), "Depo");
    EXPECT_EQ(error_of([] { validate_profile_name(" \t\u3000"); }), "Profil adı zorunlu.");

    EXPECT_EQ(normalize_catalog_scope(std::nullopt), "private");
    EXPECT_EQ(normalize_catalog_scope(std::string("")), "private");
    EXPECT_EQ(normalize_catalog_scope(std::string("   ")), "private");
    EXPECT_EQ(normalize_catalog_scope(std::string(" main_catalog ")), "main_catalog");
    for (const char* bad : {"MAIN_CATALOG", "Private", "shared"}) {
        EXPECT_EQ(error_of([&] { normalize_catalog_scope(std::string(bad)); }),
                  "Ürün havuzu modu geçersiz. Kendi ürün havuzu veya ana katalogdan kullan seçilmeli.");
    }

    EXPECT_EQ(normalize_theme_key("  Emerald "), "emerald");
    EXPECT_EQ(normalize_theme_key("GRAPHITE"), "graphite");
    for (const char* bad : {"", "  ", "blue", "İndigo"}) {
        EXPECT_EQ(error_of([&] { normalize_theme_key(bad); }), "Seçilen profil teması desteklenmiyor.");
    }
}

TEST(ProfileRules, UniqueCodeSkipsTakenCodesAndExistingFolders) {
    TempFolder folder;
    db::Pool pool = db::connect_sqlite_pool(folder / "app.db");
    ensure_registry_schema(pool);
    const auto profiles_dir = folder / "profiles";
    std::filesystem::create_directories(profiles_dir);
    const auto add = [&](const std::string& code) {
        pool.execute(
            R"sql(
                INSERT INTO profiles (name, code, database_path, created_at, updated_at)
                VALUES ('n', ?, '/x', 't', 't')
            )sql",
            code);
    };
    EXPECT_EQ(unique_profile_code(pool, "ana-profil", profiles_dir), "ana-profil");
    add("ana-profil-2");
    EXPECT_EQ(unique_profile_code(pool, "ana-profil", profiles_dir), "ana-profil");
    add("ana-profil");
    EXPECT_EQ(unique_profile_code(pool, "ana-profil", profiles_dir), "ana-profil-3");
    std::filesystem::create_directories(profiles_dir / "ana-profil-3");
    EXPECT_EQ(unique_profile_code(pool, "ana-profil", profiles_dir), "ana-profil-4");
}

}  // namespace
}  // namespace velmora
