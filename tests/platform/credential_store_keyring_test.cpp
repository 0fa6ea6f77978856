// The credential store against a real gnome-keyring (run by with_keyring.sh).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/credential_store.hpp"
#include "platform/error.hpp"

namespace velmora {
namespace {

// Writes, reads, lists and removes secrets in a running keyring. The store finds an entry by
// service, entry name and the process's folder identity; store_app_secret and read_app_secret work
// on top of that with text references in place of secrets. The folder identity is shared by the
// whole process, so tests change it through AsFolder, which puts the old one back. Entries outlive
// the store object, which is why several tests remove theirs at the end.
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
    // The secret is trimmed before it is stored, and the caller gets back only a reference to it:
    // the prefix keyring:v1: and the entry name.
    EXPECT_EQ(store_app_secret("app-entry", std::string("  s3cret \n")), "keyring:v1:app-entry");
    EXPECT_EQ(read_app_secret(std::string(" keyring:v1:app-entry ")), "s3cret");
    EXPECT_EQ(read_app_secret(std::string(" duz-metin ")), "duz-metin");
    EXPECT_FALSE(read_app_secret(std::string("  ")));
    EXPECT_FALSE(read_app_secret(std::nullopt));
    // A blank secret deletes the entry and gives no reference, which the read below relies on.
    EXPECT_FALSE(store_app_secret("app-entry", std::string("   ")));
    try {
        // A reference whose entry is gone throws; an empty result is kept for a blank or absent
        // reference.
        read_app_secret(std::string("keyring:v1:app-entry"));
        FAIL() << "a removed entry was read";
    } catch (const Error& e) {
        EXPECT_EQ(
            std::string(e.what()),
            "API bilgileri bu bilgisayarın anahtarlığından okunamadı (kayıt bulunamadı). Anahtarlığın açık "
            "olduğundan emin olup yeniden deneyin; sürerse API bilgilerini yeniden girip kaydedin.");
    }
    try {
        store_app_secret("", std::string("x"));
        FAIL() << "an empty entry name was accepted";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Credential keychain entry olusturulamadi: kayıt adı boş");
    }
    // The parts change places: profile, kind and number go in, kind:profile:number comes out.
    EXPECT_EQ(profile_secret_entry("magaza-2", "invoice-provider-account", 7),
              "invoice-provider-account:magaza-2:7");
}

// Sets the process's folder identity for the life of the object.
struct AsFolder {
    // previous is filled in the initializer list, before the body replaces the identity; the other
    // order would save the new one.
    explicit AsFolder(std::string id) : previous(credential_folder_identity()) {
        set_credential_folder_identity(std::move(id));
    }
    ~AsFolder() { set_credential_folder_identity(previous); }
    std::string previous;
};

TEST(SecretServiceStore, TwoDataFoldersKeepTheirOwnEntriesOfOneName) {
    auto store = make_secret_service_store();
    const std::string entry = "marketplace-account:default:1";
    {
        AsFolder first("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
        store->write(kAppSecretsService, entry, "birinci-satici");
    }
    // Holds to the end of the test; the inner scope below changes the identity and hands this one
    // back.
    AsFolder second("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    EXPECT_FALSE(store->read(kAppSecretsService, entry));
    EXPECT_TRUE(store->entries(kAppSecretsService).empty());
    store->write(kAppSecretsService, entry, "ikinci-satici");
    EXPECT_EQ(store->read(kAppSecretsService, entry), "ikinci-satici");
    {
        AsFolder first("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
        EXPECT_EQ(store->read(kAppSecretsService, entry), "birinci-satici");
        store->remove(kAppSecretsService, entry);
        EXPECT_FALSE(store->read(kAppSecretsService, entry));
    }
    EXPECT_EQ(store->read(kAppSecretsService, entry), "ikinci-satici");
    EXPECT_EQ(store->entries(kAppSecretsService), std::vector<std::string>{entry});
    store->remove(kAppSecretsService, entry);
}

// A read under a folder's identity falls back to the entry of no folder and leaves a copy under
// that identity. From then on the folder lists, changes and removes its own copy, and the copies
// of other folders are not touched.
TEST(SecretServiceStore, AnEntryOfNoFolderIsCopiedForEveryFolderThatReadsIt) {
    auto store = make_secret_service_store();
    const std::string entry = "bunny-storage-access-key:default:1";
    {
        AsFolder none("");  // as builds before folder identities wrote it
        store->write(kAppSecretsService, entry, "eski-anahtar");
    }
    {
        AsFolder other("cccccccccccccccccccccccccccccccc");
        // Not listed, so no sweep or deletion of another folder ever removes it.
        EXPECT_TRUE(store->entries(kAppSecretsService).empty());
        // This folder has not read the entry yet, so it has no copy, and the removal must leave
        // the shared entry for the reads below.
        store->remove(kAppSecretsService, entry);
    }
    {
        // A folder and its copy, both older than identities: each reads it and keeps its own.
        AsFolder original("dddddddddddddddddddddddddddddddd");
        EXPECT_EQ(store->read(kAppSecretsService, entry), "eski-anahtar");
        EXPECT_EQ(store->entries(kAppSecretsService), std::vector<std::string>{entry});
        // Changes this folder's copy alone: the next block still reads the old key.
        store->write(kAppSecretsService, entry, "yeni-anahtar");
    }
    {
        // Its copy removed, the key is nowhere readable: the entry of no folder went with it.
        AsFolder copy("cccccccccccccccccccccccccccccccc");
        EXPECT_EQ(store->read(kAppSecretsService, entry), "eski-anahtar");
        store->remove(kAppSecretsService, entry);
        // Were the entry of no folder still there, this read would fall back to it and bring the
        // removed key back.
        EXPECT_FALSE(store->read(kAppSecretsService, entry));
    }
    {
        AsFolder none("");
        EXPECT_FALSE(store->read(kAppSecretsService, entry));
    }
    {
        AsFolder original("dddddddddddddddddddddddddddddddd");
        EXPECT_EQ(store->read(kAppSecretsService, entry), "yeni-anahtar");
        store->remove(kAppSecretsService, entry);
        EXPECT_FALSE(store->read(kAppSecretsService, entry));
    }
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// The session's keyring daemon killed and a new one started, as a crash and its restart
// leave the Secret Service: this process keeps its store object and its connection.
void kill_and_restart_keyring_daemon() {
    // The bus is asked which process owns the secrets name, and sed picks the number out of a
    // reply such as (uint32 1234,). A failed ASSERT leaves only this helper, not the test that
    // called it.
    ASSERT_EQ(
        std::system(
            "pid=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
            "--method org.freedesktop.DBus.GetConnectionUnixProcessID org.freedesktop.secrets | "
            "sed -E 's/.*uint32 ([0-9]+).*/\\1/') && kill -9 \"$pid\""),
        0);
    ASSERT_EQ(
        std::system("printf velmora-test | gnome-keyring-daemon --replace --unlock --components=secrets "
                    ">/dev/null 2>&1"),
        0);
    // The new daemon needs time to come up, so the login collection is polled until it reports
    // itself unlocked, at most 100 times with 0.1 s between tries.
    for (int i = 0; i < 100; ++i) {
        if (std::system("gdbus introspect --session --dest org.freedesktop.secrets --object-path "
                        "/org/freedesktop/secrets/collection/login --only-properties 2>/dev/null | grep -q "
                        "'Locked = false'") == 0)
            return;
        std::system("sleep 0.1");
    }
    FAIL() << "no keyring daemon came back";
}

// A different call comes first after each of the three restarts, a read, a write and a listing, so
// each of them has to cope with the lost daemon by itself.
TEST(SecretServiceStore, CallsAfterTheKeyringDaemonRestartedReconnectAndGoOn) {
    auto store = make_secret_service_store();
    store->write(kAppSecretsService, "restart-entry", "once");
    EXPECT_EQ(store->read(kAppSecretsService, "restart-entry"), "once");
    kill_and_restart_keyring_daemon();
    EXPECT_EQ(store->read(kAppSecretsService, "restart-entry"), "once");
    kill_and_restart_keyring_daemon();
    store->write(kAppSecretsService, "restart-entry", "sonra");
    EXPECT_EQ(store->read(kAppSecretsService, "restart-entry"), "sonra");
    kill_and_restart_keyring_daemon();
    EXPECT_EQ(store->entries(kAppSecretsService).empty(), false);
    store->remove(kAppSecretsService, "restart-entry");
    EXPECT_FALSE(store->read(kAppSecretsService, "restart-entry"));
}

}  // namespace
}  // namespace velmora
