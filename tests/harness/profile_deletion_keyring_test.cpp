// A profile deletion killed half-way (the test server ends itself with SIGKILL at a chosen
// removal of the profile's keyring entries), then a new start on the same data folder:
// the keyring, listed over D-Bus, holds none of the profile's entries, its folder is gone
// and its name gives the same code again.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>

#include "harness/server_calls.hpp"
#include "platform/credential_store.hpp"
#include "support/temp_folder.hpp"

namespace velmora {
namespace {

using nlohmann::json;
using testing::call;
using testing::profile_named;
using testing::ServerProcess;
using testing::value;

// The entries of `code` that the data folder `data` owns.
std::size_t keyring_entries_of(const std::string& data, const std::string& code) {
    std::ifstream in(data + "/data-folder.id");
    std::string id;
    std::getline(in, id);
    const std::string previous = credential_folder_identity();
    set_credential_folder_identity(id);
    const auto store = make_secret_service_store();
    std::size_t count = 0;
    for (std::string_view service : {kAppSecretsService, kInvoiceProviderSecretsService}) {
        for (const std::string& entry : store->entries(service))
            count += is_profile_secret_entry(entry, code);
    }
    set_credential_folder_identity(previous);
    return count;
}

class KilledProfileDeletion : public ::testing::TestWithParam<int> {};

TEST_P(KilledProfileDeletion, IsFinishedByTheNextStart) {
    testing::TempFolder folder;
    const std::string data = (folder / "data").string();
    // A name of its own, so no other test of this keyring session shares the code.
    const std::string suffix = std::to_string(std::random_device{}() % 1000000);
    const std::string name = "Silinecek " + suffix;
    const std::string code = "silinecek-" + suffix;
    {
        ServerProcess server(
            {"--data-dir", data, "--kill-at-secret-removal", code + ":" + std::to_string(GetParam())});
        ASSERT_TRUE(server.wait_listening()) << server.last_line();
        const std::optional<json> created =
            profile_named(value(server, "create_profile", {{"request", {{"name", name}}}}), name);
        ASSERT_TRUE(created);
        ASSERT_EQ((*created)["code"], code);
        const std::int64_t id = (*created)["id"];
        value(server, "activate_profile", {{"request", {{"profile_id", id}}}});
        value(
            server, "save_bunny_settings",
            {{"request", {{"storage_zone", "z"}, {"pull_zone_url", "https://cdn"}, {"access_key", "AK-1"}}}});
        value(server, "save_marketplace_account",
              {{"request",
                {{"marketplace_id", 1},
                 {"name", "Trendyol"},
                 {"credentials", R"({"api_key":"k","api_secret":"s"})"},
                 {"is_active", true}}}});
        ASSERT_EQ(keyring_entries_of(data, code), 2u);
        const std::optional<json> main = profile_named(value(server, "list_profiles"), "Ana Profil");
        ASSERT_TRUE(main);
        value(server, "activate_profile", {{"request", {{"profile_id", (*main)["id"]}}}});

        const json answer = call(server, "delete_profile", {{"request", {{"profile_id", id}}}});
        EXPECT_TRUE(answer.contains("transport")) << answer.dump();
        EXPECT_EQ(server.wait_exit(), -1);
    }
    EXPECT_EQ(keyring_entries_of(data, code), static_cast<std::size_t>(3 - GetParam()));
    EXPECT_TRUE(std::filesystem::exists(folder / "data" / "profiles" / code / "quorrin.sqlite"));

    ServerProcess again({"--data-dir", data});
    ASSERT_TRUE(again.wait_listening()) << again.last_line();
    EXPECT_FALSE(profile_named(value(again, "list_profiles"), name));
    EXPECT_EQ(keyring_entries_of(data, code), 0u);
    EXPECT_FALSE(std::filesystem::exists(folder / "data" / "profiles" / code));
    const std::optional<json> recreated =
        profile_named(value(again, "create_profile", {{"request", {{"name", name}}}}), name);
    ASSERT_TRUE(recreated);
    EXPECT_EQ((*recreated)["code"], code);
}

// Before the first removal (just after the deletion was marked), and after one of two.
INSTANTIATE_TEST_SUITE_P(AtEachRemoval, KilledProfileDeletion, ::testing::Values(1, 2));

}  // namespace
}  // namespace velmora
