// Invoice provider credentials in a real gnome-keyring (run by with_keyring.sh): two
// profiles with accounts of the same id, and a profile deletion.

#include <gtest/gtest.h>

#include "core/marketplaces/credential_reference.hpp"
#include "platform/credential_store.hpp"
#include "support/product_session.hpp"

namespace velmora {
namespace {

using nlohmann::json;

// Runs invoice provider saves through the router and then reads the secrets straight from the
// credential store. The single test depends on its order: both profiles come to hold an account
// with id 1, so only the profile code in the entry name keeps their secrets apart. A refused save,
// an update and a profile deletion follow, and the other profile's entry must stay unchanged
// through them.
class KeyringProviderAccounts : public testing::ProductSession {
protected:
    json save(std::optional<std::string> key, std::optional<std::int64_t> id = std::nullopt) {
        json request = {{"provider_code", "logo"},
                        {"name", "Logo"},
                        {"settings", R"({"mode":"test"})"},
                        {"is_active", true}};
        // Without a key the field is left out of the request altogether, which is how an update
        // asks to keep what is stored.
        if (key) request["credentials"] = R"({"api_key":")" + *key + R"(","api_secret":"S"})";
        if (id) request["id"] = *id;
        return ok("save_invoice_provider_account", {{"request", request}});
    }
    // The profile code is a parameter so that the entry of an inactive or already deleted profile
    // can be read too.
    std::optional<std::string> entry(const std::string& code, std::int64_t id) {
        return credential_store().read(kInvoiceProviderSecretsService,
                                       marketplace::invoice_provider_account_entry(code, id));
    }
    std::int64_t profile_id(const json& overview, const std::string& name) {
        for (const auto& p : overview["profiles"])
            if (p["name"] == name) return p["id"];
        return 0;
    }
};

TEST_F(KeyringProviderAccounts, ProfilesKeepTheirOwnProviderSecrets) {
    const std::string first = state_->active_profile_code();
    EXPECT_EQ(save("BIRINCI")[0]["credentials_encrypted"], "keychain");

    const std::int64_t second_id =
        profile_id(ok("create_profile", {{"request", {{"name", "İkinci"}}}}), "İkinci");
    ok("activate_profile", {{"request", {{"profile_id", second_id}}}});
    const std::string second = state_->active_profile_code();
    ASSERT_NE(first, second);
    EXPECT_EQ(ok("list_invoice_provider_accounts"), json::array());
    // A save without credentials in this profile fails for logo, and clears nothing elsewhere.
    EXPECT_EQ(error("save_invoice_provider_account", {{"request",
                                                       {{"provider_code", "logo"},
                                                        {"name", "L"},
                                                        {"settings", R"({"mode":"t"})"},
                                                        {"is_active", true}}}}),
              "Credential JSON bos olamaz.");
    // This account gets id 1 in the second profile, the same id as the first profile's account,
    // but it has no credentials and so no entry.
    ok("save_invoice_provider_account",
       {{"request", {{"provider_code", "mock_provider"}, {"name", "M"}, {"is_active", true}}}});
    EXPECT_EQ(entry(first, 1), R"({"api_key":"BIRINCI","api_secret":"S"})");
    EXPECT_FALSE(entry(second, 1));

    // The update turns that account into a logo one and writes its first secret; an entry named by
    // id alone would overwrite BIRINCI here.
    save("IKINCI", 1);
    EXPECT_EQ(entry(second, 1), R"({"api_key":"IKINCI","api_secret":"S"})");
    EXPECT_EQ(entry(first, 1), R"({"api_key":"BIRINCI","api_secret":"S"})");

    ok("activate_profile", {{"request", {{"profile_id", profile_id(ok("list_profiles"), "Ana Profil")}}}});
    save(std::nullopt, 1);  // keeps the stored credentials
    EXPECT_EQ(entry(first, 1), R"({"api_key":"BIRINCI","api_secret":"S"})");

    // The first profile is active again by now, so the deleted profile's entry has to be found by
    // that profile's own code.
    ok("delete_profile", {{"request", {{"profile_id", second_id}}}});
    EXPECT_FALSE(entry(second, 1));
    EXPECT_EQ(entry(first, 1), R"({"api_key":"BIRINCI","api_secret":"S"})");
}

}  // namespace
}  // namespace velmora
