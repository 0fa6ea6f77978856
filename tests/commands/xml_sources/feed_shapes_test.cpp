// Two supplier feed shapes through the real commands: a flat feed in English names whose
// price carries a currency attribute and whose colour and size are attribute elements told
// apart by their name, and a nested feed in Turkish names with a price and a market price.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fakes/loopback_server.hpp"
#include "support/xml_source_fixture.hpp"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Builds two small XML feeds as strings, serves them from a loopback HTTP server and runs the
// commands against them. The flat feed goes through analysis, source creation, saved mappings,
// catalogue matching and import, and the stored products and variants are then read back. The
// nested feed goes through simulation alone, once without and once with a path for the rival
// price. The feeds are built before the tests run, and the fixture registers both routes before it
// starts the server.
std::string flat_row(const std::string& sku, const std::string& colour, const std::string& size) {
    return "<product><group_code>KP-100</group_code><sku>" + sku +
           "</sku><name>Kargo Pantolon</name><brand>Kuzey</brand><category>Erkek/Pantolon</category>"
           "<price currency=\"TRY\">549.50</price><stock>4</stock>"
           "<attribute name=\"Renk\">" +
           colour + "</attribute><attribute name=\"Beden\">" + size + "</attribute></product>";
}

// The three rows share group code KP-100, so the import is expected to give one product with three
// variants. Haki comes twice and Siyah once, which gives Renk a usage count of 3 but two values.
const std::string kFlatFeed = "<?xml version=\"1.0\"?><products>" + flat_row("KP-100-HM", "Haki", "M") +
                              flat_row("KP-100-HL", "Haki", "L") + flat_row("KP-100-SM", "Siyah", "M") +
                              "</products>";

// Prices are passed as text with a decimal comma, so "399,90" has to come back as the number
// 399.9.
std::string nested_variant(const std::string& sku, const std::string& size, const std::string& price,
                           const std::string& market) {
    return "<Varyant><StokKodu>" + sku + "</StokKodu><Renk>Siyah</Renk><Beden>" + size +
           "</Beden><Stok>3</Stok><Fiyat>" + price + "</Fiyat><PiyasaFiyati>" + market +
           "</PiyasaFiyati></Varyant>";
}

std::string nested_product(const std::string& code) {
    return "<Urun><UrunKartiID>" + code + "</UrunKartiID><UrunAdi>Keten Gömlek " + code +
           "</UrunAdi><Varyantlar>" + nested_variant(code + "-S", "S", "399,90", "499,90") +
           nested_variant(code + "-M", "M", "399,90", "499,90") + "</Varyantlar></Urun>";
}

const std::string kNestedFeed =
    "<?xml version=\"1.0\"?><Urunler>" + nested_product("1001") + nested_product("1002") + "</Urunler>";

// A null default stands for no default. An empty path with a default gives a constant, as with
// "Renk" for option_1_name, which no field path supplies.
json mapping(const std::string& path, const std::string& target, json default_value = nullptr) {
    return {{"source_field_path", path},
            {"target_field", target},
            {"transform_type", nullptr},
            {"default_value", default_value},
            {"is_required", false}};
}

class FeedShapes : public XmlSourceFixture {
protected:
    void SetUp() override {
        XmlSourceFixture::SetUp();
        // The handlers capture nothing because the feeds are constants at namespace scope. They
        // are registered before start() so that the first request finds them.
        feeds_.server().Get("/flat.xml", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kFlatFeed, "application/xml");
        });
        feeds_.server().Get("/nested.xml", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kNestedFeed, "application/xml");
        });
        feeds_.start();
    }
    LoopbackServer feeds_;
};

TEST_F(FeedShapes, AFlatFeedsPriceAndAttributeOptionsAreOfferedAndImported) {
    const json analysis = ok("analyze_xml_url", {{"request", {{"source_url", feeds_.url("/flat.xml")}}}});
    std::vector<std::string> paths;
    for (const json& field : analysis["field_candidates"]) paths.push_back(field["path"]);
    // The price and its currency attribute are separate candidates, while the repeated attribute
    // element is split by the value of its name.
    for (const std::string path :
         {"/products/product/price", "/products/product/price/@currency",
          "/products/product/attribute[@name='Renk']", "/products/product/attribute[@name='Beden']"}) {
        EXPECT_NE(std::find(paths.begin(), paths.end(), path), paths.end()) << path;
    }
    EXPECT_EQ(std::find(paths.begin(), paths.end(), "/products/product/attribute/@name"), paths.end());

    const std::int64_t source = url_source(supplier(), "Flat", feeds_.url("/flat.xml"), "/products/product");
    json mappings = json::array(
        {mapping("/products/product/group_code", "group_code"), mapping("/products/product/sku", "sku"),
         mapping("/products/product/name", "name"), mapping("/products/product/price", "sale_price"),
         mapping("/products/product/price/@currency", "currency"),
         mapping("/products/product/stock", "stock_quantity"), mapping("", "option_1_name", "Renk"),
         mapping("/products/product/attribute[@name='Renk']", "option_1_value"),
         mapping("", "option_2_name", "Beden"),
         mapping("/products/product/attribute[@name='Beden']", "option_2_value")});
    ok("save_field_mappings", {{"request", {{"xml_source_id", source}, {"mappings", mappings}}}});

    // The catalogue decisions see the two options with their values.
    const json matches = ok("analyze_xml_catalog_matches", {{"request", {{"xml_source_id", source}}}});
    // Beden is expected before Renk although Renk is mapped to option 1, so the list does not
    // follow the option slots. The size is asserted first because the next lines index into it.
    ASSERT_EQ(matches["options"].size(), 2u);
    EXPECT_EQ(matches["options"][0]["source_name"], "Beden");
    EXPECT_EQ(matches["options"][1]["source_name"], "Renk");
    EXPECT_EQ(matches["options"][1]["usage_count"], 3);
    EXPECT_EQ(matches["options"][1]["values"].size(), 2u);

    const json result = ok("import_xml_source", {{"sourceId", source}});
    // This figure counts feed items: three product elements are imported, while the catalogue
    // holds one product.
    EXPECT_EQ(result["imported_items"], 3);
    const json products = ok("list_products", {{"request", json::object()}});
    ASSERT_EQ(products.size(), 1u);
    const json variants = ok("list_product_variants", {{"productId", products[0]["id"]}});
    ASSERT_EQ(variants.size(), 3u);
    std::vector<std::string> seen;
    for (const json& v : variants) {
        EXPECT_EQ(v["sale_price"], 549.5);
        EXPECT_EQ(v["currency"], "TRY");
        seen.push_back(v["sku"].get<std::string>() + " " + v["option_1_name"].get<std::string>() + ":" +
                       v["option_1_value"].get<std::string>() + " " + v["option_2_name"].get<std::string>() +
                       ":" + v["option_2_value"].get<std::string>());
    }
    // Sorting makes the comparison independent of the order in which the command lists the
    // variants.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"KP-100-HL Renk:Haki Beden:L", "KP-100-HM Renk:Haki Beden:M",
                                              "KP-100-SM Renk:Siyah Beden:M"}));
}

TEST_F(FeedShapes, TheSimulationShowsTheRivalPriceOfEveryVariant) {
    json request = {
        {"source_url", feeds_.url("/nested.xml")},
        {"product_node_path", "/Urunler/Urun"},
        {"limit", 5},
        {"mappings", json::array({mapping("/Urunler/Urun/UrunAdi", "name"),
                                  mapping("/Urunler/Urun/Varyantlar/Varyant/StokKodu", "sku"),
                                  mapping("/Urunler/Urun/Varyantlar/Varyant/Fiyat", "sale_price"),
                                  mapping("/Urunler/Urun/Varyantlar/Varyant/Renk", "option_1_value"),
                                  mapping("/Urunler/Urun/Varyantlar/Varyant/Beden", "option_2_value")})}};
    const json without = ok("simulate_xml_template", {{"request", request}});
    ASSERT_EQ(without["products"].size(), 2u);
    // Without a path for it the rival price is null, although the feed holds PiyasaFiyati.
    EXPECT_EQ(without["products"][1]["variants"][0]["rival_sale_price"], nullptr);

    // The same request is sent again with one key added, so the path is the sole difference
    // between the two runs.
    request["rival_price_path"] = "/Urunler/Urun/Varyantlar/Varyant/PiyasaFiyati";
    const json preview = ok("simulate_xml_template", {{"request", request}});
    for (const json& product : preview["products"]) {
        ASSERT_EQ(product["variants"].size(), 2u) << product["name"];
        for (const json& variant : product["variants"]) {
            EXPECT_EQ(variant["sale_price"], 399.9);
            EXPECT_EQ(variant["rival_sale_price"], 499.9);
            // No mapping targets option_1_name, so the expected name matches the last element of
            // the path mapped to option_1_value.
            EXPECT_EQ(variant["option_1_name"], "Renk");
        }
        // The second variant is the one whose code ends in -M. Option 3 has no mapping and stays
        // null.
        EXPECT_EQ(product["variants"][1]["option_2_value"], "M");
        EXPECT_EQ(product["variants"][1]["option_3_value"], nullptr);
    }
}

}  // namespace
}  // namespace velmora::testing
