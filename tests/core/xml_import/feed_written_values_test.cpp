// Feeds served from loopback whose values are stored as the supplier wrote them: options
// named by an attribute where one element is empty, stock with thousands separators, unit
// words, a decimal mark and digits of other scripts (one feed in windows-1254), and
// variants written as self-closing elements that carry every value in attributes.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "fakes/loopback_server.hpp"
#include "support/xml_source_fixture.hpp"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Reads in binary mode so that the bytes of the windows-1254 feed reach the importer unchanged. A
// file that cannot be opened gives an empty string here, and the failure appears later in the test
// that uses it.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(VELMORA_FIXTURES_DIR) + "/feeds/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A mapping with an empty path and a default value stands for a fixed value; the self-closing
// variants get their option names that way. Without a default the field is sent as JSON null.
json mapping(const std::string& path, const std::string& target, json default_value = nullptr) {
    return {{"source_field_path", path},
            {"target_field", target},
            {"transform_type", nullptr},
            {"default_value", default_value},
            {"is_required", false}};
}

// Every source here is created with this product path, so each feed served must keep the same
// two-level layout. Mapping paths are built by appending to these two.
const std::string kProduct = "/Urunler/Urun";
const std::string kVariant = "/Urunler/Urun/Varyantlar/Varyant";

// Serves the fixture feeds over HTTP and drives the application's commands against them. Since the
// document is chosen anew for each request, a test can import a source, change its feed through
// edited_ and import the same source again.
class FeedWrittenValues : public XmlSourceFixture {
protected:
    void SetUp() override {
        XmlSourceFixture::SetUp();
        for (const char* name :
             {"options_with_an_empty_named_element.xml", "windows1254_stock_with_separators_and_units.xml",
              "stock_in_digits_of_other_scripts.xml", "variants_as_self_closing_elements.xml"}) {
            // The handler outlives this loop, so it holds its own copy of the name pointer; a
            // reference to the loop variable would dangle by the time a request arrives.
            feeds_.server().Get(std::string("/") + name, [this, name](const httplib::Request&,
                                                                      httplib::Response& res) {
                // Looked up on each request and not when the route is added, so an edit made after
                // SetUp is what the next import fetches.
                const auto edited = edited_.find(name);
                res.set_content(edited == edited_.end() ? fixture(name) : edited->second, "application/xml");
            });
        }
        feeds_.start();
        supplier_ = supplier();
    }

    // The feed's file name serves both as the source's name and as its path on the server. The
    // mappings are saved at once, so the id returned is ready to import.
    std::int64_t source(const std::string& name, const json& mappings) {
        const std::int64_t id = url_source(supplier_, name, feeds_.url("/" + name), kProduct);
        ok("save_field_mappings", {{"request", {{"xml_source_id", id}, {"mappings", mappings}}}});
        return id;
    }
    json import(std::int64_t source) { return ok("import_xml_source", {{"sourceId", source}}); }

    //! The variants of the product named `name`, by their code, SKU or barcode.
    std::map<std::string, json> variants_of(const std::string& name) {
        std::map<std::string, json> by_code;
        for (const json& product : ok("list_products", {{"request", json::object()}})) {
            if (product["name"] != name) continue;
            for (const json& v : ok("list_product_variants", {{"productId", product["id"]}})) {
                // The first of the three that is text becomes the key. Variants mapped with a code
                // are found by it, such as "ST-1-A"; those mapped with only a barcode are found by
                // the barcode.
                const json code = v["external_variant_code"].is_string() ? v["external_variant_code"]
                                  : v["sku"].is_string()                 ? v["sku"]
                                                                         : v["barcode"];
                // Two variants with the same code would fall into one entry, so the tests check
                // the size of the map before they look into it.
                by_code[code.get<std::string>()] = v;
            }
        }
        return by_code;
    }

    LoopbackServer feeds_;
    // Documents that replace a fixture, by feed name. A name not held here is served from the
    // fixture file.
    std::map<std::string, std::string> edited_;
    std::int64_t supplier_ = 0;
};

// "name:value name:value" of a stored variant, "-" for an absent text.
std::string options(const json& variant) {
    // Absent fields arrive as JSON null, so a variant with no first option and size XL reads "-:-
    // Beden:XL".
    const auto text = [&](const char* key) {
        return variant[key].is_string() ? variant[key].get<std::string>() : std::string("-");
    };
    return text("option_1_name") + ":" + text("option_1_value") + " " + text("option_2_name") + ":" +
           text("option_2_value");
}

// Runs the same mappings through the simulation and then the import, so that the preview and the
// stored variants are both held to the rule that an empty element borrows nothing from its
// neighbour.
TEST_F(FeedWrittenValues, EachOptionIsItsOwnElementsNameAndText) {
    const std::string feed = "options_with_an_empty_named_element.xml";
    // Only the codes, prices and stock are mapped: the options are the import's own reading.
    const json mappings = json::array(
        {mapping(kProduct + "/UrunKodu", "external_product_code"), mapping(kProduct + "/UrunAdi", "name"),
         mapping(kVariant + "/Barkod", "barcode"), mapping(kVariant + "/Fiyat", "sale_price"),
         mapping(kVariant + "/Stok", "stock_quantity")});
    // The limit of 5 lies above the four products of the feed, so none is cut off.
    const json simulation = ok("simulate_xml_template", {{"request",
                                                          {{"source_url", feeds_.url("/" + feed)},
                                                           {"product_node_path", kProduct},
                                                           {"mappings", mappings},
                                                           {"limit", 5}}}});
    ASSERT_EQ(simulation["products"].size(), 4u);
    const json& first = simulation["products"][0]["variants"][0];
    // The empty first option keeps its place: the size stays in the second slot and does not move
    // up into the first.
    EXPECT_TRUE(first["option_1_value"].is_null()) << first.dump();
    EXPECT_EQ(first["option_2_name"], "Beden");
    EXPECT_EQ(first["option_2_value"], "XL");

    EXPECT_EQ(import(source(feed, mappings))["imported_items"], 4);
    struct Case {
        const char* product;
        const char* empty;   // the variant whose colour element is empty
        const char* filled;  // its sibling
        const char* empty_options;
        const char* filled_options;
    };
    // Each product pairs a variant whose colour is empty with one whose colour is filled. The
    // sibling shows that the colour element is read when it has text, so the dashes come from the
    // empty element and not from a name that was not recognised.
    const Case cases[] = {
        {"Özellikli Tişört", "8690000000011", "8690000000028", "-:- Beden:XL", "Renk:Mavi Beden:L"},
        {"Attribute Gömlek", "8690000000035", "8690000000042", "-:- Beden:M", "Renk:Beyaz Beden:S"},
        {"Ozellik Etek", "8690000000059", "8690000000066", "-:- Beden:38", "Renk:Siyah Beden:40"},
        {"Özellik Pantolon", "8690000000073", "8690000000080", "-:- Beden:42", "Renk:Gri Beden:44"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        auto variants = variants_of(c.product);
        ASSERT_EQ(variants.size(), 2u);
        EXPECT_EQ(options(variants[c.empty]), c.empty_options);
        EXPECT_EQ(options(variants[c.filled]), c.filled_options);
    }
    // No option value was read from another element.
    EXPECT_EQ(
        count(
            R"sql(SELECT COUNT(*) FROM product_variants WHERE option_1_value IN ('XL', 'M', '38', '42'))sql"),
        0);
}

// Imports one source three times with changes to a single stock, then a second source for the
// digits of other scripts. The order matters, as each import is checked against what the one
// before it stored.
TEST_F(FeedWrittenValues, StockIsReadInTheFormsSuppliersWriteIt) {
    const json mappings = json::array(
        {mapping(kProduct + "/UrunKodu", "external_product_code"), mapping(kProduct + "/UrunAdi", "name"),
         mapping(kVariant + "/VaryantKodu", "external_variant_code"),
         mapping(kVariant + "/Fiyat", "sale_price"), mapping(kVariant + "/Stok", "stock_quantity")});
    const std::string turkish = "windows1254_stock_with_separators_and_units.xml";
    const std::int64_t id = source(turkish, mappings);
    const json result = import(id);
    EXPECT_EQ(result["imported_items"], 1);
    auto termos = variants_of("Çelik Termos");
    ASSERT_EQ(termos.size(), 10u);
    // The decimal "2,50" is cut to 2 and "12.500" is read as 12500. ST-1-J carries the text that
    // cannot be read; on this first import there is no earlier stock to keep, so it stands at 0.
    const std::pair<const char*, std::int64_t> expected[] = {
        {"ST-1-A", 1000}, {"ST-1-B", 1000}, {"ST-1-C", 12500}, {"ST-1-D", 7}, {"ST-1-E", 12},
        {"ST-1-F", 5},    {"ST-1-G", 3},    {"ST-1-H", 2},     {"ST-1-I", 0}, {"ST-1-J", 0},
    };
    for (const auto& [code, stock] : expected) EXPECT_EQ(termos[code]["stock_quantity"], stock) << code;
    // A lone separator before three digits and a decimal mark are guesses, named as the
    // words are (the unreadable stock is the item's sixth reason, counted past the fifth).
    const std::string warnings = result["first_warnings"].dump();
    // The warnings are searched in dumped JSON, where a quote inside a text is written with a
    // backslash. The names searched for therefore carry the backslash as well.
    for (const char* named : {"Stok \\\"1.000\\\" binlik ayraçla yazılmış sayıldı; 1000 adet alındı.",
                              "Stok \\\"12.500\\\" binlik ayraçla yazılmış sayıldı; 12500 adet alındı.",
                              "Stok \\\"2,50\\\" ondalık sayı olarak okundu; 2 adet sayıldı.",
                              "Stok \\\"Tükendi\\\" olarak geldi; 0 adet sayıldı.", "(+1 uyarı daha)"}) {
        EXPECT_NE(warnings.find(named), std::string::npos) << named << "\n" << warnings;
    }
    // A number followed by a unit word is read without any guess, so it must leave no warning.
    for (const char* unnamed : {"7 adet", "12 Adet"})
        EXPECT_EQ(warnings.find(unnamed), std::string::npos) << unnamed << "\n" << warnings;

    // A stock that cannot be read keeps the stored one.
    std::string feed = fixture(turkish);
    // Changes the first match only. The assertion leaves just the lambda, not the test, but still
    // marks the test as failed when the text is not found.
    const auto replace = [&feed](const std::string& from, const std::string& to) {
        const std::size_t at = feed.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        feed.replace(at, from.size(), to);
    };
    // The feed is held as windows-1254 bytes, where \xE7 is "ç"; the same letter in UTF-8 would
    // not be found.
    replace("<Stok>\xE7ok</Stok>", "<Stok>8 Adet</Stok>");
    edited_[turkish] = feed;
    import(id);
    EXPECT_EQ(variants_of("Çelik Termos")["ST-1-J"]["stock_quantity"], 8);
    // The stored stock is 8 by now, which is what makes this step tell: had it still been 0, a
    // kept stock could not be told from an unreadable one taken as 0.
    replace("<Stok>8 Adet</Stok>", "<Stok>bilinmiyor</Stok>");
    edited_[turkish] = feed;
    import(id);
    EXPECT_EQ(variants_of("Çelik Termos")["ST-1-J"]["stock_quantity"], 8);

    // Full-width and Arabic-Indic digits.
    import(source("stock_in_digits_of_other_scripts.xml", mappings));
    auto pitcher = variants_of("Cam Sürahi");
    EXPECT_EQ(pitcher["DG-1-A"]["stock_quantity"], 12);
    EXPECT_EQ(pitcher["DG-1-B"]["stock_quantity"], 30);
    EXPECT_EQ(pitcher["DG-1-C"]["stock_quantity"], 5);
}

// Takes one feed through analysis, simulation and import, so that the paths the analysis suggests
// are the same ones the mappings then use.
TEST_F(FeedWrittenValues, SelfClosingVariantsAreVariantsOfTheirAttributes) {
    const std::string feed = "variants_as_self_closing_elements.xml";
    const json analysis = ok("analyze_xml_url", {{"request", {{"source_url", feeds_.url("/" + feed)}}}});
    EXPECT_EQ(analysis["suggested_product_node_path"], kProduct);
    EXPECT_EQ(analysis["suggested_variant_mode"], "nested");
    EXPECT_EQ(analysis["suggested_variant_node_path"], kVariant);
    std::vector<std::string> paths;
    // Collected into a list of paths first, so the check does not depend on the order of the
    // candidates or on what else was found.
    for (const json& field : analysis["field_candidates"]) paths.push_back(field["path"]);
    for (const char* attribute : {"/@barcode", "/@color", "/@size", "/@stock", "/@price"}) {
        EXPECT_NE(std::find(paths.begin(), paths.end(), kVariant + attribute), paths.end())
            << attribute << "\n"
            << analysis["field_candidates"].dump();
    }

    // The feed's attributes give only the option values. The names come from mappings with no path
    // and a default, so every variant gets "Renk" and "Beden" and only the colour and size differ.
    const json mappings = json::array(
        {mapping(kProduct + "/UrunKodu", "external_product_code"), mapping(kProduct + "/UrunAdi", "name"),
         mapping(kProduct + "/Marka", "brand"), mapping(kVariant + "/@barcode", "barcode"),
         mapping(kVariant + "/@price", "sale_price"), mapping(kVariant + "/@stock", "stock_quantity"),
         mapping("", "option_1_name", "Renk"), mapping(kVariant + "/@color", "option_1_value"),
         mapping("", "option_2_name", "Beden"), mapping(kVariant + "/@size", "option_2_value")});
    const json simulation = ok("simulate_xml_template", {{"request",
                                                          {{"source_url", feeds_.url("/" + feed)},
                                                           {"product_node_path", kProduct},
                                                           {"mappings", mappings},
                                                           {"limit", 5}}}});
    ASSERT_EQ(simulation["products"].size(), 2u);
    EXPECT_EQ(simulation["products"][0]["variants"].size(), 3u);

    EXPECT_EQ(import(source(feed, mappings))["imported_items"], 2);
    auto dress = variants_of("Keten Elbise");
    ASSERT_EQ(dress.size(), 3u);
    // The first two variants share a colour and the first and third share a size, so a value
    // carried over from a neighbouring element would show in one of the three.
    EXPECT_EQ(options(dress["8690000000097"]), "Renk:Kırmızı Beden:M");
    EXPECT_EQ(options(dress["8690000000103"]), "Renk:Kırmızı Beden:L");
    EXPECT_EQ(options(dress["8690000000110"]), "Renk:Mavi Beden:M");
    EXPECT_EQ(dress["8690000000097"]["stock_quantity"], 3);
    EXPECT_EQ(dress["8690000000103"]["stock_quantity"], 2);
    EXPECT_EQ(dress["8690000000110"]["sale_price"], 519.9);
    auto shorts = variants_of("Pamuk Şort");
    ASSERT_EQ(shorts.size(), 2u);
    EXPECT_EQ(shorts["8690000000127"]["stock_quantity"], 1000);
    EXPECT_EQ(shorts["8690000000134"]["stock_quantity"], 12);
}

}  // namespace
}  // namespace velmora::testing
