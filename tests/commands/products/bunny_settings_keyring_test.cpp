// The image-storage settings against a real gnome-keyring (run by with_keyring.sh), which
// keeps their access key.

#include <gtest/gtest.h>

#include "core/products/image_storage.hpp"
#include "platform/credential_store.hpp"
#include "platform/error.hpp"
#include "support/product_session.hpp"

namespace velmora {
namespace {

using nlohmann::json;

// Runs the settings commands against a live keyring and follows the access key from request to
// storage to upload. A save puts the zone fields as JSON into the bunny_storage row of the active
// profile's app_settings, while the key goes to a keyring entry and the row keeps only a reference
// to it. The tests check both ends: stored_key() reads the keyring directly, reference() reads the
// row, and upload_key() resolves what an upload would use. Profile switches change what state_
// answers, so codes needed later are read before switching. Keyring entries can outlive a test,
// unlike its local variables.
class BunnySettingsTest : public testing::ProductSession {
protected:
    // Passing nullopt leaves access_key out of the request, while an empty string sends it blank.
    json save_zone(const std::string& zone, std::optional<std::string> key) {
        json request = {{"storage_zone", zone}, {"pull_zone_url", "https://cdn/" + zone}};
        if (key) request["access_key"] = *key;
        return ok("save_bunny_settings", {{"request", request}});
    }

    //! The key an upload of the active profile would send; none from the environment.
    std::string upload_key() {
        // The link is fetched on each call, so the result follows the latest activate_profile.
        const ActiveCatalogLink active = state_->active_catalog_link();
        // The lookup answers nullopt for each variable name, so a key set on the machine running
        // the test cannot stand in for the stored one.
        return resolve_bunny_upload_settings(active.pool, active.profile_code,
                                             [](const char*) { return std::optional<std::string>(); })
            .access_key;
    }

    // Goes round the commands, so it proves what the keyring holds; nullopt means there is no such
    // entry.
    std::optional<std::string> stored_key(const std::string& profile_code) {
        return credential_store().read(kAppSecretsService, bunny_access_key_entry(profile_code));
    }

    std::int64_t profile_id(const json& overview, const std::string& name) {
        for (const auto& p : overview["profiles"])
            if (p["name"] == name) return p["id"];
        // An unknown name gives 0 rather than a test failure, so a mistyped name only shows up in
        // the command that receives the id.
        return 0;
    }

    std::optional<std::string> reference() {
        // Uses the pool active at call time, because the profile tests switch databases between
        // calls.
        db::Connection c = state_->active_pool().acquire();
        db::Statement row =
            c.prepare(R"sql(SELECT secret_reference FROM app_settings WHERE key = 'bunny_storage')sql");
        // nullopt covers both a missing row and a row whose reference is NULL.
        return row.step() ? row.column_optional_text(0) : std::nullopt;
    }
};

TEST_F(BunnySettingsTest, TheKeyStaysInTheKeyringAndABlankKeyKeepsIt) {
    // Has to come before the first save: without a row the command answers null, not an object of
    // empty fields.
    EXPECT_TRUE(ok("get_bunny_settings").is_null());
    // The padded zone and URL come back trimmed, and the blank region becomes null instead of an
    // empty string.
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
    // Searches the whole serialized answer, so the key would be found under whatever field it
    // leaked.
    EXPECT_EQ(keyed.dump().find("AK-1"), std::string::npos);
    const std::string code = state_->active_profile_code();
    EXPECT_EQ(stored_key(code), "AK-1");

    json kept =
        ok("save_bunny_settings",
           {{"request", {{"storage_zone", "z2"}, {"pull_zone_url", "https://cdn"}, {"access_key", ""}}}});
    EXPECT_EQ(kept["has_access_key"], true);
    // A save replaces the zone fields as a whole: the region "de" from the previous save is gone
    // because this request omits it. Only the key survives being left blank.
    EXPECT_EQ(kept["storage_region"], nullptr);
    db::Connection c = active_.acquire();
    db::Statement row = c.prepare(
        R"sql(SELECT value, secret_reference, created_at FROM app_settings WHERE key = 'bunny_storage')sql");
    ASSERT_TRUE(row.step());
    // Compared as text, so the field order and the explicit null are part of the expected stored
    // form.
    EXPECT_EQ(row.column_text(0),
              R"({"storage_zone":"z2","storage_region":null,"pull_zone_url":"https://cdn"})");
    // Spelled out in full here, while later tests build the same text from
    // bunny_access_key_entry(). A change to the entry's name therefore fails here even if the
    // helper changes with it.
    EXPECT_EQ(row.column_text(1), "keyring:v1:bunny-storage-access-key:" + code + ":1");
    EXPECT_EQ(stored_key(code), "AK-1");

    // Both fields are blank, so the message also shows that the zone is checked before the URL.
    EXPECT_EQ(error("save_bunny_settings", {{"request", {{"storage_zone", " "}, {"pull_zone_url", " "}}}}),
              "Storage zone boş olamaz.");
    EXPECT_EQ(error("save_bunny_settings", {{"request", {{"storage_zone", "z"}, {"pull_zone_url", "\t"}}}}),
              "Pull zone URL boş olamaz.");
}

TEST_F(BunnySettingsTest, AKeyKeptInTheClearMovesIntoTheKeyringAndIsNeverShown) {
    // Written by SQL so that secret_reference holds the key itself, without the "keyring:v1:"
    // prefix. The created_at value 'x' is a marker checked after the save.
    active_.execute(
        R"sql(
            INSERT INTO app_settings (key, value, secret_reference, created_at, updated_at)
            VALUES ('bunny_storage', '{"storage_zone":"z","pull_zone_url":"https://cdn"}', 'eski-duz-anahtar',
            'x', 'x')
        )sql");
    json shown = ok("get_bunny_settings");
    EXPECT_EQ(shown["has_access_key"], true);
    EXPECT_EQ(shown.dump().find("eski-duz-anahtar"), std::string::npos);
    // No access_key is sent, so the key found in the keyring afterwards can only be the one from
    // the row.
    ok("save_bunny_settings", {{"request", {{"storage_zone", "z"}, {"pull_zone_url", "https://cdn"}}}});
    db::Connection c = active_.acquire();
    // Matching created_at = 'x' as well proves that the row was updated in place, not deleted and
    // inserted again.
    EXPECT_EQ(c.query_int64(R"sql(
        SELECT COUNT(*) FROM app_settings WHERE secret_reference = ? AND created_at = 'x'
    )sql",
                            "keyring:v1:" + bunny_access_key_entry(state_->active_profile_code())),
              1);
    EXPECT_EQ(stored_key(state_->active_profile_code()), "eski-duz-anahtar");

    // A NULL value reads as no settings, even though the row and its reference are still there.
    c.execute(R"sql(UPDATE app_settings SET value = NULL)sql");
    EXPECT_TRUE(ok("get_bunny_settings").is_null());
    // Well-formed JSON with a number where text is expected must also be reported. Only the start
    // of the message is compared, as rfind(prefix, 0) == 0 means "begins with".
    c.execute(R"sql(UPDATE app_settings SET value = '{"storage_zone":1}')sql");
    EXPECT_EQ(error("get_bunny_settings").rfind("Bunny ayar JSON gecersiz: ", 0), 0u);
}

TEST_F(BunnySettingsTest, EachProfileUploadsWithItsOwnKeyAndADeletionTakesItsKey) {
    const std::string first = state_->active_profile_code();
    save_zone("zone-a", "AK-A");
    const std::int64_t second_id = profile_id(ok("create_profile", {{"request", {{"name", "B"}}}}), "B");
    ok("activate_profile", {{"request", {{"profile_id", second_id}}}});
    const std::string second = state_->active_profile_code();
    // Creating and activating a profile carries over none of the first one's settings.
    EXPECT_TRUE(ok("get_bunny_settings").is_null());
    save_zone("zone-b", "AK-B");
    EXPECT_EQ(upload_key(), "AK-B");
    // A blank key keeps this profile's own key, never the other's.
    EXPECT_EQ(save_zone("zone-b2", "")["has_access_key"], true);
    EXPECT_EQ(upload_key(), "AK-B");

    ok("activate_profile", {{"request", {{"profile_id", profile_id(ok("list_profiles"), "Ana Profil")}}}});
    // Switching back is enough to get the first key again; nothing is saved in between.
    EXPECT_EQ(upload_key(), "AK-A");
    EXPECT_EQ(stored_key(first), "AK-A");
    EXPECT_EQ(stored_key(second), "AK-B");

    // The profile is deleted while the other one is active, and only its own keyring entry may go.
    ok("delete_profile", {{"request", {{"profile_id", second_id}}}});
    EXPECT_FALSE(stored_key(second));
    EXPECT_EQ(upload_key(), "AK-A");
}

TEST_F(BunnySettingsTest, AKeyUnderTheSharedEntryIsCopiedIntoEveryProfileThatNamesIt) {
    CredentialStore& store = credential_store();
    // Inserts into whichever profile is active when called, so it runs once before and once after
    // the switch. The reference carries no profile code, which is what makes the entry shared.
    const auto legacy_row = [&] {
        state_->active_pool().execute(R"sql(
            INSERT INTO app_settings (key, value, secret_reference, created_at, updated_at)
            VALUES ('bunny_storage', '{"storage_zone":"z","pull_zone_url":"https://cdn"}',
            'keyring:v1:bunny-storage-access-key', 'x', 'x')
        )sql");
    };
    store.write(kAppSecretsService, kLegacyBunnyAccessKeyEntry, "ORTAK");
    legacy_row();
    const std::string first = state_->active_profile_code();
    const std::int64_t second_id = profile_id(ok("create_profile", {{"request", {{"name", "B"}}}}), "B");
    ok("activate_profile", {{"request", {{"profile_id", second_id}}}});
    legacy_row();
    const std::string second = state_->active_profile_code();
    // Earlier tests of this keyring session may have left these profiles' entries behind.
    store.remove(kAppSecretsService, bunny_access_key_entry(first));
    // Must happen before the first upload_key(), or a leftover entry could satisfy the
    // stored_key() checks without any copy being made.
    store.remove(kAppSecretsService, bunny_access_key_entry(second));

    // The active profile reads it first and copies it into its own entry.
    EXPECT_EQ(upload_key(), "ORTAK");
    // Resolving the upload settings also writes: the row now names the profile's own entry.
    EXPECT_EQ(reference(), "keyring:v1:" + bunny_access_key_entry(second));
    EXPECT_EQ(stored_key(second), "ORTAK");
    // The shared entry has to stay, since the first profile's row still refers to it.
    EXPECT_EQ(store.read(kAppSecretsService, kLegacyBunnyAccessKeyEntry), "ORTAK");

    // The other profile that named the shared entry gets its own copy too.
    ok("activate_profile", {{"request", {{"profile_id", profile_id(ok("list_profiles"), "Ana Profil")}}}});
    EXPECT_EQ(upload_key(), "ORTAK");
    EXPECT_EQ(reference(), "keyring:v1:" + bunny_access_key_entry(first));
    EXPECT_EQ(stored_key(first), "ORTAK");
    // Each copy is the profile's own from now on: a new key of one leaves the other's.
    save_zone("z", "YENI");
    EXPECT_EQ(stored_key(second), "ORTAK");
    // Removed by hand so that later tests in the same keyring session do not find it.
    store.remove(kAppSecretsService, kLegacyBunnyAccessKeyEntry);
}

}  // namespace
}  // namespace velmora
