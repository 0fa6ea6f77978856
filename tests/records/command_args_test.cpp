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
    const std::string prefix = "`check_product_readiness` komutunun bilgileri geçersiz: ";
    struct Case {
        std::string payload;
        std::string reason;
    };
    const Case cases[] = {
        {"{}", "`request` bilgisi eksik."},
        {R"({"request":null})", "`request` alanı bir nesne olmalı, boş değer (null) geldi."},
        {R"({"request":5})", "`request` alanı bir nesne olmalı, tam sayı geldi."},
        {R"({"request":[7]})",
         "`request` alanında değerler eksik: bir nesne ya da alanlarının tam listesi olmalı."},
        {R"({"request":[7,2,9]})", "`request` alanında gereğinden fazla değer var."},
        {R"({"request":[7,"2",9]})", "`request.marketplace_id` alanı bir tam sayı olmalı, metin geldi."},
        {R"({"request":{"marketplace_id":2}})", "`request.product_id` alanı eksik."},
        {R"({"request":{"product_id":1.5,"marketplace_id":2}})",
         "`request.product_id` alanı bir tam sayı olmalı, ondalık sayı geldi."},
        {R"([{"request":[7,2]}])", "`request` bilgisi eksik."},
        {R"({"Request":[7,2]})", "`request` bilgisi eksik."},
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
    EXPECT_EQ(
        error_of([&] { required.request<CheckProductReadinessRequest>(); }),
        "`check_product_readiness` komutunun bilgileri geçersiz: `request` bilgisi JSON olarak gelmeli, ham "
        "veri (bytes) olarak geldi.");
    CommandArgs optional("list_products", CommandPayload::bytes(""));
    EXPECT_EQ(error_of([&] { optional.optional_request<ProductListRequest>(); }),
              "`list_products` komutunun bilgileri geçersiz: `request` bilgisi JSON olarak gelmeli, ham veri "
              "(bytes) "
              "olarak geldi.");
    CommandArgs limit("run_due_jobs", CommandPayload::bytes("x"));
    EXPECT_EQ(
        error_of([&] { limit.optional_i64("limit"); }),
        "`run_due_jobs` komutunun bilgileri geçersiz: `limit` bilgisi JSON olarak gelmeli, ham veri (bytes) "
        "olarak geldi.");
}

TEST(CommandArgsTest, OptionalRequestAbsentOrNullIsNone) {
    EXPECT_FALSE(json_args("list_products", "{}").optional_request<ProductListRequest>().has_value());
    EXPECT_FALSE(json_args("list_products", R"({"request":null})").optional_request<ProductListRequest>());
    EXPECT_FALSE(json_args("list_products", "[1]").optional_request<ProductListRequest>().has_value());
    auto empty = json_args("list_products", R"({"request":{}})").optional_request<ProductListRequest>();
    ASSERT_TRUE(empty.has_value());
    EXPECT_FALSE(empty->query.has_value());
    auto args = json_args("list_products", R"({"request":"x"})");
    EXPECT_EQ(error_of([&] { args.optional_request<ProductListRequest>(); }),
              "`list_products` komutunun bilgileri geçersiz: `request` alanı bir nesne olmalı, metin geldi.");
    auto orders = json_args("import_marketplace_orders", R"({"request":[]})");
    EXPECT_EQ(error_of([&] { orders.optional_request<MarketplaceOrderImportRequest>(); }),
              "`import_marketplace_orders` komutunun bilgileri geçersiz: `request` alanında değerler eksik: "
              "bir nesne "
              "ya da alanlarının tam listesi olmalı.");
}

TEST(CommandArgsTest, ScalarArguments) {
    const std::string prefix = "`list_product_variants` komutunun bilgileri geçersiz: ";
    struct Case {
        std::string payload;
        std::string result;
    };
    const Case cases[] = {
        {R"({"productId":7})", "7"},
        {R"({"productId":-1})", "-1"},
        {R"({"productId":7.0})", prefix + "`productId` alanı bir tam sayı olmalı, ondalık sayı geldi."},
        {R"({"productId":"7"})", prefix + "`productId` alanı bir tam sayı olmalı, metin geldi."},
        {R"({"productId":9223372036854775808})",
         prefix + "`productId` alanının değeri sınır dışı: bir tam sayı olmalı."},
        {R"({"product_id":7})", prefix + "`productId` bilgisi eksik."},
        {R"({"productId":null})", prefix + "`productId` alanı bir tam sayı olmalı, boş değer (null) geldi."},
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
    EXPECT_EQ(error_of([&] { null_query.text("query"); }),
              "`search_local_brands` komutunun bilgileri geçersiz: `query` alanı bir metin olmalı, boş değer "
              "(null) geldi.");

    EXPECT_FALSE(json_args("run_due_jobs", "{}").optional_i64("limit").has_value());
    EXPECT_FALSE(json_args("run_due_jobs", R"({"limit":null})").optional_i64("limit").has_value());
    EXPECT_EQ(json_args("run_due_jobs", R"({"limit":5})").optional_i64("limit"), 5);
    auto fractional = json_args("run_due_jobs", R"({"limit":2.5})");
    EXPECT_EQ(error_of([&] { fractional.optional_i64("limit"); }),
              "`run_due_jobs` komutunun bilgileri geçersiz: `limit` alanı bir tam sayı olmalı, ondalık sayı "
              "geldi.");
    auto unnamed = json_args("run_due_jobs", "{}");
    EXPECT_EQ(error_of([&] { unnamed.i64(""); }),
              "`run_due_jobs` komutunun bilgileri geçersiz: adı olmayan zorunlu bir bilgi bekleniyor.");
}

TEST(CommandArgsTest, CopiesStayUsable) {
    CommandArgs copy = json_args("check_product_readiness", R"({"request":[1,2]})");
    CommandArgs moved = std::move(copy);
    EXPECT_EQ(moved.request<CheckProductReadinessRequest>().marketplace_id, 2);
}

}  // namespace
}  // namespace velmora
