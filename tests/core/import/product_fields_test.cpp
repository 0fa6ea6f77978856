// Mapped product rows, product identity from fixed tags and item outcomes.

#include "core/import/product_fields.hpp"

#include <gtest/gtest.h>

#include "core/import/variant_preview.hpp"
#include "support/extraction_fixture.hpp"

namespace velmora::import {
namespace {

using testing::read_node;
using testing::rule;

TEST(ApplyFieldMappings, ValuesDefaultsAndAbsentFields) {
    // The elements cover the ways a value can be missing or need trimming: name has spaces and a
    // line break around it, sp holds only a space, and Price differs from the mapped path by its
    // capital letter.
    const auto node = read_node(
        "<a><p><name>  Elbise\n</name><blank>  x </blank><sp> </sp><Price>10</Price></p></a>", "/a/p");
    const std::vector<FieldMappingRule> mappings{
        rule("", "stock_quantity", " 0 "),
        rule(" /a/p/name ", "name"),
        rule("/a/p/missing", "brand", "  "),
        rule("/a/p/missing", "description"),
        rule("/a/p/sp", "currency", "X"),
        rule("/a/p/price", "sale_price"),  // paths are exact: the element is Price
        rule("/a/p/blank", "origin_country"),
        rule("/a/p/name", "origin_country"),  // a later mapping of a target replaces it
    };
    // Comparing the whole row also proves which keys are absent. A missing element gives no key
    // when it has no default or a blank one, so brand and description do not appear as empty
    // texts. An element that holds only spaces counts as missing, so currency takes its default
    // "X".
    const MappedRow row = apply_field_mappings(node, mappings);
    EXPECT_EQ(
        row,
        (MappedRow{
            {"stock_quantity", "0"}, {"name", "Elbise"}, {"currency", "X"}, {"origin_country", "Elbise"}}));
    EXPECT_EQ(row_value(row, "brand"), std::nullopt);
}

// The text of the element that carries the value, never a sibling's: an empty Materyal
// element takes nothing from the nameless one after it.
TEST(ApplyFieldMappings, AnAttributeValuePathReadsTheTextOfThatElement) {
    // The attribute value is trimmed before it is compared, so " Beden " matches "Beden". Renk
    // occurs twice, and the later empty element does not wipe out the "Haki" of the first.
    const auto node = read_node(
        "<a><p><attribute name=\"Renk\">Haki</attribute><attribute name=\" Beden \">M</attribute>"
        "<attribute name=\"Materyal\"></attribute><attribute>unnamed</attribute><attribute "
        "name=\"Renk\"/><attribute name=\"Desen\"> </attribute>"
        "<attribute name='Yaka&apos;sı'>V</attribute></p></a>",
        "/a/p");
    // Three of these rules give no key: Materyal has an empty text and no default, no element has
    // an attribute named kind, and the path with the unclosed bracket is not an attribute path.
    // Desen holds only a space, so its default is used.
    const std::vector<FieldMappingRule> mappings{
        rule("/a/p/attribute[@name='Renk']", "option_1_value"),
        rule("/a/p/attribute[@name=\"Beden\"]", "option_2_value"),
        rule("/a/p/attribute[@name='Desen']", "option_3_value", "Düz"),
        rule("/a/p/attribute[@name='Materyal']", "description"),
        rule("/a/p/attribute[@kind='Renk']", "brand"),
        rule("/a/p/attribute[@name='Renk'", "name"),
    };
    EXPECT_EQ(apply_field_mappings(node, mappings),
              (MappedRow{{"option_1_value", "Haki"}, {"option_2_value", "M"}, {"option_3_value", "Düz"}}));
    // Either quote sign may enclose the value, so a value with an apostrophe can be written
    // between double quotes. The parts come back without the at sign, the quotes and the brackets.
    const auto parsed = parse_attribute_value_path("/a/p/attribute[@name=\"Yaka'sı\"]");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->element, "/a/p/attribute");
    EXPECT_EQ(parsed->attribute, "name");
    EXPECT_EQ(parsed->value, "Yaka'sı");
    // Refused in turn: an empty attribute name, no element before the bracket, a value without
    // quotes and a missing closing bracket.
    for (const std::string_view bad : {"/a/p/x[@='v']", "[@n='v']", "/a/p/x[@n=v]", "/a/p/x[@n='v'"})
        EXPECT_FALSE(parse_attribute_value_path(bad)) << bad;
}

TEST(ApplyFieldMappings, ImageListsKeepEveryImageOnce) {
    const auto node = read_node(
        "<a><p><img>a.jpg|b.jpg</img><img> b.jpg, c.jpg "
        ";</img><many>1;2;3|4,5;6;7;1</many><comma>,</comma></p></a>",
        "/a/p");
    // The two img elements are split at the bar, the comma and the semicolon and each piece is
    // trimmed, giving a, b, b, c and an empty piece. The empty one and the second b are dropped,
    // so three images take the keys image_url to image_url_3. The default is not added, because
    // images were found.
    EXPECT_EQ(apply_field_mappings(node, std::vector{rule("/a/p/img", "image_url", "d.jpg")}),
              (MappedRow{{"image_url", "a.jpg"}, {"image_url_2", "b.jpg"}, {"image_url_3", "c.jpg"}}));
    // Eight pieces give seven images, since the last "1" repeats the first. The keys run on past
    // image_url_5, so the limit of the target names is no limit for a row.
    EXPECT_EQ(apply_field_mappings(node, std::vector{rule("/a/p/many", "image_url")}),
              (MappedRow{{"image_url", "1"},
                         {"image_url_2", "2"},
                         {"image_url_3", "3"},
                         {"image_url_4", "4"},
                         {"image_url_5", "5"},
                         {"image_url_6", "6"},
                         {"image_url_7", "7"}}));
    // Separators only: no piece, so the text itself is the value.
    EXPECT_EQ(apply_field_mappings(node, std::vector{rule("/a/p/comma", "image_url")}),
              (MappedRow{{"image_url", ","}}));
    // No element matches the path, so the default becomes the one image.
    EXPECT_EQ(apply_field_mappings(node, std::vector{rule("/a/p/none", "image_url", "d.jpg")}),
              (MappedRow{{"image_url", "d.jpg"}}));
    // A numbered image follows the images before it, and repeats none of them.
    EXPECT_EQ(apply_field_mappings(
                  node, std::vector{rule("/a/p/img", "image_url"), rule("/a/p/comma", "image_url_2")}),
              (MappedRow{{"image_url", "a.jpg"},
                         {"image_url_2", "b.jpg"},
                         {"image_url_3", "c.jpg"},
                         {"image_url_4", ","}}));
}

// The same code is written to both external_product_code and group_code. Tags inside variant lists
// are left out because they identify a variant, not the product.
TEST(ExtractXmlProduct, CodeFromFixedTagsOutsideVariantLists) {
    struct Case {
        std::string xml;
        std::optional<std::string> code;
    };
    // The cases show that spaces around a code are trimmed, that a blank tag does not stop the
    // search for the next one, and that a code below variants or Options is not taken. With
    // urun_karti_id and productCode both filled, the former is used.
    const Case cases[] = {
        {"<a><p><productID> P-1 </productID></p></a>", "P-1"},
        {"<a><p><variants><variant><productId>V</productId></variant></variants></p></a>", std::nullopt},
        {"<a><p><urunKartiID>  </urunKartiID><productCode>K1</productCode></p></a>", "K1"},
        {"<a><p><Options><x><product_id>O</product_id></x></Options><Product_Code>C</Product_Code></p></a>",
         "C"},
        {"<a><p><urun_karti_id>U</urun_karti_id><productCode>K</productCode></p></a>", "U"},
        {"<a><p><name>x</name></p></a>", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        MappedRow row;
        extract_xml_product(row, read_node(c.xml, "/a/p"), "/a/p");
        EXPECT_EQ(row_value(row, "external_product_code"), c.code);
        EXPECT_EQ(row_value(row, "group_code"), c.code);
    }
}

TEST(ExtractXmlProduct, MappedValuesComeFirst) {
    const auto node = read_node("<a><p><productId>TAG</productId></p></a>", "/a/p");
    // A mapped value that is not blank is left exactly as it stands. The spaces of " M " stay, so
    // trimming is not the task of this step.
    MappedRow mapped{{"external_product_code", " M "}, {"group_code", "G"}};
    extract_xml_product(mapped, node, "/a/p");
    EXPECT_EQ(mapped.at("external_product_code"), " M ");
    EXPECT_EQ(mapped.at("group_code"), "G");

    // A mapped code of spaces alone counts as missing, so the tag replaces it and also fills
    // group_code.
    MappedRow blank{{"external_product_code", "  "}};
    extract_xml_product(blank, node, "/a/p");
    EXPECT_EQ(blank.at("external_product_code"), "TAG");
    EXPECT_EQ(blank.at("group_code"), "TAG");

    // With no tag to take its place the blank value stays, and no group_code is derived from it.
    MappedRow blank_no_tag{{"external_product_code", "  "}};
    extract_xml_product(blank_no_tag, read_node("<a><p><x>1</x></p></a>", "/a/p"), "/a/p");
    EXPECT_EQ(blank_no_tag, (MappedRow{{"external_product_code", "  "}}));
}

// Product elements named like a container (RSS item, Items/Item) keep their own fields;
// containers below them are still skipped.
TEST(ExtractXmlProduct, ProductPathNamedLikeAContainer) {
    // The inner item holds the code IN inside an items container, the outer one holds R1.
    // Container names are therefore judged below the product path; judged on the whole path, the
    // product's own "item" would hide R1 as well.
    const auto rss = read_node(
        "<rss><channel><item><items><item><productId>IN</productId></item></items><productId>R1</productId>"
        "</item></channel></rss>",
        "/rss/channel/item");
    MappedRow row;
    extract_xml_product(row, rss, "/rss/channel/item");
    EXPECT_EQ(row_value(row, "external_product_code"), "R1");

    const auto items = read_node("<Items><Item><ProductCode>I-9</ProductCode></Item></Items>", "/Items/Item");
    MappedRow items_row;
    extract_xml_product(items_row, items, "/Items/Item");
    EXPECT_EQ(row_value(items_row, "external_product_code"), "I-9");
    // The plain search is not told the product path, so Items and Item count as containers and the
    // code is not found. This is the difference that makes extract_xml_product take the path as
    // its last argument.
    EXPECT_EQ(find_value_outside_containers(items, "/productcode", kProductFieldContainers), std::nullopt);
}

TEST(ApplyFieldMappings, GooglePrefixedFields) {
    const auto node = read_node(
        "<rss xmlns:g=\"http://base.google.com/ns/1.0\"><channel><item><g:id>A1</g:id><title>Gömlek</title>"
        "<g:price currency=\"TRY\">199.90 TRY</g:price><g:image_link>m.jpg</g:image_link>"
        "<g:additional_image_link>x.jpg</g:additional_image_link><g:additional_image_link>y.jpg"
        "</g:additional_image_link></item></channel></rss>",
        "/rss/channel/item");
    // Source paths keep the prefix as the feed writes it, and an attribute is reached by "/@"
    // after the path of its element.
    const std::vector<FieldMappingRule> mappings{
        rule("/rss/channel/item/g:id", "external_product_code"),
        rule("/rss/channel/item/title", "name"),
        rule("/rss/channel/item/g:price", "sale_price"),
        rule("/rss/channel/item/g:price/@currency", "currency"),
        rule("/rss/channel/item/g:image_link", "image_url"),
        rule("/rss/channel/item/g:additional_image_link", "image_url_2")};
    // No mapping names group_code. It appears in the expected row because extract_xml_product
    // copies the mapped external_product_code into it.
    MappedRow row = apply_field_mappings(node, mappings);
    extract_xml_product(row, node, "/rss/channel/item");
    EXPECT_EQ(row, (MappedRow{{"external_product_code", "A1"},
                              {"group_code", "A1"},
                              {"name", "Gömlek"},
                              {"sale_price", "199.90 TRY"},
                              {"currency", "TRY"},
                              {"image_url", "m.jpg"},
                              {"image_url_2", "x.jpg"},
                              {"image_url_3", "y.jpg"}}));
    // The row keeps the price text with its currency, "199.90 TRY"; the number is taken from it
    // only when it is parsed.
    EXPECT_DOUBLE_EQ(*parse_xml_price(row_text(row, "sale_price")), 199.9);
}

TEST(ApplyFieldMappings, TenAdditionalImagesFollowTheMainOneWithoutEnd) {
    std::string xml = "<rss><channel><item><g:image_link>m.jpg</g:image_link>";
    for (int i = 1; i <= 10; ++i)
        xml += "<g:additional_image_link>" + std::to_string(i) + ".jpg</g:additional_image_link>";
    // The main image again among the additional ones is kept once, at its first place.
    xml += "<g:additional_image_link>m.jpg</g:additional_image_link></item></channel></rss>";
    const auto node = read_node(xml, "/rss/channel/item");
    const MappedRow row = apply_field_mappings(
        node, std::vector{rule("/rss/channel/item/g:image_link", "image_url"),
                          rule("/rss/channel/item/g:additional_image_link", "image_url_2")});
    // The main image stands first, followed by the ten additional ones in feed order. That makes
    // eleven, as the repeated m.jpg adds none.
    std::vector<std::string> expected{"m.jpg"};
    for (int i = 1; i <= 10; ++i) expected.push_back(std::to_string(i) + ".jpg");
    EXPECT_EQ(product_image_urls(row), expected);
    // The main image takes the key without a number, so additional image i lands at number i + 1:
    // 10.jpg is found at image_url_11.
    EXPECT_EQ(row_value(row, "image_url_11"), "10.jpg");
    EXPECT_EQ(row.size(), 11u);

    // Mapped again over a row of more images, the feed's list replaces the row's whole.
    MappedRow over{{"image_url", "a.jpg"}, {"image_url_12", "old.jpg"}, {"name", "Gömlek"}};
    // The new list has one image, yet the old image_url_12 must go too, or the row would mix
    // images of two sources. Keys that are not images, such as name, are left alone when no rule
    // targets them.
    apply_field_mappings_over(over, node, std::vector{rule("/rss/channel/item/g:image_link", "image_url")});
    EXPECT_EQ(over, (MappedRow{{"image_url", "m.jpg"}, {"name", "Gömlek"}}));
}

// Forty texts are enough to go beyond a handful, so the result must not depend on how many are
// already held. The second round adds the same texts again, and each must be refused without
// disturbing the order.
TEST(DistinctTexts, KeepEachOnceInFirstSeenOrderPastTheFirstFew) {
    std::vector<std::string> texts;
    // The list is filled completely before a view of it is taken. Growing the vector later could
    // move the strings and leave the views in expected pointing at nothing.
    for (int i = 0; i < 40; ++i) texts.push_back(std::to_string(i));
    DistinctTexts distinct;
    std::vector<std::string_view> expected;
    for (int round = 0; round < 2; ++round) {
        for (const std::string& text : texts) {
            EXPECT_EQ(distinct.add(text), round == 0) << text;
            if (round == 0) expected.push_back(text);
        }
    }
    EXPECT_EQ(distinct.take(), expected);
}

TEST(ImageRowKeys, NameEveryPlaceAndNothingElse) {
    // Index and key must lead back to each other. The index counts from zero while the key's
    // number counts from one, and the first key has no number: 0 is image_url, 1 is image_url_2
    // and 11 is image_url_12.
    for (std::size_t i : {0u, 1u, 4u, 5u, 11u, 99u}) EXPECT_EQ(image_row_index(image_row_key(i)), i);
    EXPECT_EQ(image_row_key(0), "image_url");
    EXPECT_EQ(image_row_key(11), "image_url_12");
    // Numbers 0 and 1 and a leading zero are refused so that one place has one spelling. The long
    // number would not fit an index and must be rejected, not cut down to a wrong place.
    for (const std::string_view other :
         {"image_url_1", "image_url_0", "image_url_02", "image_url_", "image_url_x", "image_urls",
          "variant_image_url", "image_url_2a", "image_url_99999999999999999999999"})
        EXPECT_FALSE(image_row_index(other)) << other;
}

TEST(RowIdentityFields, TrimmedIdentity) {
    // The row has a blank name and no group_code. Both come out as absent, and unlike
    // extract_xml_product this step does not fill group_code from the product code.
    const MappedRow row{
        {"name", "   "}, {"external_product_code", " P "}, {"external_variant_code", "V"}, {"sku", "S"}};
    // Status and message are passed through as given, and the outcome stays unset here.
    const auto outcome = row_identity_fields("pending", row, std::string("not"));
    EXPECT_EQ(outcome.status, "pending");
    EXPECT_EQ(outcome.outcome, std::nullopt);
    EXPECT_EQ(outcome.product_name, std::nullopt);
    EXPECT_EQ(outcome.external_product_code, "P");
    EXPECT_EQ(outcome.external_variant_code, "V");
    EXPECT_EQ(outcome.group_code, std::nullopt);
    EXPECT_EQ(outcome.message, "not");
}

}  // namespace
}  // namespace velmora::import
