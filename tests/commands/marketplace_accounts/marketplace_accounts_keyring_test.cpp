// Marketplace account credentials in a real gnome-keyring (run by with_keyring.sh): two
// profiles with accounts of the same id, a profile deletion, a restart, and the account
// test against a loopback Trendyol reading the stored credentials back.

#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "core/marketplaces/credential_reference.hpp"
#include "fakes/fake_marketplace.hpp"
#include "platform/credential_store.hpp"
#include "support/product_session.hpp"

namespace velmora {
namespace {

using nlohmann::json;
using testing::FakeAnswer;

class KeyringAccountsTest : public testing::ProductSession {
protected:
    void SetUp() override {
        ProductSession::SetUp();
        fake_.on("GET", "/integration/product/sellers/42/products/approved", [this](const auto& request) {
            seen_.push_back(request.header("Authorization"));
            return FakeAnswer(R"({"totalElements":0,"totalPages":1,"page":0,"size":1,"content":[]})");
        });
        fake_.start();
    }

    json save_trendyol(const std::string& key) {
        const std::string settings =
            R"({"base_url":")" + fake_.base() + R"(","supplier_id":"42","auth_type":"basic"})";
        return ok("save_marketplace_account",
                  {{"request",
                    {{"marketplace_id", 1},
                     {"name", "TY"},
                     {"credentials", R"({"api_key":")" + key + R"(","api_secret":"S"})"},
                     {"settings", settings},
                     {"is_active", true}}}});
    }

    std::int64_t profile_id(const json& overview, const std::string& name) {
        for (const auto& p : overview["profiles"])
            if (p["name"] == name) return p["id"];
        return 0;
    }

    //! The secret of the entry the account's row of the active profile points at, else of
    //! the account's first entry (a new row's first key).
    std::optional<std::string> entry(const std::string& code, std::int64_t id) {
        db::Connection connection = active_.acquire();
        db::Statement row = connection.prepare(
            R"sql(SELECT credentials_encrypted FROM marketplace_accounts WHERE id = ?)sql");
        row.bind_all(id);
        const auto name = marketplace::marketplace_account_entry_of(
            row.step() ? row.column_optional_text(0) : std::nullopt, code, id);
        return credential_store().read(kAppSecretsService,
                                       name.value_or(marketplace::marketplace_account_entry(code, id)));
    }

    testing::FakeMarketplace fake_;
    std::vector<std::string> seen_;
};

TEST_F(KeyringAccountsTest, ProfilesKeepTheirOwnSecretsAndADeletionRemovesOnlyItsOwn) {
    const std::string first = state_->active_profile_code();
    json list = save_trendyol("BIRINCI");
    EXPECT_EQ(list[0]["credentials_encrypted"], "local-db");
    EXPECT_EQ(list.dump().find("BIRINCI"), std::string::npos);

    const json created = ok("create_profile", {{"request", {{"name", "İkinci Mağaza"}}}});
    const std::int64_t second_id = profile_id(created, "İkinci Mağaza");
    ASSERT_GT(second_id, 0);
    ok("activate_profile", {{"request", {{"profile_id", second_id}}}});
    const std::string second = state_->active_profile_code();
    ASSERT_NE(first, second);
    EXPECT_EQ(ok("list_marketplace_accounts"), json::array());
    list = save_trendyol("IKINCI");
    ASSERT_EQ(list[0]["id"], 1);  // the same account id as the first profile's
    EXPECT_EQ(entry(first, 1), R"({"api_key":"BIRINCI","api_secret":"S"})");
    EXPECT_EQ(entry(second, 1), R"({"api_key":"IKINCI","api_secret":"S"})");

    ok("test_marketplace_account", {{"request", {{"account_id", 1}}}});
    ok("activate_profile", {{"request", {{"profile_id", profile_id(ok("list_profiles"), "Ana Profil")}}}});
    ok("test_marketplace_account", {{"request", {{"account_id", 1}}}});
    ASSERT_EQ(seen_.size(), 2u);
    EXPECT_EQ(seen_[0], "Basic SUtJTkNJOlM=");  // IKINCI:S
    EXPECT_EQ(seen_[1], "Basic QklSSU5DSTpT");  // BIRINCI:S

    // A row that names the other profile's entry is refused, never read.
    active_.execute(R"sql(UPDATE marketplace_accounts SET credentials_encrypted = ? WHERE id = 1)sql",
                    marketplace::marketplace_account_reference(second, 1));
    EXPECT_EQ(ok("list_marketplace_accounts")[0]["credentials_encrypted"], "legacy-keychain");
    EXPECT_NE(error("test_marketplace_account", {{"request", {{"account_id", 1}}}}).find("tekrar girip"),
              std::string::npos);
    active_.execute(R"sql(UPDATE marketplace_accounts SET credentials_encrypted = ? WHERE id = 1)sql",
                    marketplace::marketplace_account_reference(first, 1));

    ok("delete_profile", {{"request", {{"profile_id", second_id}}}});
    EXPECT_FALSE(entry(second, 1));
    EXPECT_EQ(entry(first, 1), R"({"api_key":"BIRINCI","api_secret":"S"})");
}

TEST_F(KeyringAccountsTest, ARestartReadsTheCredentialsBack) {
    save_trendyol("KALICI");
    // A legacy row of another account keeps working until its next save moves it.
    active_.execute(
        R"sql(
            INSERT INTO marketplace_accounts (marketplace_id, name, credentials_encrypted, settings,
            is_active, created_at, updated_at) VALUES (2, 'PZ', ' {"api_key":"ESKI"} ', NULL, 1, 't', 't')
        )sql");
    // Its catalogue is local, so the test reads the credentials but asks no marketplace.
    EXPECT_NE(error("test_marketplace_account", {{"request", {{"account_id", 2}}}})
                  .find("yerel modda bağlantı denenmedi"),
              std::string::npos);

    // A restart: the first process's state (and its hold on the folder) ends first.
    router_.reset();
    active_ = db::Pool();
    state_.reset();
    state_ = start_up(folder_ / "data");
    router_.emplace(services());
    active_ = state_->active_pool();
    const std::string code = state_->active_profile_code();
    ok("test_marketplace_account", {{"request", {{"account_id", 1}}}});
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0], "Basic S0FMSUNJOlM=");  // KALICI:S

    ok("save_marketplace_account",
       {{"request", {{"id", 2}, {"marketplace_id", 2}, {"name", "PZ"}, {"is_active", true}}}});
    EXPECT_EQ(entry(code, 2), R"({"api_key":"ESKI"})");
    db::Connection c = active_.acquire();
    EXPECT_EQ(
        c.query_int64(
            R"sql(SELECT COUNT(*) FROM marketplace_accounts WHERE id = 2 AND credentials_encrypted LIKE ? || ':%')sql",
            marketplace::marketplace_account_reference(code, 2)),
        1);
}

TEST_F(KeyringAccountsTest, EightConcurrentSavesMakeOneAccountAndAllAnswer) {
    // Each save writes the keyring: none may hold the database while it does, and none may
    // wait for a second connection while holding one.
    std::vector<std::future<CommandAnswer>> saves;
    for (int i = 0; i < 8; ++i) {
        saves.push_back(std::async(std::launch::async, [this, i] {
            const json request = {{"marketplace_id", 2},
                                  {"name", "PZ"},
                                  {"credentials", R"({"api_key":"K)" + std::to_string(i) + R"("})"},
                                  {"is_active", true}};
            return run("save_marketplace_account", {{"request", request}});
        }));
    }
    for (auto& save : saves) {
        const CommandAnswer answer = save.get();
        EXPECT_TRUE(answer.ok) << answer.text;
    }
    EXPECT_EQ(active_.query_int64(R"sql(SELECT COUNT(*) FROM marketplace_accounts)sql"), 1);
    const auto stored = entry(state_->active_profile_code(), 1);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->starts_with(R"({"api_key":"K)")) << *stored;
}

// The first column of the statement's first row as text.
template <typename... A>
std::string first_text(const db::Pool& pool, std::string_view sql, const A&... args) {
    db::Connection connection = pool.acquire();
    db::Statement stmt = connection.prepare(sql);
    stmt.bind_all(args...);
    return stmt.step() ? stmt.column_text(0) : std::string("<no row>");
}

// The real keyring behind a store that notes the account row as each write finds it, and
// refuses the writes after the first `allowed` when told to.
class WatchedStore : public CredentialStore {
public:
    WatchedStore(CredentialStore& real, db::Pool pool) : real_(real), pool_(std::move(pool)) {}
    void write(std::string_view service, std::string_view entry, std::string_view secret) override {
        // "<kind>:<code>:<id>[:<revision>]"
        const std::string_view after_code = entry.substr(entry.find(':', entry.find(':') + 1) + 1);
        const std::string id(after_code.substr(0, after_code.find(':')));
        rows_seen.push_back(first_text(
            pool_,
            R"sql(SELECT COALESCE(credentials_encrypted, '-') || ' @ ' || updated_at FROM marketplace_accounts
                  WHERE id = ?)sql",
            std::stoll(id)));
        if (allowed && rows_seen.size() > *allowed)
            throw CredentialStepError(CredentialStep::Write, "kilitli");
        real_.write(service, entry, secret);
    }
    std::optional<std::string> read(std::string_view service, std::string_view entry) override {
        return real_.read(service, entry);
    }
    void remove(std::string_view service, std::string_view entry) override {
        if (refuse_removal) throw CredentialStepError(CredentialStep::Write, "kilitli");
        real_.remove(service, entry);
    }
    std::vector<std::string> entries(std::string_view service) override { return real_.entries(service); }

    std::vector<std::string> rows_seen;
    std::optional<std::size_t> allowed;
    bool refuse_removal = false;

private:
    CredentialStore& real_;
    db::Pool pool_;
};

TEST_F(KeyringAccountsTest, AnUpdateWritesANewEntryBeforeTheRowPointsAtItAndDropsItWhenTheRowFails) {
    save_trendyol("ESKI");
    const std::string code = state_->active_profile_code();
    const std::string reference = marketplace::marketplace_account_reference(code, 1);
    const std::string saved_at = first_text(active_, R"sql(SELECT updated_at FROM marketplace_accounts)sql");
    // A legacy row whose secret is still in the row.
    active_.execute(R"sql(
        INSERT INTO marketplace_accounts (marketplace_id, name, credentials_encrypted, settings, is_active,
        created_at, updated_at) VALUES (2, 'PZ', ' {"api_key":"DUZ"} ', NULL, 1, 't', 't')
    )sql");
    WatchedStore watched(credential_store(), active_);
    ScopedCredentialStore scoped(watched);
    const auto entries = [&] { return watched.entries(kAppSecretsService).size(); };

    // The new entry is written while the row is as it was: a crash then loses nothing, and
    // the entry it replaced goes once the row points at the new one.
    save_trendyol("YENI");
    ok("save_marketplace_account",
       {{"request", {{"id", 2}, {"marketplace_id", 2}, {"name", "PZ"}, {"is_active", true}}}});
    EXPECT_EQ(watched.rows_seen,
              (std::vector<std::string>{reference + " @ " + saved_at, R"( {"api_key":"DUZ"}  @ t)"}));
    EXPECT_EQ(entry(code, 1), R"({"api_key":"YENI","api_secret":"S"})");
    EXPECT_EQ(entry(code, 2), R"({"api_key":"DUZ"})");
    EXPECT_FALSE(watched.read(kAppSecretsService, marketplace::marketplace_account_entry(code, 1)));
    EXPECT_EQ(entries(), 2u);

    // A row write that fails leaves the entry in use as it was, and drops the new one.
    active_.execute(R"sql(
        CREATE TRIGGER stop_save BEFORE UPDATE ON marketplace_accounts
        BEGIN SELECT RAISE(ABORT, 'disk dolu'); END
    )sql");
    const std::string settings =
        R"({"base_url":")" + fake_.base() + R"(","supplier_id":"42","auth_type":"basic"})";
    const json update = {{"id", 1},
                         {"marketplace_id", 1},
                         {"name", "TY"},
                         {"credentials", R"({"api_key":"UCUNCU","api_secret":"S"})"},
                         {"settings", settings},
                         {"is_active", true}};
    EXPECT_NE(error("save_marketplace_account", {{"request", update}}).find("disk dolu"), std::string::npos);
    EXPECT_EQ(entry(code, 1), R"({"api_key":"YENI","api_secret":"S"})");
    EXPECT_EQ(entries(), 2u);
    EXPECT_EQ(active_.query_int64(R"sql(SELECT COUNT(*) FROM app_logs)sql"), 0);

    // A new entry that cannot be dropped is logged, and the row's failure is the answer.
    watched.refuse_removal = true;
    EXPECT_NE(error("save_marketplace_account", {{"request", update}}).find("disk dolu"), std::string::npos);
    EXPECT_EQ(entry(code, 1), R"({"api_key":"YENI","api_secret":"S"})");
    EXPECT_EQ(first_text(active_, R"sql(SELECT level || ' ' || source || ': ' || message FROM app_logs)sql"),
              "error marketplace_accounts: Pazaryeri hesabı #1 kaydı geri alınamadı (kimlik bilgisi kaydı)");
    EXPECT_EQ(first_text(active_, R"sql(SELECT context FROM app_logs)sql").find("UCUNCU"), std::string::npos);
}

TEST(ProfileSecrets, InvoiceProviderEntriesKeepTheirServiceAndGoWithTheirProfile) {
    const std::string invoice = profile_secret_entry("p1", "invoice-provider-account", 3);
    EXPECT_EQ(store_invoice_provider_credentials(invoice, std::string(" {\"k\":1} ")),
              "keyring:v1:invoice-provider-account:p1:3");
    CredentialStore& store = credential_store();
    EXPECT_EQ(store.read(kInvoiceProviderSecretsService, invoice), "{\"k\":1}");
    EXPECT_FALSE(store.read(kAppSecretsService, invoice));
    store_app_secret(marketplace::marketplace_account_entry("p1", 3), std::string("x"));
    store_app_secret(marketplace::marketplace_account_entry("p10", 3), std::string("y"));
    store_app_secret("bunny-storage-access-key", std::string("z"));

    EXPECT_EQ(remove_profile_secrets("p1"), 2u);
    EXPECT_FALSE(store.read(kInvoiceProviderSecretsService, invoice));
    EXPECT_FALSE(store.read(kAppSecretsService, marketplace::marketplace_account_entry("p1", 3)));
    EXPECT_EQ(store.read(kAppSecretsService, marketplace::marketplace_account_entry("p10", 3)), "y");
    EXPECT_EQ(store.read(kAppSecretsService, "bunny-storage-access-key"), "z");
    EXPECT_FALSE(store_invoice_provider_credentials(invoice, std::string("  ")));
}

}  // namespace
}  // namespace velmora
