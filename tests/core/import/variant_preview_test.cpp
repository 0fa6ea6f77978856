// Variant node path inference, preview products and option counts.

#include "core/import/variant_preview.hpp"

#include <gtest/gtest.h>

#include "support/extraction_fixture.hpp"

namespace velmora::import {
namespace {

using testing::read_node;
using testing::read_nodes;
using testing::rule;

// Each row feeds a set of mappings and a product path to infer_variant_node_path and compares the
// whole optional, so a missing variant node is a checked result too. With the nested set, the sku,
// barcode and sale_price sources share the parent /Urunler/Urun/Varyantlar/Varyant, which is the
// expected answer; the product-level name mapping must not pull it up to the product.
TEST(InferVariantNodePath, Cases) {
    // The spaces around the StokKodu path are deliberate input: padding must not change the
    // inferred node. The @Barkod source is an attribute, so the element that owns it is the node
    // that counts.
    const std::vector<FieldMappingRule> nested{rule("/Urunler/Urun/Ad", "name"),
                                               rule(" /Urunler/Urun/Varyantlar/Varyant/StokKodu ", "sku"),
                                               rule("/Urunler/Urun/Varyantlar/Varyant/@Barkod", "barcode"),
                                               rule("/Urunler/Urun/Varyantlar/Varyant/Fiyat", "sale_price")};
    struct Case {
        std::vector<FieldMappingRule> mappings;
        std::string product_path;
        // A nullopt means that no separate variant node was found below the product, as when the
        // barcode sits directly under Urun.
        std::optional<std::string> expected;
    };
    // The product path may end in a slash without changing the result, but dropping its leading
    // slash gives the shallower /Urunler/Urun/Varyantlar. When price and option sources lie in
    // different branches, their common parent is the product itself, and the result is then
    // Varyantlar, the container in the price's path. A path that continues past an attribute, as
    // @kod/deger does, is cut back to the Varyant element.
    const Case cases[] = {
        {nested, "/Urunler/Urun", "/Urunler/Urun/Varyantlar/Varyant"},
        {nested, "/Urunler/Urun/", "/Urunler/Urun/Varyantlar/Varyant"},
        {nested, "Urunler/Urun", "/Urunler/Urun/Varyantlar"},
        {{rule("/Urunler/Urun/Barkod", "barcode")}, "/Urunler/Urun", std::nullopt},
        {{rule("/Urunler/Urun/Varyantlar/Varyant/Fiyat", "sale_price"),
          rule("/Urunler/Urun/Secenekler/Secenek/Ad", "option_1_name")},
         "/Urunler/Urun",
         "/Urunler/Urun/Varyantlar"},
        {{rule("/Urunler/Urun/Varyant/@kod/deger", "sku")}, "/Urunler/Urun", "/Urunler/Urun/Varyant"},
        {{rule("/Urunler/Urun/Models/Model/Kod", "Sku")}, "/Urunler/Urun", std::nullopt},
        // A product-level mapping can still point the fallback at a variant word.
        {{rule("/Urunler/Urun/SEÇENEKLER/x", "name")}, "/Urunler/Urun", "/Urunler/Urun/SEÇENEKLER"},
        {{rule("/Urunler/Urun/Items/Item/Kod", "sku"), rule("/Urunler/Urun/Items/Item/@n", "option_1_value")},
         "/Urunler/Urun",
         "/Urunler/Urun/Items/Item"},
        {{}, "/a/p", std::nullopt},
    };
    for (const Case& c : cases) {
        // The last row has no mappings, and front() on an empty vector is undefined behaviour,
        // hence the test before it.
        SCOPED_TRACE(c.product_path + " " + (c.mappings.empty() ? "" : c.mappings.front().source_field_path));
        EXPECT_EQ(infer_variant_node_path(c.mappings, c.product_path), c.expected);
    }
}

// Image cells are split at comma, semicolon and pipe, the pieces are trimmed, and a piece already
// seen is dropped even when it comes from another image field. Here a.jpg and b.jpg each occur
// twice and are returned once, at their first position.
TEST(ProductImageUrls, DistinctPiecesInOrder) {
    EXPECT_EQ(product_image_urls(MappedRow{{"image_url", "a.jpg, b.jpg;a.jpg"}, {"image_url_2", "b.jpg"}}),
              (std::vector<std::string>{"a.jpg", "b.jpg"}));
    // The field number decides the order, not the order of the initializer: image_url_3 gives c
    // before image_url_5 gives e and f.
    EXPECT_EQ(product_image_urls(MappedRow{{"image_url_5", "e|f"}, {"image_url_3", "c"}}),
              (std::vector<std::string>{"c", "e", "f"}));
    // Separators with only blanks between them leave no pieces, so the list is empty rather than
    // holding empty strings.
    EXPECT_TRUE(product_image_urls(MappedRow{{"image_url", " ;, "}}).empty());
}

// The first product has three variant elements, two of them with the sku E-1-M, to exercise
// merging. The second has nothing but two prices, to exercise the warnings.
const char* const kNestedFeed = R"(<Urunler>
  <Urun>
    <Ad>Elbise</Ad><Marka> Marka A </Marka><Kategori>Giyim &gt; Elbise</Kategori><UrunKartiID>E-1</UrunKartiID>
    <Resim>e1.jpg|e2.jpg</Resim>
    <Varyantlar>
      <Varyant><StokKodu>E-1-S</StokKodu><Fiyat>199,90</Fiyat><Stok>3</Stok><name1>Beden</name1><value1>S</value1></Varyant>
      <Varyant><StokKodu>E-1-M</StokKodu><Fiyat>0</Fiyat><Stok>Yok</Stok><name1>Beden</name1><value1>M</value1></Varyant>
      <Varyant><StokKodu>E-1-M</StokKodu><Fiyat>209,90</Fiyat></Varyant>
    </Varyantlar>
  </Urun>
  <Urun>
    <Varyantlar><Varyant><Fiyat>10</Fiyat></Varyant><Varyant><Fiyat>12</Fiyat></Varyant></Varyantlar>
  </Urun>
</Urunler>)";

// The steps run as a chain: the inferred variant path goes into read_nodes, which gives one node
// per Urun, and each node is then built into a preview product with the same mappings and product
// path.
TEST(BuildXmlPreviewProduct, NestedVariants) {
    // UrunKartiID, Stok, name1 and value1 have no rule here, yet the assertions below expect their
    // values, so this test also covers fields picked up without a mapping.
    const std::vector<FieldMappingRule> mappings{
        rule("/Urunler/Urun/Ad", "name"),
        rule("/Urunler/Urun/Marka", "brand"),
        rule("/Urunler/Urun/Kategori", "category_path"),
        rule("/Urunler/Urun/Resim", "image_url"),
        rule("/Urunler/Urun/Varyantlar/Varyant/StokKodu", "sku"),
        rule("/Urunler/Urun/Varyantlar/Varyant/Fiyat", "sale_price")};
    const std::string product_path = "/Urunler/Urun";
    const auto variant_path = infer_variant_node_path(mappings, product_path);
    // Checked fatally because the node reading below depends on this path; a wrong one would only
    // produce confusing failures further down.
    ASSERT_EQ(variant_path, "/Urunler/Urun/Varyantlar/Varyant");
    const auto nodes = read_nodes(kNestedFeed, product_path, variant_path);
    ASSERT_EQ(nodes.size(), 2u);

    const XmlPreviewProduct first = build_xml_preview_product(nodes[0], mappings, product_path);
    EXPECT_EQ(first.name, "Elbise");
    EXPECT_EQ(first.brand, "Marka A");
    EXPECT_EQ(first.category_path, "Giyim > Elbise");
    // One source element, UrunKartiID, fills both the external product code and the group code.
    EXPECT_EQ(first.external_product_code, "E-1");
    EXPECT_EQ(first.group_code, "E-1");
    EXPECT_EQ(first.description, std::nullopt);
    EXPECT_EQ(first.images, (std::vector<std::string>{"e1.jpg", "e2.jpg"}));
    // Three Varyant elements become two variants because the last two share the sku E-1-M. The
    // fatal check also protects the indexing below.
    ASSERT_EQ(first.variants.size(), 2u);
    EXPECT_EQ(first.variants[0].sku, "E-1-S");
    EXPECT_EQ(first.variants[0].option_1_name, "Beden");
    EXPECT_EQ(first.variants[0].option_1_value, "S");
    EXPECT_EQ(first.variants[0].stock_quantity, 3);
    // The feed writes 199,90 with a decimal comma. The optional is dereferenced because the
    // floating-point comparison needs a plain double.
    EXPECT_DOUBLE_EQ(*first.variants[0].sale_price, 199.9);
    // The second M element merges into the first; its price tag 0 left the mapped value.
    EXPECT_EQ(first.variants[1].stock_quantity, 0);
    // The 209,90 of the repeated element does not replace the earlier 0, and that zero is what
    // raises the warning checked next.
    EXPECT_EQ(first.variants[1].sale_price, 0.0);
    EXPECT_EQ(first.warnings, std::vector<std::string>{"Bazı varyantlarda satış fiyatı boş veya sıfır."});

    const XmlPreviewProduct second = build_xml_preview_product(nodes[1], mappings, product_path);
    // These two elements have neither sku nor barcode, and rows without an identity must stay
    // separate rather than merge.
    EXPECT_EQ(second.variants.size(), 2u);
    // The whole list is compared, so the order of the warnings matters. Prices 10 and 12 raise no
    // price warning, and two variants without option values raise the last one.
    EXPECT_EQ(second.warnings,
              (std::vector<std::string>{"Ürün adı boş geliyor.", "Ürün görseli bulunamadı.",
                                        "Bazı varyantlarda SKU ve barkod birlikte boş.",
                                        "Varyant var ama seçenek değerleri tespit edilemedi."}));
}

// Each row of a grouped-rows feed is one product node and its own single variant; the
// rows of one product share the group code.
TEST(BuildXmlPreviewProduct, GroupedRows) {
    const char* feed = R"(<Liste>
      <Satir><ModelKodu>M1</ModelKodu><Ad>Tişört</Ad><Barkod>1</Barkod><Renk>Mavi</Renk><Fiyat>100</Fiyat><Gorsel>t.jpg</Gorsel></Satir>
      <Satir><ModelKodu>M1</ModelKodu><Ad>Tişört</Ad><Barkod>2</Barkod><Renk>Yeşil</Renk><Fiyat>100</Fiyat><Gorsel>t.jpg</Gorsel></Satir>
    </Liste>)";
    const std::vector<FieldMappingRule> mappings{
        rule("/Liste/Satir/ModelKodu", "group_code"), rule("/Liste/Satir/Ad", "name"),
        rule("/Liste/Satir/Barkod", "barcode"),       rule("/Liste/Satir/Renk", "option_1_value"),
        rule("/Liste/Satir/Fiyat", "sale_price"),     rule("/Liste/Satir/Gorsel", "image_url")};
    const std::string product_path = "/Liste/Satir";
    const auto variant_path = infer_variant_node_path(mappings, product_path);
    // The mapped sources are direct children of Satir, so nothing lies between the product and its
    // fields that could serve as a variant node.
    EXPECT_EQ(variant_path, std::nullopt);
    const auto nodes = read_nodes(feed, product_path, variant_path);
    ASSERT_EQ(nodes.size(), 2u);
    const char* colours[] = {"Mavi", "Yeşil"};
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const XmlPreviewProduct product = build_xml_preview_product(nodes[i], mappings, product_path);
        EXPECT_EQ(product.group_code, "M1");
        EXPECT_EQ(product.external_product_code, std::nullopt);
        ASSERT_EQ(product.variants.size(), 1u);
        EXPECT_EQ(product.variants[0].barcode, std::to_string(i + 1));
        // Only option_1_value is mapped, so the name Renk is supplied while the product is built.
        EXPECT_EQ(product.variants[0].option_1_name, "Renk");
        EXPECT_EQ(product.variants[0].option_1_value, colours[i]);
        // The mapped image is also set on the variant, not just on the product.
        EXPECT_EQ(product.variants[0].image_url, "t.jpg");
        EXPECT_TRUE(product.warnings.empty());
    }
}

TEST(BuildXmlPreviewProduct, RepeatedIdentityWarning) {
    const std::vector<FieldMappingRule> mappings{rule("/a/p/n", "name"), rule("/a/p/i", "image_url")};
    // Wraps variant markup in a product that already has a name and an image, and reports whether
    // the repeat warning is among those raised. Other warnings, such as the missing sku one, do
    // not affect the answer.
    const auto warns_repeat = [&](const std::string& variants) {
        const auto node =
            read_node("<a><p><n>N</n><i>x</i><vs>" + variants + "</vs></p></a>", "/a/p", "/a/p/vs/v");
        const auto product = build_xml_preview_product(node, mappings, "/a/p");
        return std::find(product.warnings.begin(), product.warnings.end(),
                         "Aynı ürün içinde tekrar eden varyant kimliği var.") != product.warnings.end();
    };
    // Rows with one sku merge during extraction; a code on one row and the same text as
    // another row's sku keep two rows with one identity.
    EXPECT_TRUE(
        warns_repeat("<v><variantId>V</variantId><price>1</price></v>"
                     "<v><sku>V</sku><price>1</price></v>"));
    // Equal option pairs and prices without a sku or code must not be reported as a repeated
    // identity.
    EXPECT_FALSE(
        warns_repeat("<v><name1>Renk</name1><value1>M</value1><price>1</price></v>"
                     "<v><name1>Renk</name1><value1>M</value1><price>1</price></v>"));
    // Two empty identities do not count as equal ones, otherwise a feed without codes would raise
    // this warning for its products.
    EXPECT_FALSE(warns_repeat("<v><price>1</price></v><v><price>2</price></v>"));
}

// An empty node still yields one variant, so the variant checks have something to judge. That
// variant has no option values either, but the option warning seen above for two variants is
// absent here.
TEST(BuildXmlPreviewProduct, NodeWithoutValues) {
    const auto product = build_xml_preview_product(XmlProductNode{}, {}, "/a/p");
    ASSERT_EQ(product.variants.size(), 1u);
    EXPECT_EQ(product.warnings, (std::vector<std::string>{"Ürün adı boş geliyor.", "Ürün görseli bulunamadı.",
                                                          "Bazı varyantlarda satış fiyatı boş veya sıfır.",
                                                          "Bazı varyantlarda SKU ve barkod birlikte boş."}));
}

// Both calls add to the same two maps, so the counts run across rows. The trimmed " Mavi " and the
// later Mavi add up to 2, and the first row's missing option name counts as Renk. The name Beden
// without a value adds nothing: its count of 1 comes from the M in the second row. Slot 3 without
// a name falls under Seçenek.
TEST(CollectOptionPairs, CountsNamesAndValues) {
    TextCounts names;
    std::map<std::string, TextCounts, std::less<>> values;
    collect_option_pairs(MappedRow{{"option_1_value", " Mavi "}, {"option_2_name", "Beden"}}, names, values);
    collect_option_pairs(MappedRow{{"option_1_name", "Renk"},
                                   {"option_1_value", "Mavi"},
                                   {"option_2_value", "M"},
                                   {"option_3_value", "X"}},
                         names, values);
    EXPECT_EQ(names, (TextCounts{{"Renk", 2}, {"Beden", 1}, {"Seçenek", 1}}));
    EXPECT_EQ(values.at("Renk"), (TextCounts{{"Mavi", 2}}));
    EXPECT_EQ(values.at("Beden"), (TextCounts{{"M", 1}}));
    EXPECT_EQ(values.at("Seçenek"), (TextCounts{{"X", 1}}));
}

}  // namespace
}  // namespace velmora::import
