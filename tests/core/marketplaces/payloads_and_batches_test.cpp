// Wire payloads (the Trendyol items body, ids, number texts), local summaries and the
// batch result evaluation.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>

#include "core/marketplaces/answer_verdicts.hpp"
#include "core/marketplaces/batch_evaluation.hpp"
#include "core/marketplaces/local_answers.hpp"
#include "core/marketplaces/marketplace_adapter.hpp"
#include "core/marketplaces/marketplace_http_client.hpp"
#include "core/marketplaces/trendyol/approval.hpp"
#include "core/marketplaces/trendyol/items.hpp"
#include "records/json_writer.hpp"

namespace velmora::marketplace {
namespace {

// Pins the exact JSON sent to marketplaces and the Turkish texts shown for their answers, using
// values built in memory. On the way out, a product payload is turned into Trendyol items, one per
// variant, and those into a request body or a local description. On the way back, a batch answer
// is classified, summarized and evaluated into a status, two flags, a message and item outcomes.
// The tests share no state: the helpers return fresh values that a test then alters. Many
// expectations compare whole strings, so key order, separators and wording are part of what is
// checked.
Json j(const char* text) { return Json::parse(text); }

// Fills the record by position, so a reordering of its fields would shift these values. The fixed
// value "v" is the text of last resort, used when neither a value id nor a value name is given.
MarketplaceAttributePayload attribute(std::string id, std::optional<std::string> value_id = std::nullopt,
                                      std::optional<std::string> value_name = std::nullopt) {
    return {std::move(id), "n", "v", std::move(value_id), std::move(value_name), false};
}

// A product whose odd values exercise the conversions: a blank description, a padded brand id with
// leading zeros, a category id that is no number, negative stock, and attribute 10 on both the
// product and its variant. Tax rate, weight and cargo company stay unset so that the defaults
// show.
MarketplaceProductPayload sample_product() {
    MarketplaceProductPayload p;
    p.product_id = 42;
    p.product_main_id = "EL-42";
    p.name = "Elbise";
    p.description = "   ";
    p.marketplace_brand_id = " 0042 ";
    p.marketplace_category_id = "cat-7";
    p.images = {{"https://img/1.jpg"}};
    p.attributes = {attribute("9", "x"), attribute("10", std::nullopt, "")};
    MarketplaceVariantPayload v;
    v.variant_id = 5;
    v.sku = "SKU-1";
    v.barcode = "869";
    v.sale_price = 149.9;
    v.currency = "TRY";
    v.stock_quantity = -2;
    v.attributes = {attribute("10", std::nullopt, std::nullopt)};
    p.variants = {v};
    return p;
}

TEST(TrendyolItems, IdsAreIntegersOnlyForWholeNumbers) {
    struct Case {
        const char* text;
        const char* json;
    };
    // Spaces, a sign and leading zeros are accepted around a whole number, but text that is not
    // one keeps its spaces, as " x " shows. 9223372036854775808 is one more than a signed 64-bit
    // integer can hold, so it stays a string instead of overflowing.
    for (const Case& c :
         {Case{" 123 ", "123"}, Case{"+7", "7"}, Case{"-5", "-5"}, Case{"0042", "42"}, Case{"-0", "0"},
          Case{"12a", "\"12a\""}, Case{" x ", "\" x \""}, Case{"", "\"\""}, Case{"+", "\"+\""},
          Case{"9223372036854775808", "\"9223372036854775808\""}, Case{"1.5", "\"1.5\""}}) {
        EXPECT_EQ(write_json(id_text_to_json(c.text)), c.json) << c.text;
    }
}

TEST(TrendyolItems, BodyKeepsKeyOrderDefaultsAndOmittedKeys) {
    // The unset values become weight 1.0, VAT rate 20.0 and an empty cargo company, the blank
    // description is replaced by the name, and the list price repeats the sale price. For
    // attribute 10 the product's empty value name wins over the variant's "v", since an empty name
    // still counts as given.
    const std::string body = write_trendyol_items_body(build_trendyol_product_items(sample_product()));
    EXPECT_EQ(
        body,
        R"({"items":[{"barcode":"869","title":"Elbise","productMainId":"EL-42","brandId":42,"categoryId":"cat-7",)"
        R"("quantity":-2,"stockCode":"SKU-1","dimensionalWeight":1.0,"description":"Elbise","currencyType":"TRY",)"
        R"("listPrice":149.9,"salePrice":149.9,"vatRate":20.0,"cargoCompanyId":"","images":[{"url":"https://img/1.jpg"}],)"
        R"("attributes":[{"attributeId":10,"attributeValue":""},{"attributeId":9,"attributeValueIds":["x"]}]}]})");

    MarketplaceProductPayload p = sample_product();
    p.description = " d ";
    p.default_vat_rate = 8;
    p.default_dimensional_weight = 2.5;
    p.default_cargo_company_id = "17";
    // Zero is a real rate, not a missing one: the variant's 0 must win over the product default of
    // 8, which a plain truth test on the number would get wrong.
    p.variants[0].tax_rate = 0;
    const auto item = build_trendyol_product_items(p).at(0);
    // Blankness is tested on the trimmed text, but a description that has content is passed on
    // with its spaces.
    EXPECT_EQ(item.description, " d ");
    EXPECT_EQ(item.vat_rate, 0.0);
    EXPECT_EQ(item.dimensional_weight, 2.5);
    EXPECT_EQ(write_json(item.cargo_company_id), "17");

    p.variants.clear();
    // Items come from variants, so a product without any gives an empty list, not an item built
    // from the product alone.
    EXPECT_EQ(build_trendyol_product_body(p), j(R"({"items":[]})"));
    p.variants.push_back(sample_product().variants[0]);
    // JSON has no infinity, so the number is written as null; both price keys show it because the
    // list price is taken from the sale price.
    p.variants[0].sale_price = std::numeric_limits<double>::infinity();
    EXPECT_NE(write_trendyol_items_body(build_trendyol_product_items(p))
                  .find(R"("listPrice":null,"salePrice":null)"),
              std::string::npos);
}

TEST(TrendyolItems, AttributeOrderIsTextual) {
    MarketplaceProductPayload p = sample_product();
    p.attributes = {attribute("9"), attribute("100"), attribute("10")};
    // Emptied so that the variant's attribute 10 does not merge with the product's and blur the
    // order under test.
    p.variants[0].attributes.clear();
    const auto item = build_trendyol_product_items(p).at(0);
    std::vector<std::string> ids;
    for (const auto& a : item.attributes) ids.push_back(id_value_text(a.attribute_id));
    // Ids are compared as text, character by character: "10" is a prefix of "100", and both come
    // before "9" because '1' sorts before '9'.
    EXPECT_EQ(ids, (std::vector<std::string>{"10", "100", "9"}));
}

TEST(TrendyolItems, OneEntryPerAttributeWithItsValueIdsGathered) {
    MarketplaceProductPayload p = sample_product();
    // Two sources mapped to one multiple-value attribute, one of them twice to the same value;
    // a text stands only where no value id was mapped.
    p.attributes = {attribute("14", "82"), attribute("47", std::nullopt, "Lacivert"), attribute("14", "109"),
                    attribute("14", "82"), attribute("346", std::nullopt, "Yetişkin")};
    // Attribute 346 appears on both levels, as the text "Yetişkin" on the product and as value id
    // 4293 here. The id replaces the text, whereas attribute 47 has no id anywhere and keeps
    // "Lacivert".
    p.variants[0].attributes = {attribute("346", "4293"), attribute("338", "6981")};
    const Json item = build_trendyol_product_body(p)["items"][0];
    // Attribute 14 gathers 82 and 109 in the order they were met, and the second 82 is dropped.
    // Entries follow the textual order of their ids, which puts 338 and 346 before 47.
    EXPECT_EQ(item["attributes"], j(R"([{"attributeId":14,"attributeValueIds":[82,109]},
                                          {"attributeId":338,"attributeValueIds":[6981]},
                                          {"attributeId":346,"attributeValueIds":[4293]},
                                          {"attributeId":47,"attributeValue":"Lacivert"}])"));
}

// The approved content update names every attribute but the slicer and varianter ones,
// whose values Trendyol keeps fixed; a product without a description of its own sends none,
// in both updates.
TEST(TrendyolItems, UpdatesSendEveryAttributeAndNoBorrowedDescription) {
    MarketplaceProductPayload p = sample_product();
    MarketplaceAttributePayload color = attribute("47", "900");
    color.is_slicer = true;
    MarketplaceAttributePayload size = attribute("338", "6981");
    size.is_variant_attribute = true;
    // One fixed attribute sits on the product as slicer and the other on the variant as varianter,
    // so the filter has to work on the merged list and leave only 14.
    p.attributes = {attribute("14", "82"), color};
    p.variants[0].attributes = {size};
    const TrendyolProductItem item = build_trendyol_product_items(p).at(0);
    const Json content = Json::parse(write_trendyol_content_body(Json(9510902), item))["items"][0];
    EXPECT_EQ(content["attributes"], j(R"([{"attributeId":14,"attributeValueIds":[82]}])"));
    for (const char* fixed : {"barcode", "productMainId", "brandId", "categoryId", "deliveryOption"})
        EXPECT_FALSE(content.contains(fixed)) << fixed;
    // The publish body fills a blank description with the name. The update writers start from the
    // same item, so the item must let them tell a borrowed description from the product's own.
    EXPECT_FALSE(content.contains("description"));
    EXPECT_FALSE(Json::parse(write_trendyol_unapproved_body({item}))["items"][0].contains("description"));

    p.description = "Pamuklu elbise";
    const TrendyolProductItem described = build_trendyol_product_items(p).at(0);
    EXPECT_EQ(Json::parse(write_trendyol_content_body(Json(1), described))["items"][0]["description"],
              "Pamuklu elbise");
    EXPECT_EQ(Json::parse(write_trendyol_unapproved_body({described}))["items"][0]["description"],
              "Pamuklu elbise");
}

// The unapproved-products filter read by rule over the shapes it answers in: a flag, a
// status word or a reason rejects; a waiting word or no status waits; another status is
// unknown, never taken for a wait.
TEST(TrendyolPendingApproval, EveryShapeFallsIntoOneRule) {
    struct Case {
        const char* name;
        const char* listed;
        PendingApprovalState state;
        std::vector<std::string> reasons;
    };
    // The reasons follow rules of their own: a reason and its detail are joined as "Görsel:
    // Filigran var", repeated texts are kept once and blank ones dropped. Reasons reject even
    // without a flag or status, as the flat item shows, while an empty reason list does not. The
    // padded " 869 " still matches.
    const std::vector<Case> cases = {
        {"content with a rejected variant",
         R"([{"rejected":true,"rejectReasonDetails":[{"rejectReason":"Görsel","rejectReasonDetail":"Filigran var"}],
             "variants":[{"barcode":"869"}]}])",
         PendingApprovalState::rejected,
         {"Görsel: Filigran var"}},
        {"flat item, reasons as texts",
         R"([{"barcode":" 869 ","rejectReasonDetails":["Logo","Logo"," "]}])",
         PendingApprovalState::rejected,
         {"Logo"}},
        {"status word only",
         R"([{"status":"REJECTED","variants":[{"barcode":"869"}]}])",
         PendingApprovalState::rejected,
         {}},
        {"waiting word",
         R"([{"status":"PENDING_APPROVAL","rejected":false,"rejectReasonDetails":[],
             "variants":[{"barcode":"869"}]}])",
         PendingApprovalState::waiting,
         {}},
        {"no status", R"([{"approved":false,"barcode":"869"}])", PendingApprovalState::waiting, {}},
        {"unread status", R"([{"status":"BLACKLISTED","barcode":"869"}])", PendingApprovalState::unknown, {}},
        {"another barcode", R"([{"rejected":true,"barcode":"870"}])", PendingApprovalState::not_listed, {}},
        {"nothing listed", "[]", PendingApprovalState::not_listed, {}},
    };
    for (const Case& c : cases) {
        // The same barcode is looked up in each case, so a listed item with barcode 870 must give
        // not_listed although it is rejected.
        const PendingApproval read = read_pending_approval(j(c.listed), "869");
        EXPECT_EQ(read.state, c.state) << c.name;
        EXPECT_EQ(read.reasons, c.reasons) << c.name;
    }
}

TEST(PayloadRecords, InputRecordsWriteEveryKey) {
    // The empty document URL is written as an empty string instead of being left out.
    MarketplaceInvoiceLinkPayload invoice{7, 3, "M-1", "INV", ""};
    EXPECT_EQ(
        write_json(invoice),
        R"({"invoice_id":7,"order_id":3,"marketplace_order_id":"M-1","invoice_number":"INV","document_url":""})");
    // A default record shows the difference between kinds of emptiness: optional fields are
    // written as null, plain strings as "" and lists as [].
    MarketplaceProductPayload empty;
    EXPECT_EQ(
        write_json(empty),
        R"({"product_id":0,"name":"","description":null,"brand":null,"marketplace_brand_id":"",)"
        R"("category_path":null,"marketplace_category_id":"","default_cargo_company_id":null,)"
        R"("default_dimensional_weight":null,"default_vat_rate":null,"images":[],"attributes":[],"variants":[]})");
}

TEST(LocalSummaries, NumberTextsAndDashes) {
    EXPECT_EQ(plain_number_text(20.0), "20");
    EXPECT_EQ(plain_number_text(1199.9), "1199.9");
    EXPECT_EQ(plain_number_text(1.5), "1.5");
    // Large values are written with their full digits; an exponent form such as 1e+21 would be the
    // usual default for a double this size.
    EXPECT_EQ(plain_number_text(1e21), "1000000000000000000000");
    EXPECT_EQ(option_pair_text(std::string("Renk"), std::string("Siyah")), "Renk:Siyah");
    EXPECT_EQ(option_pair_text(std::nullopt, std::string("M")), "M");
    // The value decides: a name without a value is a dash, while a value without a name stands
    // alone.
    EXPECT_EQ(option_pair_text(std::string("Renk"), std::nullopt), "-");

    MarketplaceProductPayload p;
    p.name = "N";
    p.marketplace_category_id = "c";
    p.marketplace_brand_id = "b";
    p.default_vat_rate = 20.0;
    EXPECT_EQ(
        describe_product_payload(p),
        "name=N description=- brand=- category_path=- marketplace_category=c marketplace_brand=b "
        "image_count=0 "
        "cargo_company=- default_dimensional_weight=- default_vat_rate=20 attribute_count=0 variant_count=0 "
        "total_stock=0 first_variant=-");
    // Three option shapes are set to cover the joined text: a full pair gives Renk:Mavi, a value
    // alone gives M, and a name alone gives a dash, hence "Renk:Mavi/M/-".
    MarketplaceVariantPayload v;
    v.variant_id = 9;
    v.sku = "S";
    v.barcode = "B";
    v.option_1_name = "Renk";
    v.option_1_value = "Mavi";
    v.option_2_value = "M";
    v.option_3_name = "Boy";
    v.sale_price = 10;
    v.currency = "TRY";
    v.stock_quantity = 3;
    p.variants = {v, v};
    // Negative stock is added as it is, so the total is 3 - 5 = -2, while the first variant's own
    // line still shows 3.
    p.variants[1].stock_quantity = -5;
    EXPECT_TRUE(
        describe_product_payload(p).ends_with("variant_count=2 total_stock=-2 first_variant=#9 sku=S "
                                              "barcode=B options=Renk:Mavi/M/- price=10 TRY stock=3 "
                                              "attribute_count=0"));
    EXPECT_EQ(describe_invoice_link_payload({7, 3, "M", "I", ""}),
              "invoice_id=7 order_id=3 marketplace_order_id=M invoice_number=I document_url=");
}

TEST(LocalAnswers, TrendyolPreviewsDescribeTheirItems) {
    const MarketplaceAdapter& trendyol = adapter_for_code("trendyol");
    // With a default account the answers checked here are descriptions of the prepared payload.
    const Account none;
    MarketplaceProductPayload product = sample_product();
    product.variants[0].tax_rate = 20.0;
    const std::string message = trendyol.publish_products(none, product).message;
    // Ids are printed in their JSON form, so the category stays in quotes and the brand is a bare
    // 42. The attribute count is 2 because attribute 10 of the product and of the variant merge
    // into one entry beside attribute 9.
    EXPECT_TRUE(message.starts_with(
        "Trendyol gönderim payload'u hazırlandı: trendyol_item_count=1 first_item=barcode=869 "
        "stock_code=SKU-1 "
        "category_id=\"cat-7\" brand_id=42 image_count=1 vat_rate=20 dimensional_weight=1 attribute_count=2; "
        "name=Elbise "))
        << message;
    product.variants.clear();
    EXPECT_NE(trendyol.publish_products(none, product).message.find("trendyol_item_count=0 first_item=-; "),
              std::string::npos);

    MarketplacePriceStockPayload prices;
    prices.product_id = 4;
    // The variant with zero stock still makes an item: three items are counted, and the total is 3
    // + 0 + 5 = 8.
    for (const std::int64_t stock : {3, 0, 5}) prices.variants.push_back({1, "S", "B", 12.5, "TRY", stock});
    EXPECT_EQ(
        trendyol.update_price_stock(none, prices).message,
        "Trendyol fiyat/stok payload'u hazırlandı: trendyol_item_count=3 total_stock=8 first_item=barcode=B "
        "sale_price=12.5 list_price=12.5 stock=3; product_id=4 variant_count=3 total_stock=8 "
        "first_variant=#1 sku=S barcode=B price=12.5 TRY stock=3");
    // A price and stock item consists of just these four keys. The list price equals the sale
    // price, and the currency, though set on the variant, is not sent.
    EXPECT_TRUE(
        write_trendyol_items_body(build_trendyol_price_stock_items(prices))
            .starts_with(R"({"items":[{"barcode":"B","quantity":3,"salePrice":12.5,"listPrice":12.5},)"));
    EXPECT_EQ(trendyol.send_invoice_link(none, {7, 3, "M", "I", ""}).message,
              "Trendyol fatura link payload'u hazırlandı: invoice_id=7 order_id=3 marketplace_order_id=M "
              "invoice_number=I document_url=");
}

TEST(DemoOrders, PrefixByExactCode) {
    EXPECT_EQ(demo_marketplace_orders("trendyol").at(0).lines.at(0).marketplace_line_id, "TY-LOCAL-1001-1");
    EXPECT_EQ(demo_marketplace_orders("pazarama").at(0).order_number, "PZ-20260629-1001");
    // Codes are compared with their case, so "Trendyol" falls to the same generic order as a code
    // without demo data of its own.
    for (const char* code : {"opencart", "Trendyol"})
        EXPECT_EQ(demo_marketplace_orders(code).at(0).lines.at(0).barcode, "GEN000000000001");
}

TEST(HttpPieces, TruncationAndQueries) {
    // The limit is 500 bytes, and the three dots come on top of it.
    EXPECT_EQ(truncate_error_body(std::string(501, 'a')), std::string(500, 'a') + "...");
    EXPECT_EQ(truncate_error_body(std::string(498, 'a') + "ç"), std::string(498, 'a') + "ç");
    // "ç" takes two bytes in UTF-8. After 498 letters it ends exactly at 500 and is kept; after
    // 499 it would be split, so the cut moves back to 499 and the text stays valid UTF-8.
    EXPECT_EQ(truncate_error_body(std::string(499, 'a') + "ç"), std::string(499, 'a') + "...");
    EXPECT_EQ(truncate_error_body(std::string(499, 'a') + "çx"), std::string(499, 'a') + "...");
    EXPECT_EQ(append_query_pairs("/p", {{"page", 0}, {"size", 1000}}), "/p?page=0&size=1000");
    // A path that already has a query is continued with "&", not a second "?".
    EXPECT_EQ(append_query_pairs("/p?x=1", {{"page", 2}}), "/p?x=1&page=2");
    // A space becomes %20 rather than "+", and "/", "&" and "=" inside a value are encoded so that
    // they cannot end the value or start another pair.
    EXPECT_EQ(build_query_string("/p", {{"q", "a /ç&x=1"}}), "/p?q=a%20%2F%C3%A7%26x%3D1");
    EXPECT_EQ(build_query_string("/p", {}), "/p");
    EXPECT_EQ(status_text(429), "429 Too Many Requests");
    EXPECT_EQ(status_text(599), "599 <unknown status code>");
}

TEST(BatchStatus, Classification) {
    using C = BatchStatusClass;
    struct Case {
        const char* status;
        const char* message;
        C expected;
    };
    // A failure word in the message overrides a good status, and an empty status means pending.
    // Word matching has near misses to avoid: "Hatasız" means without error but begins like
    // "hatalı", and "BAŞARISIZ" means unsuccessful but shares its stem with "başarılı". Turkish
    // capitals such as "İ" must be handled as well.
    for (const Case& c :
         {Case{"COMPLETED", "", C::Success}, Case{"Done", "", C::Success}, Case{"SUCCESS", "", C::Success},
          Case{"PROCESSING", "", C::Pending}, Case{"IN_PROGRESS", "", C::Pending}, Case{"", "", C::Pending},
          Case{"FAILED", "", C::Failed}, Case{"REJECTED", "", C::Failed}, Case{"has_error", "", C::Failed},
          Case{"COMPLETED", "Barkod HATALI", C::Failed}, Case{"COMPLETED", "failureReason: x", C::Failed},
          Case{"done ", "", C::Success}, Case{"COMPLETED", "Hatasız işlendi", C::Success},
          Case{"İşlem başarılı", "", C::Success}, Case{"BAŞARISIZ", "", C::Failed}}) {
        EXPECT_EQ(classify_batch_status(c.status, c.message), c.expected) << c.status << "/" << c.message;
    }
}

TEST(BatchSummary, TopLevelItemAndItemLists) {
    // The single item has an error but no status, so there is nothing to count and the "Kalem
    // özeti" part is left out.
    EXPECT_EQ(summarize_batch_answer(
                  j(R"({"batchRequestId":"b1","status":"COMPLETED","items":[{"errors":["E1"]}]})")),
              "batchRequestId=b1; status=COMPLETED; Kalem sonucu: hata=E1");
    // The counts come first, then one part per item. The failed item shows three of its reasons:
    // from a, b, c, d, a only the first three distinct ones are joined.
    EXPECT_EQ(summarize_batch_answer(j(R"({"items":[
        {"status":"SUCCESS","barcode":"1"},{"status":"FAILED","barcode":"2","failureReasons":["a","b","c","d","a"]},
        {"status":"PENDING","stockCode":"S3"}]})")),
              "Kalem özeti: 1 başarılı, 1 hatalı, 1 bekliyor; Kalem sonucu: barkod=1, durum=SUCCESS; "
              "Kalem sonucu: barkod=2, durum=FAILED, hata=a | b | c; Kalem sonucu: sku=S3, durum=PENDING");
    // An empty reason list says nothing, so the summary has no value instead of an empty text,
    // just as for an empty answer.
    EXPECT_FALSE(summarize_batch_answer(j(R"({"items":[{"failureReasons":[]}]})")));
    EXPECT_FALSE(summarize_batch_answer(j("{}")));
    const std::string long_text(600, 'x');
    const std::string cut = std::string(500, 'x') + "...";
    // A single long text is cut with the same 500 and dots rule as an error body.
    EXPECT_EQ(summarize_batch_answer(Json{{"errors", Json::array({long_text})}}), cut);
}

TEST(BatchSummary, DistinctLinesAtMostEight) {
    Json items = Json::array();
    // The barcodes differ while the reason repeats, so the item lines cannot collapse into one
    // another as duplicates and their number shows the limit.
    for (int i = 0; i < 12; ++i)
        items.push_back({{"barcode", std::to_string(i)}, {"failureReasons", {"same"}}});
    const std::string summary = *summarize_batch_answer(Json{{"items", items}});
    // Four separators mean five lines, so of the twelve items only the first five are described.
    EXPECT_EQ(std::count(summary.begin(), summary.end(), ';'), 4);  // 5 items descended
}

TEST(BatchEvaluation, AllSuccessIsNeverFailedByTheSummaryWords) {
    // The generated summary says "0 hatalı", and "hatalı" is itself a failure word. The verdict
    // must therefore rest on the marketplace's own statuses and texts, never on a summary made
    // from them.
    const auto result = evaluate_batch_result(
        "trendyol", "b1",
        j(R"({"items":[{"status":"SUCCESS","barcode":"1"},{"status":"SUCCESS","barcode":"2"}]})"),
        std::nullopt, std::nullopt);
    EXPECT_EQ(result.status, "SUCCESS");
    EXPECT_NE(result.message.find("0 hatalı"), std::string::npos);
    EXPECT_TRUE(result.is_completed);
    EXPECT_TRUE(result.is_success);

    // An item whose own message holds a success text is no failure either.
    const auto with_message = evaluate_batch_result(
        "trendyol", "b1",
        j(R"({"status":"COMPLETED","items":[{"status":"SUCCESS","message":"Ürün oluşturuldu"}]})"),
        std::nullopt, std::nullopt);
    EXPECT_TRUE(with_message.is_success);
}

TEST(BatchEvaluation, MarketplaceFailureTextsFailTheBatch) {
    // The item has no status of its own; its reason alone is enough to fail a batch reported as
    // COMPLETED.
    const auto result = evaluate_batch_result(
        "trendyol", "b1",
        j(R"({"status":"COMPLETED","items":[{"barcode":"1","failureReasons":["Kategori hatalı"]}]})"),
        std::nullopt, std::nullopt);
    EXPECT_FALSE(result.is_success);
    EXPECT_TRUE(result.is_completed);
    // The dotted paths lead into nested objects, and the values found there are returned
    // unchanged. "DONE" alone would be a success, but the failure word in the message turns the
    // verdict.
    const auto by_path =
        evaluate_batch_result("x", "b", j(R"({"r":{"s":"DONE","m":"failureReason: fiyat"}})"),
                              std::string("r.s"), std::string("r.m"));
    EXPECT_EQ(by_path.status, "DONE");
    EXPECT_EQ(by_path.message, "failureReason: fiyat");
    EXPECT_FALSE(by_path.is_success);
}

// `count` items with barcodes 869-1…, all SUCCESS with no reasons but those in `failed`
// (1-based), which get `failed_item`'s members.
Json completed_batch(int count, const std::set<int>& failed, const Json& failed_item) {
    Json items = Json::array();
    for (int i = 1; i <= count; ++i) {
        Json item = {{"barcode", "869-" + std::to_string(i)},
                     {"status", "SUCCESS"},
                     {"failureReasons", Json::array()}};
        // The given members overwrite those of the same name and leave the rest, so an item given
        // only reasons keeps its SUCCESS status.
        if (failed.contains(i)) item.update(failed_item);
        items.push_back(item);
    }
    return {{"batchRequestId", "b1"}, {"status", "COMPLETED"}, {"items", items}};
}

TEST(BatchEvaluation, EveryItemDecidesAndFailedItemsAreNamed) {
    // The reasons here are in English and hold none of the Turkish failure words, so a verdict
    // that only searched for those words would miss them.
    const Json rejected = {{"status", "FAILED"}, {"failureReasons", {"Invalid category attribute"}}};
    const Json bare = {{"status", "FAILED"}};
    const Json reason_only = {{"failureReasons", {"Image could not be downloaded"}}};
    // The barcode lies two levels down, under requestItem and product, and must still be found to
    // name the item.
    Json trendyol_item = {{"requestItem", {{"product", {{"barcode", "TY-9"}}}}},
                          {"status", "FAILED"},
                          {"failureReasons", {"Brand not found"}}};
    std::set<int> all;
    for (int i = 1; i <= 25; ++i) all.insert(i);
    struct Case {
        const char* name;
        Json answer;
        bool success;
        std::string message_start;
    };
    // The positions are chosen around the limits of the texts: the 6th item is past the five that
    // the summary describes, and the 21st is past the twenty names the message lists. Both must
    // still fail the batch. With 25 failures the message names 20 and adds "ve 5 kalem daha". An
    // item without any identity is named by its 1-based place, so the second becomes "2. kalem".
    const std::vector<Case> cases = {
        {"all success", completed_batch(3, {}, {}), true, "batchRequestId=b1; status=COMPLETED"},
        {"failed with an English reason", completed_batch(3, {2}, rejected), false,
         "Hatalı kalemler (1): 869-2; batchRequestId=b1"},
        {"failed without a reason", completed_batch(3, {3}, bare), false, "Hatalı kalemler (1): 869-3; "},
        {"reasons on a success status", completed_batch(2, {1}, reason_only), false,
         "Hatalı kalemler (1): 869-1; "},
        {"the 6th item", completed_batch(6, {6}, rejected), false, "Hatalı kalemler (1): 869-6; "},
        {"the 21st item", completed_batch(25, {21}, bare), false, "Hatalı kalemler (1): 869-21; "},
        {"every item, named up to 20", completed_batch(25, all, bare), false,
         "Hatalı kalemler (25): 869-1, 869-2, 869-3, 869-4, 869-5, 869-6, 869-7, 869-8, 869-9, 869-10, "
         "869-11, 869-12, 869-13, 869-14, 869-15, 869-16, 869-17, 869-18, 869-19, 869-20 ve 5 kalem daha; "},
        {"Trendyol's request item",
         {{"status", "COMPLETED"}, {"items", {trendyol_item}}},
         false,
         "Hatalı kalemler (1): TY-9; "},
        {"no identity",
         {{"status", "COMPLETED"}, {"items", {{{"status", "SUCCESS"}}, {{"status", "REJECTED"}}}}},
         false,
         "Hatalı kalemler (1): 2. kalem; "},
    };
    for (const Case& c : cases) {
        const auto result = evaluate_batch_result("trendyol", "b1", c.answer, std::nullopt, std::nullopt);
        EXPECT_EQ(result.is_success, c.success) << c.name;
        EXPECT_TRUE(result.is_completed) << c.name;
        // The status stays the marketplace's own word even when items failed; only is_success
        // carries the verdict.
        EXPECT_EQ(result.status, "COMPLETED") << c.name;
        EXPECT_TRUE(result.message.starts_with(c.message_start)) << c.name << ": " << result.message;
        // The list of failed items must appear exactly when the batch is not a success, so a good
        // batch never carries an empty one.
        EXPECT_EQ(result.message.find("Hatalı kalemler") != std::string::npos, !c.success) << c.name;
    }
    // A batch still running stays pending, already naming what failed.
    const auto running = evaluate_batch_result(
        "trendyol", "b1", j(R"({"status":"IN_PROGRESS","items":[{"barcode":"1","status":"FAILED"}]})"), {},
        {});
    // A failed item does not end the batch: while the status is IN_PROGRESS the result stays
    // incomplete and can be asked for again.
    EXPECT_FALSE(running.is_completed);
    EXPECT_TRUE(running.message.starts_with("Hatalı kalemler (1): 1; "));
}

TEST(BatchEvaluation, EmptyFailureMembersAreNoFailureInEveryAdaptersShape) {
    // Failure members in their empty forms: an empty list and object, false, zero, null and a
    // blank text. The mere presence of such a key must not count as a failure.
    const std::string clean =
        R"("status":"SUCCESS","failureReasons":[],"error":false,"errors":0,"failures":[],"failureReason":null,)"
        R"("rejectReason":" ","rejectReasons":{})";
    struct Case {
        const char* shape;
        std::string answer;
        std::string message;
    };
    // The item list sits under a different key in each shape: items, data or results. The last two
    // have no batch status, so the outcome has to be worked out from the items.
    const std::vector<Case> cases = {
        {"Trendyol",
         R"({"batchRequestId":"b1","status":"COMPLETED","items":[{"requestItem":{"barcode":"1"},)" + clean +
             R"(},{"requestItem":{"barcode":"2"},)" + clean + "}]}",
         "batchRequestId=b1; status=COMPLETED; Kalem özeti: 2 başarılı, 0 hatalı, 0 bekliyor; Kalem sonucu: "
         "barkod=1, durum=SUCCESS; Kalem sonucu: barkod=2, durum=SUCCESS"},
        {"Pazarama", R"({"success":true,"error":false,"errors":0,"data":[{"barcode":"1",)" + clean + "}]}",
         "Kalem özeti: 1 başarılı, 0 hatalı, 0 bekliyor; Kalem sonucu: barkod=1, durum=SUCCESS"},
        {"generic", R"({"results":[{"sku":"S1",)" + clean + "}],\"error\":null}",
         "Kalem özeti: 1 başarılı, 0 hatalı, 0 bekliyor; Kalem sonucu: sku=S1, durum=SUCCESS"},
    };
    for (const Case& c : cases) {
        const auto result =
            evaluate_batch_result("m", "b1", Json::parse(c.answer), std::nullopt, std::nullopt);
        EXPECT_TRUE(result.is_success) << c.shape << ": " << result.message;
        EXPECT_EQ(result.message, c.message) << c.shape;
        // Evaluation and the bare summary must give the same text, so a successful evaluation adds
        // nothing of its own to the message.
        EXPECT_EQ(summarize_batch_answer(Json::parse(c.answer)), c.message) << c.shape;
    }
    // A true flag, a count of errors and a reason still fail an item.
    for (const char* failing :
         {R"("error":true)", R"("errors":2)", R"("failureReasons":["Stok kodu boş"])"}) {
        // The item's status remains SUCCESS in all three variants, so the single failing member
        // has to outweigh it.
        const auto result = evaluate_batch_result(
            "m", "b1",
            Json::parse(std::string(R"({"status":"COMPLETED","items":[{"barcode":"1","status":"SUCCESS",)") +
                        failing + "}]}"),
            std::nullopt, std::nullopt);
        EXPECT_FALSE(result.is_success) << failing;
        EXPECT_TRUE(result.message.starts_with("Hatalı kalemler (1): 1; ")) << result.message;
    }
}

TEST(BatchEvaluation, ItemsKeepTheirOutcomeByBarcodeOrStockCode) {
    // The four items carry their identity in four ways: a barcode under requestItem.product, a
    // barcode directly under requestItem, only a stock code, and nothing at all.
    const auto result = evaluate_batch_result("trendyol", "b1", j(R"({"status":"COMPLETED","items":[
            {"requestItem":{"product":{"barcode":"S-1"}},"status":"SUCCESS","failureReasons":[]},
            {"requestItem":{"barcode":"M-1"},"status":"FAILED","failureReasons":["Beden geçersiz","Renk yok"]},
            {"stockCode":"L-SKU","failureReasons":["Görsel indirilemedi"]},
            {"status":"FAILED"}]})"),
                                              std::nullopt, std::nullopt);
    // Flattened to barcode/sku/failed/reason so that one comparison covers the order and the
    // fields; a dash stands for a missing code.
    std::vector<std::string> items;
    for (const MarketplaceBatchItemResult& item : result.items)
        items.push_back(fmt::format("{}/{}/{}/{}", item.barcode.value_or("-"), item.sku.value_or("-"),
                                    item.failed, item.reason));
    // The fourth item has no code to match it to a variant, so it is left out of this list.
    // Several reasons are joined with " | ".
    EXPECT_EQ(items, (std::vector<std::string>{"S-1/-/false/", "M-1/-/true/Beden geçersiz | Renk yok",
                                               "-/L-SKU/true/Görsel indirilemedi"}));
    // The message still counts the item without a code, hence three failures here against two
    // failed entries in the list above.
    EXPECT_TRUE(result.message.starts_with("Hatalı kalemler (3): M-1, L-SKU, 4. kalem; ")) << result.message;
}

TEST(BatchSummary, DeeplyNestedFailureTextsAreWalkedWithoutRecursion) {
    // One text lies under 200000 nested lists. A walk that called itself for each level would need
    // that many stack frames and could overflow the stack.
    std::string nested =
        R"({"errors":)" + std::string(200000, '[') + R"("derin")" + std::string(200000, ']') + "}";
    EXPECT_EQ(summarize_batch_answer(Json::parse(nested)), "derin");
    // The verdict's walk is bounded too, and so is the reading of the body it came in.
    EXPECT_FALSE(evaluate_batch_result("m", "b", Json::parse(nested), std::nullopt, std::nullopt).is_success);
    // Here the nesting holds no text at all, only lists within lists, so there is nothing that
    // proves a success and the send must not be judged as one.
    const std::string lists = R"({"items":)" + std::string(200000, '[') + std::string(200000, ']') + "}";
    EXPECT_FALSE(judge_send_body("m", lists, "application/json").is_success);
    EXPECT_FALSE(judge_send_answer("m", Json::parse(lists)).is_completed);
}

TEST(BatchEvaluation, StatusFallbacks) {
    // An answer that reports nothing is neither completed nor successful, and the message quotes
    // its body so that the user sees what came back.
    const auto empty = evaluate_batch_result("trendyol", "b", j("{}"), std::nullopt, std::nullopt);
    EXPECT_EQ(empty.status, "unknown");
    EXPECT_EQ(empty.message, "Pazaryeri cevabı sonucu bildirmedi: “{}”");
    EXPECT_FALSE(empty.is_completed || empty.is_success);
    // Paths that lead nowhere are no error: the evaluation falls back to the items, where one
    // still in process keeps the batch PENDING although the other succeeded.
    const auto nested =
        evaluate_batch_result("t", "b", j(R"({"items":[{"status":"SUCCESS"},{"status":"PROCESSING"}]})"),
                              std::string("missing"), std::string("missing"));
    EXPECT_EQ(nested.status, "PENDING");
    EXPECT_TRUE(nested.message.starts_with("Kalem özeti: 1 başarılı, 0 hatalı, 1 bekliyor"));
    // A status found below the top level is given as its class, so REJECTED is reported as FAILED.
    EXPECT_EQ(evaluate_batch_result("t", "b", j(R"({"data":{"status":"REJECTED"}})"), {}, {}).status,
              "FAILED");
    // Without a message from the API the sentence stays as it is, with no empty label behind it.
    EXPECT_EQ(append_api_message("Tamam.", std::nullopt), "Tamam.");
    EXPECT_EQ(append_api_message("Tamam.", std::string("ok")), "Tamam. API mesajı: ok");
}

}  // namespace
}  // namespace velmora::marketplace
