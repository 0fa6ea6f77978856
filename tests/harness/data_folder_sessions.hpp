#pragma once
// Test servers on data folders of one keyring: start one on a folder, save its one
// Trendyol account, read the folder's identity and the key state the server reports.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "harness/server_calls.hpp"

namespace velmora::testing {

//! The id line of the folder's `data-folder.id`.
inline std::string identity_of(const std::filesystem::path& data) {
    std::ifstream in(data / "data-folder.id");
    std::string id;
    std::getline(in, id);
    return id;
}

inline void save_account(const ServerProcess& server, const std::string& key) {
    value(server, "save_marketplace_account",
          {{"request",
            {{"marketplace_id", 1},
             {"name", "Trendyol"},
             {"credentials", nlohmann::json{{"api_key", key}, {"api_secret", "s"}}.dump()},
             {"is_active", true}}}});
}

//! Where the server says the account's key is: "local-db", "missing-key", ...
inline std::string key_state(const ServerProcess& server) {
    const nlohmann::json accounts = value(server, "list_marketplace_accounts");
    if (accounts.size() != 1) return "hesap yok: " + accounts.dump();
    return accounts[0]["credentials_encrypted"].is_string() ? accounts[0]["credentials_encrypted"] : "yok";
}

//! A server started on `data` for one session.
struct FolderSession {
    explicit FolderSession(const std::filesystem::path& data) : server({"--data-dir", data.string()}) {
        started = server.wait_listening();
    }
    ServerProcess server;
    bool started = false;
};

inline void start_and_save(const std::filesystem::path& data, const std::string& key) {
    FolderSession s(data);
    ASSERT_TRUE(s.started) << s.server.last_line();
    save_account(s.server, key);
}

inline void copy_folder(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

}  // namespace velmora::testing
