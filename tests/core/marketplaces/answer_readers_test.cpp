// Answer readers: conversions, dotted paths, alias lists, category trees, brands, order
// lines, addresses, the order normaliser and the published-product reader.

#include "core/marketplaces/answer_readers.hpp"

#include <gtest/gtest.h>

#include "core/marketplaces/order_normalizer.hpp"
#include "core/marketplaces/published_product_reader.hpp"
#include "platform/error.hpp"
#include "support/error_of.hpp"

namespace velmora::marketplace {
namespace {

using velmora::testing::error_of;

// Malformed text throws here, so a typing error in a test's JSON does not pass for a reader's
// result.
Json j(const char* text) { return Json::parse(text); }

TEST(AnswerReaders, ValueConversions) {
    EXPECT_EQ(json_first_text(j(R"({"id":12345})"), {"id"}), "12345");
    EXPECT_EQ(json_first_text(j(R"({"id":-7})"), {"id"}), "-7");
    // The names are tried in order and an unusable value falls through to the next: 1.5 is no
    // whole number and "  " is blank. The text found keeps its spaces, hence " x " and not "x".
    EXPECT_EQ(json_first_text(j(R"({"id":1.5,"b":"  ","c":" x "})"), {"id", "b", "c"}), " x ");
    // This is 2^64 - 1, beyond the signed 64-bit range, and it gives no text rather than a wrapped
    // number.
    EXPECT_FALSE(json_first_text(j(R"({"id":18446744073709551615})"), {"id"}));

    // Integer texts may have a plus sign or spaces around them, but a decimal point rules them out
    // even when the fraction is zero, as a text or as a number.
    EXPECT_EQ(json_first_integer(j(R"({"a":"+3"})"), {"a"}), 3);
    EXPECT_EQ(json_first_integer(j(R"({"a":" 4 "})"), {"a"}), 4);
    for (const char* bad : {R"({"a":"3.0"})", R"({"a":3.0})", R"({"a":"-"})"})
        EXPECT_FALSE(json_first_integer(j(bad), {"a"})) << bad;

    // Words are read in any casing and with spaces around them. The number 1 is not taken for
    // true.
    EXPECT_EQ(json_first_boolean(j(R"({"a":"YES"})"), {"a"}), true);
    EXPECT_EQ(json_first_boolean(j(R"({"a":" false "})"), {"a"}), false);
    EXPECT_FALSE(json_first_boolean(j(R"({"a":1})"), {"a"}));

    EXPECT_EQ(json_first_decimal(j(R"({"a":" 1.5e2 "})"), {"a"}), 150.0);
    // A decimal comma, an infinity, an exponent without digits and a lone point are all refused
    // whole; "12,5" does not come out as 12.
    for (const char* bad : {R"({"a":"12,5"})", R"({"a":"inf"})", R"({"a":"1e"})", R"({"a":"."})"})
        EXPECT_FALSE(json_first_decimal(j(bad), {"a"})) << bad;
}

TEST(AnswerReaders, DottedPaths) {
    const Json answer = j(R"({"data":{"content":[1,2]},"list":[{"x":[3]}],"o":{}})");
    // Empty segments are skipped, so this path means data.content.
    EXPECT_EQ(json_array_at_single_path(answer, ".data..content.").size(), 2u);
    // An empty path stands for the answer itself, which must then be the list.
    EXPECT_EQ(json_array_at_single_path(j("[1]"), "").size(), 1u);
    // Segments name object keys and do not index lists, so "0" finds nothing under "list".
    EXPECT_EQ(error_of([&] { json_array_at_single_path(answer, "list.0.x"); }),
              "JSON array path bulunamadi: list.0.x");
    // Neither path exists, and the error names the first one tried.
    EXPECT_EQ(error_of([&] {
                  json_array_at_path(answer, {"orders", "content"});
              }),
              "JSON array path bulunamadi: orders");
    // The first path exists but holds an object. That is reported as not being a list, which
    // differs from not being found.
    EXPECT_EQ(error_of([&] {
                  json_array_at_path(answer, {"o", "content"});
              }),
              "JSON array path liste degil: o");
    EXPECT_EQ(json_array_at_path(answer, {"orders", "data.content"}).size(), 2u);
    EXPECT_EQ(error_of([&] { json_array_at_path(answer, {}); }), "JSON array path bulunamadi.");
    EXPECT_EQ(json_text_at_path(j(R"({"a":{"b":123}})"), "a.b"), "123");
    EXPECT_FALSE(json_text_at_path(j(R"({"a":{"b":"  "}})"), "a.b"));
}

TEST(AnswerReaders, CategoryTreesFlattenInPreOrder) {
    const Json answer = j(R"({"categories":[
        {"id":1,"name":"Giyim","subCategories":[
            {"id":2,"name":"Kadın","children":[{"id":9,"name":"x"}],"subCategories":null},
            {"categoryId":"3","categoryName":"Erkek","isLeaf":"yes","children":[]}]},
        {"id":4,"name":"Ev","fullPath":"Ev ve Yaşam","subCategories":[{"id":5,"name":"Mutfak"}]}]})");
    // Five records come from six nodes, in the order 1, 2, 3, 4, 5. Node 9 is missing because the
    // null subCategories of its parent hides the children list.
    const auto categories = parse_categories_at_path(answer, "categories");
    ASSERT_EQ(categories.size(), 5u);
    EXPECT_EQ(categories[0].full_path, "Giyim");
    EXPECT_FALSE(categories[0].is_leaf);
    // A null subCategories decides: no children, and the children array is not read.
    EXPECT_EQ(categories[1].full_path, "Giyim > Kadın");
    EXPECT_EQ(categories[1].parent_category_id, "1");
    EXPECT_TRUE(categories[1].is_leaf);
    EXPECT_EQ(categories[2].marketplace_category_id, "3");
    EXPECT_TRUE(categories[2].is_leaf);
    // The parent's given fullPath is what the child's path builds on, so it starts with "Ev ve
    // Yaşam" and not with the name "Ev".
    EXPECT_EQ(categories[4].full_path, "Ev ve Yaşam > Mutfak");
    EXPECT_EQ(error_of([] { parse_categories_at_path(j(R"({"c":[{"name":"x"}]})"), "c"); }),
              R"(Zorunlu alan bulunamadi: ["id", "categoryId", "category_id"])");
}

// Builds a chain of 20000 nested categories. A walk that called itself for each level would need
// as many stack frames, so parse_category_tree must keep its pending nodes elsewhere.
TEST(AnswerReaders, DeepCategoryTreesDoNotExhaustTheStack) {
    Json root = {{"id", 0}, {"name", "n"}};
    Json* node = &root;
    for (int i = 1; i < 20000; ++i) {
        (*node)["children"] = Json::array({Json{{"id", i}, {"name", "n"}}});
        // The pointer stays valid because a node's children list is not changed again once the
        // child is in it.
        node = &(*node)["children"][0];
    }
    std::vector<MarketplaceCatalogCategory> out;
    parse_category_tree(root, std::nullopt, std::nullopt, out);
    ASSERT_EQ(out.size(), 20000u);
    EXPECT_TRUE(out.back().is_leaf);
    // Ids run from 0 to 19999 down the chain, so the deepest node has 19998 as its parent.
    EXPECT_EQ(out.back().parent_category_id, "19998");
}

TEST(AnswerReaders, BrandsNeedIdAndName) {
    EXPECT_EQ(parse_marketplace_brand(j(R"({"brandId":7,"brandName":"Nike"})")).marketplace_brand_id, "7");
    // One brand without a name fails the whole list; the good one before it is not returned.
    EXPECT_EQ(error_of([] { parse_marketplace_brands(j(R"([{"id":1,"name":"a"},{"id":2}])")); }),
              R"(Zorunlu alan bulunamadi: ["name", "brandName", "brand_name"])");
}

TEST(AnswerReaders, OrderLines) {
    // A quantity of 0 stays 0 (the invoice leaves such a line out); its total is kept as given.
    auto line = parse_marketplace_order_line(j(R"({"productName":"A","quantity":0,"lineTotal":"90"})"));
    EXPECT_EQ(line.quantity, 0);
    EXPECT_EQ(line.line_total, 90.0);
    // A missing quantity counts as 1, unlike the stated 0 above.
    EXPECT_EQ(parse_marketplace_order_line(j(R"({"productName":"A","lineTotal":"90"})")).quantity, 1);
    line = parse_marketplace_order_line(
        j(R"({"name":"B","qty":3,"totalPrice":30,"vatRate":"20","stockCode":"S"})"));
    // Without a unit price it is derived from the total: 30 / 3 = 10.
    EXPECT_EQ(line.unit_price, 10.0);
    EXPECT_EQ(line.tax_rate, 20.0);
    EXPECT_EQ(line.sku, "S");
    // The VAT amount stays 0 although a rate of 20 is known; the line reader does not work it out.
    EXPECT_EQ(line.tax_amount, 0.0);
    line = parse_marketplace_order_line(j(R"({"title":"C","quantity":2,"price":5})"));
    // Without a total it is derived the other way round: 2 x 5 = 10.
    EXPECT_EQ(line.line_total, 10.0);
    EXPECT_EQ(
        error_of([] { parse_marketplace_order_line(j(R"({"productName":"A","price":""})")); }),
        R"(Zorunlu sayısal alan bulunamadi: ["unitPrice", "unit_price", "price", "salePrice", "sale_price", "amount", "productPrice", "lineUnitPrice", "lineGrossAmount"])");
    EXPECT_EQ(error_of([] { parse_marketplace_order_line(j(R"({"price":1})")); }),
              R"(Zorunlu alan bulunamadi: ["productName", "product_name", "name", "title"])");
}

TEST(AnswerReaders, Addresses) {
    const Json order = j(R"({"a":{"zip":"1"},"b":{"fullName":"Ayşe","city":"İzmir"},"c":"  Text  "})");
    // "a" has no part that makes up an address, so the next name is tried instead of returning an
    // empty text.
    EXPECT_EQ(parse_marketplace_address(order, {"a", "b"}), "Ayşe, İzmir");
    EXPECT_EQ(parse_marketplace_address(order, {"missing", "c"}), "Text");
    EXPECT_FALSE(parse_marketplace_address(order, {"a"}));
}

TEST(OrderNormalizer, TotalsIdsAndLinePaths) {
    // Several fallbacks meet here: "total" wins over "totalPrice", two blank statuses give
    // "created", a missing currency gives TRY, and the lines are found under "orderLines" although
    // the path given is "items".
    auto order = normalize_marketplace_order(
        j(R"({"id":991,"totalPrice":5,"total":7,"status":"  ","orderStatus":"","orderLines":[{"name":"x","price":2}]})"),
        "items");
    EXPECT_EQ(order.marketplace_order_id, "991");
    EXPECT_EQ(order.gross_total, 7.0);
    EXPECT_EQ(order.status, "created");
    EXPECT_EQ(order.currency, "TRY");
    ASSERT_EQ(order.lines.size(), 1u);

    order = normalize_marketplace_order(
        j(R"({"orderId":"A","grossTotal":null,"items":[{"name":"a","lineTotal":3},{"name":"b","lineTotal":4}],"orderDate":1719662400000})"),
        "items");
    // A null total counts as absent, so it is the sum of the lines: 3 + 4 = 7.
    EXPECT_EQ(order.gross_total, 7.0);
    // The date comes as milliseconds since 1970: 1719662400000 / 86400000 is 19903.5 days, hence
    // noon UTC.
    EXPECT_EQ(order.ordered_at, "2024-06-29T12:00:00+00:00");
    // A total that is there but that no rule reads is not understood: the order is not read.
    EXPECT_EQ(error_of([] {
                  normalize_marketplace_order(
                      j(R"({"id":"A","grossTotal":"x","items":[{"name":"a","price":1}]})"), "items");
              }),
              R"(Sipariş brüt tutarı okunamadı: "x")");

    EXPECT_EQ(error_of([] { normalize_marketplace_order(j(R"({"id":1,"items":{}})"), "items"); }),
              "JSON array path liste degil: items");
    // A fractional number is no id, so the order is treated as having none.
    EXPECT_EQ(error_of([] { normalize_marketplace_order(j(R"({"id":1.5,"items":[]})"), "items"); }),
              R"(Zorunlu alan bulunamadi: ["id", "orderId", "order_id", "shipmentPackageId"])");
}

TEST(PublishedProducts, OneRecordPerVariantWithImagesOptionsAndStatus) {
    const Json page = j(R"({"content":[
        {"id":"p1","title":"Elbise","brand":{"name":"Mavi"},"images":["/a.jpg","https://x/b.jpg","ftp://c","/a.jpg"],
         "attributes":[{"attributeName":"Renk","attributeValue":"Mavi"}],"color":"Mavi","size":"M",
         "option1Name":"Kalıp","option1Value":"Dar","option2Name":"Boy","option2Value":"Uzun",
         "variants":[{"variantId":11,"onSale":false,"archived":"true","stock":{"quantity":"4"}},{"id":12,"salePrice":"9.5"}]},
        {"id":"p2","variants":[],"quantity":-2,"status":"x"}]})");
    const auto records = published_products_array(page);
    // Two variants of p1 give two records, and p2 with its empty variants list still gives one.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].variant_id, "11");
    // The variant is both off sale and archived; being off sale decides the status.
    EXPECT_EQ(records[0].status, "notOnSale");
    EXPECT_EQ(records[0].stock_quantity, 4);
    EXPECT_EQ(records[0].brand, "Mavi");
    // Four images become two: the relative path gets the image host in front, the ftp address is
    // dropped and so is the repeated path.
    EXPECT_EQ(
        records[0].image_urls,
        (std::vector<std::string>{std::string(kMarketplaceImageCdnBase) + "/a.jpg", "https://x/b.jpg"}));
    // The colour repeats the Renk attribute and is not added twice, and the size is listed as
    // Beden. The list ends at three pairs, so the second option, Boy, is left out.
    EXPECT_EQ(records[0].option_pairs,
              (std::vector<OptionPair>{{"Renk", "Mavi"}, {"Beden", "M"}, {"Kalıp", "Dar"}}));
    EXPECT_EQ(records[1].sale_price, 9.5);
    // A variant without its own title takes that of its product.
    EXPECT_EQ(records[1].title, records[0].title);
    // Without variants, the product's id serves as the variant id.
    EXPECT_EQ(records[2].variant_id, "p2");
    // A negative quantity is raised to 0.
    EXPECT_EQ(records[2].stock_quantity, 0);
    EXPECT_EQ(records[2].title, "Yayındaki Trendyol ürünü");
    EXPECT_EQ(records[2].currency, "TRY");
}

}  // namespace
}  // namespace velmora::marketplace
