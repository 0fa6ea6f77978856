// What a seller fixes in the catalogue against feeds served over loopback: brand,
// category, name and description set in the product form survive re-imports; a mapping
// added to a source finds the stored variants again instead of doubling them; and a hand
// change of a listed variant's stock is a price/stock change sent to the marketplace.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>

#include "fakes/fake_marketplace.hpp"
#include "fakes/loopback_server.hpp"
#include "fakes/trendyol_fake.hpp"
#include "support/xml_source_fixture.hpp"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Plays a seller who imports a feed, edits the catalogue by hand and imports again. serve sets the
// XML that the loopback server hands out at /feed.xml, source creates a source on that address and
// saves its field mappings, and import runs it and returns the summary. Hand edits go through the
// same commands as the forms, and the tests then read the tables with SQL. The feed text is shared
// between the test and the server's thread, so feed_mutex_ guards it; serve must come before the
// import that is to read it.
class SellerFixes : public XmlSourceFixture {
protected:
    void SetUp() override {
        XmlSourceFixture::SetUp();
        // The handler reads feed_ at each request, so a later serve changes the feed without
        // registering the route again. It is registered before the server starts.
        feed_server_.server().Get("/feed.xml", [this](const httplib::Request&, httplib::Response& res) {
            // The server answers on a thread of its own while the test may call serve, so the body
            // is filled under the lock.
            const std::lock_guard lock(feed_mutex_);
            res.set_content(feed_, "application/xml");
        });
        feed_server_.start();
        supplier_ = supplier();
    }

    void serve(std::string xml) {
        const std::lock_guard lock(feed_mutex_);
        feed_ = std::move(xml);
    }

    //! A url source over the loopback feed with `fields` (path under the product, target).
    std::int64_t source(const std::vector<std::pair<std::string, std::string>>& fields) {
        // The last argument is the product path, the same prefix that map puts before each field.
        // The two must stay equal, or the mapped paths would point outside the product.
        const std::int64_t id =
            url_source(supplier_, "Atölye", feed_server_.url("/feed.xml"), "/Urunler/Urun");
        map(id, fields);
        return id;
    }
    // Turns pairs such as {"Stok", "stock_quantity"} into full mappings with the path
    // /Urunler/Urun/Stok. Tests that add a field pass the whole list again, not just the new pair.
    void map(std::int64_t id, const std::vector<std::pair<std::string, std::string>>& fields) {
        json mappings = json::array();
        for (const auto& [path, target] : fields) {
            mappings.push_back({{"source_field_path", "/Urunler/Urun/" + path},
                                {"target_field", target},
                                {"transform_type", nullptr},
                                {"default_value", nullptr},
                                {"is_required", false}});
        }
        ok("save_field_mappings", {{"request", {{"xml_source_id", id}, {"mappings", mappings}}}});
    }
    // The returned summary is part of what is tested: created and written counts, kept hand edits
    // and missing variants are all read from it.
    json import(std::int64_t id) { return ok("import_xml_source", {{"sourceId", id}}); }

    // Returns the first column of the first row as text. A missing row and a NULL give two
    // different markers, so a failed comparison shows which of them was met.
    std::string text(std::string_view query) {
        auto connection = state_->active_pool().acquire();
        auto stmt = connection.prepare(query);
        if (!stmt.step()) return "<no row>";
        return stmt.is_null(0) ? "<null>" : stmt.column_text(0);
    }

    //! Saves the product form of product `id` as stored, with `changes` over it.
    void save_product(std::int64_t id, const json& changes) {
        // The request carries the stored value of each of these fields, so an edit in a test
        // changes just what it names and the rest goes back as it was.
        auto connection = state_->active_pool().acquire();
        auto stmt = connection.prepare(R"sql(
            SELECT external_product_code, group_code, name, description, brand, category_path FROM products
            WHERE id = ?
        )sql");
        stmt.bind_all(id);
        // A fatal assertion returns from the function, which is why save_product must return void.
        ASSERT_TRUE(stmt.step());
        // A NULL column is sent as JSON null, not as an empty string, so saving does not turn an
        // absent value into a given one.
        const auto value = [&](int i) { return stmt.is_null(i) ? json(nullptr) : json(stmt.column_text(i)); };
        json request = {{"id", id},
                        {"external_product_code", value(0)},
                        {"group_code", value(1)},
                        {"name", value(2)},
                        {"description", value(3)},
                        {"brand", value(4)},
                        {"category_path", value(5)}};
        // The changes overwrite keys of the same name and add new ones, such as option_1_name. A
        // null in them replaces the stored value, which is how tests clear a field.
        request.update(changes);
        ok("update_product", {{"request", request}});
    }

    LoopbackServer feed_server_;
    std::mutex feed_mutex_;
    std::string feed_;
    std::int64_t supplier_ = 0;
};

// A flat feed that names neither brand nor category; the second product has no code and
// is found by its name.
std::string flat_feed(const std::string& brand_element = "") {
    // The extra element goes into the first product alone; the second one never gets a brand from
    // the feed.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Urunler>"
           "<Urun><UrunKodu>K-1</UrunKodu><UrunAdi>Kupa</UrunAdi><Aciklama>Beyaz kupa</Aciklama>" +
           brand_element +
           "<Fiyat>120</Fiyat><Stok>4</Stok></Urun>"
           "<Urun><UrunAdi>Tabak</UrunAdi><Fiyat>90</Fiyat><Stok>2</Stok></Urun></Urunler>";
}

// Marka and Kategori are mapped although the plain feed lacks both, so an import meets mapped
// fields without a value. These must not empty what the seller has set.
const std::vector<std::pair<std::string, std::string>> kFlatFields = {{"UrunKodu", "external_product_code"},
                                                                      {"UrunAdi", "name"},
                                                                      {"Aciklama", "description"},
                                                                      {"Marka", "brand"},
                                                                      {"Kategori", "category_path"},
                                                                      {"Fiyat", "sale_price"},
                                                                      {"Stok", "stock_quantity"}};

TEST_F(SellerFixes, BrandCategoryNameAndDescriptionSetByHandSurviveEveryImport) {
    serve(flat_feed());
    const std::int64_t feed = source(kFlatFields);
    import(feed);
    // Products are addressed by id throughout these tests: a fresh database numbers them in feed
    // order, so Kupa is 1 and Tabak is 2.
    save_product(1, {{"brand", "Atölye Seramik"},
                     {"category_path", "Ev > Mutfak > Kupa"},
                     {"name", "Seramik Kupa 350 ml"},
                     {"description", "El yapımı seramik kupa"}});
    save_product(2, {{"brand", "Atölye Seramik"}, {"name", "Seramik Tabak"}});
    // The brand is stored as text and as a reference to a local brand. The id is kept to show that
    // an import changes neither.
    const std::string brand_id = text(R"sql(SELECT local_brand_id FROM products WHERE id = 1)sql");

    // The feed gives no brand or category, and its own name and description.
    json again = import(feed);
    // Tabak has no code and its stored name is now Seramik Tabak. The import still has to
    // recognise it by the feed's own name, or it would create a third product.
    EXPECT_EQ(again["created_items"], 0);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM products)sql"), 2);
    EXPECT_EQ(text(R"sql(SELECT brand || ' | ' || category_path || ' | ' || name || ' | ' || description
                         FROM products WHERE id = 1)sql"),
              "Atölye Seramik | Ev > Mutfak > Kupa | Seramik Kupa 350 ml | El yapımı seramik kupa");
    EXPECT_EQ(text(R"sql(SELECT local_brand_id FROM products WHERE id = 1)sql"), brand_id);
    EXPECT_EQ(text(R"sql(SELECT brand || ' | ' || name FROM products WHERE id = 2)sql"),
              "Atölye Seramik | Seramik Tabak");
    // Four fields were set on the first product and two on the second, which makes 6.
    EXPECT_EQ(again["hand_edits"]["kept_product_fields"], 6);
    // The message names five fields and counts the rest: 6 - 5 leaves "1 alan daha". Products
    // appear under the seller's name, not the feed's.
    EXPECT_EQ(
        again["hand_edits"]["message"],
        "6 ürün alanı elle düzeltildiği için korundu: Seramik Kupa 350 ml Marka, Seramik Kupa 350 ml "
        "Kategori, Seramik Kupa 350 ml Açıklama, Seramik Kupa 350 ml Ürün adı, Seramik Tabak Marka ve 1 "
        "alan daha.");

    // Another brand in the feed changes nothing either; once the seller clears the brand
    // the feed's is taken again.
    serve(flat_feed("<Marka>Fabrika</Marka>"));
    import(feed);
    EXPECT_EQ(text(R"sql(SELECT brand FROM products WHERE id = 1)sql"), "Atölye Seramik");
    // Clearing a field gives up the hand edit. A null brand is not kept as the seller's choice, so
    // the next import may fill it from the feed.
    save_product(1, {{"brand", nullptr}});
    json cleared = import(feed);
    EXPECT_EQ(text(R"sql(SELECT brand FROM products WHERE id = 1)sql"), "Fabrika");
    EXPECT_EQ(text(R"sql(SELECT name FROM products WHERE id = 1)sql"), "Seramik Kupa 350 ml");
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM products)sql"), 2);
    // The brand follows the feed again, so one of the six kept fields is gone: 6 - 1 = 5.
    EXPECT_EQ(cleared["hand_edits"]["kept_product_fields"], 5);
}

// A nested feed whose variants carry their barcode in an attribute.
std::string variant_feed(int stock_s, int stock_m) {
    // The first number is the stock of size S, the second that of M. The &gt; entity is read as
    // ">", so the category arrives as "Erkek > Gömlek", the text that the category mapping in the
    // publishing test uses.
    return fmt::format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Urunler><Urun><UrunKodu>G-1</UrunKodu>"
        "<UrunAdi>Keten Gömlek</UrunAdi><Marka>Kuzey</Marka><Kategori>Erkek &gt; "
        "Gömlek</Kategori><Varyantlar>"
        "<Varyant barkod=\"8690000000011\" kod=\"G-1-S\"><Beden>S</Beden><Fiyat>500</Fiyat><Stok>{}</Stok>"
        "</Varyant><Varyant barkod=\"8690000000028\" kod=\"G-1-M\"><Beden>M</Beden><Fiyat>500</Fiyat>"
        "<Stok>{}</Stok></Varyant></Varyantlar></Urun></Urunler>",
        stock_s, stock_m);
}

// An option the seller renamed ("Renk" → "Renk Tonu") keeps its name on the product and on
// its variants through every later import, and the summary names it as kept.
TEST_F(SellerFixes, AnOptionRenamedByHandKeepsItsNameThroughImports) {
    serve(variant_feed(5, 3));
    // The option's value is mapped but its name is not, so the name seen after the first import
    // comes from the import itself.
    const std::int64_t feed = source({{"UrunKodu", "external_product_code"},
                                      {"UrunAdi", "name"},
                                      {"Varyantlar/Varyant/@barkod", "barcode"},
                                      {"Varyantlar/Varyant/Beden", "option_1_value"},
                                      {"Varyantlar/Varyant/Fiyat", "sale_price"},
                                      {"Varyantlar/Varyant/Stok", "stock_quantity"}});
    import(feed);
    // DISTINCT folds equal names into one, so a single name in the result means that the variants
    // agree. A variant left with another name would show up after a comma.
    EXPECT_EQ(text(R"sql(SELECT group_concat(DISTINCT option_1_name) FROM product_variants)sql"), "Renk");
    save_product(1, {{"option_1_name", "Renk Tonu"}});
    // The second pass shows that the hand edit is still remembered after an import has already
    // kept it once.
    for (int run = 0; run < 2; ++run) {
        const json again = import(feed);
        EXPECT_EQ(text(R"sql(SELECT option_1_name FROM products WHERE id = 1)sql"), "Renk Tonu");
        EXPECT_EQ(text(R"sql(SELECT group_concat(DISTINCT option_1_name) FROM product_variants)sql"),
                  "Renk Tonu");
        EXPECT_EQ(again["hand_edits"]["kept"][0]["field_label"], "Seçenek 1 adı");
        // The renamed option counts as one field of the product, although both of its variants
        // carry the name too.
        EXPECT_EQ(again["hand_edits"]["message"],
                  "1 ürün alanı elle düzeltildiği için korundu: Keten Gömlek Seçenek 1 adı.");
    }
}

// Each added mapping gives the variants a key they were stored without. The import has to match on
// the keys both sides have, here the barcode, and then fill in the new one.
TEST_F(SellerFixes, AMappingAddedToASourceFindsTheStoredVariantsAgain) {
    serve(variant_feed(5, 3));
    std::vector<std::pair<std::string, std::string>> fields = {
        {"UrunKodu", "external_product_code"},      {"UrunAdi", "name"},
        {"Varyantlar/Varyant/@barkod", "barcode"},  {"Varyantlar/Varyant/Beden", "option_1_value"},
        {"Varyantlar/Varyant/Fiyat", "sale_price"}, {"Varyantlar/Varyant/Stok", "stock_quantity"}};
    const std::int64_t feed = source(fields);
    import(feed);
    ASSERT_EQ(count(R"sql(SELECT COUNT(*) FROM product_variants)sql"), 2);
    // Equal ids later on prove that the same rows were updated; deleting and inserting them again
    // would leave the count at 2 but change the ids.
    const std::string ids = text(R"sql(SELECT group_concat(id) FROM product_variants ORDER BY id)sql");

    // The seller maps the SKU from the barcode attribute, then a variant code: each import
    // updates the two variants it stored.
    for (const auto& added :
         {std::pair<std::string, std::string>{"Varyantlar/Varyant/@barkod", "sku"},
          std::pair<std::string, std::string>{"Varyantlar/Varyant/@kod", "external_variant_code"}}) {
        // The list grows from pass to pass: the first import adds the SKU, the second runs with
        // both SKU and variant code. One attribute may feed two targets, as @barkod does for
        // barcode and sku.
        fields.push_back(added);
        map(feed, fields);
        serve(variant_feed(6, 2));
        const json result = import(feed);
        EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_variants)sql"), 2) << added.second;
        EXPECT_EQ(text(R"sql(SELECT group_concat(id) FROM product_variants ORDER BY id)sql"), ids);
        // Two rows give 6 + 2 = 8; old rows left beside new ones would raise the sum.
        EXPECT_EQ(count(R"sql(SELECT SUM(stock_quantity) FROM product_variants)sql"), 8);
        // A stored variant that the import failed to recognise would be counted as missing from
        // the feed, even if its barcode is there.
        EXPECT_EQ(result["missing_summary"]["missing_variants"], 0) << result["missing_summary"].dump();
        EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_variants WHERE missing_since IS NOT NULL)sql"), 0);
    }
    // Shows that the new keys were written to the old rows: the SKU repeats the barcode and the
    // code comes from the kod attribute.
    EXPECT_EQ(text(R"sql(SELECT group_concat(sku || '/' || external_variant_code) FROM product_variants
                         ORDER BY id)sql"),
              "8690000000011/G-1-S,8690000000028/G-1-M");
    // The variants can be edited again.
    const json row = ok("list_product_variants", {{"productId", 1}})[0];
    ok("update_product_variant", {{"request",
                                   {{"id", row["id"]},
                                    {"product_id", 1},
                                    {"sku", row["sku"]},
                                    {"barcode", row["barcode"]},
                                    {"sale_price", 510},
                                    {"stock_quantity", 6}}}});
}

// A flat product has no variant elements, so its single variant stands for the product itself.
// Gaining a SKU must not make that variant look like a new one.
TEST_F(SellerFixes, AFlatProductGainingAnSkuMappingKeepsItsOneVariant) {
    serve(flat_feed());
    std::vector<std::pair<std::string, std::string>> fields = {{"UrunKodu", "external_product_code"},
                                                               {"UrunAdi", "name"},
                                                               {"Fiyat", "sale_price"},
                                                               {"Stok", "stock_quantity"}};
    const std::int64_t feed = source(fields);
    import(feed);
    // The product code element now feeds a second target. Tabak has no such element, so its
    // variant gets no SKU from this mapping.
    fields.emplace_back("UrunKodu", "sku");
    map(feed, fields);
    const json result = import(feed);
    // One variant for each of the two products; a third row would mean that K-1 had been added
    // beside the variant stored without a SKU.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_variants)sql"), 2);
    EXPECT_EQ(text(R"sql(SELECT sku FROM product_variants WHERE product_id = 1)sql"), "K-1");
    EXPECT_EQ(result["missing_summary"]["missing_variants"], 0);
}

// Follows a stock edit all the way: import, an edit before the product is listed, publishing, an
// edit after it, and the request that reaches the marketplace. The order matters, because the
// listing decides whether an edit becomes a change.
TEST_F(SellerFixes, AHandChangeOfAListedVariantsStockIsSentAsAFeedChangeIs) {
    FakeMarketplace trendyol;
    trendyol.start();
    // Both scripts answer for seller 77, the supplier_id in the account settings below, and the
    // inventory script is given the batches of the first.
    const auto batches = script_trendyol_batches(trendyol, "77");
    const auto inventory = script_trendyol_inventory(trendyol, "77");
    inventory->batches = batches;
    serve(variant_feed(5, 3));
    const std::int64_t feed = source({{"UrunKodu", "external_product_code"},
                                      {"UrunAdi", "name"},
                                      {"Marka", "brand"},
                                      {"Kategori", "category_path"},
                                      {"Varyantlar/Varyant/@barkod", "barcode"},
                                      {"Varyantlar/Varyant/@kod", "sku"},
                                      {"Varyantlar/Varyant/Beden", "option_2_value"},
                                      {"Varyantlar/Varyant/Fiyat", "sale_price"},
                                      {"Varyantlar/Varyant/Stok", "stock_quantity"}});
    import(feed);
    // Reads the first variant afresh and sends back its stored values with a new stock. Since the
    // price stays the same, the recorded change is of type stock.
    const auto save_stock = [&](int stock) {
        const json row = ok("list_product_variants", {{"productId", 1}})[0];
        ok("update_product_variant", {{"request",
                                       {{"id", row["id"]},
                                        {"product_id", 1},
                                        {"barcode", row["barcode"]},
                                        {"sku", row["sku"]},
                                        {"option_2_value", row["option_2_value"]},
                                        {"sale_price", row["sale_price"]},
                                        {"stock_quantity", stock}}}});
    };
    // Not listed anywhere yet: a hand change is no marketplace change.
    save_stock(7);
    // Without a listing there is no marketplace to tell, so the edit is saved without a row in
    // product_changes.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_changes)sql"), 0);

    // The product is published to the Trendyol fake.
    const json settings = {{"base_url", trendyol.base()},    {"supplier_id", "77"},
                           {"auth_type", "basic"},           {"submit_mode", "live"},
                           {"price_stock_mode", "live"},     {"default_cargo_company_id", "10"},
                           {"default_dimensional_weight", 1}};
    // The text passes through fmt::format, so the doubled braces come out as single ones in the
    // credentials, and the lone pair takes the settings. The mapped category and brand must equal
    // the feed's texts, "Erkek > Gömlek" and "Kuzey".
    sql(fmt::format(R"sql(
        INSERT INTO marketplace_accounts (marketplace_id, name, credentials_encrypted, settings, is_active,
        created_at, updated_at) VALUES (1, 'Hesap', '{{"api_key":"k","api_secret":"s"}}', '{}', 1, 't', 't');
        INSERT INTO category_mappings (marketplace_id, source_category_path, marketplace_category_id, is_active,
        created_at, updated_at) VALUES (1, 'Erkek > Gömlek', '411', 1, 't', 't');
        INSERT INTO brand_mappings (marketplace_id, source_brand, marketplace_brand_id, is_approved, created_at,
        updated_at) VALUES (1, 'Kuzey', '9', 1, 't', 't');
        INSERT INTO product_images (product_id, image_url, sort_order, status, created_at)
        VALUES (1, 'https://img.test/g-1.jpg', 0, 'remote', 't');
    )sql",
                    settings.dump()));
    // Queueing does not contact the marketplace; the request is sent when run_next_job takes the
    // job.
    ok("enqueue_publish_product", {{"productId", 1}, {"marketplaceId", 1}});
    ok("run_next_job");
    // The steps below need a listed product, so the test stops here unless the fake has received
    // one create request.
    ASSERT_EQ(batches->create_count(), 1u);
    // Empties the queue, so that the next run_next_job can take nothing but the job that the edit
    // below makes.
    sql(R"sql(DELETE FROM jobs)sql");

    save_stock(0);
    // The change is already queued when the save returns: unlike a change waiting for the seller's
    // selection, a hand edit of a listed variant queues its job itself. new_value holds price and
    // stock together, although just the stock moved.
    EXPECT_EQ(text(R"sql(SELECT change_type || ' ' || status || ' ' || new_value FROM product_changes)sql"),
              R"(stock queued {"currency":"TRY","sale_price":500.0,"stock_quantity":0})");
    // The history row names the marketplace that the job is for.
    EXPECT_EQ(
        count(R"sql(SELECT COUNT(*) FROM product_change_price_stock_history WHERE marketplace_id = 1)sql"),
        1);
    // A change made by hand appears in the same list as those found by an import.
    const json listed = ok("list_xml_price_stock_changes", {{"request", {{"status", "all"}}}});
    EXPECT_EQ(listed.size(), 1u)
        << listed.dump()
        << text("SELECT status || xml_source_id FROM product_changes JOIN products p ON p.id = product_id");

    const json run = ok("run_next_job");
    ASSERT_EQ(inventory->updates.size(), 1u) << run.dump();
    // Collecting the items by barcode makes the check independent of their order in the request.
    std::map<std::string, int> sent;
    for (const json& item : inventory->updates[0]["items"]) sent[item["barcode"]] = item["quantity"];
    // The request holds both variants, not just the edited one: S with its new 0 and M with the 3
    // that came from the feed.
    EXPECT_EQ(sent, (std::map<std::string, int>{{"8690000000011", 0}, {"8690000000028", 3}}));
}

// A nested feed whose variant group is Secenekler/Secenek, each option an element of its own.
std::string secenek_feed() {
    // Makes three products with two variants each. For product 1 and size S the barcode is 869001S
    // and the stock code T-1-S, so no two variants share a key. The price is written with a
    // decimal comma.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Urunler>";
    for (int p = 1; p <= 3; ++p) {
        xml += fmt::format(
            "<Urun><UrunKartiID>{0}</UrunKartiID><Ad>Tişört {0}</Ad><Kategori>Giyim &gt; Erkek &gt; "
            "Tişört</Kategori>"
            "<KDV>20</KDV><Secenekler>",
            p);
        for (const char* size : {"S", "M"}) {
            xml += fmt::format(
                "<Secenek><Barkod>86900{0}{1}</Barkod><StokKodu>T-{0}-{1}</StokKodu><Renk>Beyaz</Renk>"
                "<Beden>{1}</Beden><Fiyat>249,90</Fiyat><Stok>4</Stok></Secenek>",
                p, size);
        }
        xml += "</Secenekler></Urun>";
    }
    return xml + "</Urunler>";
}

// The group's element names differ from the Varyantlar/Varyant of the other nested feed, so the
// variant path has to be found from the repeated structure or from these names too.
TEST_F(SellerFixes, ANestedSecenekGroupIsProposedAsTheVariantPathAndImportsTwoVariantsAProduct) {
    serve(secenek_feed());
    const json analysis =
        ok("analyze_xml_url", {{"request", {{"source_url", feed_server_.url("/feed.xml")}}}});
    // The analysis reads the feed straight from its address, before a source exists. The variant
    // path it suggests is a full path from the root, not one relative to the product.
    EXPECT_EQ(analysis["suggested_product_node_path"], "/Urunler/Urun");
    EXPECT_EQ(analysis["suggested_variant_mode"], "nested");
    EXPECT_EQ(analysis["suggested_variant_node_path"], "/Urunler/Urun/Secenekler/Secenek");

    // The proposal the wizard makes of these fields, accepted as it stands.
    const std::int64_t feed = source({{"UrunKartiID", "external_product_code"},
                                      {"Ad", "name"},
                                      {"Kategori", "category_path"},
                                      {"KDV", "tax_rate"},
                                      {"Secenekler/Secenek/Barkod", "barcode"},
                                      {"Secenekler/Secenek/StokKodu", "sku"},
                                      {"Secenekler/Secenek/Renk", "option_1_value"},
                                      {"Secenekler/Secenek/Beden", "option_2_value"},
                                      {"Secenekler/Secenek/Fiyat", "sale_price"},
                                      {"Secenekler/Secenek/Stok", "stock_quantity"}});
    import(feed);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM products)sql"), 3);
    // The inner query counts variants per product and the outer one joins the counts. "2,2,2"
    // rules out a 3, 2, 1 split, which a plain total of 6 would let through.
    EXPECT_EQ(text(R"sql(SELECT group_concat(n) FROM (SELECT COUNT(*) AS n FROM product_variants
                         GROUP BY product_id))sql"),
              "2,2,2");
    EXPECT_EQ(text(R"sql(SELECT group_concat(option_2_value) FROM product_variants WHERE product_id = 1)sql"),
              "S,M");
}

// Rows of one product (by its group code) as items of their own, sharing a stock code.
const std::vector<std::pair<std::string, std::string>> kGroupedFields = {
    {"Grup", "group_code"},  {"UrunKodu", "external_product_code"},
    {"UrunAdi", "name"},     {"StokKodu", "sku"},
    {"Barkod", "barcode"},   {"Renk", "option_1_value"},
    {"Fiyat", "sale_price"}, {"Stok", "stock_quantity"}};

// An empty code leaves the UrunKodu element out altogether, so the row can be recognised by group,
// stock code or barcode alone. The name is made from the group, so rows of one group agree on it.
std::string grouped_row(const std::string& group, const std::string& code, const std::string& sku,
                        const std::string& barcode, const std::string& colour, int stock) {
    return fmt::format(
        "<Urun><Grup>{}</Grup>{}<UrunAdi>Gömlek {}</UrunAdi><StokKodu>{}</StokKodu><Barkod>{}</Barkod>"
        "<Renk>{}</Renk><Fiyat>100</Fiyat><Stok>{}</Stok></Urun>",
        group, code.empty() ? "" : "<UrunKodu>" + code + "</UrunKodu>", group, sku, barcode, colour, stock);
}

// The stock code GM-1 is the same on both rows, so it cannot tell them apart. Different barcodes
// have to win over an equal SKU, or the second row would overwrite the first.
TEST_F(SellerFixes, RowsSharingAStockCodeWithOtherBarcodesAreTwoVariants) {
    serve("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Urunler>" +
          grouped_row("G1", "", "GM-1", "8690000000011", "Kırmızı", 3) +
          grouped_row("G1", "", "GM-1", "8690000000028", "Mavi", 4) + "</Urunler>");
    const std::int64_t id = source(kGroupedFields);
    // The first pass stores the variants and the second has to find them again. The trace adds the
    // number of the pass to a failure message.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(import(id)["written_variants"], 2);
        EXPECT_EQ(text(R"sql(SELECT COUNT(*) FROM products)sql"), "1");
        // The inner query sorts by id before the values are joined. Checking barcode, colour and
        // stock together shows that no value has moved to the other variant.
        EXPECT_EQ(
            text(R"sql(SELECT group_concat(barcode || ':' || option_1_value || ':' || stock_quantity, ',')
                             FROM (SELECT * FROM product_variants ORDER BY id))sql"),
            "8690000000011:Kırmızı:3,8690000000028:Mavi:4");
    }
}

TEST_F(SellerFixes, AProductWhoseGroupCodeWasClearedIsFoundByItsCodes) {
    // One product found by its product code, one (without a code) by its variant's keys.
    serve("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Urunler>" +
          grouped_row("G7", "K-7", "S-7", "8690000000035", "Siyah", 2) +
          grouped_row("G8", "", "S-8", "8690000000042", "Beyaz", 5) + "</Urunler>");
    const std::int64_t id = source(kGroupedFields);
    import(id);
    // Clearing the group code removes the key that these rows were first grouped by, while the
    // feed goes on sending it.
    save_product(1, {{"group_code", nullptr}});
    save_product(2, {{"group_code", nullptr}});
    // Without this check the test could pass for the wrong reason: if a group code were still
    // stored, the import would simply match on it.
    ASSERT_EQ(text(R"sql(SELECT COUNT(*) FROM products WHERE group_code IS NULL)sql"), "2");
    import(id);
    // G7 is found through the product code K-7. G8 has no product code, so its variant's stock
    // code S-8 or its barcode must lead back to the product; otherwise a third product would
    // appear.
    EXPECT_EQ(text(R"sql(SELECT COUNT(*) FROM products)sql"), "2");
    EXPECT_EQ(text(R"sql(SELECT COUNT(*) FROM product_variants)sql"), "2");
}

}  // namespace
}  // namespace velmora::testing
