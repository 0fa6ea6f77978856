// A data folder's identity where a seller's disk and backups take it (test servers on
// folders of one keyring in one D-Bus session): copied and renamed, its id file lost or
// garbled, an entry of an earlier version read by a folder and its copy; and the profile
// folders a backup leaves (a hard-linked database, a name that is no text, a deleted
// active database, a database of a newer program).

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/database/connection.hpp"
#include "harness/data_folder_sessions.hpp"
#include "harness/server_calls.hpp"
#include "platform/credential_store.hpp"
#include "support/temp_folder.hpp"

namespace velmora {
namespace {

using nlohmann::json;
using testing::call;
using testing::copy_folder;
using testing::identity_of;
using testing::key_state;
using testing::profile_named;
using testing::save_account;
using testing::ServerProcess;
using testing::start_and_save;
using testing::value;
using Session = testing::FolderSession;

// Both fixtures and direct keyring reads use this one account name, so entries of different
// folders differ only by the folder identity in force when they are written.
const std::string kAccount = "marketplace-account:default:1";

// The api_key of the account as the folder with this identity reads it.
std::string api_key_as(const std::string& identity) {
    // The folder identity is set outside the store object, so it is swapped in for this one read
    // and put back afterwards; otherwise later keyring calls of the test would run under the wrong
    // folder.
    const std::string previous = credential_folder_identity();
    set_credential_folder_identity(identity);
    const auto secret = make_secret_service_store()->read(kAppSecretsService, kAccount);
    set_credential_folder_identity(previous);
    // An absent entry gives "(yok)", while an entry without an api_key field gives an empty
    // string, so a failed comparison shows which of the two happened.
    return secret ? json::parse(*secret).value("api_key", "") : "(yok)";
}

// The identity is looked up at each call, not cached, so after a server run this reads with
// whatever identity the folder holds by then.
std::string api_key_of(const std::filesystem::path& data) { return api_key_as(identity_of(data)); }

TEST(DataFolderIdentityOnOneKeyring, AfterCopyAndRenameEachSendsItsOwnKeyWhicheverStartsFirst) {
    // Each round gets its own temporary folder. With copy_first true, B starts before A2; with
    // false, A2 starts before B. The expectations are the same in both rounds.
    for (const bool copy_first : {true, false}) {
        testing::TempFolder around;
        const auto a = around / "A", b = around / "B", a2 = around / "A2";
        start_and_save(a, "a-anahtar");
        const std::string original = identity_of(a);
        // cp -a A B; mv A A2
        copy_folder(a, b);
        // After this, no folder is left at the path where the identity was first made, so neither
        // B nor A2 can be told apart as the original by still being at that path.
        std::filesystem::rename(a, a2);
        {
            // Both sessions stay open until the block ends, so the second folder starts while the
            // first one's server is still running.
            Session first(copy_first ? b : a2);
            ASSERT_TRUE(first.started) << first.server.last_line();
            Session second(copy_first ? a2 : b);
            ASSERT_TRUE(second.started) << second.server.last_line();
            Session& copy = copy_first ? first : second;
            Session& moved = copy_first ? second : first;
            EXPECT_EQ(key_state(copy.server), "local-db");
            EXPECT_EQ(key_state(moved.server), "local-db");
        }
        // The copy's key is its own: a key the copy saves leaves the original's.
        EXPECT_EQ(api_key_of(b), "a-anahtar") << copy_first;
        {
            // Writes straight to the keyring under B's identity, with the same service and account
            // as A2's entry. If the two folders still shared an identity, this would overwrite
            // A2's key and the a-anahtar check below would fail.
            const std::string previous = credential_folder_identity();
            set_credential_folder_identity(identity_of(b));
            make_secret_service_store()->write(kAppSecretsService, kAccount,
                                               json{{"api_key", "b-anahtar"}, {"api_secret", "s"}}.dump());
            set_credential_folder_identity(previous);
        }
        // The renamed folder must keep the first identity and the copy must get a new one, even in
        // the round where the copy starts first.
        EXPECT_EQ(identity_of(a2), original) << copy_first;
        EXPECT_NE(identity_of(b), original) << copy_first;
        EXPECT_EQ(api_key_of(a2), "a-anahtar") << copy_first;
        EXPECT_EQ(api_key_of(b), "b-anahtar") << copy_first;
    }
}

TEST(DataFolderIdentityOnOneKeyring, ALostOrGarbledIdFileIsFoundAgainAndALossOfBothIsSaid) {
    testing::TempFolder folder;
    const auto data = folder / "veri";
    start_and_save(data, "kayitli-anahtar");
    const std::string id = identity_of(data);
    // The stream is a temporary, so it is flushed and closed at the end of the statement, and the
    // next server start sees the complete garbled file.
    const auto garble = [&] { std::ofstream(data / "data-folder.id", std::ios::trunc) << "bozuk\n"; };
    // The session ends with each pass, so the file is changed only between runs. The second pass
    // garbles the id file after the first pass has already recovered from its deletion.
    for (const bool deleted : {true, false}) {
        if (deleted)
            std::filesystem::remove(data / "data-folder.id");
        else
            garble();
        Session s(data);
        ASSERT_TRUE(s.started) << s.server.last_line();
        EXPECT_EQ(key_state(s.server), "local-db");
        EXPECT_TRUE(value(s.server, "check_profile_folders")["data_folder_notice"].is_null());
        EXPECT_EQ(identity_of(data), id);
    }
    EXPECT_EQ(api_key_of(data), "kayitli-anahtar");

    // Neither the file nor the registry can give it back.
    garble();
    // With the id file garbled just above, emptying this table removes the second place the
    // identity could be recovered from. The table itself stays, unlike in the earlier-version
    // test, which drops it.
    db::connect_sqlite_pool(data / "app.db").execute(R"sql(DELETE FROM data_folder_identity)sql");
    Session s(data);
    ASSERT_TRUE(s.started) << s.server.last_line();
    EXPECT_EQ(value(s.server, "check_profile_folders")["data_folder_notice"],
              "Bu veri klasörünün anahtarlık kimliği bulunamadı: pazaryeri, fatura ve görsel depolama API "
              "anahtarları bu klasörde bulunamadı. Her hesabın API bilgilerini yeniden kaydedin.");
    // The saved account is still there, but its key cannot be reached, since the folder no longer
    // has the identity the key was stored under.
    EXPECT_EQ(key_state(s.server), "missing-key");
    // Saving the account again must work in the same session, without a restart.
    save_account(s.server, "yeni-anahtar");
    EXPECT_EQ(key_state(s.server), "local-db");
}

TEST(DataFolderIdentityOnOneKeyring, AnEntryOfAnEarlierVersionIsKeptByAFolderAndItsCopy) {
    testing::TempFolder around;
    const auto a = around / "A", b = around / "B";
    start_and_save(a, "eski-anahtar");
    // As the earlier version left them: the entry without a folder mark, no identity at all.
    const std::string own = identity_of(a);
    {
        const std::string previous = credential_folder_identity();
        const auto store = make_secret_service_store();
        // The order matters: the entry is read and removed under the folder's own identity, and
        // only then is the identity switched for the write. Removing after the switch would leave
        // the marked entry in place.
        set_credential_folder_identity(own);
        const auto secret = store->read(kAppSecretsService, kAccount);
        ASSERT_TRUE(secret);
        store->remove(kAppSecretsService, kAccount);
        set_credential_folder_identity("");
        store->write(kAppSecretsService, kAccount, *secret);
        set_credential_folder_identity(previous);
    }
    // File and table both go before the copy is made, so A and B start out equally without an
    // identity.
    std::filesystem::remove(a / "data-folder.id");
    db::connect_sqlite_pool(a / "app.db").execute(R"sql(DROP TABLE data_folder_identity)sql");
    copy_folder(a, b);

    // A runs a second time after B, to show that the copy's start did not take the entry away from
    // it.
    for (const auto& data : {a, b, a}) {
        Session s(data);
        ASSERT_TRUE(s.started) << s.server.last_line();
        EXPECT_TRUE(value(s.server, "check_profile_folders")["data_folder_notice"].is_null());
        EXPECT_EQ(key_state(s.server), "local-db") << data;
    }
    EXPECT_EQ(api_key_of(a), "eski-anahtar");
    EXPECT_EQ(api_key_of(b), "eski-anahtar");
    // The unmarked entry stays for any other folder that may read it.
    EXPECT_EQ(api_key_as(""), "eski-anahtar");
    {
        // Removes the unmarked entry, which would otherwise remain in the keyring for folders of
        // later tests.
        const std::string previous = credential_folder_identity();
        set_credential_folder_identity("");
        make_secret_service_store()->remove(kAppSecretsService, kAccount);
        set_credential_folder_identity(previous);
    }
}

TEST(ProfileFoldersOfABackup, EachIsNamedAndNoneIsAttachedOrMadeAnew) {
    testing::TempFolder folder;
    const auto data = folder / "veri";
    const auto profiles = data / "profiles";
    std::int64_t shop = 0;
    {
        Session s(data);
        ASSERT_TRUE(s.started) << s.server.last_line();
        // The folder names used further down come from these: "Mağaza" becomes magaza and "Yeni
        // Sürüm" becomes yeni-surum.
        for (const std::string name : {"Mağaza", "Yeni Sürüm"}) {
            const auto created =
                profile_named(value(s.server, "create_profile", {{"request", {{"name", name}}}}), name);
            ASSERT_TRUE(created);
            if (name == "Mağaza") shop = (*created)["id"];
        }
    }
    // A hard-linked copy, a folder whose name is no UTF-8, the active database deleted,
    // and a database a newer program wrote.
    std::filesystem::create_directories(profiles / "magaza-yedek");
    // Both names lead to the same file, so comparing paths alone would not show that this database
    // already belongs to a registered profile.
    std::filesystem::create_hard_link(profiles / "magaza" / "quorrin.sqlite",
                                      profiles / "magaza-yedek" / "quorrin.sqlite");
    // The byte 0xFE never occurs in valid UTF-8, so this name cannot be read as text.
    std::filesystem::create_directories(profiles / std::string("yedek\xfe"));
    std::filesystem::copy_file(profiles / "magaza" / "quorrin.sqlite",
                               profiles / std::string("yedek\xfe") / "quorrin.sqlite");
    // The -wal and -shm files go too, so nothing of the old database is left beside the missing
    // one. Removing a file that does not exist is no error here.
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(profiles / "default" / (std::string("quorrin.sqlite") + suffix));
    db::connect_sqlite_pool(profiles / "yeni-surum" / "quorrin.sqlite")
        .execute(R"sql(INSERT INTO schema_migrations (version, description, success, checksum, execution_time)
                       VALUES (9999, 'future', TRUE, zeroblob(48), 0))sql");

    Session s(data);
    ASSERT_TRUE(s.started) << s.server.last_line();
    const json findings = value(s.server, "check_profile_folders");
    // Opening a missing SQLite file usually creates it, so the check that this path still does not
    // exist shows that starting the server did not put an empty database there.
    const std::string gone = (profiles / "default" / "quorrin.sqlite").string();
    EXPECT_EQ(findings["active_database_problem"],
              "Bu profilin veritabanı bulunamadı: " + gone +
                  ". Dosyayı bir yedekten bu yere geri koyun ya da profil listesinden bu profil için boş bir "
                  "veritabanı oluşturun.");
    EXPECT_FALSE(std::filesystem::exists(gone));
    // Stops the test on a mismatch, because entries 0 and 1 are indexed below. The two are
    // magaza-yedek and the non-UTF-8 folder; the folders of registered profiles are not counted.
    ASSERT_EQ(findings["unregistered_folders"].size(), 2u) << findings.dump();
    for (const json& offer : findings["unregistered_folders"]) {
        // Each finding already carries its refusal, and trying to attach the folder by the listed
        // name must answer with the same text.
        ASSERT_TRUE(offer["refusal"].is_string()) << offer.dump();
        const json answer =
            call(s.server, "attach_profile_folder", {{"request", {{"folder_name", offer["name"]}}}});
        EXPECT_EQ(answer["error"], offer["refusal"]);
    }
    // Relies on the list order: the hard-linked folder comes first and its refusal names the
    // profile that owns the file; the unreadable name comes second.
    EXPECT_NE(findings["unregistered_folders"][0]["refusal"].get<std::string>().find("\"Mağaza\""),
              std::string::npos);
    EXPECT_NE(findings["unregistered_folders"][1]["refusal"].get<std::string>().find("UTF-8"),
              std::string::npos);
    bool newer_said = false;
    // Looks for the message in any entry, so other unopenable profiles may be listed as well.
    for (const json& profile : findings["unopenable_profiles"])
        newer_said = newer_said ||
                     profile["message"] ==
                         "Bu profil programın daha yeni bir sürümüyle kaydedilmiş; programı güncelleyin.";
    EXPECT_TRUE(newer_said) << findings.dump();
    // The default profile plus the two created above; the refused attachments must not have added
    // any.
    EXPECT_EQ(value(s.server, "list_profiles")["profiles"].size(), 3u);

    // The seller asks for an empty database in place of the one gone.
    EXPECT_EQ(call(s.server, "activate_profile", {{"request", {{"profile_id", 1}}}})["error"],
              findings["active_database_problem"]);
    // The same request as the refused one, now with createDatabase set, which allows the empty
    // file to be made.
    value(s.server, "activate_profile", {{"request", {{"profile_id", 1}}}, {"createDatabase", true}});
    EXPECT_TRUE(std::filesystem::exists(gone));
    EXPECT_TRUE(value(s.server, "check_profile_folders")["active_database_problem"].is_null());
    value(s.server, "activate_profile", {{"request", {{"profile_id", shop}}}});
}

}  // namespace
}  // namespace velmora
