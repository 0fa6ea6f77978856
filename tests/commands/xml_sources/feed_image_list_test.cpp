// A feed's images through the real import: a repeated image element keeps every image it
// gives, in feed order and each once; the Trendyol send takes the first eight and
// readiness says so without holding the product back.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/marketplaces/product_payload_builder.hpp"
#include "fakes/loopback_server.hpp"
#include "support/xml_source_fixture.hpp"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Imports a stored feed file through the real commands and follows its image URLs into the
// database, the product dialog's list, the Trendyol payload and the readiness check. SetUp serves
// the file over loopback, and import_feed maps the fields and runs the import. Both tests call it
// first, because the products they look up exist only afterwards. The expected lists come from
// numbered, so order and count are checked in one comparison.
const std::string kFeed = "twelve_images_in_a_repeated_element.xml";
const std::string kProduct = "/Urunler/Urun";

// Paths are given relative to the product node, '/Marka' becoming '/Urunler/Urun/Marka'; no
// mapping is marked as required.
json mapping(const std::string& path, const std::string& target) {
    return {{"source_field_path", kProduct + path},
            {"target_field", target},
            {"transform_type", nullptr},
            {"default_value", nullptr},
            {"is_required", false}};
}

class FeedImageList : public XmlSourceFixture {
protected:
    void SetUp() override {
        XmlSourceFixture::SetUp();
        // The route is added before the server starts. The file is read in binary on each request,
        // so its bytes go out unchanged; one that cannot be opened gives an empty body, which the
        // import count in import_feed would show.
        feeds_.server().Get("/" + kFeed, [](const httplib::Request&, httplib::Response& res) {
            std::ifstream in(std::string(VELMORA_FIXTURES_DIR) + "/feeds/" + kFeed, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            res.set_content(bytes.str(), "application/xml");
        });
        feeds_.start();
    }

    //! Imports the feed with its images mapped to `image_url` alone.
    void import_feed() {
        const json mappings = json::array(
            {mapping("/UrunKodu", "external_product_code"), mapping("/UrunAdi", "name"),
             mapping("/Marka", "brand"), mapping("/Kategori", "category_path"), mapping("/StokKodu", "sku"),
             mapping("/Barkod", "barcode"), mapping("/Fiyat", "sale_price"),
             mapping("/Stok", "stock_quantity"), mapping("/KDV", "tax_rate"), mapping("/Desi", "desi"),
             mapping("/Resimler/Resim", "image_url")});
        const std::int64_t source = url_source(supplier(), "Elbiseler", feeds_.url("/" + kFeed), kProduct);
        ok("save_field_mappings", {{"request", {{"xml_source_id", source}, {"mappings", mappings}}}});
        const json result = ok("import_xml_source", {{"sourceId", source}});
        // ASSERT_EQ returns from this helper alone and needs it to be void; after a failure the
        // calling test still goes on. The dump prints the command's own report.
        ASSERT_EQ(result["imported_items"], 2) << result.dump();
    }

    std::int64_t product_id(const std::string& code) {
        return state_->active_pool().query_int64("SELECT id FROM products WHERE external_product_code = '" +
                                                 code + "'");
    }

    // Reads the product's own images, leaving out rows tied to a variant. The id settles the order
    // of rows with the same sort_order, so the list is stable.
    std::vector<std::string> product_images(std::int64_t id) {
        std::vector<std::string> images;
        auto connection = state_->active_pool().acquire();
        auto stmt = connection.prepare(
            R"sql(SELECT image_url FROM product_images WHERE product_id = ? AND variant_id IS NULL
                  ORDER BY sort_order, id)sql");
        stmt.bind_all(id);
        while (stmt.step()) images.push_back(stmt.column_text(0));
        return images;
    }

    LoopbackServer feeds_;
};

// Both ends are included: 1 to 2 gives the addresses ending in /1.jpg and /2.jpg.
std::vector<std::string> numbered(const std::string& folder, int from, int to) {
    std::vector<std::string> urls;
    for (int i = from; i <= to; ++i)
        urls.push_back("https://cdn.example/" + folder + "/" + std::to_string(i) + ".jpg");
    return urls;
}

TEST_F(FeedImageList, ARepeatedImageElementKeepsEveryImageOnceInFeedOrder) {
    import_feed();
    // Fourteen elements, two of them repeats: twelve images, none twice.
    EXPECT_EQ(product_images(product_id("EL-12")), numbered("elbise", 1, 12));
    EXPECT_EQ(product_images(product_id("EL-3")), numbered("pamuk", 1, 2));
    // The product dialog lists them all.
    EXPECT_EQ(ok("list_product_images", {{"productId", product_id("EL-12")}}),
              json(numbered("elbise", 1, 12)));
}

TEST_F(FeedImageList, TrendyolIsSentItsEightAndReadinessSaysHowManyGo) {
    import_feed();
    // The mappings and the account belong to marketplace 1, the id passed to the payload builder
    // and to both readiness checks. They complete the product, so that the image notice is all
    // readiness has left to report.
    sql(R"sql(
        INSERT INTO category_mappings (marketplace_id, source_category_path, marketplace_category_id, is_active,
        created_at, updated_at) VALUES (1, 'Giyim > Elbise', '411', 1, 't', 't');
        INSERT INTO brand_mappings (marketplace_id, source_brand, marketplace_brand_id, is_approved, created_at,
        updated_at) VALUES (1, 'Nova', 'b-9', 1, 't', 't');
        INSERT INTO marketplace_accounts (marketplace_id, name, settings, is_active, created_at, updated_at)
        VALUES (1, 'Hesap', '{"default_cargo_company_id":"17","mode":"live"}', 1, 't', 't');
    )sql");
    const std::int64_t twelve = product_id("EL-12");
    const auto payload = marketplace::build_marketplace_product_payload(*state_, twelve, 1);
    std::vector<std::string> sent;
    for (const auto& image : payload.images) sent.push_back(image.url);
    // The twelve stored images are cut to the first eight in order; 9 to 12 are not sent.
    EXPECT_EQ(sent, numbered("elbise", 1, 8));

    const json check =
        ok("check_product_readiness", {{"request", {{"product_id", twelve}, {"marketplace_id", 1}}}});
    // The feed brings the twelve back with every import: said, and the product still goes.
    EXPECT_EQ(check["status"], "ready") << check.dump();
    // The notice travels in missing_fields although the status is ready, so a filled list does not
    // by itself mean that the product is held back.
    EXPECT_EQ(check["missing_fields"],
              json::array(
                  {"Uyarı: Akıştaki 12 görselden 8'i gönderilir; Trendyol en fazla 8 görsel kabul ediyor."}));
    const json two = ok("check_product_readiness",
                        {{"request", {{"product_id", product_id("EL-3")}, {"marketplace_id", 1}}}});
    // Two images are below the limit of eight, so there is no notice, and the empty list shows
    // that the seeded rows leave nothing else missing.
    EXPECT_EQ(two["missing_fields"], json::array());
}

}  // namespace
}  // namespace velmora::testing
