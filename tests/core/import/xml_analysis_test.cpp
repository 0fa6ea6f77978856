// Structure analysis of whole feed texts.

#include "core/import/xml_analysis.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/import/byte_source.hpp"

namespace velmora::import {
namespace {

// Joins the piece to itself the given number of times; zero or less gives an empty string.
std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// The pointer refers into the result's own list, so it is valid only while that result lives
// unchanged. A null return means the path is not a candidate.
const XmlNodeCandidate* candidate(const XmlStructureAnalysis& result, std::string_view path) {
    for (const XmlNodeCandidate& c : result.node_candidates) {
        if (c.path == path) return &c;
    }
    return nullptr;
}

// Names are compared in a folded form: Turkish letters become their plain ASCII counterparts, case
// is removed, and separators such as underscore, space, slash, @ and colon disappear. A letter
// outside that folding is dropped rather than approximated, so Café becomes caf, not cafe.
TEST(XmlAnalysis, NormalisesFieldNames) {
    EXPECT_EQ(normalize_field_name("Ürün_Adı"), "urunadi");
    EXPECT_EQ(normalize_field_name("Stok Kodu"), "stokkodu");
    EXPECT_EQ(normalize_field_name("İNDİRİM"), "indirim");
    EXPECT_EQ(normalize_field_name("Resimler/Resim/@url"), "resimlerresimurl");
    EXPECT_EQ(normalize_field_name("g:item"), "gitem");
    EXPECT_EQ(normalize_field_name("Café"), "caf");
}

// A candidate needs an element that repeats inside a parent. The third text has a single p, and in
// the fourth the repeated p elements have no common root. Such input must give a usable empty
// result with mode single and both confidences 0, while sample_bytes still reports the text size.
TEST(XmlAnalysis, NoCandidateGivesTheEmptyResult) {
    for (const std::string& text : {std::string(), std::string("not xml at all"),
                                    std::string("<a><p><n>1</n></p></a>"), std::string("<p/><p/>")}) {
        const XmlStructureAnalysis result = analyze_xml_structure(text);
        EXPECT_EQ(result.sample_bytes, text.size());
        EXPECT_FALSE(result.suggested_product_node_path) << text;
        EXPECT_EQ(result.suggested_variant_mode, "single");
        EXPECT_EQ(result.variant_confidence, 0);
        EXPECT_EQ(result.confidence, 0);
        EXPECT_TRUE(result.node_candidates.empty() && result.field_candidates.empty() &&
                    result.sample_fields.empty());
    }
}

// Of the 250 products, 100 have four variants, 50 have three and 100 have none, which makes 550
// Varyant elements against 250 Urun elements. The product node must win although the variant node
// occurs more often.
TEST(XmlAnalysis, WorkedExampleIsNestedWithFullConfidence) {
    const std::string variant = "<Varyant><Renk>K</Renk><Beden>M</Beden><Barkod>1</Barkod></Varyant>";
    std::string text = "<Urunler>";
    for (int i = 0; i < 250; ++i) {
        text += "<Urun><UrunAdi>Ad</UrunAdi><Fiyat>1</Fiyat><Stok>2</Stok><Barkod>3</Barkod><Resim>r</Resim>";
        if (i < 150) text += "<Varyantlar>" + repeat(variant, i < 100 ? 4 : 3) + "</Varyantlar>";
        text += "</Urun>";
    }
    text += "</Urunler>";
    const XmlStructureAnalysis result = analyze_xml_structure(text);
    EXPECT_EQ(result.suggested_product_node_path, "/Urunler/Urun");
    // Stops the test before front() is called on an empty list.
    ASSERT_FALSE(result.node_candidates.empty());
    const XmlNodeCandidate& best = result.node_candidates.front();
    // Confidence does not follow the score past 100: a score of 260 gives 100 below, and the score
    // of -10 in the next test gives 0.
    EXPECT_EQ(best.score, 260);
    EXPECT_EQ(best.matched_fields,
              (std::vector<std::string>{"Ürün adı", "Fiyat", "Stok", "Barkod", "Görsel"}));
    EXPECT_EQ(result.confidence, 100);
    EXPECT_EQ(result.suggested_variant_mode, "nested");
    EXPECT_EQ(result.suggested_variant_node_path, "/Urunler/Urun/Varyantlar/Varyant");
    EXPECT_EQ(result.variant_confidence, 100);
    EXPECT_FALSE(result.warning);
    // The variant path scores 25 + 2 x 25 + 45 + 25 = 145 as a product candidate too.
    ASSERT_TRUE(candidate(result, "/Urunler/Urun/Varyantlar/Varyant"));
}

// In the first feed b is written before a, so the expected order cannot come from document order.
// The paths /r/a/x and /r/b/x have depth 3 and come before /r/c/d/x with depth 4.
TEST(XmlAnalysis, TiesDepthPenaltyAndNegativeScores) {
    // Equal score and count: the shallower wins, then byte order.
    const XmlStructureAnalysis tie =
        analyze_xml_structure("<r><b><x/><x/></b><a><x/><x/></a><c><d><x/><x/></d></c></r>");
    ASSERT_GE(tie.node_candidates.size(), 3u);
    EXPECT_EQ(tie.node_candidates[0].path, "/r/a/x");
    EXPECT_EQ(tie.node_candidates[1].path, "/r/b/x");
    EXPECT_EQ(tie.node_candidates[2].path, "/r/c/d/x");

    const XmlStructureAnalysis deep =
        analyze_xml_structure("<a><b><c><d><e><f><g><h/><h/></g></f></e></d></c></b></a>");
    // Only h repeats, so its path of eight steps is the one candidate. It scores 2 for its two
    // occurrences less 12 for depth, and the negative score of -10 does not remove it from the
    // list.
    ASSERT_EQ(deep.node_candidates.size(), 1u);
    EXPECT_EQ(deep.node_candidates[0].depth, 8u);
    EXPECT_EQ(deep.node_candidates[0].score, 2 - 12);
    EXPECT_EQ(deep.confidence, 0);
}

// The element name ÜRÜN keeps its original spelling in the path but is still recognised as a
// product-like name.
TEST(XmlAnalysis, FieldsGroupsAndProductLikeNames) {
    const XmlStructureAnalysis result = analyze_xml_structure(
        "<r><ÜRÜN><BrandName>x</BrandName><Price currency='TRY'>1</Price></ÜRÜN>"
        "<ÜRÜN><BrandName>y</BrandName></ÜRÜN></r>");
    ASSERT_EQ(result.suggested_product_node_path, "/r/ÜRÜN");
    const XmlNodeCandidate& best = result.node_candidates.front();
    // BrandName satisfies two labels, Ürün adı and Marka. The labels have an order of their own:
    // Marka comes after Fiyat although BrandName precedes Price in the feed.
    EXPECT_EQ(best.matched_fields, (std::vector<std::string>{"Ürün adı", "Fiyat", "Marka"}));
    // Two occurrences, three matched labels at 25 each and the product-like name bonus of 35 add
    // up to 112.
    EXPECT_EQ(best.score, 2 + 3 * 25 + 35);
    std::vector<std::string> names;
    for (const XmlFieldCandidate& field : result.field_candidates) names.push_back(field.name);
    // An element with a text is a field beside its attribute.
    EXPECT_EQ(names, (std::vector<std::string>{"BrandName", "Price", "Price/@currency"}));

    // Empty elements match no field labels, so the score shows the name bonus alone: item gives 2
    // + 35 = 37 and Urunler just 2. The plural container name and the prefixed g:item earn no
    // bonus, while letter case makes no difference.
    for (const auto& [name, bonus] : std::vector<std::pair<std::string, int>>{
             {"Urun", 35}, {"urun", 35}, {"Urunler", 0}, {"g:item", 0}, {"item", 35}}) {
        const XmlStructureAnalysis r = analyze_xml_structure("<r><" + name + "/><" + name + "/></r>");
        ASSERT_EQ(r.node_candidates.size(), 1u) << name;
        EXPECT_EQ(r.node_candidates[0].score, 2 + bonus) << name;
    }
}

// Samples and field candidates differ in reach. The element extra, found in the second product
// alone, is listed as a field candidate but has no sample. The text "direct", which belongs to p
// itself, gives no sample either, so three remain.
TEST(XmlAnalysis, SamplesComeFromTheFirstProductOnly) {
    const XmlStructureAnalysis result = analyze_xml_structure(
        "<r><p id=' 7 '>direct<n>A &amp; "
        "B</n><img>1</img><img>2</img></p><p><n>C</n><extra>E</extra></p></r>");
    ASSERT_EQ(result.suggested_product_node_path, "/r/p");
    ASSERT_EQ(result.sample_fields.size(), 3u);
    EXPECT_EQ(result.sample_fields[0].path, "/r/p/@id");
    EXPECT_EQ(result.sample_fields[0].name, "@id");
    // The attribute is written as ' 7 ' and is trimmed before it is stored.
    EXPECT_EQ(result.sample_fields[0].value, "7");
    // Text and references make one value, as the import stores it.
    EXPECT_EQ(result.sample_fields[1].values, (std::vector<std::string>{"A & B"}));
    EXPECT_EQ(result.sample_fields[1].name, "n");
    // The two img elements share one sample entry that counts both.
    EXPECT_EQ(result.sample_fields[2].repeat_count, 2u);
    std::map<std::string, std::uint64_t> repeats;
    for (const XmlFieldCandidate& field : result.field_candidates) repeats[field.name] = field.repeat_count;
    // The repeat count is measured within a product, not over the feed: n occurs in both products
    // but has 1, while img occurs twice in one product and has 2.
    EXPECT_EQ(repeats,
              (std::map<std::string, std::uint64_t>{{"@id", 1}, {"extra", 1}, {"img", 2}, {"n", 1}}));
}

// References, CDATA and plain text that follow each other are joined before trimming, so Ad
// becomes <b> and the blank written as &#x20; is trimmed away with the ordinary one. A child
// element does end a value: the br in Not separates x from y.
TEST(XmlAnalysis, AValueWithReferencesIsOneValue) {
    const XmlStructureAnalysis result = analyze_xml_structure(
        "<Urunler><Urun><Kategori>Aksesuar &gt; Çanta</Kategori><Ad>&lt;<![CDATA[b]]>&gt; "
        "&#x20;</Ad><Not>x<br/>y</Not></Urun><Urun><Kategori>K</Kategori></Urun></Urunler>");
    std::map<std::string, std::vector<std::string>> values;
    for (const XmlSampleField& sample : result.sample_fields) values[sample.name] = sample.values;
    EXPECT_EQ(values, (std::map<std::string, std::vector<std::string>>{
                          {"Kategori", {"Aksesuar > Çanta"}}, {"Ad", {"<b>"}}, {"Not", {"x", "y"}}}));
    for (const XmlFieldCandidate& field : result.field_candidates) {
        // The two pieces of Not count as two values of one field, so its repeat count is 2
        // although each product has at most one Not element.
        EXPECT_EQ(field.repeat_count, field.name == "Not" ? 2u : 1u) << field.name;
    }
}

TEST(XmlAnalysis, VariantModesWithoutNestedCandidates) {
    struct Case {
        std::string fields;
        std::string mode;
        std::int64_t confidence;
    };
    // A group code beside option and barcode fields means grouped rows at 85. Without the group
    // code the option field leaves the mode open, as auto at 65. With neither, the answer is
    // single at 40.
    const std::vector<Case> cases = {
        {"<ParentCode>G</ParentCode><Renk>K</Renk><Barkod>1</Barkod>", "grouped_rows", 85},
        {"<Renk>K</Renk><Barkod>1</Barkod>", "auto", 65},
        {"<Ad>K</Ad><Barkod>1</Barkod>", "single", 40},
        // One variant element per product is never a variant candidate.
        {"<Variants><Variant><Renk>K</Renk><Sku>1</Sku></Variant></Variants>", "auto", 65},
    };
    for (const Case& c : cases) {
        // The same fields go into two products because p has to repeat to become a product
        // candidate at all.
        const XmlStructureAnalysis result =
            analyze_xml_structure("<r><p>" + c.fields + "</p><p>" + c.fields + "</p></r>");
        EXPECT_EQ(result.suggested_variant_mode, c.mode) << c.fields;
        EXPECT_EQ(result.variant_confidence, c.confidence) << c.fields;
        EXPECT_FALSE(result.suggested_variant_node_path) << c.fields;
    }
}

// Keeps the order of the candidates, so comparing the returned list also checks how they are
// sorted.
std::vector<std::string> field_names(const XmlStructureAnalysis& result) {
    std::vector<std::string> names;
    for (const XmlFieldCandidate& field : result.field_candidates) names.push_back(field.name);
    return names;
}

TEST(XmlAnalysis, OffersAnElementsTextBesideItsAttributesAndEachValueOfAKeyAttribute) {
    // The two {} marks are placeholders for image ids. The attribute names Renk and Beden return
    // in each product, whereas both tag elements carry the same kind.
    const std::string product =
        "<product><name>Kargo Pantolon</name><price currency=\"TRY\">549.50</price>"
        "<attribute name=\"Renk\">Haki</attribute><attribute name=\"Beden\">M</attribute>"
        "<image id=\"{}\">a.jpg</image><image id=\"{}x\">b.jpg</image>"
        "<tag kind=\"x\">yeni</tag><tag kind=\"x\">indirim</tag></product>";
    std::string text = "<products>";
    for (int i = 0; i < 3; ++i) {
        std::string item = product;
        // Each pass replaces the first mark still present, so two passes fill both. With the x
        // that follows the second mark, the three products get the ids 0, 0x, 1, 1x, 2 and 2x,
        // with no value used twice.
        for (const std::string& id : {std::to_string(i), std::to_string(i)})
            item.replace(item.find("{}"), 2, id);
        text += item;
    }
    text += "</products>";
    const XmlStructureAnalysis result = analyze_xml_structure(text);
    ASSERT_EQ(result.suggested_product_node_path, "/products/product");
    // The price text is a field of its own; Renk and Beden are one field each, in place of the
    // element's text and its name attribute. Image ids never recur and tag kinds do not tell
    // the tags apart, so neither is split.
    EXPECT_EQ(field_names(result), (std::vector<std::string>{
                                       "attribute[@name='Beden']", "attribute[@name='Renk']", "image",
                                       "image/@id", "name", "price", "price/@currency", "tag", "tag/@kind"}));
    // Returns null for an unknown path, so the callers below assert on the pointer before they
    // read through it.
    const auto sample = [&](std::string_view path) -> const XmlSampleField* {
        for (const XmlSampleField& field : result.sample_fields) {
            if (field.path == path) return &field;
        }
        return nullptr;
    };
    ASSERT_TRUE(sample("/products/product/price"));
    EXPECT_EQ(sample("/products/product/price")->value, "549.50");
    ASSERT_TRUE(sample("/products/product/attribute[@name='Renk']"));
    EXPECT_EQ(sample("/products/product/attribute[@name='Renk']")->values, std::vector<std::string>{"Haki"});
    EXPECT_EQ(sample("/products/product/attribute[@name='Beden']")->value, "M");
    // Since image is not split by id, its two elements remain one field with two values.
    EXPECT_EQ(sample("/products/product/image")->repeat_count, 2u);
    // Fields keep their place in the mode decision: the flat feed is still one of rows.
    EXPECT_EQ(result.suggested_variant_mode, "single");
}

// The key attribute sits on elements inside each variant here, so the offered names are relative
// to the product and run through Varyantlar/Varyant. Its values test the quoting: the space in Kol
// Boyu is kept, and Yaka'sı is put in double quotes because its apostrophe would end a
// single-quoted value.
TEST(XmlAnalysis, KeysAttributesPerVariantAndQuotesValuesWithApostrophes) {
    const std::string variant =
        "<Varyant><Ozellik ad=\"Renk\">Siyah</Ozellik><Ozellik ad=\"Kol Boyu\">Uzun</Ozellik>"
        "<Ozellik ad=\"Yaka'sı\">V</Ozellik><Ozellik ad=\"A/B\">x</Ozellik></Varyant>";
    const std::string product =
        "<Urun><UrunAdi>Gömlek</UrunAdi><Varyantlar>" + variant + variant + "</Varyantlar></Urun>";
    const XmlStructureAnalysis result = analyze_xml_structure("<Urunler>" + product + product + "</Urunler>");
    const std::vector<std::string> names = field_names(result);
    for (const std::string name :
         {"Varyantlar/Varyant/Ozellik[@ad='Renk']", "Varyantlar/Varyant/Ozellik[@ad='Kol Boyu']",
          "Varyantlar/Varyant/Ozellik[@ad=\"Yaka'sı\"]"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    // A value the path form cannot carry is not offered.
    for (const std::string& name : names) EXPECT_EQ(name.find("A/B"), std::string::npos) << name;
    for (const XmlSampleField& field : result.sample_fields) {
        if (field.path == "/Urunler/Urun/Varyantlar/Varyant/Ozellik[@ad='Renk']") {
            // The two values come from the two variants of the first product. Equal values are
            // kept, unlike the image addresses of a preview, and the second product adds nothing;
            // otherwise there would be four.
            EXPECT_EQ(field.values, (std::vector<std::string>{"Siyah", "Siyah"}));
        }
    }
}

// A first product without options does not hide the options of the products after it.
TEST(XmlAnalysis, KeysAttributesOfALaterProductWhenTheFirstHasNone) {
    const std::string plain =
        "<Urun><UrunAdi>Çanta</UrunAdi><Varyantlar><Varyant><Stok>1</Stok></Varyant>"
        "</Varyantlar></Urun>";
    std::string text = "<Urunler>" + plain;
    // Both later products have the colour Gri and differ in size, so Renk repeats with one text
    // and Beden with two.
    for (const char* size : {"S", "M"}) {
        // The first literal is made a std::string because two character pointers cannot be joined
        // with +.
        text += std::string("<Urun><UrunAdi>Tişört</UrunAdi><Varyantlar><Varyant><Stok>2</Stok><Secenek>") +
                "<Ozellik ad=\"Renk\">Gri</Ozellik><Ozellik ad=\"Beden\">" + size +
                "</Ozellik></Secenek></Varyant></Varyantlar></Urun>";
    }
    const XmlStructureAnalysis result = analyze_xml_structure(text + "</Urunler>");
    const std::vector<std::string> names = field_names(result);
    for (const std::string name : {"Varyantlar/Varyant/Secenek/Ozellik[@ad='Renk']",
                                   "Varyantlar/Varyant/Secenek/Ozellik[@ad='Beden']"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    // Once the element is split by its key values, neither its plain text nor the key attribute
    // may be offered beside the split fields.
    for (const std::string name :
         {"Varyantlar/Varyant/Secenek/Ozellik", "Varyantlar/Varyant/Secenek/Ozellik/@ad"})
        EXPECT_EQ(std::find(names.begin(), names.end(), name), names.end()) << name;
    // The samples stay the first product's.
    for (const XmlSampleField& field : result.sample_fields) {
        if (field.path == "/Urunler/Urun/UrunAdi") {
            EXPECT_EQ(field.value, "Çanta");
        }
    }
}

// Ninety fields named f100 to f189 go in and the first 80 come out, ending at f179. Starting at
// 100 gives the names equal length, so sorting them as text agrees with their numbers. The samples
// stop at the same limit.
TEST(XmlAnalysis, KeepsTheFirstEightyFieldsAndWarnsOnABrokenFeed) {
    std::string product = "<p>";
    for (int i = 0; i < 90; ++i)
        product += "<f" + std::to_string(100 + i) + ">v</f" + std::to_string(100 + i) + ">";
    product += "</p>";
    const XmlStructureAnalysis wide = analyze_xml_structure("<r>" + product + product + "</r>");
    ASSERT_EQ(wide.field_candidates.size(), 80u);
    EXPECT_EQ(wide.field_candidates.front().name, "f100");
    EXPECT_EQ(wide.field_candidates.back().name, "f179");
    EXPECT_EQ(wide.sample_fields.size(), 80u);

    // The fixture directory comes in as a macro that must be defined when the test is built.
    const std::string truncated =
        read_whole_file(std::string(VELMORA_FIXTURES_DIR) + "/xml/truncated_third_product.xml");
    const XmlStructureAnalysis broken = analyze_xml_structure(truncated);
    // A feed that earns a warning still yields a product path suggestion, so the part that could
    // be read is not thrown away.
    EXPECT_EQ(broken.suggested_product_node_path, "/catalog/product");
    ASSERT_TRUE(broken.warning);
    EXPECT_NE(broken.warning->find("satır 5"), std::string::npos) << *broken.warning;
}

}  // namespace
}  // namespace velmora::import
