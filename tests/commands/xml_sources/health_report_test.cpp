// The health report of a source on a small fixture of products, variants, images,
// local entries and Trendyol mappings.

#include <nlohmann/json.hpp>

#include "core/xml_sources/match_review.hpp"
#include "support/xml_source_fixture.hpp"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Checks the health report of an XML source against rows inserted directly with SQL, and checks
// the functions that rate and explain a catalogue match on their own. The report tests create
// sources through the fixture, fill the tables and compare the returned JSON. The match tests need
// no database and call the functions with hand-made candidates. The inserted rows use literal ids,
// so the order in which the sources are created matters.
class HealthReport : public XmlSourceFixture {};

TEST_F(HealthReport, EmptySourceAndUnknownSource) {
    const auto id = url_source(supplier(), "A", "https://a.example/feed");
    // The whole object is compared, so a key added to or dropped from the report makes this fail.
    // A source without products gives zeros and empty lists.
    EXPECT_EQ(ok("get_xml_source_health_report", {{"request", {{"xml_source_id", id}}}}),
              json::parse(R"({"xml_source_id":1,"product_count":0,"variant_count":0,"category_ready_count":0,
                "category_missing_count":0,"brand_ready_count":0,"brand_missing_count":0,"catalog_ready_count":0,
                "catalog_pending_count":0,"image_missing_count":0,"price_missing_count":0,"stock_missing_count":0,
                "barcode_missing_count":0,"unmatched_categories":[],"unmatched_brands":[],"sample_product_issues":[],
                "import_warning_count":0,"import_warnings":[]})"));
    // Source 5 does not exist and gives an error, not a report full of zeros.
    EXPECT_EQ(error("get_xml_source_health_report", {{"request", {{"xml_source_id", 5}}}}),
              "İstenen kayıt bulunamadı; silinmiş ya da başka bir profile ait olabilir. Listeyi yenileyip "
              "yeniden deneyin.");
}

TEST_F(HealthReport, CountsMatchesAndSampleIssues) {
    const auto id = url_source(supplier(), "A", "https://a.example/feed");
    // The second source gets id 2, which product 6 below refers to. Its rows must stay out of the
    // report for the first source.
    url_source(1, "B", "https://b.example/feed");
    // The marketplaces may already be there, so a conflict on the code is ignored and the mappings
    // look the ids up by code instead of assuming 1 and 2.
    sql(R"(
      INSERT INTO marketplaces (id, code, name) VALUES (1, 'trendyol', 'Trendyol'), (2, 'pazarama', 'Pazarama')
        ON CONFLICT(code) DO NOTHING;
      INSERT INTO local_categories (id, name, full_path, normalized_path, is_active, created_at, updated_at) VALUES
        (1, 'Elbise', 'Giyim > Kadın > Elbise', 'giyim > kadın > elbise', 1, 't', 't'),
        (2, 'Eski', 'Eski', 'eski', 0, 't', 't');
      INSERT INTO local_brands (id, name, normalized_name, is_active, created_at, updated_at) VALUES
        (1, 'Acme', 'acme', 1, 't', 't');
      INSERT INTO category_mappings (marketplace_id, source_category_path, marketplace_category_id, is_active,
        created_at, updated_at) VALUES
        ((SELECT id FROM marketplaces WHERE code = 'trendyol'), 'Mapped', '10', 1, 't', 't'),
        ((SELECT id FROM marketplaces WHERE code = 'trendyol'), 'Inactive', '11', 0, 't', 't'),
        ((SELECT id FROM marketplaces WHERE code = 'pazarama'), 'Other', '12', 1, 't', 't');
      INSERT INTO brand_mappings (marketplace_id, source_brand, marketplace_brand_id, is_approved, created_at,
        updated_at) VALUES ((SELECT id FROM marketplaces WHERE code = 'trendyol'), 'Onayli', '1', 1, 't', 't'),
        ((SELECT id FROM marketplaces WHERE code = 'trendyol'), 'Bekleyen', '2', 0, 't', 't');
      INSERT INTO products (id, supplier_id, xml_source_id, name, category_path, brand, local_category_id,
        local_brand_id, created_at, updated_at) VALUES
        (1, 1, 1, 'Ürün 1', NULL, 'Onayli', NULL, NULL, 't', 't'),
        (2, 1, 1, 'Ürün 2', '  ', 'Bekleyen', 1, 1, 't', 't'),
        (3, 1, 1, 'Ürün 3', 'Mapped', 'ACME', 1, 1, 't', 't'),
        (4, 1, 1, 'Ürün 4', 'Inactive', 'ACME', 1, 1, 't', 't'),
        (5, 1, 1, 'Ürün 5', 'Other ', 'Onayli', 1, NULL, 't', 't'),
        (6, 1, 2, 'Başka kaynak', 'X', 'Y', NULL, NULL, 't', 't');
      INSERT INTO product_images (product_id, image_url, created_at) VALUES (2, 'u', 't'), (3, 'u', 't'), (4, 'u', 't');
      INSERT INTO product_variants (product_id, sku, barcode, sale_price, stock_quantity, created_at, updated_at) VALUES
        (2, 'S2', '8690', 0, -1, 't', 't'), (2, 'S2b', '', 10, 0, 't', 't'),
        (3, 'S3', '8691', 10, 3, 't', 't'), (6, 'S6', NULL, NULL, -4, 't', 't');
    )");
    const json report = ok("get_xml_source_health_report", {{"request", {{"xml_source_id", id}}}});
    EXPECT_EQ(report["product_count"], 5);
    // S2, S2b and S3 are counted, while S6 belongs to the other source.
    EXPECT_EQ(report["variant_count"], 3);
    // Ready means a link to a local category or brand. Products 2 to 5 have a category, and 2, 3
    // and 4 have a brand.
    EXPECT_EQ(report["category_ready_count"], 4);
    EXPECT_EQ(report["category_missing_count"], 1);
    EXPECT_EQ(report["brand_ready_count"], 3);
    EXPECT_EQ(report["brand_missing_count"], 2);
    // A product needs both links to be ready. Products 2, 3 and 4 have them, while 1 lacks both
    // and 5 lacks the brand.
    EXPECT_EQ(report["catalog_ready_count"], 3);
    EXPECT_EQ(report["catalog_pending_count"], 2);
    // Products 1 and 5 have no image row.
    EXPECT_EQ(report["image_missing_count"], 2);
    // S2 accounts for the price, because 0 counts as missing, and for the stock, because -1 does.
    // The stock of 0 on S2b is a valid figure, but its empty barcode is counted.
    EXPECT_EQ(report["price_missing_count"], 1);
    EXPECT_EQ(report["stock_missing_count"], 1);
    EXPECT_EQ(report["barcode_missing_count"], 1);

    // Null and blank paths form one "(boş)" group; "Mapped" counts as mapped; an inactive
    // mapping or one of another marketplace does not; "Other " groups trimmed.
    const json& categories = report["unmatched_categories"];
    // These groups go by the marketplace mappings and not by the local links: products 2, 4 and 5
    // have a local category and their paths are still listed. The group of two products comes
    // before the groups of one.
    ASSERT_EQ(categories.size(), 3u) << categories;
    EXPECT_EQ(categories[0]["source_value"], "(boş)");
    EXPECT_EQ(categories[0]["product_count"], 2);
    EXPECT_EQ(categories[0]["best_candidate"], nullptr);
    EXPECT_EQ(categories[0]["score"], 0);
    EXPECT_EQ(categories[0]["severity"], "Eşleşmedi");
    EXPECT_EQ(categories[1]["source_value"], "Inactive");
    // Elbise is the one active local category, as Eski is stored with is_active 0.
    EXPECT_EQ(categories[1]["best_candidate"], "Giyim > Kadın > Elbise");
    EXPECT_EQ(categories[2]["source_value"], "Other");
    EXPECT_EQ(categories[2]["action_label"], "Kategori eşleştirmede onayla veya değiştir.");

    const json& brands = report["unmatched_brands"];
    // Onayli has an approved mapping and drops out, while the mapping of Bekleyen is not approved.
    // ACME stands for products 3 and 4, and it matches the local brand Acme exactly despite the
    // different case.
    ASSERT_EQ(brands.size(), 2u) << brands;
    EXPECT_EQ(brands[0]["source_value"], "ACME");
    EXPECT_EQ(brands[0]["best_candidate"], "Acme");
    EXPECT_EQ(brands[0]["severity"], "Kesin eşleşme");
    EXPECT_EQ(brands[1]["source_value"], "Bekleyen");

    // Product 1 also lacks a brand and an image, yet a single category issue is expected for it.
    // Product 2 gets its barcode issue from S2b and its price issue from S2, whose negative stock
    // adds no further entry.
    const json& samples = report["sample_product_issues"];
    std::vector<std::pair<int, std::string>> got;
    for (const auto& s : samples)
        got.emplace_back(s["product_id"].get<int>(), s["issue_type"].get<std::string>());
    // Product 4 has category, brand, an image and no variants: not an issue.
    EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{
                       {1, "category"}, {2, "barcode"}, {2, "price"}, {5, "brand"}}));
    EXPECT_EQ(samples[0]["explanation"], "Ürün kategorisi Velmora kategori eşleştirmesinde onaylı değil.");
}

TEST(MatchReview, SeverityBoundsAndSentences) {
    using catalog::CatalogLabel;
    // With no candidates at all, the row falls back to the sentence that asks for a new record or
    // a match by hand.
    const std::vector<CatalogLabel> none;
    auto row = review_catalog_match_row("Nike", 3, none, CatalogMatchKind::Brand);
    EXPECT_EQ(row.severity, "Eşleşmedi");
    EXPECT_EQ(
        row.explanation,
        "Bu XML değeri için uygun katalog adayı bulunamadı; yeni kayıt açılmalı veya elle eşleştirilmeli.");
    // The wording changes between 59 and 60: at 59 the candidate is called a weak likeness, and
    // from 60 it is the nearest candidate awaiting approval.
    EXPECT_EQ(explain_catalog_match(CatalogMatchKind::Category, "x", std::string("Elbise"), 59),
              "XML değeri onaylı eşleşmelerde yok. \"Elbise\" benzer görünüyor ama skor düşük; elle seçim "
              "gerekir.");
    EXPECT_EQ(explain_catalog_match(CatalogMatchKind::Category, "x", std::string("Elbise"), 60),
              "XML değeri onaylı eşleşmelerde birebir bulunamadı. En yakın aday \"Elbise\"; kullanıcı onayı "
              "gerekir.");
    // A sole candidate scoring 0 is still named.
    const std::vector<CatalogLabel> one = {{7, "Zzz"}};
    row = review_catalog_match_row("Nike", 1, one, CatalogMatchKind::Brand);
    EXPECT_EQ(row.best_candidate, "Zzz");
    EXPECT_EQ(row.score, 0);
    // The severity follows the score and not the presence of a candidate, so this row names Zzz
    // and is still rated as unmatched.
    EXPECT_EQ(row.severity, "Eşleşmedi");
}

}  // namespace
}  // namespace velmora::testing
