// Every command of the table against the same fifteen malformed bodies: whatever refuses
// them answers in Turkish, never with the reader's or the parser's English.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "lib/command_router.hpp"
#include "lib/command_table.hpp"
#include "support/router_fixture.hpp"

namespace velmora {
namespace {

using testing::RouterFixture;

// Not an object, no arguments, each argument of the wrong kind, broken JSON and escapes.
constexpr std::array<std::string_view, 15> kBadBodies = {
    R"([])",
    R"("metin")",
    R"(null)",
    R"({"request":null,"query":null})",
    R"({"request":5,"productId":"1","marketplaceId":"1","limit":"5","query":5})",
    R"({"request":"x","accountId":1.5,"invoiceId":true,"optionId":[1],"jobId":{}})",
    R"({"request":[]})",
    R"({"request":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30]})",
    R"({"request":{}})",
    R"({"request":{"id":"1","name":5,"marketplace_id":"x","xml_source_id":[],"ids":"x","query":7}})",
    R"({"request":{"product_id":1.5,"account_id":-1e400,"profile_id":99999999999999999999,"is_active":"1"}})",
    R"({"request":{"ids":[1,"2",null],"product_ids":[{}],"items":[{"id":"a"}]}})",
    R"({"request":{"name":"\ud800"},"query":"\ud800"})",
    R"({"request":{"name":"a\x"},"query":"a\x"})",
    R"({"request":{"name":"kes)",
};

// Words of the reader's or the JSON parser's English texts.
constexpr std::array<std::string_view, 10> kEnglish = {
    "invalid ", "expected ", "missing ", "field `", " for command ",
    "EOF",      "struct ",   "i64",      "usize",   "trailing",
};

using BadBodies = RouterFixture;

TEST_F(BadBodies, EveryRefusalOfEveryCommandIsInTurkish) {
    CommandRouter router(services());
    int refused = 0;
    for (const auto& route : command_table()) {
        // Restarting or calling out to the network: run elsewhere.
        if (route.name == "restart_app" || route.name == "check_central_app_version") continue;
        for (std::string_view body : kBadBodies) {
            const auto result = call(router, route.name, CommandPayload::json(std::string(body)));
            if (result.answer.ok) continue;
            ++refused;
            for (std::string_view word : kEnglish)
                EXPECT_EQ(result.answer.text.find(word), std::string::npos)
                    << route.name << " " << body << " -> " << result.answer.text;
        }
    }
    EXPECT_GT(refused, 1000);
}

TEST_F(BadBodies, AReadingRefusalNamesTheFieldAndTheKindItWants) {
    CommandRouter router(services());
    const auto text = [&](std::string_view command, std::string_view body) {
        return call(router, command, CommandPayload::json(std::string(body))).answer.text;
    };
    EXPECT_EQ(text("create_profile", R"({})"),
              "`create_profile` komutunun bilgileri geçersiz: `request` bilgisi eksik.");
    EXPECT_EQ(text("create_profile", R"({"request":{}})"),
              "`create_profile` komutunun bilgileri geçersiz: `request.name` alanı eksik.");
    EXPECT_EQ(text("create_profile", R"({"request":{"name":5}})"),
              "`create_profile` komutunun bilgileri geçersiz: `request.name` alanı bir metin olmalı, tam "
              "sayı geldi.");
    EXPECT_EQ(
        text("delete_products", R"({"request":{"ids":[1,"2"]}})"),
        "`delete_products` komutunun bilgileri geçersiz: `request.ids[1]` alanı bir tam sayı olmalı, metin "
        "geldi.");
    EXPECT_EQ(
        text("list_product_variants", R"({"productId":"1"})"),
        "`list_product_variants` komutunun bilgileri geçersiz: `productId` alanı bir tam sayı olmalı, metin "
        "geldi.");
    // The value itself is never repeated: it may be a key.
    const std::string secret =
        text("save_marketplace_account", R"({"request":{"marketplace_id":"gizli-anahtar"}})");
    EXPECT_EQ(secret.find("gizli-anahtar"), std::string::npos) << secret;
    EXPECT_NE(secret.find("`request.marketplace_id`"), std::string::npos) << secret;
}

}  // namespace
}  // namespace velmora
