// The image-storage settings against a real gnome-keyring (run by with_keyring.sh), which
// keeps their access key.

#include <gtest/gtest.h>

#include "platform/credential_store.hpp"
#include "support/product_session.hpp"

namespace velmora {
namespace {

using nlohmann::json;

class BunnySettingsTest : public testing::ProductSession {};

TEST_F(BunnySettingsTest, TheKeyStaysInTheKeyringAndABlankKeyKeepsIt) {
    EXPECT_TRUE(ok("get_bunny_settings").is_null());
    json first = ok("save_bunny_settings", {{"request",
                                             {{"storage_zone", " velmora "},
                                              {"storage_region", "  "},
                                              {"pull_zone_url", " https://cdn.example.com "}}}});
    EXPECT_EQ(first, json({{"storage_zone", "velmora"},
                           {"storage_region", nullptr},
                           {"pull_zone_url", "https://cdn.example.com"},
                           {"has_access_key", false}}));
    const auto created =
        active_.query_int64(R"sql(SELECT COUNT(*) FROM app_settings WHERE secret_reference IS NULL)sql");
    EXPECT_EQ(created, 1);

    json keyed = ok("save_bunny_settings", {{"request",
                                             {{"storage_zone", "velmora"},
                                              {"storage_region", "de"},
                                              {"pull_zone_url", "https://cdn"},
                                              {"access_key", " AK-1 "}}}});
    EXPECT_EQ(keyed["has_access_key"], true);
    EXPECT_EQ(keyed.dump().find("AK-1"), std::string::npos);
    EXPECT_EQ(credential_store().read(kAppSecretsService, "bunny-storage-access-key"), "AK-1");

    json kept =
        ok("save_bunny_settings",
           {{"request", {{"storage_zone", "z2"}, {"pull_zone_url", "https://cdn"}, {"access_key", ""}}}});
    EXPECT_EQ(kept["has_access_key"], true);
    EXPECT_EQ(kept["storage_region"], nullptr);
    db::Connection c = active_.acquire();
    db::Statement row = c.prepare(
        R"sql(SELECT value, secret_reference, created_at FROM app_settings WHERE key = 'bunny_storage')sql");
    ASSERT_TRUE(row.step());
    EXPECT_EQ(row.column_text(0),
              R"({"storage_zone":"z2","storage_region":null,"pull_zone_url":"https://cdn"})");
    EXPECT_EQ(row.column_text(1), "keyring:v1:bunny-storage-access-key");
    EXPECT_EQ(credential_store().read(kAppSecretsService, "bunny-storage-access-key"), "AK-1");

    EXPECT_EQ(error("save_bunny_settings", {{"request", {{"storage_zone", " "}, {"pull_zone_url", " "}}}}),
              "Storage zone boş olamaz.");
    EXPECT_EQ(error("save_bunny_settings", {{"request", {{"storage_zone", "z"}, {"pull_zone_url", "\t"}}}}),
              "Pull zone URL boş olamaz.");
}

TEST_F(BunnySettingsTest, AKeyKeptInTheClearMovesIntoTheKeyringAndIsNeverShown) {
    active_.execute(
        R"sql(
            INSERT INTO app_settings (key, value, secret_reference, created_at, updated_at)
            VALUES ('bunny_storage', '{"storage_zone":"z","pull_zone_url":"https://cdn"}', 'eski-duz-anahtar',
            'x', 'x')
        )sql");
    json shown = ok("get_bunny_settings");
    EXPECT_EQ(shown["has_access_key"], true);
    EXPECT_EQ(shown.dump().find("eski-duz-anahtar"), std::string::npos);
    ok("save_bunny_settings", {{"request", {{"storage_zone", "z"}, {"pull_zone_url", "https://cdn"}}}});
    db::Connection c = active_.acquire();
    EXPECT_EQ(c.query_int64(R"sql(
        SELECT COUNT(*) FROM app_settings WHERE secret_reference = 'keyring:v1:bunny-storage-access-key'
        AND created_at = 'x'
    )sql"),
              1);
    EXPECT_EQ(credential_store().read(kAppSecretsService, "bunny-storage-access-key"), "eski-duz-anahtar");

    c.execute(R"sql(UPDATE app_settings SET value = NULL)sql");
    EXPECT_TRUE(ok("get_bunny_settings").is_null());
    c.execute(R"sql(UPDATE app_settings SET value = '{"storage_zone":1}')sql");
    EXPECT_EQ(error("get_bunny_settings").rfind("Bunny ayar JSON gecersiz: ", 0), 0u);
}

}  // namespace
}  // namespace velmora
