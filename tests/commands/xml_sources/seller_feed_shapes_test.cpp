// Feeds of the shapes sellers bring, through analysis, simulation and import with the
// mappings the wizard proposes: a windows-1254 supplier feed whose variants hold options
// as elements named by an attribute and whose stock is written as words, figures and
// numbers past the bound; a merchant RSS feed with repeated images and g:availability; a
// feed with a price and a mapped sale price beside it, a mapped SKU beside a barcode, and
// a price fixed by hand that a later item without a price leaves alone.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "fakes/loopback_server.hpp"
#include "support/xml_source_fixture.hpp"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Takes XML feeds from fixture files through analysis, simulation and import, then checks the
// stored products, variants, images, warnings and the CSV export. SetUp gives each feed a route on
// a loopback server, and the helpers wrap the commands so that a test states a feed, a product
// path and its mappings. A test can put changed text into edited_ and import again, because the
// server looks there at each request before it reads the file. A later import therefore meets the
// rows and hand edits left by the earlier one, and the order of steps within a test matters.
std::string fixture(const std::string& name) {
    // Binary mode keeps the bytes as they are, which matters for the windows-1254 feed and for the
    // exact line breaks searched for below. A file that cannot be opened gives an empty string
    // here, and the failure shows up later in the command.
    std::ifstream in(std::string(VELMORA_FIXTURES_DIR) + "/feeds/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// With an empty path the default is the value itself, which is how the option names are set. A
// null default leaves the target to the feed alone.
json mapping(const std::string& path, const std::string& target, json default_value = nullptr) {
    return {{"source_field_path", path},
            {"target_field", target},
            {"transform_type", nullptr},
            {"default_value", default_value},
            {"is_required", false}};
}

std::vector<std::string> paths_of(const json& analysis) {
    std::vector<std::string> paths;
    for (const json& field : analysis["field_candidates"]) paths.push_back(field["path"]);
    return paths;
}

// The whole path has to match, so a path without its [@ad='Renk'] part is a different entry.
bool holds(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

class SellerFeedShapes : public XmlSourceFixture {
protected:
    void SetUp() override {
        XmlSourceFixture::SetUp();
        // A feed has to be listed here to have a route. The names are string literals, so the
        // handlers can keep the pointer by value after the loop ends.
        for (const char* name :
             {"windows1254_options_named_by_attribute.xml", "merchant_rss_repeated_images.xml",
              "sale_price_mapped_beside_list_price.xml", "nested_groups_with_options.xml",
              "english_items_price_with_currency_attribute.xml"}) {
            feeds_.server().Get(std::string("/") + name, [this, name](const httplib::Request&,
                                                                      httplib::Response& res) {
                // The lookup happens when the request arrives and not when the route is set up, so
                // a change to edited_ takes effect at the next import without restarting the
                // server.
                const auto edited = edited_.find(name);
                res.set_content(edited == edited_.end() ? fixture(name) : edited->second, "application/xml");
            });
        }
        feeds_.start();
        // The supplier is made once per test, and the sources that source() creates belong to it.
        supplier_ = supplier();
    }

    json analyse(const std::string& name) {
        return ok("analyze_xml_url", {{"request", {{"source_url", feeds_.url("/" + name)}}}});
    }
    json simulate(const std::string& name, const std::string& node, const json& mappings) {
        return ok("simulate_xml_template", {{"request",
                                             {{"source_url", feeds_.url("/" + name)},
                                              {"product_node_path", node},
                                              {"mappings", mappings},
                                              {"limit", 5}}}});
    }
    //! A source of the feed with the mappings; its id.
    std::int64_t source(const std::string& name, const std::string& node, const json& mappings) {
        // The mappings refer to the source by its id, so the source has to be created first.
        const std::int64_t id = url_source(supplier_, name, feeds_.url("/" + name), node);
        ok("save_field_mappings", {{"request", {{"xml_source_id", id}, {"mappings", mappings}}}});
        return id;
    }
    json import(std::int64_t source) { return ok("import_xml_source", {{"sourceId", source}}); }

    //! The variants of the product named `name`, by their code.
    std::map<std::string, json> variants_of(const std::string& name) {
        std::map<std::string, json> by_code;
        for (const json& product : ok("list_products", {{"request", json::object()}})) {
            if (product["name"] != name) continue;
            for (const json& v : ok("list_product_variants", {{"productId", product["id"]}})) {
                // The key is the external variant code, else the SKU, else the barcode. The
                // supplier feed is therefore looked up by TS-100-KM, the priced feed by AY-10-40
                // and the merchant feed by barcode. A variant with none of the three makes get()
                // throw, and two variants with the same code leave one entry.
                const json code = v["external_variant_code"].is_string() ? v["external_variant_code"]
                                  : v["sku"].is_string()                 ? v["sku"]
                                                                         : v["barcode"];
                by_code[code.get<std::string>()] = v;
            }
        }
        return by_code;
    }

    LoopbackServer feeds_;
    // Feed text by file name, without the leading slash. An entry here replaces the file for the
    // rest of the test.
    std::map<std::string, std::string> edited_;
    std::int64_t supplier_ = 0;
};

const std::string kSupplierFeed = "windows1254_options_named_by_attribute.xml";
// The supplier feed and the priced feed both keep their variants under this path.
const std::string kVariant = "/Urunler/Urun/Varyantlar/Varyant";

// The options are found by the ad attribute of a repeated Ozellik element, so the two values come
// from one element name with different conditions. The names Renk and Beden are constants.
json supplier_mappings() {
    return json::array({mapping("/Urunler/Urun/UrunKodu", "external_product_code"),
                        mapping("/Urunler/Urun/UrunAdi", "name"), mapping("/Urunler/Urun/Marka", "brand"),
                        mapping("/Urunler/Urun/Kategori", "category_path"),
                        mapping(kVariant + "/VaryantKodu", "external_variant_code"),
                        mapping(kVariant + "/Barkod", "barcode"), mapping(kVariant + "/Fiyat", "sale_price"),
                        mapping(kVariant + "/Stok", "stock_quantity"), mapping("", "option_1_name", "Renk"),
                        mapping(kVariant + "/Secenek/Ozellik[@ad='Renk']", "option_1_value"),
                        mapping("", "option_2_name", "Beden"),
                        mapping(kVariant + "/Secenek/Ozellik[@ad='Beden']", "option_2_value")});
}

TEST_F(SellerFeedShapes, AttributeNamedOptionsInsideVariantsAreOfferedSimulatedAndImported) {
    // One field per option name, never the naming attribute itself.
    const std::vector<std::string> paths = paths_of(analyse(kSupplierFeed));
    EXPECT_TRUE(holds(paths, kVariant + "/Secenek/Ozellik[@ad='Renk']"));
    EXPECT_TRUE(holds(paths, kVariant + "/Secenek/Ozellik[@ad='Beden']"));
    EXPECT_FALSE(holds(paths, kVariant + "/Secenek/Ozellik/@ad"));
    EXPECT_FALSE(holds(paths, kVariant + "/Secenek/Ozellik"));

    // The first product has no options; the second's are read whole.
    const json simulation = simulate(kSupplierFeed, "/Urunler/Urun", supplier_mappings());
    const json& shirt = simulation["products"][1];
    EXPECT_EQ(shirt["name"], "Pamuklu Tişört");
    // The names are constants in the mappings, so the first product shows that an option value
    // without an element stays null.
    EXPECT_TRUE(simulation["products"][0]["variants"][0]["option_1_value"].is_null());
    ASSERT_EQ(shirt["variants"].size(), 3u);
    EXPECT_EQ(shirt["variants"][0]["option_1_value"], "Kırmızı");
    EXPECT_EQ(shirt["variants"][0]["option_2_value"], "M");
    EXPECT_EQ(shirt["variants"][0]["stock_quantity"], 10);

    const std::int64_t id = source(kSupplierFeed, "/Urunler/Urun", supplier_mappings());
    // The policy is set before the import because in_stock_quantity is the figure that "Var" turns
    // into. The command is given the whole policy, with the report_only values beside the one
    // setting this test depends on.
    ok("update_xml_source_missing_policy", {{"request",
                                             {{"xml_source_id", id},
                                              {"missing_product_policy", "report_only"},
                                              {"missing_grace_days", 2},
                                              {"missing_drop_threshold_percent", 70},
                                              {"missing_send_stock_zero", false},
                                              {"missing_auto_passive", false},
                                              {"price_stock_update_policy", "report_only"},
                                              {"price_stock_check_enabled", false},
                                              {"price_stock_check_interval_minutes", 240},
                                              {"in_stock_quantity", 5}}}});
    const json result = import(id);
    // Three products are counted here, not variants: the shirt alone has three of those.
    EXPECT_EQ(result["imported_items"], 3);

    // The map is not const because operator[] is used on it. A code that is absent would add a
    // null entry, and reading a string from that would throw.
    auto shirts = variants_of("Pamuklu Tişört");
    ASSERT_EQ(shirts.size(), 3u);
    const auto options = [](const json& v) {
        return v["option_1_name"].get<std::string>() + ":" + v["option_1_value"].get<std::string>() + " " +
               v["option_2_name"].get<std::string>() + ":" + v["option_2_value"].get<std::string>();
    };
    EXPECT_EQ(options(shirts["TS-100-KM"]), "Renk:Kırmızı Beden:M");
    EXPECT_EQ(options(shirts["TS-100-SM"]), "Renk:Siyah Beden:M");
    // ">10" as 10, "Var" as the source's figure, "Tükendi" as 0.
    EXPECT_EQ(shirts["TS-100-KM"]["stock_quantity"], 10);
    EXPECT_EQ(shirts["TS-100-KL"]["stock_quantity"], 5);
    EXPECT_EQ(shirts["TS-100-SM"]["stock_quantity"], 0);
    // Past the bound: cut to a million a variant, and the list still sums them.
    auto sweaters = variants_of("Örme Kazak");
    EXPECT_EQ(sweaters["SW-200-GS"]["stock_quantity"], 1000000);
    for (const json& product : ok("list_products", {{"request", json::object()}})) {
        if (product["name"] == "Örme Kazak") {
            // The sum is twice the bound for one variant, so the cut applies to a variant and not
            // to the product's total.
            EXPECT_EQ(product["total_stock"], 2000000);
        }
    }
    // A product without options gets none, not one named by the attribute.
    auto bag = variants_of("Bez Çanta");
    ASSERT_EQ(bag.size(), 1u);
    EXPECT_TRUE(bag["CN-300"]["option_1_name"].is_null()) << bag["CN-300"].dump();
    // The import must not create a local option from the name of the attribute that tells the
    // options apart.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM local_options WHERE name IN ('ad', 'Ad'))sql"), 0);

    // Each word, figure, cut, zero price and negative stock is named in the warnings.
    EXPECT_EQ(result["warning_items"], 3);
    // The list is searched as dumped JSON, where a quote inside a text is written with a
    // backslash. That is why the expected texts contain an escaped backslash before each inner
    // quote.
    const std::string warnings = result["first_warnings"].dump();
    for (const char* expected :
         {"Pamuklu Tişört: ", "Stok \\\">10\\\" olarak geldi; 10 adet sayıldı.",
          "Stok \\\"Var\\\" olarak geldi; 5 adet sayıldı.",
          "Stok \\\"Tükendi\\\" olarak geldi; 0 adet sayıldı.",
          "Örme Kazak: Satış fiyatı 0 geldi; yayına hazır sayılmaz.",
          "Stok 9000000000000000000 geldi; bir varyant için en fazla 1000000 olabilir",
          "Bez Çanta: Stok negatif geldi (-2); yayına hazır sayılmaz, pazaryerine 0 gönderilir."}) {
        EXPECT_NE(warnings.find(expected), std::string::npos) << expected << "\n" << warnings;
    }
}

TEST_F(SellerFeedShapes, StockFiguresPastTheBoundAreRefusedInTheFormAndSummedWithoutOverflow) {
    const std::int64_t id = source(kSupplierFeed, "/Urunler/Urun", supplier_mappings());
    import(id);
    // Stored before the bound existed: the list sums without "integer overflow".
    sql(R"sql(UPDATE product_variants SET stock_quantity = 9000000000000000000)sql");
    // Two such figures already exceed the signed 64-bit limit of about 9.22e18, and the shirt has
    // three variants, so a plain integer sum would fail here.
    const json products = ok("list_products", {{"request", json::object()}});
    EXPECT_EQ(products.size(), 3u);
    auto bag = variants_of("Bez Çanta");
    json request = {{"id", bag["CN-300"]["id"]},
                    {"product_id", bag["CN-300"]["product_id"]},
                    {"external_variant_code", "CN-300"},
                    {"sale_price", 10},
                    {"currency", "TRY"},
                    {"stock_quantity", 1000001}};
    // The bound is inclusive: 1000001 is refused and 1000000 is stored. Unlike the import, which
    // cuts a larger figure and warns, the form returns an error.
    EXPECT_EQ(error("update_product_variant", {{"request", request}}), "Stok en fazla 1000000 olabilir.");
    request["stock_quantity"] = 1000000;
    EXPECT_EQ(ok("update_product_variant", {{"request", request}})["stock_quantity"], 1000000);
}

const std::string kMerchantFeed = "merchant_rss_repeated_images.xml";
const std::string kItem = "/rss/channel/item";

TEST_F(SellerFeedShapes, AMerchantFeedKeepsEveryImageAndReadsAvailability) {
    const json analysis = analyse(kMerchantFeed);
    EXPECT_EQ(analysis["suggested_product_node_path"], kItem);
    std::map<std::string, std::uint64_t> presence;
    // The value is the share of items that hold the field. One of the five items has a sale price,
    // which gives 20.
    for (const json& field : analysis["field_candidates"]) presence[field["path"]] = field["item_percent"];
    EXPECT_EQ(presence[kItem + "/g:price"], 100u);
    EXPECT_EQ(presence[kItem + "/g:sale_price"], 20u);
    EXPECT_EQ(presence[kItem + "/g:availability"], 100u);

    // The mappings as the wizard proposes them for this feed.
    const json mappings = json::array(
        {mapping(kItem + "/g:id", "external_product_code"), mapping(kItem + "/title", "name"),
         mapping(kItem + "/description", "description"), mapping(kItem + "/g:brand", "brand"),
         mapping(kItem + "/g:price", "sale_price"), mapping(kItem + "/g:availability", "stock_quantity"),
         mapping(kItem + "/g:gtin", "barcode"), mapping(kItem + "/g:gtin", "gtin"),
         mapping(kItem + "/g:product_type", "category_path"), mapping(kItem + "/g:image_link", "image_url"),
         mapping(kItem + "/g:additional_image_link", "image_url_2"), mapping("", "option_1_name", "Renk"),
         mapping(kItem + "/g:color", "option_1_value"), mapping("", "option_2_name", "Beden"),
         mapping(kItem + "/g:size", "option_2_value")});
    const json simulation = simulate(kMerchantFeed, kItem, mappings);
    ASSERT_EQ(simulation["products"].size(), 5u);
    // "in stock" without a quantity is no figure, neither 0 nor a guessed 1.
    EXPECT_TRUE(simulation["products"][0]["variants"][0]["stock_quantity"].is_null());

    const std::int64_t id = source(kMerchantFeed, kItem, mappings);
    const json result = import(id);
    EXPECT_EQ(result["imported_items"], 5);
    const std::string warnings = result["first_warnings"].dump();
    // Of the five items one is out of stock, and the other four say they are in stock without a
    // quantity. Those four are gathered into a single warning at the head of the list, so the
    // check after this one expects no warning of their own.
    EXPECT_EQ(
        result["first_warnings"][0],
        "4 varyantın XML'de adedi yok, yalnızca stokta olduğu yazıyor: stoğu bilinmiyor ve pazaryerine "
        "stok gönderilmiyor. Adet için kaynağın politika ayarlarında \"Stok yerine \"Var\" / \"Stokta\" "
        "yazan ürünlerin stoğu\" alanını doldurun.");
    EXPECT_EQ(warnings.find("Stok \\\"in stock\\\""), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("Oxford Gömlek: Stok \\\"out of stock\\\" olarak geldi; 0 adet sayıldı."),
              std::string::npos)
        << warnings;
    // Reads the first variant of a product, so the product must exist and have one: begin() is
    // dereferenced without a check. An unknown stock is shown as "?" to keep it apart from a stock
    // of 0.
    const auto stock_of = [&](const std::string& name) {
        const json variant = variants_of(name).begin()->second;
        return variant["stock_unknown"] == 1 ? std::string("?") : variant["stock_quantity"].dump();
    };
    EXPECT_EQ(stock_of("Keten Gömlek"), "?");
    EXPECT_EQ(stock_of("Oxford Gömlek"), "0");
    for (const json& product : ok("list_products", {{"request", json::object()}})) {
        if (product["name"] == "Keten Gömlek") {
            EXPECT_EQ(product["unknown_stock_variants"], 1);
        }
    }
    // The export leaves an unknown stock empty, beside a known 0.
    {
        std::ifstream csv(ok("export_products_csv")["file_path"].get<std::string>());
        // Lines are kept by the product name they contain, and a later line with the same name
        // would replace an earlier one.
        std::map<std::string, std::string> lines;
        for (std::string line; std::getline(csv, line);) {
            for (const char* name : {"Keten Gömlek", "Oxford Gömlek"})
                if (line.find(name) != std::string::npos) lines[name] = line;
        }
        // The empty field between the two commas is the unknown stock. The line below differs in
        // having a 0 at the same place.
        EXPECT_NE(lines["Keten Gömlek"].find(",20,,active,active,"), std::string::npos)
            << lines["Keten Gömlek"];
        EXPECT_NE(lines["Oxford Gömlek"].find(",20,0,active,active,"), std::string::npos)
            << lines["Oxford Gömlek"];
    }

    // A quantity clears the unknown stock; so does a figure the source gives for "in stock".
    edited_[kMerchantFeed] = fixture(kMerchantFeed);
    // The reference points into the map, so the replacement changes the very text the server sends
    // next.
    std::string& feed = edited_[kMerchantFeed];
    // The 24 characters are the 16 of the opening tag and the 8 of "in stock". Just the first
    // occurrence changes, which is the item Keten Gömlek, so Poplin Gömlek keeps its unknown
    // stock.
    feed.replace(feed.find("<g:availability>in stock"), 24, "<g:availability>4");
    import(id);
    EXPECT_EQ(stock_of("Keten Gömlek"), "4");
    EXPECT_EQ(stock_of("Poplin Gömlek"), "?");
    // The quantity is passed as JSON and not as a number, so that the same request can carry a
    // fraction, a text or null.
    const auto set_in_stock = [&](const json& quantity) {
        return json{{"request",
                     {{"xml_source_id", id},
                      {"missing_product_policy", "report_only"},
                      {"missing_grace_days", 2},
                      {"missing_drop_threshold_percent", 70},
                      {"missing_send_stock_zero", false},
                      {"missing_auto_passive", false},
                      {"price_stock_update_policy", "report_only"},
                      {"price_stock_check_enabled", false},
                      {"price_stock_check_interval_minutes", 240},
                      {"in_stock_quantity", quantity}}}};
    };
    // The four values are one below the range, a fraction, one above the range and a text. They
    // share one error sentence.
    for (const json& wrong : {json(-1), json(2.5), json(1000001), json("beş")}) {
        EXPECT_EQ(
            error("update_xml_source_missing_policy", set_in_stock(wrong)),
            "\"Stokta\" yazan ürünlerin stoğu boş bırakılmalı ya da 0 ile 1000000 arasında bir tam sayı "
            "olmalı.")
            << wrong;
    }
    EXPECT_EQ(ok("update_xml_source_missing_policy", set_in_stock(5))["in_stock_quantity"], 5);
    // The setting does not change stored variants by itself in this test; the stock is checked
    // after another import of the same feed. The "in stock" items now get a warning with the
    // figure 5, and the gathered warning is gone.
    const std::string set_warnings = import(id)["first_warnings"].dump();
    EXPECT_NE(set_warnings.find("Poplin Gömlek: Stok \\\"in stock\\\" olarak geldi; 5 adet sayıldı."),
              std::string::npos)
        << set_warnings;
    EXPECT_EQ(set_warnings.find("adedi yok"), std::string::npos) << set_warnings;
    EXPECT_EQ(stock_of("Poplin Gömlek"), "5");
    // Null is a valid value that clears the setting, in contrast to the four refused above.
    EXPECT_TRUE(ok("update_xml_source_missing_policy", set_in_stock(nullptr))["in_stock_quantity"].is_null());

    auto shirt = variants_of("Keten Gömlek");
    ASSERT_EQ(shirt.size(), 1u);
    // The reference stays valid because shirt lives until the end of the test, and the image query
    // below takes the product id from it.
    const json& v = shirt.begin()->second;
    EXPECT_EQ(v["barcode"], "8690000000011");
    EXPECT_EQ(v["option_1_name"], "Renk");
    EXPECT_EQ(v["option_1_value"], "Lacivert");
    EXPECT_EQ(v["option_2_name"], "Beden");
    // On sale: g:sale_price is the price, g:price the one before the sale.
    EXPECT_EQ(v["sale_price"], 449.9);
    // This item is not the one with a sale price, so its figure comes from the mapped g:price.
    EXPECT_EQ(variants_of("Oxford Gömlek").begin()->second["sale_price"], 499.9) << result.dump();
    for (const json& product : ok("list_products", {{"request", json::object()}})) {
        if (product["name"] == "Keten Gömlek") {
            EXPECT_EQ(product["category_path"], "Giyim > Gömlek");
        }
    }
    std::vector<std::string> images;
    {
        // The inner block limits how long the statement and the connection are held.
        auto connection = state_->active_pool().acquire();
        auto stmt = connection.prepare(
            R"sql(SELECT image_url FROM product_images WHERE product_id = ? AND variant_id IS NULL
                  ORDER BY sort_order, id)sql");
        stmt.bind_all(v["product_id"].get<std::int64_t>());
        while (stmt.step()) images.push_back(stmt.column_text(0));
    }
    // The main image comes first, followed by three from the repeated element. One mapping to
    // image_url_2 is enough for all three, in the order of the list.
    EXPECT_EQ(images,
              (std::vector<std::string>{"https://cdn.example/1/ana.jpg", "https://cdn.example/1/ek1.jpg",
                                        "https://cdn.example/1/ek2.jpg", "https://cdn.example/1/ek3.jpg"}));
}

const std::string kPricedFeed = "sale_price_mapped_beside_list_price.xml";

// The variant has two prices, Fiyat and IndirimliFiyat, and the mapping names the second. The SKU
// and the barcode are both mapped as well, so the test can tell which of them identifies the
// variant.
json priced_mappings() {
    return json::array(
        {mapping("/Urunler/Urun/UrunKodu", "external_product_code"), mapping("/Urunler/Urun/UrunAdi", "name"),
         mapping(kVariant + "/VaryantKodu", "sku"), mapping(kVariant + "/Barkod", "barcode"),
         mapping(kVariant + "/IndirimliFiyat", "sale_price"), mapping(kVariant + "/Stok", "stock_quantity"),
         mapping("", "option_1_name", "Numara"), mapping(kVariant + "/Numara", "option_1_value")});
}

TEST_F(SellerFeedShapes, TheMappedSalePriceAndSkuWinAndAHandFixedPriceSurvivesAnItemWithoutOne) {
    const json simulation = simulate(kPricedFeed, "/Urunler/Urun", priced_mappings());
    const json& shown = simulation["products"][0]["variants"];
    ASSERT_EQ(shown.size(), 2u);
    // The feed holds 200,00 in Fiyat and 150,00 in IndirimliFiyat for this variant, so 150.0 shows
    // that the mapped element was used.
    EXPECT_EQ(shown[0]["sale_price"], 150.0);
    EXPECT_EQ(shown[0]["sku"], "AY-10-40");

    const std::int64_t id = source(kPricedFeed, "/Urunler/Urun", priced_mappings());
    import(id);
    auto shoes = variants_of("Deri Ayakkabı");
    ASSERT_EQ(shoes.size(), 2u);
    EXPECT_EQ(shoes["AY-10-40"]["sale_price"], 150.0);
    EXPECT_EQ(shoes["AY-10-41"]["sale_price"], 160.0);
    EXPECT_EQ(shoes["AY-10-40"]["barcode"], "8690000000011");

    // The seller fixes a price by hand; the next feed gives no price for that variant.
    json fixed = shoes["AY-10-40"];
    // The request repeats the id, codes and option value of the stored variant and sets the price
    // to 139.9 in place of 150.
    const json request = {{"id", fixed["id"]},      {"product_id", fixed["product_id"]},
                          {"sku", fixed["sku"]},    {"barcode", fixed["barcode"]},
                          {"option_1_value", "40"}, {"sale_price", 139.9},
                          {"currency", "TRY"},      {"stock_quantity", 4}};
    ok("update_product_variant", {{"request", request}});
    std::string feed = fixture(kPricedFeed);
    // The text has to match the file exactly, including the line break and the eight spaces
    // between the two elements.
    const std::string first_prices =
        "<Fiyat>200,00</Fiyat>\n        <IndirimliFiyat>150,00</IndirimliFiyat>\n";
    // The search is asserted before the erase because erase() throws when it is given npos as its
    // start.
    ASSERT_NE(feed.find(first_prices), std::string::npos);
    // Both prices go, so the import cannot fall back on Fiyat. Just the first match is removed,
    // and the other variant keeps its prices.
    feed.erase(feed.find(first_prices), first_prices.size());
    edited_[kPricedFeed] = feed;
    const json result = import(id);
    EXPECT_EQ(result["failed_items"], 0);
    // An item without a price leaves the stored one alone, so the value set by hand is still there
    // and no variant ends up with a null price.
    EXPECT_EQ(variants_of("Deri Ayakkabı")["AY-10-40"]["sale_price"], 139.9);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_variants WHERE sale_price IS NULL)sql"), 0);
}

const std::string kEnglishFeed = "english_items_price_with_currency_attribute.xml";

// English element names, a price whose currency word stands in an attribute, and a price
// the seller fixed by hand.
TEST_F(SellerFeedShapes, EnglishNamesAndACurrencyAttributeImportAndAnOverwrittenHandPriceIsNamed) {
    // The currency is read from an attribute of the same element that gives the price, so the two
    // mappings differ in the /@currency part.
    const json mappings = json::array(
        {mapping("/catalog/item/code", "external_product_code"), mapping("/catalog/item/title", "name"),
         mapping("/catalog/item/sku", "sku"), mapping("/catalog/item/barcode", "barcode"),
         mapping("/catalog/item/price", "sale_price"), mapping("/catalog/item/price/@currency", "currency"),
         mapping("/catalog/item/stock", "stock_quantity")});
    const std::int64_t id = source(kEnglishFeed, "/catalog/item", mappings);
    EXPECT_EQ(import(id)["failed_items"], 0);
    json tote = variants_of("Canvas Tote")["EN-1-A"];
    // The feed writes 1.249,90, with a dot for thousands and a comma for decimals, and the stored
    // number is 1249.9.
    EXPECT_EQ(tote["sale_price"], 1249.9);
    EXPECT_EQ(tote["currency"], "TRY");
    EXPECT_EQ(tote["stock_quantity"], 12);

    // The currency and the stock are sent back as the feed gave them, so the price is the one
    // field of the three that changes. That is why one overwritten field is expected later.
    const json request = {{"id", tote["id"]},     {"product_id", tote["product_id"]},
                          {"sku", tote["sku"]},   {"barcode", tote["barcode"]},
                          {"sale_price", 1199.9}, {"currency", "TRY"},
                          {"stock_quantity", 12}};
    ok("update_product_variant", {{"request", request}});
    // A price is the feed's again at the next import that gives another one, and the run
    // names the hand-set price it overwrote.
    std::string feed = fixture(kEnglishFeed);
    // The old and the new price both take eight characters. The new one differs from the first
    // import as well as from the hand-set 1199.9.
    feed.replace(feed.find("1.249,90"), 8, "1.299,90");
    edited_[kEnglishFeed] = feed;
    const json changed = import(id);
    EXPECT_EQ(changed["failed_items"], 0);
    EXPECT_EQ(variants_of("Canvas Tote")["EN-1-A"]["sale_price"], 1299.9);
    // In the priced feed an item without a price left the hand-set value in place. Here the feed
    // brings a different price, so the value is replaced and the report names the field.
    EXPECT_EQ(changed["hand_edits"]["overwritten_fields"], 1) << changed["hand_edits"];
    EXPECT_NE(changed["hand_edits"].dump().find("Satış fiyatı"), std::string::npos) << changed["hand_edits"];
    EXPECT_EQ(variants_of("Leather Belt")["EN-2-A"]["sale_price"], 349.0);
}

// The nested feed groups the product's own fields under Temel and lists its options under
// Secenekler.
const std::string kNestedFeed = "nested_groups_with_options.xml";
const std::string kOption = "/Urunler/Urun/Secenekler/Secenek";

// The rows the wizard proposes for the nested feed, accepted as they stand: the stock code
// is the product's, the barcodes the options'.
json nested_proposal() {
    // The category path ends at the innermost Alt, so the leaf name alone is stored. The SKU path
    // lies outside the option element, which means that the options of a product share one stock
    // code.
    return json::array({mapping("/Urunler/Urun/Temel/UrunKodu", "external_product_code"),
                        mapping("/Urunler/Urun/Temel/StokKodu", "sku"),
                        mapping("/Urunler/Urun/Temel/Ad", "name"),
                        mapping("/Urunler/Urun/Temel/Marka", "brand"),
                        mapping("/Urunler/Urun/Temel/Kategori/Alt/Alt/Ad", "category_path"),
                        mapping(kOption + "/Barkod", "barcode"), mapping(kOption + "/Fiyat", "sale_price"),
                        mapping(kOption + "/Stok", "stock_quantity"), mapping("", "option_1_name", "Renk"),
                        mapping(kOption + "/Renk", "option_1_value")});
}

TEST_F(SellerFeedShapes, ANestedFeedOffersItsLeafCategoryAndImportsEveryOptionOfAGroup) {
    const json analysis = analyse(kNestedFeed);
    const std::vector<std::string> paths = paths_of(analysis);
    // The sample covers a deeply nested product field and three fields of the repeated option
    // element.
    for (const std::string& path : {std::string("/Urunler/Urun/Temel/Kategori/Alt/Alt/Ad"),
                                    kOption + "/Barkod", kOption + "/Renk", kOption + "/Stok"}) {
        EXPECT_TRUE(holds(paths, path)) << path << "\n" << analysis["field_candidates"].dump();
    }
    // Two levels repeat in this feed, and the analysis has to tell them apart: Urun is the product
    // and Secenek inside it the variant.
    EXPECT_EQ(analysis["suggested_product_node_path"], "/Urunler/Urun") << analysis.dump();
    EXPECT_EQ(analysis["suggested_variant_node_path"], kOption) << analysis.dump();

    const std::int64_t id = source(kNestedFeed, "/Urunler/Urun", nested_proposal());
    const json result = import(id);
    EXPECT_EQ(result["imported_items"], 2) << result.dump();
    // Each product's options by barcode: the shared stock code merges none of them.
    std::map<std::string, std::map<std::string, json>> options;
    // The helper variants_of prefers the SKU to the barcode, so a stock code shared by the options
    // could fold them into one entry. This map is keyed by product name and then by barcode
    // instead.
    for (const json& product : ok("list_products", {{"request", json::object()}})) {
        for (const json& v : ok("list_product_variants", {{"productId", product["id"]}}))
            options[product["name"]][v["barcode"]] = v;
    }
    const auto& shirts = options["Pamuklu Gömlek"];
    ASSERT_EQ(shirts.size(), 2u) << result.dump();
    // The map is const here, so at() is used, and it throws when a barcode is absent.
    EXPECT_EQ(shirts.at("8690000000012")["option_1_value"], "Beyaz");
    EXPECT_EQ(shirts.at("8690000000029")["option_1_value"], "Mavi");
    EXPECT_EQ(shirts.at("8690000000029")["stock_quantity"], 6);
    EXPECT_EQ(options["Keten Pantolon"].size(), 2u);
    // Two products with two options each give four rows. Fewer would mean that options had been
    // merged by their shared stock code.
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_variants"), 4);
    for (const json& product : ok("list_products", {{"request", json::object()}})) {
        EXPECT_TRUE(product["category_path"] == "Gömlek" || product["category_path"] == "Pantolon")
            << product.dump();
    }
}

}  // namespace
}  // namespace velmora::testing
