// Two data folders of one user on one keyring (one D-Bus session, two test servers): each
// keeps its own keys of the same entry names through the other's starts, saves and
// deletions; a folder restored from a backup keeps its identity and its keys.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "harness/server_calls.hpp"
#include "platform/credential_store.hpp"
#include "support/temp_folder.hpp"

namespace velmora {
namespace {

using nlohmann::json;
using testing::profile_named;
using testing::ServerProcess;
using testing::value;

std::string identity_of(const std::filesystem::path& data) {
    std::ifstream in(data / "data-folder.id");
    std::string id;
    std::getline(in, id);
    return id;
}

// The secret of `entry` as the data folder `data` reads it.
std::optional<std::string> secret_of(const std::filesystem::path& data, const std::string& entry) {
    const std::string previous = credential_folder_identity();
    set_credential_folder_identity(identity_of(data));
    const auto store = make_secret_service_store();
    std::optional<std::string> secret = store->read(kAppSecretsService, entry);
    set_credential_folder_identity(previous);
    return secret;
}

void save_account(const ServerProcess& server, const std::string& key) {
    value(server, "save_marketplace_account",
          {{"request",
            {{"marketplace_id", 1},
             {"name", "Trendyol"},
             {"credentials", json{{"api_key", key}, {"api_secret", "s"}}.dump()},
             {"is_active", true}}}});
}

std::int64_t create_and_activate(const ServerProcess& server, const std::string& name) {
    const auto created =
        profile_named(value(server, "create_profile", {{"request", {{"name", name}}}}), name);
    EXPECT_TRUE(created);
    const std::int64_t id = created ? (*created)["id"].get<std::int64_t>() : 0;
    value(server, "activate_profile", {{"request", {{"profile_id", id}}}});
    return id;
}

void activate_named(const ServerProcess& server, const std::string& name) {
    const auto profile = profile_named(value(server, "list_profiles"), name);
    ASSERT_TRUE(profile);
    value(server, "activate_profile", {{"request", {{"profile_id", (*profile)["id"]}}}});
}

std::string api_key_of(const std::filesystem::path& data, const std::string& entry) {
    const auto secret = secret_of(data, entry);
    return secret ? json::parse(*secret).value("api_key", "") : "(yok)";
}

void restore(const std::filesystem::path& backup, const std::filesystem::path& app_db) {
    for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(app_db.string() + suffix);
    std::filesystem::copy_file(backup, app_db, std::filesystem::copy_options::overwrite_existing);
}

std::vector<std::string> offered(const ServerProcess& server) {
    std::vector<std::string> names;
    const json findings = value(server, "check_profile_folders");
    for (const json& folder : findings["unregistered_folders"]) names.push_back(folder["name"]);
    return names;
}

TEST(DataFoldersOnOneKeyring, EachKeepsItsOwnKeysThroughTheOthersStartsSavesAndDeletions) {
    testing::TempFolder folder;
    const auto first = folder / "birinci";
    const auto second = folder / "ikinci";
    const std::string account = "marketplace-account:default:1";
    const std::string shop_account = "marketplace-account:magaza:1";
    {
        ServerProcess a({"--data-dir", first.string()});
        ASSERT_TRUE(a.wait_listening()) << a.last_line();
        save_account(a, "birinci-satici");
    }
    // The seller's copy of the registry, before "Mağaza" was made.
    std::filesystem::copy_file(first / "app.db", folder / "app.db.yedek");
    {
        ServerProcess a({"--data-dir", first.string()});
        ASSERT_TRUE(a.wait_listening()) << a.last_line();
        create_and_activate(a, "Mağaza");
        save_account(a, "birinci-magaza");
        activate_named(a, "Ana Profil");

        ServerProcess b({"--data-dir", second.string()});
        ASSERT_TRUE(b.wait_listening()) << b.last_line();
        ASSERT_NE(identity_of(first), identity_of(second));
        save_account(b, "ikinci-satici");
        const std::int64_t shop = create_and_activate(b, "Mağaza");
        save_account(b, "ikinci-magaza");
        activate_named(b, "Ana Profil");
        EXPECT_EQ(api_key_of(first, account), "birinci-satici");
        EXPECT_EQ(api_key_of(second, account), "ikinci-satici");

        // The second folder deletes its "Mağaza": the first one's key of the same name stays.
        value(b, "delete_profile", {{"request", {{"profile_id", shop}}}});
        EXPECT_EQ(api_key_of(second, shop_account), "(yok)");
        EXPECT_EQ(api_key_of(first, shop_account), "birinci-magaza");
    }
    // Two more starts of each, one after the other: no sweep takes the other's keys.
    for (int round = 0; round < 2; ++round) {
        for (const auto& data : {second, first}) {
            ServerProcess server({"--data-dir", data.string()});
            ASSERT_TRUE(server.wait_listening()) << server.last_line();
        }
    }
    EXPECT_EQ(api_key_of(first, account), "birinci-satici");
    EXPECT_EQ(api_key_of(first, shop_account), "birinci-magaza");
    EXPECT_EQ(api_key_of(second, account), "ikinci-satici");

    // The older registry restored, and a backup copy of a profile folder beside the others:
    // two starts keep both folders and the key, and offer both back.
    restore(folder / "app.db.yedek", first / "app.db");
    std::filesystem::copy(first / "profiles" / "default", first / "profiles" / "default-yedek",
                          std::filesystem::copy_options::recursive);
    for (int start = 0; start < 2; ++start) {
        ServerProcess a({"--data-dir", first.string()});
        ASSERT_TRUE(a.wait_listening()) << a.last_line();
        EXPECT_FALSE(profile_named(value(a, "list_profiles"), "Mağaza"));
        EXPECT_EQ(offered(a), (std::vector<std::string>{"default-yedek", "magaza"}));
    }
    EXPECT_TRUE(std::filesystem::exists(first / "profiles" / "magaza" / "quorrin.sqlite"));
    EXPECT_EQ(api_key_of(first, shop_account), "birinci-magaza");
    ServerProcess a({"--data-dir", first.string()});
    ASSERT_TRUE(a.wait_listening()) << a.last_line();
    const json overview =
        value(a, "attach_profile_folder", {{"request", {{"folder_name", "magaza"}, {"name", "Mağaza"}}}});
    const auto shop = profile_named(overview, "Mağaza");
    ASSERT_TRUE(shop);
    EXPECT_EQ((*shop)["code"], "magaza");
    value(a, "activate_profile", {{"request", {{"profile_id", (*shop)["id"]}}}});
    const json accounts = value(a, "list_marketplace_accounts");
    ASSERT_EQ(accounts.size(), 1u) << accounts.dump();
    EXPECT_EQ(offered(a), std::vector<std::string>{"default-yedek"});
}

}  // namespace
}  // namespace velmora
