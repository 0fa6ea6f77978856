// A marketplace that refuses the account's key (401): every road that calls it keeps the
// refusal on the account, with the road and the time, until a call is taken again.

#include <gtest/gtest.h>

#include <map>

#include "support/live_roads_session.hpp"

namespace velmora::testing {
namespace {

constexpr const char* kOrdersPath = "/integration/order/sellers/42/orders";
constexpr const char* kProbePath = "/integration/product/sellers/42/products/approved";

class KeyRefusal : public LiveRoadsSession {
protected:
    void SetUp() override {
        LiveRoadsSession::SetUp();
        fake_.otherwise([this](const RecordedRequest&) {
            return FakeAnswer(R"({"errors":[{"message":"Unauthorized"}]})", unanswered_status_);
        });
        fake_.start();
        seed_live_account({{"api_key", "k"}, {"api_secret", "s"}});
    }

    //! The refusal of account `id` as the account list shows it: "road|time", or "-".
    std::string refusal(std::int64_t id = 1) {
        const nlohmann::json list = ok("list_marketplace_accounts");
        nlohmann::json account;
        for (const nlohmann::json& row : list)
            if (row.at("id") == id) account = row;
        if (account.at("key_refused_at").is_null())
            return account.at("key_refused_road").is_null() ? "-" : "?";
        return account.at("key_refused_road").get<std::string>() + "|" +
               account.at("key_refused_at").get<std::string>();
    }
    void forget_refusal() {
        active_.execute(
            R"sql(UPDATE marketplace_accounts SET key_refused_at = NULL, key_refused_road = NULL)sql");
    }

    int unanswered_status_ = 401;
};

TEST_F(KeyRefusal, EveryRoadKeepsTheRefusalWithItsName) {
    const std::map<std::string, std::string> named = {
        {"account test", "Bağlantı testi"},
        {"catalogue sync", "Katalog eşitleme"},
        {"orders", "Sipariş içeri alma"},  // the import lists the account as failed and goes on
        {"counts", "Yayındaki ürünleri okuma"},
        {"price/stock job", "Fiyat/stok gönderimi"},
        {"publish job", "Ürün gönderimi"},
        {"publish batch check", "Batch kontrolü"},
        {"price/stock batch check", "Batch kontrolü"},
        {"link send", "Fatura linki gönderimi"},
    };
    EXPECT_EQ(refusal(), "-");
    for (const LiveRoad& road : live_roads()) {
        forget_refusal();
        const std::size_t before = fake_.count();
        const std::string answer = road.call();
        EXPECT_GT(fake_.count(), before) << road.name << " never reached the marketplace: " << answer;
        EXPECT_EQ(refusal(), named.at(road.name) + "|" + kInvoiceClock) << road.name << ": " << answer;
    }
}

TEST_F(KeyRefusal, OnlyACallTakenAgainOrANewKeyEndsIt) {
    EXPECT_NE(error("test_marketplace_account", {{"request", {{"account_id", 1}}}}), "");
    const std::string refused = "Bağlantı testi|" + std::string(kInvoiceClock);
    EXPECT_EQ(refusal(), refused);

    // A marketplace that fails otherwise says nothing of the key: the refusal stands.
    unanswered_status_ = 503;
    EXPECT_NE(error("import_marketplace_orders").find("(HTTP 503)"), std::string::npos);
    EXPECT_EQ(refusal(), refused);
    // A call taken on any road ends it.
    fake_.on("GET", kOrdersPath, FakeAnswer(R"({"content":[],"totalPages":1})"));
    EXPECT_EQ(ok("import_marketplace_orders")["failed_accounts"].size(), 0u);
    EXPECT_EQ(refusal(), "-");

    // A new key saved (tested before it is kept) ends the old key's refusal.
    unanswered_status_ = 401;
    EXPECT_NE(error("test_marketplace_account", {{"request", {{"account_id", 1}}}}), "");
    EXPECT_EQ(refusal(), refused);
    fake_.on("GET", kProbePath, FakeAnswer(R"({"totalElements":0})"));
    nlohmann::json request = {{"id", 1},
                              {"marketplace_id", 1},
                              {"name", "Trendyol"},
                              {"credentials", R"({"api_key":"yeni","api_secret":"s"})"},
                              {"is_active", true}};
    request["settings"] = ok("list_marketplace_accounts")[0]["settings"];
    ok("save_marketplace_account", {{"request", request}});
    EXPECT_EQ(refusal(), "-");
}

TEST_F(KeyRefusal, ARefusalBelongsToTheAccountThatWasRefused) {
    // A Pazarama account beside the Trendyol one: Pazarama refuses, Trendyol takes the call.
    ok("save_marketplace_account",
       {{"request",
         {{"marketplace_id", 2},
          {"name", "Pazarama"},
          {"settings", nlohmann::json{{"base_url", fake_.base()}, {"order_mode", "live"}}.dump()},
          {"is_active", true}}}});
    fake_.on("GET", kOrdersPath, FakeAnswer(R"({"content":[],"totalPages":1})"));
    active_.execute(
        R"sql(UPDATE marketplace_accounts SET key_refused_at = 't', key_refused_road = 'Bağlantı testi' WHERE id = 1)sql");
    const nlohmann::json imported = ok("import_marketplace_orders");
    ASSERT_EQ(imported["failed_accounts"].size(), 1u);
    EXPECT_EQ(imported["failed_accounts"][0]["marketplace_name"], "Pazarama");
    EXPECT_EQ(refusal(2), "Sipariş içeri alma|" + std::string(kInvoiceClock));
    EXPECT_EQ(refusal(1), "-");
}

}  // namespace
}  // namespace velmora::testing
