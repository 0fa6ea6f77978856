// The marketplace account commands through the router on a real profile database, with
// the credentials in an in-memory store, and the account test against loopback fakes.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>

#include "core/marketplaces/credential_reference.hpp"
#include "fakes/fake_marketplace.hpp"
#include "fakes/pazarama_fake.hpp"
#include "platform/credential_store.hpp"
#include "support/product_session.hpp"

namespace velmora {
namespace {

using nlohmann::json;
using testing::FakeAnswer;
using testing::FakeMarketplace;

// Fixture that puts an in-memory credential store and a loopback marketplace behind the account
// commands. A test saves or tests an account through the router, then compares three places: the
// returned list, the raw column of the row and the entry in the store. `store_` is declared before
// `scoped_`, which is built from it, so it is created first and destroyed last.
class AccountCommandsTest : public testing::ProductSession {
protected:
    // The profile code is part of every account's entry name, so it is read once the base class
    // has set up the session.
    void SetUp() override {
        ProductSession::SetUp();
        code_ = state_->active_profile_code();
    }

    // The command answers with the whole account list, so a test can check the saved row without
    // asking again.
    json save(json request) { return ok("save_marketplace_account", {{"request", request}}); }

    // Reads the column as it is kept, not as the list presents it. A missing row gives "<no row>"
    // and an empty column gives "NULL", so a test can tell a removed account from one without a
    // key.
    std::string stored(std::int64_t id) {
        db::Connection c = active_.acquire();
        db::Statement s =
            c.prepare(R"sql(SELECT credentials_encrypted FROM marketplace_accounts WHERE id = ?)sql");
        s.bind_all(id);
        if (!s.step()) return "<no row>";
        return s.column_optional_text(0).value_or("NULL");
    }

    //! The secret of the entry the row points at.
    std::optional<std::string> secret(std::int64_t id) {
        // The entry name is taken from the row's reference, because a replaced key may be kept
        // under a new name. When the row holds no reference of its own ("NULL", "<no row>", a
        // plain value), the result is empty.
        const auto entry = marketplace::marketplace_account_entry_of(stored(id), code_, id);
        if (!entry) return std::nullopt;
        // Reads `store_` itself, even while a test has put another store in its place.
        return store_.read(kAppSecretsService, *entry);
    }

    // The settings are joined as text: `extra` goes in just before the closing brace and must
    // therefore begin with a comma.
    std::string trendyol_settings(const std::string& extra = "") {
        return R"({"base_url":")" + fake_.base() + R"(","supplier_id":"895613","auth_type":"basic")" + extra +
               "}";
    }

    MemoryCredentialStore store_;
    ScopedCredentialStore scoped_{store_};
    FakeMarketplace fake_;
    std::string code_;
};

TEST_F(AccountCommandsTest, SaveKeepsTheSecretInTheStoreAndListsOnlyWhereItIs) {
    // With no accounts the answer is an empty array, and an argument the command does not know is
    // ignored.
    EXPECT_EQ(ok("list_marketplace_accounts", {{"unused", 1}}), json::array());
    json list = save({{"marketplace_id", 1},
                      {"name", "  Ana Mağaza "},
                      {"credentials", R"(  {"api_key":"K1","api_secret":"S1"} )"},
                      {"settings", " {\"catalog_mode\":\"stub\"} "},
                      {"is_active", true}});
    ASSERT_EQ(list.size(), 1u);
    // Name, credentials and settings were all sent with blanks around them and are kept trimmed.
    EXPECT_EQ(list[0]["name"], "Ana Mağaza");
    EXPECT_EQ(list[0]["marketplace_code"], "trendyol");
    // The list names only the place where the key is kept. The row itself holds the reference
    // checked below.
    EXPECT_EQ(list[0]["credentials_encrypted"], "local-db");
    EXPECT_EQ(list[0]["settings"], "{\"catalog_mode\":\"stub\"}");
    EXPECT_EQ(list[0]["created_at"], list[0]["updated_at"]);
    // The whole answer is searched, so the secret may not appear in another field either.
    EXPECT_EQ(list.dump().find("S1"), std::string::npos);
    EXPECT_EQ(stored(1), "keyring:v1:marketplace-account:" + code_ + ":1");
    EXPECT_EQ(secret(1), R"({"api_key":"K1","api_secret":"S1"})");

    // Without an id the marketplace's account is updated; blank credentials keep the secret.
    list = save({{"marketplace_id", 1}, {"name", "Yeni ad"}, {"credentials", "  "}, {"is_active", false}});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["name"], "Yeni ad");
    EXPECT_EQ(list[0]["is_active"], 0);
    // Settings that are left out are cleared, unlike blank credentials, which keep the old key.
    EXPECT_EQ(list[0]["settings"], nullptr);
    EXPECT_EQ(secret(1), R"({"api_key":"K1","api_secret":"S1"})");
    // As no new key was sent, the row goes on pointing at the same entry.
    EXPECT_EQ(stored(1), "keyring:v1:marketplace-account:" + code_ + ":1");
}

// A store that keeps nothing: every write is refused.
class RefusingStore : public MemoryCredentialStore {
public:
    // Throws before anything is stored. The text given here ends up after the command's own prefix
    // in the refusal.
    void write(std::string_view, std::string_view, std::string_view) override {
        throw CredentialStepError(CredentialStep::Write, "anahtarlık kilitli");
    }
};

TEST_F(AccountCommandsTest, AStoreThatRefusesTheSecretUndoesTheRow) {
    save({{"marketplace_id", 2},
          {"name", "Eski"},
          {"credentials", R"({"api_key":"ESKI"})"},
          {"is_active", true}});
    active_.execute(R"sql(
        INSERT INTO marketplace_accounts (marketplace_id, name, settings, is_active, created_at, updated_at)
        VALUES (2, 'Kardes', NULL, 0, 't', 't')
    )sql");
    // Both accounts of marketplace 2 are now active. An active save would switch this one off, so
    // the rollback has to cover the sibling row as well as the saved one.
    active_.execute(R"sql(UPDATE marketplace_accounts SET is_active = 1 WHERE id = 2)sql");
    const auto rows = [&] {
        db::Connection c = active_.acquire();
        // IFNULL is needed because joining NULL with || makes the whole line NULL in SQLite.
        // `updated_at` is included so that even a row that was merely touched shows up as changed.
        db::Statement all = c.prepare(R"sql(
            SELECT id || '|' || name || '|' || IFNULL(credentials_encrypted, '') || '|' || IFNULL(settings, '') ||
                   '|' || is_active || '|' || updated_at FROM marketplace_accounts ORDER BY id
        )sql");
        std::vector<std::string> out;
        while (all.step()) out.push_back(all.column_text(0));
        return out;
    };
    const std::vector<std::string> before = rows();

    RefusingStore refusing;
    // Takes the place of `store_` for the rest of the test, so both saves below meet the refusing
    // store.
    ScopedCredentialStore scoped(refusing);
    const std::string refused = "Credential keychain'e yazilamadi: anahtarlık kilitli";
    // An update of account 1 that would switch account 2 off, and a new account.
    EXPECT_EQ(error("save_marketplace_account", {{"request",
                                                  {{"id", 1},
                                                   {"marketplace_id", 2},
                                                   {"name", "Yeni"},
                                                   {"credentials", R"({"api_key":"YENI"})"},
                                                   {"settings", R"({"x":1})"},
                                                   {"is_active", true}}}}),
              refused);
    // Marketplace 1 has no account yet, so this save would insert a row; the comparison below
    // shows that the insert is undone as well.
    EXPECT_EQ(error("save_marketplace_account", {{"request",
                                                  {{"marketplace_id", 1},
                                                   {"name", "TY"},
                                                   {"credentials", R"({"api_key":"K"})"},
                                                   {"is_active", true}}}}),
              refused);
    EXPECT_EQ(rows(), before);
    // The old key is still in `store_`, which the refusing store never touched.
    EXPECT_EQ(secret(1), R"({"api_key":"ESKI"})");
}

// A keyring that takes the new key and then fails (its daemon killed mid-save), or gives
// back another value: the save is refused and the account goes on with the key it had.
class StoresThenFails : public MemoryCredentialStore {
public:
    // Chooses the way to fail: false stores the right secret and then throws, true stores another
    // value and returns as if all went well, which shows only when the entry is read back.
    bool garble = false;
    void write(std::string_view service, std::string_view entry, std::string_view secret) override {
        // The base class stores first, so an entry already exists when the exception leaves. The
        // caller has to clean it up.
        MemoryCredentialStore::write(service, entry, garble ? std::string_view("bozuk") : secret);
        if (!garble) throw CredentialStepError(CredentialStep::Write, "bağlantı koptu");
    }
};

TEST_F(AccountCommandsTest, ASaveTheKeyringRefusedNeverChangesTheKeyInUse) {
    const json account = {{"marketplace_id", 2},
                          {"name", "Hesap"},
                          {"credentials", R"({"api_key":"ESKI"})"},
                          {"is_active", true}};
    save(account);
    const std::string before = stored(1);
    StoresThenFails failing;
    // This store starts empty, so the old key is put under the very entry the row names. It goes
    // in through `write_for_folder`, since `write` of this class throws after storing.
    failing.write_for_folder(credential_folder_identity(), kAppSecretsService,
                             *marketplace::marketplace_account_entry_of(before, code_, 1),
                             R"({"api_key":"ESKI"})");
    ScopedCredentialStore scoped(failing);
    json replaced = account;
    replaced["id"] = 1;
    replaced["credentials"] = R"({"api_key":"YENI"})";
    for (const bool garble : {false, true}) {
        failing.garble = garble;
        const std::string text = error("save_marketplace_account", {{"request", replaced}});
        // Only the prefix is compared, because the rest of the text depends on which way the store
        // failed.
        EXPECT_TRUE(text.starts_with("Credential keychain'e yazilamadi: ")) << text;
        EXPECT_EQ(stored(1), before);
        // Resolves through the store now in use. `secret` would read `store_`, which these
        // failures cannot reach, and prove nothing.
        EXPECT_EQ(marketplace::resolve_marketplace_credentials(stored(1), code_, 1), R"({"api_key":"ESKI"})");
        // No entry of the refused key is left behind.
        EXPECT_EQ(failing.entries(kAppSecretsService).size(), 1u);
    }
}

TEST_F(AccountCommandsTest, RefusalsWriteNothing) {
    const json base = {{"marketplace_id", 1}, {"name", "Hesap"}, {"is_active", true}};
    // Each case changes the valid `base` request. The first breaks both the name and the
    // credentials and expects the name's text, so the name is checked first. In the second, the
    // credentials stop after 20 characters, hence column 20; in "{x" the second character is the
    // wrong one, hence column 2.
    const std::pair<json, std::string> cases[] = {
        {{{"name", " \t"}, {"credentials", "{"}}, "Hesap adi bos olamaz."},
        {{{"credentials", R"({"api_key":"GIZLI1",)"}},
         "Credential JSON gecersiz: JSON metni yarıda bitiyor (satır 1, sütun 20)"},
        {{{"settings", "{x"}}, "Ayar JSON gecersiz: JSON metni bozuk (satır 1, sütun 2)"},
        {{{"id", 42}, {"credentials", R"({"api_key":"K"})"}}, "Pazaryeri hesabı bulunamadı."},
        {{{"marketplace_id", 999}}, "Pazaryeri bulunamadı: #999"},
    };
    for (const auto& [change, text] : cases) {
        json request = base;
        // `update` replaces the keys named in the change and adds the ones `base` lacks, such as
        // `id`.
        request.update(change);
        const std::string got = error("save_marketplace_account", {{"request", request}});
        EXPECT_NE(got.find(text), std::string::npos) << got;
        // The JSON error gives a position only; the key from the broken text must not be quoted.
        EXPECT_EQ(got.find("GIZLI1"), std::string::npos);
    }
    EXPECT_EQ(active_.query_int64(R"sql(SELECT COUNT(*) FROM marketplace_accounts)sql"), 0);
    // Row 42 does not exist, so `stored` gives "<no row>", which is no reference, and no entry is
    // looked up.
    EXPECT_FALSE(secret(42));
    // Any JSON value passes the check.
    save({{"marketplace_id", 2}, {"name", "P"}, {"credentials", "[1]"}, {"is_active", true}});
    // A number where a text belongs is named by its kind, never by its digits.
    const std::string arg = error(
        "save_marketplace_account",
        {{"request", {{"marketplace_id", 1}, {"name", "x"}, {"credentials", 918273}, {"is_active", true}}}});
    EXPECT_EQ(arg.find("918273"), std::string::npos) << arg;
    EXPECT_NE(arg.find("`save_marketplace_account` komutunun bilgileri geçersiz: `request"),
              std::string::npos);
}

TEST_F(AccountCommandsTest, TargetChoiceActivationAndPresentation) {
    const std::string code = code_;
    // Written straight into the table, because a save would turn these values into references. The
    // five rows cover a blank value, a plain value, a reference without a profile code, one of
    // another profile, and one whose prefix is in capitals.
    active_.execute(
        R"sql(
            INSERT INTO marketplace_accounts (marketplace_id, name, credentials_encrypted, settings,
            is_active, created_at, updated_at) VALUES (2, 'a', '   ', NULL, 1, 't', '2026-01-01'),(2, 'b',
            ' {"api_key":"P"} ', NULL, 0, 't', '2026-02-01'),(2, 'c', 'keyring:v1:marketplace-account:3',
            NULL, 0, 't', '2026-02-01'),(3, 'd', 'keyring:v1:marketplace-account:başka:4', NULL, 0, 't',
            '2026-02-01'),(3, 'e', 'KEYRING:V1:x', NULL, 1, 't', '2026-02-01')
        )sql");
    json list = ok("list_marketplace_accounts");
    std::map<std::string, json> by_name;
    for (const auto& row : list) by_name[row["name"]] = row["credentials_encrypted"];
    // A value of blanks alone counts as no credentials.
    EXPECT_EQ(by_name["a"], nullptr);
    EXPECT_EQ(by_name["b"], "local-db");
    EXPECT_EQ(by_name["c"], "legacy-keychain");  // no profile code: not this row's entry
    EXPECT_EQ(by_name["d"], "legacy-keychain");  // another profile's entry
    EXPECT_EQ(by_name["e"], "local-db");         // the prefix is case-sensitive

    // Marketplace 2 has an active account (1) and newer inactive ones: the active one is updated.
    list = save({{"marketplace_id", 2}, {"name", "a2"}, {"is_active", true}});
    EXPECT_EQ(list[2]["id"], 1);  // the siblings share the save's stamp and come first by id
    EXPECT_EQ(list[2]["name"], "a2");
    // Activating account 1 stamps its inactive siblings too: they held '2026-02-01' before and now
    // share the time of the save.
    EXPECT_EQ(list[0]["updated_at"], list[2]["updated_at"]);
    EXPECT_EQ(
        active_.query_int64(
            R"sql(SELECT COUNT(*) FROM marketplace_accounts WHERE marketplace_id = 2 AND is_active = 1)sql"),
        1);
    // The plain value kept in row 2 moves into the store at its next save.
    save({{"id", 2}, {"marketplace_id", 2}, {"name", "b"}, {"is_active", false}});
    // The entry gets a further part after the account id, so only the start of the reference is
    // fixed.
    EXPECT_TRUE(stored(2).starts_with(marketplace::marketplace_account_reference(code, 2) + ":"))
        << stored(2);
    // The save sent no credentials: the value already in the row was trimmed and moved.
    EXPECT_EQ(secret(2), R"({"api_key":"P"})");
    // An inactive save leaves the other accounts alone.
    EXPECT_EQ(active_.query_int64(R"sql(SELECT is_active FROM marketplace_accounts WHERE id = 1)sql"), 1);
    // Row 3 ends in its own id but lacks the profile code, so it is not taken as this account's
    // entry. The user is asked to enter the key again.
    EXPECT_EQ(error("test_marketplace_account", {{"request", {{"account_id", 3}}}}),
              "API bilgileri eski Keychain kaydiyla saklanmis. Local veritabanina kaydetmek icin API "
              "bilgilerini tekrar girip dogrulayin.");
}

TEST_F(AccountCommandsTest, TrendyolAccountTestAnswers) {
    // The fake picks its answer by the Authorization header, so each key used below brings out one
    // outcome. A request without the header gets 401, and a header that is not listed gets a valid
    // page.
    fake_.on("GET", "/integration/product/sellers/895613/products/approved", [](const auto& request) {
        const std::string auth = request.header("Authorization");
        const std::string key = request.header("User-Agent");
        if (auth.empty()) return FakeAnswer("{}", 401);
        if (auth == "Basic " + std::string("Rk9SQklEOlM=")) return FakeAnswer("yasak", 403);
        // A long body, so that the exact comparison below would fail if any of it were copied into
        // the message.
        if (auth == "Basic " + std::string("R09ORTpT")) return FakeAnswer(std::string(600, 'x'), 404);
        if (auth == "Basic " + std::string("RUNITzpT")) return FakeAnswer("ECHO ECHO", 500);
        // Two answers with status 200 that are still no success: an HTML page here, and below it
        // valid JSON of the wrong shape.
        if (auth == "Basic " + std::string("SFRNTDpT"))
            return FakeAnswer("<html>Gateway</html>", 200, "text/html");
        if (auth == "Basic " + std::string("TElTVDpT")) return FakeAnswer("[]", 200);
        return FakeAnswer(R"({"totalElements":3,"totalPages":3,"page":0,"size":1,"content":[{}]})");
    });
    fake_.start();
    // An id of 0 counts as no account chosen and has its own text, different from an id that does
    // not exist.
    EXPECT_EQ(error("test_marketplace_account", {{"request", {{"account_id", 0}}}}),
              "Test için kayıtlı bir pazaryeri hesabı seçilmeli.");
    EXPECT_EQ(error("test_marketplace_account", {{"request", {{"account_id", 7}}}}),
              "Pazaryeri hesabı bulunamadı.");

    save({{"marketplace_id", 1},
          {"name", "TY"},
          {"credentials", R"({"api_key":"OK","api_secret":"S"})"},
          {"is_active", false}});
    EXPECT_EQ(error("test_marketplace_account", {{"request", {{"account_id", 1}}}}),
              "Trendyol HTTP ayarları bulunamadı.");
    // Without settings the test ends before any request goes out.
    EXPECT_EQ(fake_.count(), 0u);

    // Changes settings and key of the same account and runs the test command. `run` is used
    // because it returns the text of successes and failures alike.
    const auto test_with = [&](const std::string& key, const std::string& settings) {
        active_.execute(R"sql(UPDATE marketplace_accounts SET settings = ? WHERE id = 1)sql", settings);
        // Writes straight into the entry that the first save's reference names, so the key is
        // changed without going through a save. The key is pasted into the JSON unescaped, which
        // the last case below makes use of.
        store_.write(kAppSecretsService, marketplace::marketplace_account_entry(code_, 1),
                     R"({"api_key":")" + key + R"(","api_secret":"S"})");
        const CommandAnswer answer = run("test_marketplace_account", {{"request", {{"account_id", 1}}}});
        return answer.text;
    };
    // The answer is compared as raw text, so the order of its fields counts. Both counts are 0, as
    // this test asks only for the product page.
    EXPECT_EQ(
        test_with("OK", trendyol_settings()),
        R"({"success":true,"marketplace_name":"Trendyol","message":"Trendyol API bilgileri doğrulandı.","category_count":0,"brand_count":0})");
    // The supplier id from the settings appears both in the User-Agent and in the path.
    EXPECT_EQ(fake_.last().header("User-Agent"), "895613 - SelfIntegration");
    EXPECT_EQ(fake_.last().header("Accept"), "application/json");
    EXPECT_EQ(fake_.last().target, "/integration/product/sellers/895613/products/approved?page=0&size=1");
    // Without `auth_type` no Authorization header is sent; the fake answers 401, and the user
    // reads that as wrong account details.
    EXPECT_EQ(test_with("OK", R"({"base_url":")" + fake_.base() + R"(","supplier_id":"895613"})"),
              "Trendyol API bilgileri doğrulanamadı: satıcı numarası, API anahtarı veya API şifresi hatalı.");
    EXPECT_EQ(test_with("FORBID", trendyol_settings()),
              "Trendyol API bilgileri reddedildi (HTTP 403): bu API anahtarının erişim yetkisi yok. Trendyol "
              "satıcı panelindeki API bilgilerini ve yetkilerini kontrol edin.");
    // A wrong address points at the settings; no body is shown whole.
    EXPECT_EQ(
        test_with("GONE", trendyol_settings()),
        "Trendyol API doğrulama isteği karşılanmadı: pazaryerinde bu adres bulunamadı (HTTP 404). Hesap "
        "ayarlarındaki bağlantı adresini ve yolu kontrol edin.");
    // A 500 says nothing of the key (and a body that echoes it stays out of the text).
    EXPECT_EQ(test_with("ECHO", trendyol_settings()),
              "Trendyol cevap vermedi: Trendyol şu an isteği karşılayamadığını bildirdi (HTTP 500). API "
              "bilgileri doğrulanamadı; hesap olduğu gibi bırakıldı. Birkaç dakika sonra yeniden deneyin.");
    // A 2xx that is not the approved-products page verifies nothing.
    for (const std::string key : {"HTML", "LIST"}) {
        // The detail after this prefix differs between the HTML page and the JSON list, so only
        // the start is compared.
        EXPECT_TRUE(test_with(key, trendyol_settings())
                        .starts_with("Trendyol API doğrulama cevabı beklenen biçimde değil: ürün listesi "
                                     "okunamadı. Ayrıntı: "))
            << key;
    }
    EXPECT_EQ(test_with("OK", R"({"supplier_id":"1"})"), "base_url bos olamaz.");
    // The key closes its own string and adds fields, giving
    // {"api_key":"OK","api_secret":424242,"x":"","api_secret":"S"}. The number is refused although
    // a text value of the same name follows, and the message names the field and the kind without
    // the digits.
    const std::string bad = test_with("OK\",\"api_secret\":424242,\"x\":\"", trendyol_settings());
    EXPECT_EQ(bad.find("424242"), std::string::npos) << bad;
    EXPECT_NE(
        bad.find("Pazaryeri credential JSON gecersiz: `api_secret` alanı bir metin olmalı, tam sayı geldi"),
        std::string::npos)
        << bad;
}

TEST_F(AccountCommandsTest, TrendyolTestThatGetsNoAnswerFails) {
    FakeAnswer slow("{}");
    // The answer begins only after 12 seconds, so the expected timeout depends on the command's
    // own limit being shorter than that.
    slow.delay_before_head = std::chrono::seconds(12);
    fake_.on("GET", "/integration/product/sellers/895613/products/approved", slow);
    fake_.start();
    save({{"marketplace_id", 1},
          {"name", "TY"},
          {"credentials", R"({"api_key":"K","api_secret":"S"})"},
          {"settings", trendyol_settings()},
          {"is_active", false}});
    // The save before this succeeded against the same slow address: a first key saved without
    // `verify` does not wait for the marketplace's approval.
    const std::string text = error("test_marketplace_account", {{"request", {{"account_id", 1}}}});
    EXPECT_EQ(text,
              "Trendyol cevap vermedi: istek zaman aşımına uğradı. API bilgileri doğrulanamadı; hesap olduğu "
              "gibi bırakıldı. Biraz sonra yeniden deneyin.");
}

TEST_F(AccountCommandsTest, OtherMarketplacesAreTestedThroughWhatTheirSettingsMakeLive) {
    testing::script_pazarama_catalog(fake_);
    fake_.on("GET", "/orders", FakeAnswer(R"({"orders":[]})"));
    fake_.start();
    const std::string not_tried =
        "Bağlantı testi yapılmadı: hesap yerel modda bağlantı denenmedi; API bilgileri doğrulanmadı. Canlı "
        "bağlantı için catalog_mode ayarını live yapın.";
    // The generic adapter has no catalogue to read, whatever catalog_mode says: the test
    // names the setting that would make it read something, and reads nothing.
    save({{"marketplace_id", 3},
          {"name", "OC"},
          {"settings", R"({"catalog_mode":"live"})"},
          {"is_active", true}});
    // Broken credentials on purpose: the answer is still about the missing setting, so the command
    // decides that there is nothing to read before it looks at the key.
    active_.execute(R"sql(UPDATE marketplace_accounts SET credentials_encrypted = '{bozuk' WHERE id = 1)sql");
    EXPECT_EQ(
        error("test_marketplace_account", {{"request", {{"account_id", 1}}}}),
        "Bağlantı testi yapılmadı: bu hesabın ayarlarında canlı okunacak bir adres yok; API bilgileri "
        "doğrulanmadı. Bağlantıyı sınamak için order_mode ayarını live yapın (sipariş adresi order_path, "
        "yoksa /orders okunur).");
    // With its orders live, it reads them.
    active_.execute(
        R"sql(UPDATE marketplace_accounts SET credentials_encrypted = NULL, settings = ? WHERE id = 1)sql",
        R"({"base_url":")" + fake_.base() + R"(","order_mode":"live"})");
    // An empty order list is a success: the test is about reaching the address, not about finding
    // orders.
    EXPECT_EQ(ok("test_marketplace_account", {{"request", {{"account_id", 1}}}})["message"],
              "Bağlantı başarılı. Sipariş adresi okundu: 0 sipariş.");
    EXPECT_EQ(fake_.last().path, "/orders");
    // Kept as a baseline, since the fake counts the requests of both marketplaces together.
    const std::size_t generic_requests = fake_.count();
    // Saved without settings, so the catalogue is not live and the test must send nothing.
    save({{"marketplace_id", 2}, {"name", "PZ"}, {"is_active", true}});
    EXPECT_EQ(error("test_marketplace_account", {{"request", {{"account_id", 2}}}}), not_tried);
    EXPECT_EQ(fake_.count(), generic_requests);

    active_.execute(R"sql(UPDATE marketplace_accounts SET settings = ? WHERE id = 2)sql",
                    R"({"base_url":")" + fake_.base() +
                        R"(","catalog_mode":"live","category_array_path":"data","brand_array_path":"data"})");
    const json passed = ok("test_marketplace_account", {{"request", {{"account_id", 2}}}});
    // One run costs exactly two requests and yields both the category and the brand count.
    EXPECT_EQ(fake_.count(), generic_requests + 2);
    EXPECT_EQ(passed["success"], true);
    EXPECT_EQ(passed["marketplace_name"], "Pazarama");
    // The number of categories comes from the scripted catalogue, so it is only required to be
    // above zero, and the message is checked against the count in the same answer.
    EXPECT_GT(passed["category_count"].get<int>(), 0);
    EXPECT_EQ(passed["brand_count"], 1);
    EXPECT_EQ(passed["message"], fmt::format("Bağlantı başarılı. {} kategori ve 1 marka okunabildi.",
                                             passed["category_count"].get<int>()));
}

TEST_F(AccountCommandsTest, NewCredentialsThatFailTheTestNeverReplaceWorkingOnes) {
    // Accepts a single Authorization value and answers 401 to every other, so replacing the key
    // decides whether the save passes.
    fake_.on("GET", "/integration/product/sellers/895613/products/approved", [](const auto& request) {
        return request.header("Authorization") == "Basic R09PRDpT" ? FakeAnswer(R"({"totalElements":0})")
                                                                   : FakeAnswer("{}", 401);
    });
    fake_.start();
    const json good = {{"marketplace_id", 1},
                       {"name", "TY"},
                       {"credentials", R"({"api_key":"GOOD","api_secret":"S"})"},
                       {"settings", trendyol_settings()},
                       {"is_active", true}};
    save(good);
    json bad = good;
    bad["credentials"] = R"({"api_key":"BAD","api_secret":"S"})";
    // The activation and the name are changed together with the key, to show that a refused key
    // holds back the whole save and not just the credentials.
    bad["is_active"] = false;
    bad["name"] = "değişti";
    // The refusal is the account test's own text behind a prefix saying that nothing was saved.
    EXPECT_EQ(
        error("save_marketplace_account", {{"request", bad}}),
        "API bilgileri kaydedilmedi: Trendyol API bilgileri doğrulanamadı: satıcı numarası, API anahtarı "
        "veya API şifresi hatalı.");
    EXPECT_EQ(secret(1), R"({"api_key":"GOOD","api_secret":"S"})");
    json list = ok("list_marketplace_accounts");
    EXPECT_EQ(list[0]["name"], "TY");
    EXPECT_EQ(list[0]["is_active"], 1);
    // Working replacements go in.
    json better = good;
    // The extra `token` leaves the Authorization value as it was, so the fake accepts the request,
    // while the stored text differs and proves the replacement took place.
    better["credentials"] = R"({"api_key":"GOOD","api_secret":"S","token":"t"})";
    save(better);
    EXPECT_EQ(secret(1), R"({"api_key":"GOOD","api_secret":"S","token":"t"})");
}

// "Save and verify" of a first key: a key the marketplace refuses is not kept at all, and
// the text says it was not saved; a key it takes is kept.
TEST_F(AccountCommandsTest, AFirstKeyThatFailsItsVerificationIsNotKept) {
    fake_.on("GET", "/integration/product/sellers/895613/products/approved", [](const auto& request) {
        return request.header("Authorization") == "Basic R09PRDpT" ? FakeAnswer(R"({"totalElements":0})")
                                                                   : FakeAnswer("{}", 401);
    });
    fake_.start();
    // `verify` asks for the check even though there is no earlier key to protect and the account
    // is not active.
    json bad = {{"marketplace_id", 1},
                {"name", "TY"},
                {"credentials", R"({"api_key":"BAD","api_secret":"S"})"},
                {"settings", trendyol_settings()},
                {"is_active", false},
                {"verify", true}};
    const std::string refused =
        "API bilgileri kaydedilmedi: Trendyol API bilgileri doğrulanamadı: satıcı numarası, API anahtarı "
        "veya "
        "API şifresi hatalı.";
    // A new account: no row, no entry.
    EXPECT_EQ(error("save_marketplace_account", {{"request", bad}}), refused);
    // Both sides are checked: a row without its entry, or an entry no row points at, would be a
    // leftover of the refused save.
    EXPECT_EQ(active_.query_int64(R"sql(SELECT COUNT(*) FROM marketplace_accounts)sql"), 0);
    EXPECT_TRUE(store_.entries(kAppSecretsService).empty());
    // A draft without a key, as the form leaves one: it stays without one.
    save({{"marketplace_id", 1}, {"name", "TY"}, {"settings", trendyol_settings()}, {"is_active", false}});
    // The same request now updates the draft instead of creating an account. The draft's row must
    // survive, still without a key.
    bad["id"] = 1;
    EXPECT_EQ(error("save_marketplace_account", {{"request", bad}}), refused);
    // This is the text `stored` gives for an empty column; a deleted row would read "<no row>".
    EXPECT_EQ(stored(1), "NULL");
    EXPECT_TRUE(store_.entries(kAppSecretsService).empty());
    EXPECT_EQ(ok("list_marketplace_accounts")[0]["credentials_encrypted"], nullptr);
    // The same account and the same `verify`, now with a key the fake accepts, so the refusals
    // before it left nothing that blocks a later save.
    save({{"id", 1},
          {"marketplace_id", 1},
          {"name", "TY"},
          {"credentials", R"({"api_key":"GOOD","api_secret":"S"})"},
          {"settings", trendyol_settings()},
          {"is_active", false},
          {"verify", true}});
    EXPECT_EQ(secret(1), R"({"api_key":"GOOD","api_secret":"S"})");
}

// Trendyol busy or down while new keys are checked: nothing of the account changes, and
// the text says Trendyol did not answer, never that the key is wrong.
TEST_F(AccountCommandsTest, NewKeysCheckedWhileTrendyolDoesNotAnswerLeaveTheAccountAsItWas) {
    // Chooses the state of the fake: 0 answers normally, 429 and 500 stand for the failing
    // service. It is atomic so the handler may read it on another thread than the one that sets
    // it.
    std::atomic<int> outage{0};
    fake_.on("GET", "/integration/product/sellers/895613/products/approved", [&outage](const auto& request) {
        if (outage == 429) {
            FakeAnswer busy(R"({"errors":[{"message":"Too Many Requests"}]})", 429);
            // Retry-After asks the client to wait 60 seconds. The command records this on the
            // account, which is why the loop clears `requests_held_until` later.
            busy.headers = {{"Retry-After", "60"}};
            return busy;
        }
        if (outage == 500) return FakeAnswer(R"({"errors":[{"message":"Internal Server Error"}]})", 500);
        return request.header("Authorization") == "Basic R09PRDpT" ? FakeAnswer(R"({"totalElements":0})")
                                                                   : FakeAnswer("{}", 401);
    });
    fake_.start();
    const json good = {{"marketplace_id", 1},
                       {"name", "TY"},
                       {"credentials", R"({"api_key":"GOOD","api_secret":"S"})"},
                       {"settings", trendyol_settings()},
                       {"is_active", true}};
    // Saved while the fake answers normally, so the account has a working key before the failures
    // begin.
    save(good);
    for (const int status : {429, 500}) {
        outage = status;
        json replaced = good;
        replaced["credentials"] = R"({"api_key":"NEW","api_secret":"S"})";
        const std::string text = error("save_marketplace_account", {{"request", replaced}});
        EXPECT_TRUE(text.starts_with("API bilgileri kaydedilmedi: Trendyol cevap vermedi: Trendyol "))
            << text;
        EXPECT_NE(text.find(fmt::format("(HTTP {})", status)), std::string::npos) << text;
        // This word belongs to the refusal of a wrong key and must not appear when the service is
        // merely unavailable.
        EXPECT_EQ(text.find("hatalı"), std::string::npos) << text;
        // Testing the stored key during the same outage gives the same text without the prefix, so
        // save and test judge the failure alike.
        EXPECT_EQ("API bilgileri kaydedilmedi: " +
                      error("test_marketplace_account", {{"request", {{"account_id", 1}}}}),
                  text);
        // The 429's Retry-After now holds every request of the account: let the next case ask.
        active_.execute(R"sql(UPDATE marketplace_accounts SET requests_held_until = NULL)sql");
        EXPECT_EQ(secret(1), R"({"api_key":"GOOD","api_secret":"S"})");
        const json list = ok("list_marketplace_accounts");
        EXPECT_EQ(list[0]["is_active"], 1);
        // Neither the failed save nor the failed test marks the key as refused. That mark is left
        // to a real refusal, as the end of this test shows.
        EXPECT_TRUE(list[0]["key_refused_at"].is_null());
    }
    // Only the marketplace's refusal of a key says the key is wrong, and is kept on the account.
    outage = 0;
    // Replaces the stored key behind the command's back with one the fake answers with 401. A save
    // would have refused it, so the entry is written directly, under the name found in the row's
    // reference.
    store_.write(kAppSecretsService, *marketplace::marketplace_account_entry_of(stored(1), code_, 1),
                 R"({"api_key":"OLD","api_secret":"S"})");
    EXPECT_EQ(error("test_marketplace_account", {{"request", {{"account_id", 1}}}}),
              "Trendyol API bilgileri doğrulanamadı: satıcı numarası, API anahtarı veya API şifresi hatalı.");
    // The refusal is kept on the account and not only reported, so a later list still shows it.
    EXPECT_FALSE(ok("list_marketplace_accounts")[0]["key_refused_at"].is_null());
}

TEST(StoredCredentials, FormsAndEntryNames) {
    using marketplace::StoredCredentials;
    EXPECT_EQ(marketplace::marketplace_account_entry("magaza", 7), "marketplace-account:magaza:7");
    // All cases are judged for account 7 of profile "magaza". Blanks around the text are ignored,
    // but the prefix needs its exact case and its last colon: "keyring:v1" alone is a plain value.
    // A reference to another id, another profile, no profile or another kind of entry is foreign.
    const std::pair<std::optional<std::string>, StoredCredentials> cases[] = {
        {std::nullopt, StoredCredentials::None},
        {" \n\t", StoredCredentials::None},
        {" {\"api_key\":\"k\"} ", StoredCredentials::Plain},
        {"keyring:v1", StoredCredentials::Plain},
        {"Keyring:v1:marketplace-account:magaza:7", StoredCredentials::Plain},
        {" keyring:v1:marketplace-account:magaza:7 ", StoredCredentials::Reference},
        {"keyring:v1:marketplace-account:magaza:8", StoredCredentials::Foreign},
        {"keyring:v1:marketplace-account:diger:7", StoredCredentials::Foreign},
        {"keyring:v1:marketplace-account:7", StoredCredentials::Foreign},
        {"keyring:v1:bunny-storage-access-key", StoredCredentials::Foreign},
    };
    for (const auto& [text, form] : cases)
        EXPECT_EQ(marketplace::classify_marketplace_credentials(text, "magaza", 7), form)
            << text.value_or("(none)");
    // A plain value is returned trimmed and needs no store; a blank one gives no value at all.
    EXPECT_EQ(marketplace::resolve_marketplace_credentials(std::string(" {\"a\":1} "), "magaza", 7),
              "{\"a\":1}");
    EXPECT_FALSE(marketplace::resolve_marketplace_credentials(std::string("  "), "magaza", 7));
    // An entry belongs to the profile only if the code matches up to its colon and digits alone
    // follow. "magaza-2" is therefore another profile, although it starts with "magaza", and "7x"
    // is no account id.
    EXPECT_TRUE(is_profile_secret_entry("marketplace-account:magaza:7", "magaza"));
    EXPECT_TRUE(is_profile_secret_entry("invoice-provider-account:magaza:12", "magaza"));
    EXPECT_FALSE(is_profile_secret_entry("marketplace-account:magaza-2:7", "magaza"));
    EXPECT_FALSE(is_profile_secret_entry("marketplace-account:magaza:7x", "magaza"));
    EXPECT_FALSE(is_profile_secret_entry("bunny-storage-access-key", "magaza"));
    // The quoted value goes as a whole, even with a comma inside it, while the expected type and
    // the position stay. Names in backticks are not values and are kept, as the next case shows.
    EXPECT_EQ(marketplace::without_found_values(
                  "invalid type: string \"s3cr, et\", expected i64 at line 1 column 9"),
              "invalid type: string, expected i64 at line 1 column 9");
    EXPECT_EQ(marketplace::without_found_values("missing field `name`"), "missing field `name`");
}

}  // namespace
}  // namespace velmora
