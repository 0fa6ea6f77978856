// Invoice provider accounts: the save checks of each provider code, inserts and updates,
// with an in-memory credential store.

#include <gtest/gtest.h>

#include "core/marketplaces/credential_reference.hpp"
#include "platform/credential_store.hpp"
#include "support/product_session.hpp"

namespace velmora::testing {
namespace {

using Json = nlohmann::json;

// Saves invoice provider accounts through the router and compares three places: the answered list,
// the database row and an in-memory credential store that stands in for the real one. One test
// sends a table of bad requests and then checks that neither the list nor the store gained
// anything. The other follows two accounts through insert and update, where the secret goes to the
// store and the row keeps only a reference to it. These two constants are complete inputs for
// efinans, so a case can break one thing at a time.
const char* kEfinansSettings =
    R"({"mode":"test","base_url":"https://e","company_tax_number":"1","company_title":"T","invoice_series":"QN"})";
const char* kCredentials = R"({"api_key":"K","api_secret":"S"})";

class ProviderAccounts : public ProductSession {
protected:
    // Fields that are not given are left out, not sent as null. The result is already wrapped in
    // the request key, so a test that needs an id adds it under that key.
    Json request(const std::string& code, std::optional<std::string> credentials = std::nullopt,
                 std::optional<std::string> settings = std::nullopt) {
        Json r = {{"provider_code", code}, {"name", "Hesap"}, {"is_active", true}};
        if (credentials) r["credentials"] = *credentials;
        if (settings) r["settings"] = *settings;
        return {{"request", r}};
    }
    std::optional<std::string> entry(std::int64_t id) {
        return store_.read(kInvoiceProviderSecretsService,
                           marketplace::invoice_provider_account_entry(state_->active_profile_code(), id));
    }

    MemoryCredentialStore store_;
    // Declared after the store it refers to, so it is built later and destroyed first; the other
    // order would leave it referring to a store that is gone.
    ScopedCredentialStore scoped_{store_};
};

TEST_F(ProviderAccounts, SavesAreCheckedInOrderAndWriteNothingWhenRefused) {
    struct Case {
        Json args;
        const char* error;
    };
    // Messages with a position count up to the last character read: the broken credentials text is
    // 11 characters long and gives column 11, and the broken settings text gives column 3. A value
    // of the wrong type, such as the number 5 for api_key, gets the same message as an empty one.
    const Case cases[] = {
        {request(" "), "Saglayici kodu bos olamaz."},
        {{{"request", {{"provider_code", "mock_provider"}, {"name", " "}, {"is_active", true}}}},
         "Hesap adi bos olamaz."},
        // Broken credentials are refused before the code is looked at.
        {request("nope", "{\"api_key\":"),
         "Credential JSON gecersiz: JSON metni yarıda bitiyor (satır 1, sütun 11)"},
        {request("mock_provider", std::nullopt, "[1,"),
         "Ayar JSON gecersiz: JSON metni yarıda bitiyor (satır 1, sütun 3)"},
        {request("EFINANS"), "Fatura sağlayıcı desteklenmiyor: EFINANS"},
        {request("e finans"), "Fatura sağlayıcı desteklenmiyor: e finans"},
        {request("efinans", std::nullopt, kEfinansSettings), "Credential JSON bos olamaz."},
        {request("logo", "[1]", R"({"mode":"x"})"), "Credential JSON nesne olmalı."},
        {request("logo", R"({"api_key":5,"api_secret":"S"})", R"({"mode":"x"})"),
         "Credential JSON.api_key bos olamaz."},
        {request("logo", R"({"api_key":"K","api_secret":" "})", R"({"mode":"x"})"),
         "Credential JSON.api_secret bos olamaz."},
        {request("logo", kCredentials, "  "), "Ayar JSON bos olamaz."},
        {request("logo", kCredentials, "3"), "Ayar JSON nesne olmalı."},
        {request("logo", kCredentials, R"({"mode":""})"), "Ayar JSON.mode bos olamaz."},
        {request("efinans", kCredentials,
                 R"({"mode":"test","base_url":"https://e","company_tax_number":"1","company_title":"T"})"),
         "Ayar JSON.invoice_series bos olamaz."},
        {request(
             "efinans", kCredentials,
             R"({"mode":"test","base_url":"https://e","company_tax_number":1,"company_title":"T","invoice_series":"Q"})"),
         "Ayar JSON.company_tax_number bos olamaz."},
        {{{"request", {{"id", 9}, {"provider_code", "mock_provider"}, {"name", "H"}, {"is_active", true}}}},
         "İstenen kayıt bulunamadı; silinmiş ya da başka bir profile ait olabilir. Listeyi yenileyip yeniden "
         "deneyin."},
    };
    for (const Case& c : cases) EXPECT_EQ(error("save_invoice_provider_account", c.args), c.error) << c.args;
    // Checked once after the loop, so it covers all the cases together: one row or one entry left
    // by any of them would fail here.
    EXPECT_EQ(ok("list_invoice_provider_accounts"), Json::array());
    EXPECT_TRUE(store_.entries(kInvoiceProviderSecretsService).empty());
}

TEST_F(ProviderAccounts, InsertsKeepOnlyAReferenceAndUpdatesWithoutCredentialsKeepIt) {
    // The spaces around the code and the settings are there on purpose: the row must hold both
    // trimmed.
    const Json mock = ok("save_invoice_provider_account", request(" mock_provider ", std::nullopt, " {} "));
    ASSERT_EQ(mock.size(), 1u);
    EXPECT_EQ(mock[0]["provider_code"], "mock_provider");
    EXPECT_EQ(mock[0]["credentials_encrypted"], nullptr);
    EXPECT_EQ(mock[0]["settings"], "{}");
    EXPECT_EQ(mock[0]["is_active"], 1);

    const Json list = ok("save_invoice_provider_account", request("efinans", kCredentials, kEfinansSettings));
    EXPECT_EQ(list[0]["id"], 2);  // newest first
    // The answer shows only this fixed word, while the column holds the full reference, checked
    // below with its keyring:v1: prefix and entry name.
    EXPECT_EQ(list[0]["credentials_encrypted"], "keychain");
    EXPECT_EQ(list.dump().find("api_secret"), std::string::npos);
    EXPECT_EQ(entry(2), kCredentials);
    EXPECT_EQ(active_.query_int64("SELECT COUNT(*) FROM invoice_provider_accounts WHERE id = 2 AND "
                                  "credentials_encrypted = ?",
                                  "keyring:v1:" + marketplace::invoice_provider_account_entry(
                                                      state_->active_profile_code(), 2)),
              1);

    // An update without credentials keeps the stored ones; without settings it clears them.
    Json update = request("efinans", std::nullopt, kEfinansSettings);
    // The id is what makes this save an update; without it the same request would be an insert.
    update["request"]["id"] = 2;
    update["request"]["is_active"] = false;
    const Json updated = ok("save_invoice_provider_account", update);
    EXPECT_EQ(updated[0]["credentials_encrypted"], "keychain");
    EXPECT_EQ(updated[0]["is_active"], 0);
    EXPECT_EQ(entry(2), kCredentials);

    // The provider changes along with the secret. This JSON has neither api_key nor api_secret,
    // which logo asks for but mock_provider does not, and it replaces the old text under the same
    // entry because the id stays 2.
    Json to_mock = request("mock_provider", R"({"token":"yeni"})");
    to_mock["request"]["id"] = 2;
    EXPECT_EQ(ok("save_invoice_provider_account", to_mock)[0]["settings"], nullptr);
    EXPECT_EQ(entry(2), R"({"token":"yeni"})");
}

}  // namespace
}  // namespace velmora::testing
