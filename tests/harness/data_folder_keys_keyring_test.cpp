// A data folder's keys where the keyring or the disk gets in the way (test servers on one
// keyring in one D-Bus session): a copy first started while the keyring is locked, an
// identity file borrowed from another folder, a garbled one beside another folder's
// app.db, one that is a directory, and an entry older than identities whose profile is
// deleted.

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "harness/data_folder_sessions.hpp"
#include "harness/server_calls.hpp"
#include "platform/credential_store.hpp"
#include "support/temp_folder.hpp"

namespace velmora {
namespace {

using nlohmann::json;
using testing::copy_folder;
using testing::identity_of;
using testing::key_state;
using testing::profile_named;
using testing::save_account;
using testing::ServerProcess;
using testing::start_and_save;
using testing::value;
using Session = testing::FolderSession;

const std::string kAccount = "marketplace-account:default:1";

// Runs `step` as the folder with this identity ("" as builds before identities).
template <typename F>
auto as_folder(const std::string& identity, F&& step) {
    struct Restore {
        std::string previous = credential_folder_identity();
        ~Restore() { set_credential_folder_identity(previous); }
    } restore;
    set_credential_folder_identity(identity);
    return step(*make_secret_service_store());
}

std::string api_key_as(const std::string& identity, const std::string& entry = kAccount) {
    const auto secret =
        as_folder(identity, [&](CredentialStore& store) { return store.read(kAppSecretsService, entry); });
    return secret ? json::parse(*secret).value("api_key", "") : "(yok)";
}

json notice(const ServerProcess& server) {
    return value(server, "check_profile_folders")["data_folder_notice"];
}

// The login keyring locked through the Secret Service's Lock method, for the life of the
// object; unlocked again by a daemon started with the session's password (an Unlock over
// D-Bus asks a prompt no headless session can answer).
struct LockedKeyring {
    LockedKeyring() {
        locked = std::system(
                     "gdbus call --session --dest org.freedesktop.secrets --object-path "
                     "/org/freedesktop/secrets --method org.freedesktop.Secret.Service.Lock "
                     "\"['/org/freedesktop/secrets/collection/login']\" >/dev/null") == 0;
    }
    ~LockedKeyring() { unlock(); }
    void unlock() {
        if (!locked) return;
        locked = false;
        std::system(
            "printf velmora-test | gnome-keyring-daemon --replace --unlock --components=secrets "
            ">/dev/null 2>&1");
        // This process's connection still names the daemon that was replaced.
        secret_service_disconnect();
        // The new daemon owns the service once a search answers.
        for (int i = 0; i < 100; ++i) {
            if (std::system(
                    "gdbus introspect --session --dest org.freedesktop.secrets --object-path "
                    "/org/freedesktop/secrets/collection/login --only-properties 2>/dev/null | grep -q "
                    "'Locked = false'") == 0)
                return;
            std::system("sleep 0.1");
        }
    }
    bool locked = false;
};

TEST(DataFolderKeys, ACopyStartedWhileTheKeyringIsLockedSaysSoAndCopiesItsKeysOnceItOpens) {
    testing::TempFolder around;
    const auto a = around / "A", b = around / "B";
    start_and_save(a, "a-anahtar");
    copy_folder(a, b);
    std::string copy_identity;
    {
        LockedKeyring locked;
        ASSERT_TRUE(locked.locked);
        Session s(b);
        ASSERT_TRUE(s.started) << s.server.last_line();
        EXPECT_EQ(notice(s.server), "Anahtarlık açılamadı; API anahtarları henüz bu klasöre kopyalanmadı");
        EXPECT_EQ(key_state(s.server), "awaiting-copy");
        copy_identity = identity_of(b);
    }
    // Open again: the next start copies them, as the copy's own, and says nothing more.
    for (int start = 0; start < 2; ++start) {
        Session s(b);
        ASSERT_TRUE(s.started) << s.server.last_line();
        EXPECT_TRUE(notice(s.server).is_null()) << start << ": " << notice(s.server);
        EXPECT_EQ(key_state(s.server), "local-db") << start;
    }
    EXPECT_EQ(identity_of(b), copy_identity);
    EXPECT_NE(copy_identity, identity_of(a));
    EXPECT_EQ(api_key_as(copy_identity), "a-anahtar");
}

TEST(DataFolderKeys, AnIdentityFileBorrowedFromTheOriginalNeverSendsItsKeys) {
    testing::TempFolder around;
    const auto a = around / "A", b = around / "B";
    start_and_save(a, "a-anahtar");
    copy_folder(a, b);
    {
        Session s(b);
        ASSERT_TRUE(s.started) << s.server.last_line();
        EXPECT_EQ(key_state(s.server), "local-db");
    }
    const std::string own = identity_of(b);
    ASSERT_NE(own, identity_of(a));
    // B's own key, as a save of a new key that passed its check leaves it.
    as_folder(own, [](CredentialStore& store) {
        store.write(kAppSecretsService, kAccount, json{{"api_key", "b-anahtar"}, {"api_secret", "s"}}.dump());
        return 0;
    });
    // A partial restore puts A's file into B.
    std::filesystem::copy_file(a / "data-folder.id", b / "data-folder.id",
                               std::filesystem::copy_options::overwrite_existing);
    {
        Session s(b);
        ASSERT_TRUE(s.started) << s.server.last_line();
        EXPECT_EQ(key_state(s.server), "local-db");
        EXPECT_TRUE(notice(s.server).is_null()) << notice(s.server);
    }
    EXPECT_EQ(identity_of(b), own);
    EXPECT_EQ(api_key_as(own), "b-anahtar");
    EXPECT_EQ(api_key_as(identity_of(a)), "a-anahtar");
}

TEST(DataFolderKeys, AGarbledFileBesideAnotherFoldersRegistryTakesANewIdentityAndSaysSo) {
    testing::TempFolder around;
    const auto a = around / "A", b = around / "B";
    start_and_save(a, "a-anahtar");
    start_and_save(b, "b-anahtar");
    const std::string before = identity_of(b);
    for (const char* file : {"app.db", "app.db-wal", "app.db-shm"}) {
        std::filesystem::remove(b / file);
        if (std::filesystem::exists(a / file)) std::filesystem::copy_file(a / file, b / file);
    }
    std::ofstream(b / "data-folder.id", std::ios::trunc) << "bozuk\n";
    {
        Session s(b);
        ASSERT_TRUE(s.started) << s.server.last_line();
        const json text = notice(s.server);
        ASSERT_TRUE(text.is_string()) << text;
        EXPECT_NE(text.get<std::string>().find("yeni bir anahtarlık kimliği aldı"), std::string::npos)
            << text;
        // A's key is not sent from B.
        EXPECT_EQ(key_state(s.server), "missing-key");
    }
    EXPECT_NE(identity_of(b), before);
    EXPECT_NE(identity_of(b), identity_of(a));
    EXPECT_EQ(api_key_as(identity_of(b)), "(yok)");
    EXPECT_EQ(api_key_as(identity_of(a)), "a-anahtar");
}

TEST(DataFolderKeys, AnIdentityFileThatIsADirectoryIsSetAsideAndTheStartGoesOn) {
    testing::TempFolder folder;
    const auto data = folder / "veri";
    start_and_save(data, "kayitli-anahtar");
    const std::string id = identity_of(data);
    std::filesystem::remove(data / "data-folder.id");
    std::filesystem::create_directories(data / "data-folder.id" / "icinde");
    {
        Session s(data);
        ASSERT_TRUE(s.started) << s.server.last_line();
        const json text = notice(s.server);
        ASSERT_TRUE(text.is_string()) << text;
        EXPECT_NE(
            text.get<std::string>().find("kenara alındı: " + (data / "data-folder.id.okunamadi").string()),
            std::string::npos)
            << text;
        EXPECT_EQ(key_state(s.server), "local-db");
    }
    EXPECT_EQ(identity_of(data), id);
    EXPECT_TRUE(std::filesystem::is_directory(data / "data-folder.id.okunamadi" / "icinde"));
}

// Every entry of the profile `code` on the keyring, of any folder or of none.
std::size_t entries_of_profile(const std::string& code, const std::vector<std::string>& folders) {
    std::size_t count = 0;
    for (const std::string& folder : folders) {
        as_folder(folder, [&](CredentialStore& store) {
            for (std::string_view service : {kAppSecretsService, kInvoiceProviderSecretsService})
                for (const std::string& entry : store.entries(service))
                    count += is_profile_secret_entry(entry, code);
            return 0;
        });
    }
    return count;
}

TEST(DataFolderKeys, AnEntryOlderThanIdentitiesGoesWithTheProfileThatHeldIt) {
    testing::TempFolder folder;
    const auto data = folder / "veri";
    const std::string name = "Eski Mağaza " + std::to_string(std::random_device{}() % 1000000);
    std::string code;
    std::int64_t profile_id = 0;
    {
        Session s(data);
        ASSERT_TRUE(s.started) << s.server.last_line();
        const auto created =
            profile_named(value(s.server, "create_profile", {{"request", {{"name", name}}}}), name);
        ASSERT_TRUE(created);
        code = (*created)["code"];
        profile_id = (*created)["id"];
        value(s.server, "activate_profile", {{"request", {{"profile_id", profile_id}}}});
    }
    {
        Session s(data);
        ASSERT_TRUE(s.started) << s.server.last_line();
        save_account(s.server, "eski-anahtar");
    }
    // As an earlier version left it: the entry without a folder mark.
    const std::string own = identity_of(data);
    const std::string entry = "marketplace-account:" + code + ":1";
    as_folder(own, [&](CredentialStore& store) {
        const auto secret = store.read(kAppSecretsService, entry);
        EXPECT_TRUE(secret);
        store.remove(kAppSecretsService, entry);
        set_credential_folder_identity("");
        store.write(kAppSecretsService, entry, secret.value_or(""));
        return 0;
    });
    ASSERT_EQ(entries_of_profile(code, {own, ""}), 1u);
    {
        Session s(data);
        ASSERT_TRUE(s.started) << s.server.last_line();
        EXPECT_EQ(key_state(s.server), "local-db");
        EXPECT_EQ(entries_of_profile(code, {own, ""}), 2u);  // its own copy beside the old one
        const auto main = profile_named(value(s.server, "list_profiles"), "Ana Profil");
        ASSERT_TRUE(main);
        value(s.server, "activate_profile", {{"request", {{"profile_id", (*main)["id"]}}}});
        value(s.server, "delete_profile", {{"request", {{"profile_id", profile_id}}}});
    }
    EXPECT_EQ(entries_of_profile(code, {own, ""}), 0u);
    EXPECT_EQ(api_key_as("", entry), "(yok)");
}

}  // namespace
}  // namespace velmora
