// Variant rows of nested variant elements: options, fixed-name tags, codes and merging.

#include "core/import/variant_extraction.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/import/product_fields.hpp"
#include "support/extraction_fixture.hpp"

namespace velmora::import {
namespace {

using testing::read_node;
using testing::rule;

const std::string kProduct = "/a/p";
// This must agree with the elements that variants_of wraps around its argument, and the mapping
// rules in the tests below spell out the same path.
const std::string kVariant = "/a/p/vs/v";

// The variant rows of a product whose variant elements are `variants` (inner XML of <vs>).
std::vector<MappedRow> variants_of(const std::string& variants, const MappedRow& product_row = {},
                                   const std::vector<FieldMappingRule>& mappings = {}) {
    // The node is read with the variant path set, so its variants are already separated when
    // extract_xml_variants gets it. The product row supplies what a variant does not state itself.
    const auto node = read_node("<a><p><vs>" + variants + "</vs></p></a>", kProduct, kVariant);
    return extract_xml_variants(product_row, node, mappings);
}

// Narrows a row to its option keys, so a test of options is not disturbed by the sku or by fields
// taken over from the product.
MappedRow options_of(const MappedRow& row) {
    MappedRow options;
    for (const auto& [key, value] : row) {
        if (key.starts_with("option_")) options.emplace(key, value);
    }
    return options;
}

TEST(ExtractXmlVariants, NoVariantElementsGiveNoRows) {
    const auto node = read_node("<a><p><sku>S</sku></p></a>", kProduct, kVariant);
    // The product's own row is not turned into a variant, even though it has a sku.
    EXPECT_TRUE(extract_xml_variants(MappedRow{{"sku", "S"}}, node, {}).empty());
}

TEST(ExtractXmlVariants, OptionLayouts) {
    // These options are the product's own and show which of two things happened. A variant with
    // recognised options loses all of them, including the value in slot 3 that nothing overwrites;
    // a variant without any keeps them unchanged.
    const MappedRow product{{"option_1_name", "Eski"}, {"option_1_value", "E"}, {"option_3_value", "Z"}};
    struct Case {
        std::string variant;
        MappedRow options;
    };
    // Slots are filled without gaps, whatever numbers the tags carry: name2 alone lands in option
    // 1, and the pairs 1 and 3 become options 1 and 2. Values are trimmed. A single optionName
    // pair displaces the named spec elements, and named elements of which none has a text give no
    // options at all, so the product's stay.
    const Case cases[] = {
        // Unnumbered-looking tags are not numbered options: the product row's stay.
        {"<Size1Name>Beden</Size1Name><Size1Value>M</Size1Value>", options_of(product)},
        {"<name1>Beden</name1><value1> M </value1>", {{"option_1_name", "Beden"}, {"option_1_value", "M"}}},
        {"<name2>Renk</name2><value2>Mavi</value2>", {{"option_1_name", "Renk"}, {"option_1_value", "Mavi"}}},
        {"<variant1Name>Renk</variant1Name><variant1Value>Mor</variant1Value><Secenek3Adi>Boy</Secenek3Adi>"
         "<secenek3deger>L</secenek3deger>",
         {{"option_1_name", "Renk"},
          {"option_1_value", "Mor"},
          {"option_2_name", "Boy"},
          {"option_2_value", "L"}}},
        {"<spec name=\"Renk\">Kırmızı</spec><spec name=\"Beden\">M</spec>",
         {{"option_1_name", "Renk"},
          {"option_1_value", "Kırmızı"},
          {"option_2_name", "Beden"},
          {"option_2_value", "M"}}},
        {"<spec name=\"Renk\">Kırmızı</spec><spec name=\"Beden\">M</spec><optionName>Materyal</optionName>"
         "<optionValue>Pamuk</optionValue>",
         {{"option_1_name", "Materyal"}, {"option_1_value", "Pamuk"}}},
        {"<spec name=\"A\">1</spec><spec name=\"B\">2</spec><spec name=\"C\"/>",
         {{"option_1_name", "A"},
          {"option_1_value", "1"},
          {"option_2_name", "B"},
          {"option_2_value", "2"},
          {"option_3_name", "C"}}},
        // Each option is its own element's name and text: an empty element keeps its name
        // without a value and gives the next one nothing.
        {"<spec name=\"A\">1</spec><spec name=\"B\"></spec><spec name=\"C\">3</spec>",
         {{"option_1_name", "A"},
          {"option_1_value", "1"},
          {"option_2_name", "B"},
          {"option_3_name", "C"},
          {"option_3_value", "3"}}},
        {"<spec name=\"Renk\"></spec><spec name=\"Beden\">XL</spec>",
         {{"option_1_name", "Renk"}, {"option_2_name", "Beden"}, {"option_2_value", "XL"}}},
        {"<attribute name=\"Renk\"/><attribute name=\"Beden\">M</attribute>",
         {{"option_1_name", "Renk"}, {"option_2_name", "Beden"}, {"option_2_value", "M"}}},
        {"<Secenek><Ozellik ad=\"Renk\">  </Ozellik><Ozellik ad=\"Beden\">S</Ozellik></Secenek>",
         {{"option_1_name", "Renk"}, {"option_2_name", "Beden"}, {"option_2_value", "S"}}},
        {"<özellik isim=\"Renk\"></özellik><özellik isim=\"Beden\">42</özellik>",
         {{"option_1_name", "Renk"}, {"option_2_name", "Beden"}, {"option_2_value", "42"}}},
        {"<Seçenek ad=\"Desen\">Düz</Seçenek>", {{"option_1_name", "Desen"}, {"option_1_value", "Düz"}}},
        // A text beside a nameless element is no option's.
        {"<spec name=\"Renk\"></spec><spec>Mavi</spec><spec name=\"Beden\">M</spec>",
         {{"option_1_name", "Renk"}, {"option_2_name", "Beden"}, {"option_2_value", "M"}}},
        // The name is read with the element's own text, not a child's.
        {"<spec name=\"Renk\"><b>x</b>Yeşil</spec>",
         {{"option_1_name", "Renk"}, {"option_1_value", "Yeşil"}}},
        {"<spec name=\"A\"/><spec name=\"B\"/>", options_of(product)},
        {"<attribute name=\"Desen\">Çizgili</attribute>",
         {{"option_1_name", "Desen"}, {"option_1_value", "Çizgili"}}},
        // Numbered options win over containers and single tags.
        {"<name1>Beden</name1><value1>S</value1><optionName>Renk</optionName><optionValue>Mavi</optionValue>",
         {{"option_1_name", "Beden"}, {"option_1_value", "S"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        // The sku gives each variant an identity of its own, so the cases differ in their options
        // alone.
        const auto rows = variants_of("<v><sku>S1</sku>" + c.variant + "</v>", product);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(options_of(rows[0]), c.options);
    }
}

// The seller's mapped paths fill their fields first; the fixed tag names fill the rest.
TEST(ExtractXmlVariants, MappedPathsWinOverFixedNameTags) {
    // The name has no counterpart in the variant and is inherited, while the price and the
    // currency are replaced by the variant's.
    const MappedRow product{{"sale_price", "50"}, {"currency", "TRY"}, {"name", "Ürün"}};
    const std::vector<FieldMappingRule> mappings{rule("/a/p/vs/v/code", "sku"),
                                                 rule("/a/p/vs/v/IndirimliFiyat", "sale_price"),
                                                 rule("/a/p/vs/v/img", "variant_image_url")};
    const auto rows = variants_of(
        "<v><code>MAP</code><StokKodu>ST-1</StokKodu><Barkod>869</Barkod><EAN>123</EAN><Stok>15+</Stok>"
        "<Fiyat>200,00</Fiyat><IndirimliFiyat>150,00</IndirimliFiyat><ParaBirimi>USD</ParaBirimi><KDV>20</"
        "KDV>"
        "<Desi>2</Desi><Ağırlık>1,5</Ağırlık><varyantResim>r.jpg</varyantResim><img>m.jpg</img></v>",
        product, mappings);
    ASSERT_EQ(rows.size(), 1u);
    // The whole row is compared, so an unexpected key fails the test too. The mapped code, price
    // and image win over StokKodu, Fiyat and varyantResim, whose values appear nowhere. Amounts
    // stay as the feed writes them, "15+" and "1,5" included; no number is parsed into the row.
    EXPECT_EQ(rows[0], (MappedRow{{"name", "Ürün"},
                                  {"sku", "MAP"},
                                  {"barcode", "869"},
                                  {"gtin", "123"},
                                  {"stock_quantity", "15+"},
                                  {"sale_price", "150,00"},
                                  {"currency", "USD"},
                                  {"tax_rate", "20"},
                                  {"desi", "2"},
                                  {"weight", "1,5"},
                                  {"variant_image_url", "m.jpg"}}));

    // A mapped SKU beside a barcode is kept; a variant without it is told apart by its barcode.
    const auto coded = variants_of(
        "<v><VaryantKodu>VK-1</VaryantKodu><Barkod>8690000000011</Barkod></v>"
        "<v><VaryantKodu></VaryantKodu><Barkod>8690000000028</Barkod></v>",
        {}, {rule("/a/p/vs/v/VaryantKodu", "sku")});
    ASSERT_EQ(coded.size(), 2u);
    // The mapped code stands although a barcode is there to fall back on. In the second variant
    // the mapped element exists but is empty, which counts as having no code.
    EXPECT_EQ(coded[0].at("sku"), "VK-1");
    EXPECT_EQ(coded[1].at("sku"), "8690000000028");
}

// Options held as repeated elements named by an attribute, any naming attribute, read
// both through the fixed names and through the keyed paths a seller maps.
TEST(ExtractXmlVariants, OptionsNamedByAnAttribute) {
    const std::string variant =
        "<v><sku>S1</sku><Secenek><Ozellik ad=\"Renk\">Kırmızı</Ozellik><Ozellik ad=\"Beden\">M</Ozellik>"
        "</Secenek></v><v><sku>S2</sku><Secenek><Ozellik ad=\"Renk\">Mavi</Ozellik>"
        "<Ozellik ad=\"Beden\">L</Ozellik></Secenek></v>";
    const MappedRow first{{"option_1_name", "Renk"},
                          {"option_1_value", "Kırmızı"},
                          {"option_2_name", "Beden"},
                          {"option_2_value", "M"}};
    // Without any mapping the options are found by the naming attribute and numbered in document
    // order, separately for each variant.
    const auto guessed = variants_of(variant);
    ASSERT_EQ(guessed.size(), 2u);
    EXPECT_EQ(options_of(guessed[0]), first);
    EXPECT_EQ(options_of(guessed[1]).at("option_1_value"), "Mavi");

    // A rule with an empty path reads nothing from the feed and contributes its default value. It
    // is needed here because a keyed path yields only the element's text, not the name that
    // selected it.
    FieldMappingRule colour_name = rule("", "option_1_name");
    colour_name.default_value = "Renk";
    FieldMappingRule size_name = rule("", "option_2_name");
    size_name.default_value = "Beden";
    // Both elements share one path and differ only in the attribute, so the key in brackets
    // decides which text reaches which option. The result must equal what the fixed names gave for
    // the first variant.
    const std::vector<FieldMappingRule> mappings{
        rule("/a/p/vs/v/Secenek/Ozellik[@ad='Renk']", "option_1_value"), colour_name,
        rule("/a/p/vs/v/Secenek/Ozellik[@ad='Beden']", "option_2_value"), size_name};
    const auto mapped = variants_of(variant, {}, mappings);
    ASSERT_EQ(mapped.size(), 2u);
    EXPECT_EQ(options_of(mapped[0]), first);
    EXPECT_EQ(options_of(mapped[1]), (MappedRow{{"option_1_name", "Renk"},
                                                {"option_1_value", "Mavi"},
                                                {"option_2_name", "Beden"},
                                                {"option_2_value", "L"}}));
    // The attribute name goes into both elements through the same format argument. The second
    // option is checked, since a wrong pairing of names and texts would show there.
    for (const char* attribute : {"name", "isim", "adi"}) {
        const auto rows =
            variants_of(fmt::format("<v><sku>S</sku><Secenek><Ozellik {0}=\"Renk\">Siyah</Ozellik>"
                                    "<Ozellik {0}=\"Beden\">S</Ozellik></Secenek></v>",
                                    attribute));
        EXPECT_EQ(options_of(rows.at(0)).at("option_2_value"), "S") << attribute;
    }
}

TEST(ExtractXmlVariants, SalePriceTagMustBePositive) {
    const MappedRow product{{"sale_price", "50"}};
    // Zero, a word, a negative number and infinity are all passed over, and the product's price
    // stays. The comma in the accepted price below is read as a decimal point for the check, but
    // the text is stored as it was.
    for (const char* price : {"0", "yok", "-3", "inf"}) {
        const auto rows =
            variants_of(std::string("<v><sku>S</sku><price>") + price + "</price></v>", product);
        EXPECT_EQ(rows.at(0).at("sale_price"), "50") << price;
    }
    EXPECT_EQ(variants_of("<v><sku>S</sku><price>19,90</price></v>", product).at(0).at("sale_price"),
              "19,90");
}

// Fixed tag names match whole last segments: a prefixed g:price is read only through a mapping.
TEST(ExtractXmlVariants, PrefixedTagsOnlyThroughMappings) {
    const MappedRow product{{"sale_price", "50"}};
    // The prefix belongs to the segment, so g:price is not price and the variant falls back on the
    // product's 50.
    EXPECT_EQ(variants_of("<v><sku>S</sku><g:price>5</g:price></v>", product).at(0).at("sale_price"), "50");
    const auto mapped = variants_of("<v><sku>S</sku><g:price>5</g:price></v>", product,
                                    {rule("/a/p/vs/v/g:price", "sale_price")});
    EXPECT_EQ(mapped.at(0).at("sale_price"), "5");
}

TEST(ExtractXmlVariants, SkuFallsBackToBarcodeTags) {
    // One tag fills two fields: the barcode itself, and the sku, which would otherwise be missing.
    const auto rows = variants_of("<v><barkod>869</barkod></v>");
    EXPECT_EQ(rows.at(0).at("sku"), "869");
    EXPECT_EQ(rows.at(0).at("barcode"), "869");
}

TEST(ExtractXmlVariants, VariantCodeThatIsAnOptionNameIsDropped) {
    // Some feeds put the option's name where a code belongs. The first and third ids are dropped
    // although their variants have no option tags, so known option words count by themselves; the
    // last equals its variant's own option name apart from case. RNK-1 is no such word and stays.
    const auto rows = variants_of(
        "<v><id>RENK</id><sku>A</sku></v><v><id>RNK-1</id></v><v><id>Materyal</id><sku>C</sku></v>"
        "<v><variantId>Kumaş</variantId><optionName>KUMAŞ</optionName><optionValue>Saten</"
        "optionValue><sku>D</sku></v>");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_FALSE(rows[0].contains("external_variant_code"));
    EXPECT_EQ(rows[1].at("external_variant_code"), "RNK-1");
    EXPECT_FALSE(rows[2].contains("external_variant_code"));
    EXPECT_FALSE(rows[3].contains("external_variant_code"));
}

TEST(ExtractXmlVariants, DuplicatesMerge) {
    // All three variants have sku S and become one row, despite their different barcodes. The
    // first value of a field wins, so B2 is not replaced by B3. An option value not seen before
    // takes the next slot, as Yeşil does, while the second Mavi adds nothing.
    const auto rows = variants_of(
        "<v><sku>S</sku><name1>Renk</name1><value1>Mavi</value1></v>"
        "<v><sku>S</sku><barcode>B2</barcode><name1>Renk</name1><value1>Yeşil</value1><price>9</price></v>"
        "<v><sku>S</sku><name1>Renk</name1><value1>Mavi</value1><barcode>B3</barcode></v>");
    ASSERT_EQ(rows.size(), 1u);
    // With no product price, the second variant's sale price fills the first; its
    // barcode (from the barcode tags, also its sku fallback) fills too.
    EXPECT_EQ(rows[0], (MappedRow{{"sku", "S"},
                                  {"barcode", "B2"},
                                  {"sale_price", "9"},
                                  {"option_1_name", "Renk"},
                                  {"option_1_value", "Mavi"},
                                  {"option_2_name", "Renk"},
                                  {"option_2_value", "Yeşil"}}));
}

TEST(ExtractXmlVariants, RowsWithoutIdentityKeepTheirPosition) {
    // With no sku, barcode or option value to tell them apart, the two rows are kept separate by
    // position. Once the product's sku is inherited by both, they share an identity and merge into
    // one.
    EXPECT_EQ(variants_of("<v><x>1</x></v><v><x>2</x></v>").size(), 2u);
    EXPECT_EQ(variants_of("<v><x>1</x></v><v><x>2</x></v>", MappedRow{{"sku", "P"}}).size(), 1u);
    EXPECT_EQ(variant_identity_key(MappedRow{}, 4), "index:4");
    // Only slots with a value enter the key. Slot 1 has a name alone and is left out; slot 2 has a
    // value without a name, which leaves the place of the name empty between the two colons.
    EXPECT_EQ(variant_identity_key(MappedRow{{"option_2_value", "M"}, {"option_1_name", "Renk"}}, 0),
              "options::M");
    EXPECT_EQ(
        variant_identity_key(
            MappedRow{{"option_1_value", "Mavi"}, {"option_1_name", "Renk"}, {"option_3_value", "X"}}, 0),
        "options:Renk:Mavi|:X");
    // A sku of blanks counts as missing, so the barcode is used, and it is trimmed first. Without
    // that, the same code with stray spaces would make a second variant.
    EXPECT_EQ(variant_identity_key(MappedRow{{"barcode", " B "}, {"sku", " "}}, 0), "barcode:B");
}

// A variant without a mapped tag does not take a sibling's value (the last variant's, which
// the product row holds).
TEST(ExtractXmlVariants, MissingTagTakesNoSiblingsValue) {
    const std::vector<FieldMappingRule> mappings{rule("/a/p/vs/v/color", "option_1_value"),
                                                 rule("/a/p/vs/v/sku", "sku")};
    const auto node =
        read_node("<a><p><vs><v><sku>A</sku></v><v><sku>B</sku><color>Mavi</color></v></vs></p></a>",
                  kProduct, kVariant);
    // The product row is built from all values of the product, of which the last at each path
    // counts, so it holds sku B and Mavi. Passing this row on is what makes the test meaningful:
    // an ordinary inherited value would reach variant A.
    const MappedRow product = apply_field_mappings(node, mappings);
    const auto rows = extract_xml_variants(product, node, mappings);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("sku"), "A");
    // The key must be absent altogether, not present with an empty text.
    EXPECT_EQ(rows[0].count("option_1_value"), 0u);
    EXPECT_EQ(rows[1].at("sku"), "B");
    EXPECT_EQ(rows[1].at("option_1_value"), "Mavi");
}

TEST(VariantOptions, NamesAndPreviewFields) {
    // The name in slot 1 has no value and is ignored. Slot 2 has a value without a name, and the
    // name is guessed from it: M is taken for a size.
    EXPECT_EQ(row_option_names(MappedRow{{"option_2_value", "M"}, {"option_1_name", "Renk"}}),
              std::vector<std::string>{"Beden"});
    const MappedRow row{{"option_3_value", "X"},       {"option_1_value", "Kırmızı"},
                        {"sale_price", "1.299,90 TL"}, {"stock_quantity", "Var"},
                        {"tax_rate", "nan"},           {"desi", "2"},
                        {"image_url", "p.jpg"},        {"sku", " S "}};
    // Kırmızı is recognised as a colour and gives Renk, while X suggests nothing and gets the
    // general word. The preview below differs on this point: it leaves the name of slot 3 empty
    // instead of using that word.
    EXPECT_EQ(row_option_names(row), (std::vector<std::string>{"Renk", "Seçenek"}));
    const XmlPreviewVariant variant = assign_variant_fields(row);
    EXPECT_EQ(variant.option_1_name, "Renk");
    EXPECT_EQ(variant.option_2_name, std::nullopt);
    EXPECT_EQ(variant.option_3_name, std::nullopt);
    EXPECT_EQ(variant.option_3_value, "X");
    // The dot groups thousands, the comma marks the decimals and the currency text is ignored, so
    // 1.299,90 TL becomes 1299.9.
    EXPECT_DOUBLE_EQ(*variant.sale_price, 1299.9);
    // "Var" with no figure of the source's to stand for is no stock, not a guessed 1.
    EXPECT_EQ(variant.stock_quantity, std::nullopt);
    // "nan" would parse as a floating-point value, but it is no usable rate and leaves the field
    // empty.
    EXPECT_EQ(variant.tax_rate, std::nullopt);
    EXPECT_EQ(variant.image_url, "p.jpg");
    EXPECT_EQ(variant.sku, "S");
    EXPECT_EQ(assign_variant_fields(
                  MappedRow{{"option_2_value", "L"}, {"variant_image_url", "v.jpg"}, {"image_url", "p"}})
                  .option_2_name,
              "Beden");
    EXPECT_EQ(assign_variant_fields(MappedRow{{"variant_image_url", "v.jpg"}, {"image_url", "p"}}).image_url,
              "v.jpg");
}

TEST(VariantOptions, CopyFirstVariantOptionNames) {
    MappedRow product{{"option_1_name", "Eski"}, {"option_1_value", "E"}, {"name", "N"}};
    // The product's old options go first, then a name is copied only from a slot that has both a
    // name and a value. Slot 1 lacks the name and none is guessed for it, slot 3 lacks the value,
    // so only Renk arrives. It keeps its slot number, and its value stays with the variant.
    copy_first_variant_option_names(product, MappedRow{{"option_1_value", "M"},
                                                       {"option_2_name", "Renk"},
                                                       {"option_2_value", "Mavi"},
                                                       {"option_3_name", "Boy"}});
    EXPECT_EQ(product, (MappedRow{{"name", "N"}, {"option_2_name", "Renk"}}));
}

TEST(VariantOptions, RejectedOptionNames) {
    // The names in the set are already in folded form: lower case, plain letters for the Turkish
    // ones and a space for the hyphen. That is how Kumaş-Türü below finds "kumas turu"; a name
    // added here in another form would not be matched that way.
    const std::set<std::string, std::less<>> rejected{"renk", "kumas turu"};
    const std::vector<MappedRow> variants{MappedRow{{"option_1_value", "Kırmızı"}}};
    // The variant states no option name. Renk is guessed from the value Kırmızı, and a guessed
    // name is enough for rejection.
    EXPECT_TRUE(item_has_rejected_option(MappedRow{}, variants, rejected));
    EXPECT_TRUE(item_has_rejected_option(MappedRow{{"option_2_name", "Kumaş-Türü"}, {"option_2_value", "x"}},
                                         {}, rejected));
    // A name without a value is not an option in use, so it rejects nothing, and neither does an
    // empty set.
    EXPECT_FALSE(item_has_rejected_option(MappedRow{{"option_1_name", "Renk"}}, {}, rejected));
    EXPECT_FALSE(item_has_rejected_option(MappedRow{{"option_2_value", "M"}}, variants, {}));
}

}  // namespace
}  // namespace velmora::import
