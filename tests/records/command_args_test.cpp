// Argument readers of a command call and their argument-error texts.

#include "records/command_args.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "records/requests/marketplace_requests.hpp"
#include "records/requests/product_pool_requests.hpp"
#include "support/error_of.hpp"

namespace velmora {
namespace {

using velmora::testing::error_of;
using velmora::testing::kNoError;

CommandArgs json_args(const std::string& command, const std::string& payload) {
    return CommandArgs(command, CommandPayload::json(payload));
}

TEST(CommandArgsTest, RequiredRequestArgument) {
    const std::string prefix = "invalid args `request` for command `check_product_readiness`: ";
    struct Case {
        std::string payload;
        std::string reason;
    };
    const Case cases[] = {
        {"{}", "command check_product_readiness missing required key request"},
        {R"({"request":null})", "invalid type: null, expected struct CheckProductReadinessRequest"},
        {R"({"request":5})", "invalid type: integer `5`, expected struct CheckProductReadinessRequest"},
        {R"({"request":[7]})",
         "invalid length 1, expected struct CheckProductReadinessRequest with 2 elements"},
        {R"({"request":[7,2,9]})", "invalid length 3, expected fewer elements in array"},
        {R"({"request":[7,"2",9]})", R"(invalid type: string "2", expected i64)"},
        {R"({"request":{"marketplace_id":2}})", "missing field `product_id`"},
        {R"([{"request":[7,2]}])", "command check_product_readiness missing required key request"},
        {R"({"Request":[7,2]})", "command check_product_readiness missing required key request"},
    };
    for (const auto& c : cases) {
        auto args = json_args("check_product_readiness", c.payload);
        EXPECT_EQ(error_of([&] { args.request<CheckProductReadinessRequest>(); }), prefix + c.reason)
            << c.payload;
    }
    auto args = json_args("check_product_readiness", R"({"request":[7,2],"other":{"x":1}})");
    auto request = args.request<CheckProductReadinessRequest>();
    EXPECT_EQ(request.product_id, 7);
    EXPECT_EQ(request.marketplace_id, 2);
}

TEST(CommandArgsTest, RepeatedKeysHoldTheirLaterValue) {
    auto args = json_args(
        "check_product_readiness",
        R"({"request":{"product_id":1,"product_id":5,"marketplace_id":3},"productId":1,"productId":2})");
    EXPECT_EQ(args.request<CheckProductReadinessRequest>().product_id, 5);
    EXPECT_EQ(args.i64("productId"), 2);
}

TEST(CommandArgsTest, BytesPayloadIsRefusedForEveryReader) {
    CommandArgs required("check_product_readiness", CommandPayload::bytes("\x89PNG"));
    EXPECT_EQ(error_of([&] { required.request<CheckProductReadinessRequest>(); }),
              "invalid args `request` for command `check_product_readiness`: command check_product_readiness "
              "expected a value for key request but the IPC call used a bytes payload");
    CommandArgs optional("list_products", CommandPayload::bytes(""));
    EXPECT_EQ(
        error_of([&] { optional.optional_request<ProductListRequest>(); }),
        "invalid args `request` for command `list_products`: command list_products expected a value for key "
        "request but the IPC call used a bytes payload");
    CommandArgs limit("run_due_jobs", CommandPayload::bytes("x"));
    EXPECT_EQ(
        error_of([&] { limit.optional_i64("limit"); }),
        "invalid args `limit` for command `run_due_jobs`: command run_due_jobs expected a value for key "
        "limit but the IPC call used a bytes payload");
}

TEST(CommandArgsTest, OptionalRequestAbsentOrNullIsNone) {
    EXPECT_FALSE(json_args("list_products", "{}").optional_request<ProductListRequest>().has_value());
    EXPECT_FALSE(json_args("list_products", R"({"request":null})").optional_request<ProductListRequest>());
    EXPECT_FALSE(json_args("list_products", "[1]").optional_request<ProductListRequest>().has_value());
    auto empty = json_args("list_products", R"({"request":{}})").optional_request<ProductListRequest>();
    ASSERT_TRUE(empty.has_value());
    EXPECT_FALSE(empty->query.has_value());
    auto args = json_args("list_products", R"({"request":"x"})");
    EXPECT_EQ(
        error_of([&] { args.optional_request<ProductListRequest>(); }),
        R"(invalid args `request` for command `list_products`: invalid type: string "x", expected struct ProductListRequest)");
    auto orders = json_args("import_marketplace_orders", R"({"request":[]})");
    EXPECT_EQ(
        error_of([&] { orders.optional_request<MarketplaceOrderImportRequest>(); }),
        "invalid args `request` for command `import_marketplace_orders`: invalid length 0, expected struct "
        "MarketplaceOrderImportRequest with 3 elements");
}

TEST(CommandArgsTest, ScalarArguments) {
    const std::string prefix = "invalid args `productId` for command `list_product_variants`: ";
    struct Case {
        std::string payload;
        std::string result;
    };
    const Case cases[] = {
        {R"({"productId":7})", "7"},
        {R"({"productId":-1})", "-1"},
        {R"({"productId":7.0})", prefix + "invalid type: floating point `7.0`, expected i64"},
        {R"({"productId":"7"})", prefix + R"(invalid type: string "7", expected i64)"},
        {R"({"productId":9223372036854775808})",
         prefix + "invalid value: integer `9223372036854775808`, expected i64"},
        {R"({"product_id":7})", prefix + "command list_product_variants missing required key productId"},
        {R"({"productId":null})", prefix + "invalid type: null, expected i64"},
        // A payload that is no JSON is refused in Turkish, saying what and where.
        {R"({"productId":)",
         "`list_product_variants` komutunun bilgileri okunamadı: JSON metni yarıda bitiyor "
         "(satır 1, sütun 13). Sayfayı yenileyip yeniden deneyin."},
        {R"({"productId":7,"q":"\ud800"})",
         "`list_product_variants` komutunun bilgileri okunamadı: metinde eşi olmayan bir vekil karakter "
         "(\\uD800-\\uDFFF) var (satır 1, sütun 27). Sayfayı yenileyip yeniden deneyin."},
        {R"({"productId":7,"q":"\q"})",
         "`list_product_variants` komutunun bilgileri okunamadı: metinde geçersiz bir ters bölü (\\) kaçışı "
         "var (satır 1, sütun 22). Sayfayı yenileyip yeniden deneyin."},
    };
    for (const auto& c : cases) {
        auto args = json_args("list_product_variants", c.payload);
        std::string got;
        std::string error = error_of([&] { got = std::to_string(args.i64("productId")); });
        EXPECT_EQ(error == kNoError ? got : error, c.result) << c.payload;
    }

    EXPECT_EQ(json_args("search_local_brands", R"({"query":""})").text("query"), "");
    EXPECT_EQ(json_args("search_local_brands", R"({"query":"  Çanta "})").text("query"), "  Çanta ");
    auto null_query = json_args("search_local_brands", R"({"query":null})");
    EXPECT_EQ(
        error_of([&] { null_query.text("query"); }),
        "invalid args `query` for command `search_local_brands`: invalid type: null, expected a string");

    EXPECT_FALSE(json_args("run_due_jobs", "{}").optional_i64("limit").has_value());
    EXPECT_FALSE(json_args("run_due_jobs", R"({"limit":null})").optional_i64("limit").has_value());
    EXPECT_EQ(json_args("run_due_jobs", R"({"limit":5})").optional_i64("limit"), 5);
    auto fractional = json_args("run_due_jobs", R"({"limit":2.5})");
    EXPECT_EQ(
        error_of([&] { fractional.optional_i64("limit"); }),
        "invalid args `limit` for command `run_due_jobs`: invalid type: floating point `2.5`, expected i64");
    auto unnamed = json_args("run_due_jobs", "{}");
    EXPECT_EQ(error_of([&] { unnamed.i64(""); }),
              "invalid args `` for command `run_due_jobs`: command run_due_jobs has an argument with no name "
              "with a "
              "non-optional value");
}

TEST(CommandArgsTest, CopiesStayUsable) {
    CommandArgs copy = json_args("check_product_readiness", R"({"request":[1,2]})");
    CommandArgs moved = std::move(copy);
    EXPECT_EQ(moved.request<CheckProductReadinessRequest>().marketplace_id, 2);
}

}  // namespace
}  // namespace velmora
