// The credential store against a real gnome-keyring (run by with_keyring.sh).

#include <gtest/gtest.h>

#include "platform/credential_store.hpp"
#include "platform/error.hpp"

namespace velmora {
namespace {

TEST(SecretServiceStore, WritesReadsAndRemovesByServiceAndEntry) {
    auto store = make_secret_service_store();
    store->write(kAppSecretsService, "test-entry", "birinci");
    store->write(kInvoiceProviderSecretsService, "test-entry", "ikinci");
    EXPECT_EQ(store->read(kAppSecretsService, "test-entry"), "birinci");
    EXPECT_EQ(store->read(kInvoiceProviderSecretsService, "test-entry"), "ikinci");
    store->write(kAppSecretsService, "test-entry", "yenisi");
    EXPECT_EQ(store->read(kAppSecretsService, "test-entry"), "yenisi");
    store->remove(kAppSecretsService, "test-entry");
    EXPECT_FALSE(store->read(kAppSecretsService, "test-entry"));
    EXPECT_EQ(store->read(kInvoiceProviderSecretsService, "test-entry"), "ikinci");
    store->remove(kAppSecretsService, "never-written");
}

TEST(AppSecrets, ReferencesTrimmingAndRefusals) {
    EXPECT_EQ(store_app_secret("app-entry", std::string("  s3cret \n")), "keyring:v1:app-entry");
    EXPECT_EQ(read_app_secret(std::string(" keyring:v1:app-entry ")), "s3cret");
    EXPECT_EQ(read_app_secret(std::string(" duz-metin ")), "duz-metin");
    EXPECT_FALSE(read_app_secret(std::string("  ")));
    EXPECT_FALSE(read_app_secret(std::nullopt));
    EXPECT_FALSE(store_app_secret("app-entry", std::string("   ")));
    try {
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
    EXPECT_EQ(profile_secret_entry("magaza-2", "invoice-provider-account", 7),
              "invoice-provider-account:magaza-2:7");
}

}  // namespace
}  // namespace velmora
