// The credential store against a real gnome-keyring (run by with_keyring.sh), and the
// image-storage settings whose access key it keeps.

#include "platform/credential_store.hpp"

#include <gtest/gtest.h>

#include "commands/product_session.hpp"

namespace velmora {
namespace {

using nlohmann::json;

TEST(SecretServiceStore, WritesReadsAndRemovesByServiceAndEntry) {
    auto store = make_secret_service_store();
    // The same entry name is used under two services, to show that the service is part of the key
    // and the values don't overwrite each other.
    store->write(kAppSecretsService, "test-entry", "birinci");
    store->write(kInvoiceProviderSecretsService, "test-entry", "ikinci");
    EXPECT_EQ(store->read(kAppSecretsService, "test-entry"), "birinci");
    EXPECT_EQ(store->read(kInvoiceProviderSecretsService, "test-entry"), "ikinci");
    // Writing to an existing entry replaces its value.
    store->write(kAppSecretsService, "test-entry", "yenisi");
    EXPECT_EQ(store->read(kAppSecretsService, "test-entry"), "yenisi");
    store->remove(kAppSecretsService, "test-entry");
    // Reading an entry that isn't there gives an empty optional, not an exception.
    EXPECT_FALSE(store->read(kAppSecretsService, "test-entry"));
    EXPECT_EQ(store->read(kInvoiceProviderSecretsService, "test-entry"), "ikinci");
    // Removing an entry that never existed must not throw.
    store->remove(kAppSecretsService, "never-written");
}

TEST(AppSecrets, ReferencesTrimmingAndRefusals) {
    // The secret is trimmed before it is stored, and the caller gets back a reference made of a
    // fixed prefix and the entry name. Only this reference belongs in the database.
    EXPECT_EQ(store_app_secret("app-entry", std::string("  s3cret \n")), "keyring:v1:app-entry");
    EXPECT_EQ(read_app_secret(std::string(" keyring:v1:app-entry ")), "s3cret");
    // Text without the reference prefix is taken as the secret itself, trimmed, so values kept in
    // plain text still work.
    EXPECT_EQ(read_app_secret(std::string(" duz-metin ")), "duz-metin");
    EXPECT_FALSE(read_app_secret(std::string("  ")));
    EXPECT_FALSE(read_app_secret(std::nullopt));
    // Storing a blank secret returns no reference and also removes the entry, which the failing
    // read below relies on.
    EXPECT_FALSE(store_app_secret("app-entry", std::string("   ")));
    try {
        // A reference whose entry is gone is an error, unlike a blank or absent one, which just
        // means that no secret is set.
        read_app_secret(std::string("keyring:v1:app-entry"));
        FAIL() << "a removed entry was read";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Credential keychain'den okunamadi: kayıt bulunamadı");
    }
    try {
        store_app_secret("", std::string("x"));
        FAIL() << "an empty entry name was accepted";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Credential keychain entry olusturulamadi: kayıt adı boş");
    }
    // The parts change places: the kind comes first, then the profile code, then the id, so equal
    // ids in two profiles get separate entries.
    EXPECT_EQ(profile_secret_entry("magaza-2", "invoice-provider-account", 7),
              "invoice-provider-account:magaza-2:7");
}

class BunnySettingsTest : public testing::ProductSession {};

TEST_F(BunnySettingsTest, TheKeyStaysInTheKeyringAndABlankKeyKeepsIt) {
    EXPECT_TRUE(ok("get_bunny_settings").is_null());
    // Text fields are trimmed, and a region of blanks becomes null. Without an access key the
    // settings are saved all the same.
    json first = ok("save_bunny_settings", {{"request",
                                             {{"storage_zone", " velmora "},
                                              {"storage_region", "  "},
                                              {"pull_zone_url", " https://cdn.example.com "}}}});
    EXPECT_EQ(first, json({{"storage_zone", "velmora"},
                           {"storage_region", nullptr},
                           {"pull_zone_url", "https://cdn.example.com"},
                           {"has_access_key", false}}));
    // With no key given, the row must hold NULL and not a reference to an entry that doesn't
    // exist.
    const auto created =
        active_.query_int64("SELECT COUNT(*) FROM app_settings WHERE secret_reference IS NULL");
    EXPECT_EQ(created, 1);

    json keyed = ok("save_bunny_settings", {{"request",
                                             {{"storage_zone", "velmora"},
                                              {"storage_region", "de"},
                                              {"pull_zone_url", "https://cdn"},
                                              {"access_key", " AK-1 "}}}});
    EXPECT_EQ(keyed["has_access_key"], true);
    // The answer only says that a key exists; its text must not appear anywhere in it.
    EXPECT_EQ(keyed.dump().find("AK-1"), std::string::npos);
    EXPECT_EQ(credential_store().read(kAppSecretsService, "bunny-storage-access-key"), "AK-1");

    // The two omissions differ: a blank access key keeps the stored one, while a region left out
    // is cleared, although it was `de` before.
    json kept =
        ok("save_bunny_settings",
           {{"request", {{"storage_zone", "z2"}, {"pull_zone_url", "https://cdn"}, {"access_key", ""}}}});
    EXPECT_EQ(kept["has_access_key"], true);
    EXPECT_EQ(kept["storage_region"], nullptr);
    db::Connection c = active_.acquire();
    // Reads the row itself, since the command's answer could not show whether the key had slipped
    // into the stored JSON.
    db::Statement row =
        c.prepare("SELECT value, secret_reference, created_at FROM app_settings WHERE key = 'bunny_storage'");
    ASSERT_TRUE(row.step());
    EXPECT_EQ(row.column_text(0),
              R"({"storage_zone":"z2","storage_region":null,"pull_zone_url":"https://cdn"})");
    EXPECT_EQ(row.column_text(1), "keyring:v1:bunny-storage-access-key");
    EXPECT_EQ(credential_store().read(kAppSecretsService, "bunny-storage-access-key"), "AK-1");

    // Both fields are blank, and the storage zone is the one reported: it is checked first.
    EXPECT_EQ(error("save_bunny_settings", {{"request", {{"storage_zone", " "}, {"pull_zone_url", " "}}}}),
              "Storage zone boş olamaz.");
    EXPECT_EQ(error("save_bunny_settings", {{"request", {{"storage_zone", "z"}, {"pull_zone_url", "\t"}}}}),
              "Pull zone URL boş olamaz.");
}

TEST_F(BunnySettingsTest, AKeyKeptInTheClearMovesIntoTheKeyringAndIsNeverShown) {
    // Puts the key itself where a reference belongs, as plain text without the prefix.
    active_.execute(
        "INSERT INTO app_settings (key, value, secret_reference, created_at, updated_at) VALUES "
        "('bunny_storage', "
        "'{\"storage_zone\":\"z\",\"pull_zone_url\":\"https://cdn\"}', 'eski-duz-anahtar', 'x', 'x')");
    json shown = ok("get_bunny_settings");
    EXPECT_EQ(shown["has_access_key"], true);
    EXPECT_EQ(shown.dump().find("eski-duz-anahtar"), std::string::npos);
    // Saving without a key is enough to move it: the plain text goes into the keyring and the row
    // gets the reference instead.
    ok("save_bunny_settings", {{"request", {{"storage_zone", "z"}, {"pull_zone_url", "https://cdn"}}}});
    db::Connection c = active_.acquire();
    // The unchanged `created_at` shows that the existing row was updated, not replaced by a new
    // one.
    EXPECT_EQ(c.query_int64("SELECT COUNT(*) FROM app_settings WHERE secret_reference = "
                            "'keyring:v1:bunny-storage-access-key' AND created_at = 'x'"),
              1);
    EXPECT_EQ(credential_store().read(kAppSecretsService, "bunny-storage-access-key"), "eski-duz-anahtar");

    // A row without a value reads like settings that were never saved, while the malformed value
    // below is an error.
    c.execute("UPDATE app_settings SET value = NULL");
    EXPECT_TRUE(ok("get_bunny_settings").is_null());
    c.execute("UPDATE app_settings SET value = '{\"storage_zone\":1}'");
    // `rfind` with position 0 tests the beginning only, because the rest of the message depends on
    // what was wrong with the JSON.
    EXPECT_EQ(error("get_bunny_settings").rfind("Bunny ayar JSON gecersiz: ", 0), 0u);
}

}  // namespace
}  // namespace velmora
