// Structure analysis and previews of feeds served over loopback and read from files.

#include <fstream>
#include <nlohmann/json.hpp>

#include "support/feed_server.hpp"
#include "support/xml_source_fixture.hpp"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Exercises the commands that look into a feed without importing it: analyze_xml_url and
// analyze_xml_source propose a product node, simulate_xml_template and simulate_xml_source turn
// sample nodes into preview products. Template requests bring address, node path and mappings
// along; the saved-source commands get an id and read the rest from the stored row. Feeds come
// from the loopback server or from a file in the test's folder. Invalid input and feeds that
// cannot be fetched end as errors, while a damaged feed or a node path without products gives a
// result with a warning.
json mapping(const std::string& path, const std::string& target, json default_value = nullptr) {
    return {{"source_field_path", path},
            {"target_field", target},
            {"default_value", default_value},
            {"is_required", false}};
}

const json kMappings = json::array(
    {mapping("/Urunler/Urun/UrunAdi", "name"), mapping("/Urunler/Urun/Marka", "brand"),
     mapping("/Urunler/Urun/Fiyat", "sale_price"), mapping("/Urunler/Urun/Stok", "stock_quantity"),
     mapping("/Urunler/Urun/Resim", "image_url")});

class FeedPreviewCommands : public XmlSourceFixture {
protected:
    json template_request(const std::string& url, json limit, json mappings = kMappings) {
        json request = {{"source_url", url}, {"product_node_path", "/Urunler/Urun"}, {"mappings", mappings}};
        // A null limit leaves the key out altogether, which is how the tests reach the command's
        // own default.
        if (!limit.is_null()) request["limit"] = limit;
        return {{"request", request}};
    }
    FeedServer feeds_;
};

TEST_F(FeedPreviewCommands, UrlAnalysisProposesTheProductNodeAndWarnsOnlyForABrokenFeed) {
    const json analysis =
        ok("analyze_xml_url", {{"request", {{"source_url", "  " + feeds_.url("/feed/3") + " "}}}});
    EXPECT_EQ(analysis["suggested_product_node_path"], "/Urunler/Urun");
    EXPECT_FALSE(analysis.contains("warning"));
    // The broken feed still gets a successful answer; the parser's complaint arrives beside the
    // analysis as a warning.
    const json broken = ok("analyze_xml_url", {{"request", {{"source_url", feeds_.url("/broken")}}}});
    ASSERT_TRUE(broken.contains("warning"));
    EXPECT_NE(broken["warning"].get<std::string>().find("XML satır"), std::string::npos);

    EXPECT_EQ(error("analyze_xml_url", {{"request", {{"source_url", "   "}}}}), "XML URL bos olamaz.");
    EXPECT_EQ(error("analyze_xml_url", {{"request", {{"source_url", feeds_.url("/missing")}}}}),
              "XML adresi bulunamadı (HTTP 404). Adresi kontrol edin.");
}

TEST_F(FeedPreviewCommands, AnalysisKeysComeInTheirOrder) {
    // The raw answer text is needed here: nlohmann::json keeps object keys sorted, so a parsed
    // answer would have lost their order.
    auto d = call(*router_, "analyze_xml_url",
                  CommandPayload::json(json({{"request", {{"source_url", feeds_.url("/feed/1")}}}}).dump()));
    ASSERT_TRUE(d.answer.ok) << d.answer.text;
    const std::string& text = d.answer.text;
    std::size_t last = 0;
    // The quotes belong to the searched text: without the opening one, confidence would already be
    // found inside variant_confidence.
    for (const char* key :
         {"\"sample_bytes\"", "\"suggested_product_node_path\"", "\"suggested_variant_mode\"",
          "\"suggested_variant_node_path\"", "\"variant_confidence\"", "\"confidence\"",
          "\"node_candidates\"", "\"field_candidates\"", "\"sample_fields\""}) {
        const std::size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at, last == 0 ? 0 : last) << key;
        last = at;
    }
}

TEST_F(FeedPreviewCommands, SavedSourceAnalysisByType) {
    const auto s = supplier();
    const auto url = url_source(s, "A", feeds_.url("/feed/2"));
    EXPECT_EQ(ok("analyze_xml_source", {{"sourceId", url}})["suggested_product_node_path"], "/Urunler/Urun");
    // A file with bytes that are not UTF-8 is still analysed.
    const auto path = folder_ / "latin.xml";
    // The byte F6 is ö in Latin-1 and is not valid UTF-8. The stream is a temporary that closes at
    // the end of the statement, so the file is complete when the command reads it.
    std::ofstream(path)
        << "<Urunler><Urun><UrunAdi>G\xF6mlek</UrunAdi></Urun><Urun><UrunAdi>x</UrunAdi></Urun></Urunler>";
    const json file = ok("create_xml_source", {{"request",
                                                {{"supplier_id", s},
                                                 {"name", "Dosya"},
                                                 {"source_type", "file"},
                                                 {"file_path", path.string()},
                                                 {"variant_mode", "single"}}}});
    EXPECT_EQ(ok("analyze_xml_source", {{"sourceId", file["id"]}})["suggested_product_node_path"],
              "/Urunler/Urun");
    // Inserted as the third source, after the url and the file one, so the check below can name it
    // as 3. Its type is one the analysis does not support.
    sql(R"sql(
        INSERT INTO xml_sources (supplier_id, name, source_type, created_at, updated_at)
        VALUES (1, 'Manuel Giriş', 'manual', 't', 't')
    )sql");
    EXPECT_EQ(error("analyze_xml_source", {{"sourceId", 3}}), "Desteklenmeyen XML kaynak tipi.");
    EXPECT_EQ(error("analyze_xml_source", {{"sourceId", 9}}),
              "İstenen kayıt bulunamadı; silinmiş ya da başka bir profile ait olabilir. Listeyi yenileyip "
              "yeniden deneyin.");
}

TEST_F(FeedPreviewCommands, TemplatePreviewChecksAndLimits) {
    // Both fields are blank and the address is the one reported, so it is checked before the node
    // path.
    EXPECT_EQ(
        error("simulate_xml_template",
              {{"request", {{"source_url", " "}, {"product_node_path", " "}, {"mappings", kMappings}}}}),
        "XML URL bos olamaz.");
    EXPECT_EQ(error("simulate_xml_template",
                    {{"request",
                      {{"source_url", "http://x"}, {"product_node_path", " "}, {"mappings", kMappings}}}}),
              "Ürün node path bos olamaz.");
    // A mapping with a blank target does not count, so this list is as good as empty.
    EXPECT_EQ(error("simulate_xml_template",
                    template_request(feeds_.url("/feed/3"), nullptr, json::array({mapping("/a", " ")}))),
              "Simülasyon için en az bir alan eşleştirmesi gerekir.");
    // A negative limit is refused as invalid input, not raised to 1 the way a zero is.
    EXPECT_EQ(
        error("simulate_xml_template", template_request(feeds_.url("/feed/3"), -1)),
        "`simulate_xml_template` komutunun bilgileri geçersiz: `request.limit` alanının değeri sınır dışı: "
        "sıfır ya da pozitif bir tam sayı olmalı.");

    // Counts the products previewed from a feed of the given size. With 30 on offer, no limit
    // gives 5, 0 is raised to 1 and 50 is cut to 20; a feed of 3 gives 3 when 10 are asked for.
    const auto products = [&](json limit, int feed) {
        return ok("simulate_xml_template",
                  template_request(feeds_.url("/feed/" + std::to_string(feed)), limit))["products"]
            .size();
    };
    EXPECT_EQ(products(nullptr, 30), 5u);
    EXPECT_EQ(products(0, 30), 1u);
    EXPECT_EQ(products(50, 30), 20u);
    EXPECT_EQ(products(10, 3), 3u);

    const json preview = ok("simulate_xml_template", template_request(feeds_.url("/feed/3"), 1));
    EXPECT_EQ(preview["product_node_path"], "/Urunler/Urun");
    EXPECT_EQ(preview["warnings"], json::array());
    const json& product = preview["products"][0];
    EXPECT_EQ(product["name"], "Ürün 1");
    EXPECT_EQ(product["brand"], "Acme");
    EXPECT_EQ(product["images"], json::array({"https://img.example/1.jpg"}));
    EXPECT_EQ(product["variants"][0]["sale_price"], 1299.9);
    EXPECT_EQ(product["variants"][0]["stock_quantity"], 1);
}

TEST_F(FeedPreviewCommands, BrokenOrEmptyFeedsPreviewWithWarnings) {
    const json broken = ok("simulate_xml_template", template_request(feeds_.url("/broken"), 10));
    // Damage in the feed does not cost the whole preview: the two products that could be read are
    // kept.
    EXPECT_EQ(broken["products"].size(), 2u);
    ASSERT_EQ(broken["warnings"].size(), 1u);
    EXPECT_NE(broken["warnings"][0].get<std::string>().find("XML satır"), std::string::npos);

    // A node path that matches nothing gives a warning, whereas the feed that cannot be fetched,
    // further down, gives an error.
    json request = template_request(feeds_.url("/feed/3"), 5);
    request["request"]["product_node_path"] = "/Yok/Urun";
    EXPECT_EQ(ok("simulate_xml_template", request)["warnings"],
              json::array({"Seçilen ürün node path ile örnek ürün bulunamadı."}));
    EXPECT_EQ(error("simulate_xml_template", template_request(feeds_.url("/missing"), 5)),
              "XML adresi bulunamadı (HTTP 404). Adresi kontrol edin.");
}

TEST_F(FeedPreviewCommands, PreviewStopsTheDownloadAfterItsLastProduct) {
    const json preview = ok("simulate_xml_template", template_request(feeds_.url("/huge"), 2));
    EXPECT_EQ(preview["products"].size(), 2u);
    // The server may run ahead of the reader through network buffers, so the number of bytes sent
    // is not fixed. A quarter of the feed leaves room for that and still rules out a full
    // download.
    EXPECT_LT(feeds_.sent(), FeedServer::kHugeBytes / 4);
}

TEST_F(FeedPreviewCommands, SavedSourcePreviewUsesTheSavedMappings) {
    // The node path is stored blank so that the preview has to find one itself. The feed is larger
    // than the limit of 3 used below, which shows that the limit holds for saved sources too.
    const auto id = url_source(supplier(), "A", feeds_.url("/feed/4"), "   ");
    EXPECT_EQ(error("simulate_xml_source", {{"request", {{"xml_source_id", id}}}}),
              "Simülasyon için önce alan eşleştirmesi yapılmalıdır.");
    EXPECT_EQ(error("simulate_xml_source", {{"request", {{"xml_source_id", 8}}}}),
              "İstenen kayıt bulunamadı; silinmiş ya da başka bir profile ait olabilir. Listeyi yenileyip "
              "yeniden deneyin.");
    ok("save_field_mappings", {{"request", {{"xml_source_id", id}, {"mappings", kMappings}}}});
    // No stored node path: the analysis proposes one.
    const json preview = ok("simulate_xml_source", {{"request", {{"xml_source_id", id}, {"limit", 3}}}});
    EXPECT_EQ(preview["product_node_path"], "/Urunler/Urun");
    EXPECT_EQ(preview["products"].size(), 3u);
    // The preview keeps the feed's letter case and does not fold ACME into Acme.
    EXPECT_EQ(preview["products"][1]["brand"], "ACME");
}

}  // namespace
}  // namespace velmora::testing
