// The catalogue-match analysis of a feed served over loopback.

#include <nlohmann/json.hpp>

#include "support/feed_server.hpp"
#include "support/xml_source_fixture.hpp"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Runs analyze_xml_catalog_matches on sources that read from a loopback feed server. The first
// test saves field mappings, seeds local entries and one earlier decision, and checks how the
// feed's values are grouped, scored and joined with them. The second lets the fetch fail and then
// succeed, and follows the error text kept on the source row. In both, field mappings have to be
// saved before an analysis can succeed.
class CatalogMatchAnalysis : public XmlSourceFixture {
protected:
    FeedServer feeds_;
};

TEST_F(CatalogMatchAnalysis, GroupsFeedValuesAndProposesLocalEntries) {
    const auto id = url_source(supplier(), "A", feeds_.url("/feed/3"), "/Urunler/Urun");
    // With no field mappings saved yet, the analysis is refused rather than answered with empty
    // lists, though the feed itself can be read.
    EXPECT_EQ(error("analyze_xml_catalog_matches", {{"request", {{"xml_source_id", id}}}}),
              "Katalog eşleştirmesi için önce alan eşleştirmesi yapılmalıdır.");
    ok("save_field_mappings", {{"request",
                                {{"xml_source_id", id},
                                 {"mappings", json::array({{{"source_field_path", "/Urunler/Urun/UrunAdi"},
                                                            {"target_field", "name"},
                                                            {"is_required", true}},
                                                           {{"source_field_path", "/Urunler/Urun/Marka"},
                                                            {"target_field", "brand"},
                                                            {"is_required", false}},
                                                           {{"source_field_path", "/Urunler/Urun/Kategori"},
                                                            {"target_field", "category_path"},
                                                            {"is_required", false}}})}}}});
    // Only the spelling ACME has a saved decision. It asks for a new entry although local brand 4
    // would match, which lets the checks below tell a saved decision from a proposal.
    sql(R"(
      INSERT INTO local_categories (id, name, full_path, normalized_path, is_active, created_at, updated_at) VALUES
        (12, 'Elbise', 'Giyim > Kadın > Elbise', 'giyim > kadın > elbise', 1, 't', 't');
      INSERT INTO local_brands (id, name, normalized_name, is_active, created_at, updated_at) VALUES
        (4, 'Acme', 'acme', 1, 't', 't');
      INSERT INTO xml_catalog_mappings (xml_source_id, mapping_type, source_value, target_id, target_label, create_new,
        created_at, updated_at) VALUES (1, 'brand', 'ACME', NULL, NULL, 1, 't', 't');
    )");
    const json analysis = ok("analyze_xml_catalog_matches", {{"request", {{"xml_source_id", id}}}});
    // A plain analysis carries this key as null, since nothing has been applied; in the answer to
    // a save the same key holds the counts.
    EXPECT_EQ(analysis["apply_summary"], nullptr);
    ASSERT_EQ(analysis["categories"].size(), 1u);
    // A proposal, not a decision: the full path matches local category 12 with a score of 100, so
    // no new entry is suggested, yet is_saved stays false because no category decision was stored.
    EXPECT_EQ(analysis["categories"][0],
              json::parse(R"({"source_value":"Giyim > Kadın > Elbise","product_count":3,
      "matched_id":12,"matched_label":"Giyim > Kadın > Elbise","score":100,"will_create_new":false,"is_saved":false,
      "suggestions":[{"id":12,"label":"Giyim > Kadın > Elbise","score":100}]})"));
    // Acme (2 nodes) and ACME (1): two groups; the saved create-new decision of one key
    // applies to both letter cases, with the candidates' score kept.
    ASSERT_EQ(analysis["brands"].size(), 2u);
    EXPECT_EQ(analysis["brands"][0]["source_value"], "Acme");
    EXPECT_EQ(analysis["brands"][0]["product_count"], 2);
    EXPECT_EQ(analysis["brands"][0]["is_saved"], true);
    EXPECT_EQ(analysis["brands"][0]["will_create_new"], true);
    EXPECT_EQ(analysis["brands"][0]["score"], 100);
    EXPECT_EQ(analysis["brands"][1]["source_value"], "ACME");
    EXPECT_EQ(analysis["brands"][1]["is_saved"], true);
    // None of the three mapped targets is an option, so the list is empty, but it is still an
    // array and not null.
    EXPECT_EQ(analysis["options"], json::array());
}

TEST_F(CatalogMatchAnalysis, AFeedThatCannotBeFetchedIsRecordedOnItsSourceUntilAReadSucceeds) {
    const auto id = url_source(supplier(), "A", feeds_.url("/missing"), "/Urunler/Urun");
    // Missing mappings would be a reason for refusal too, so one is saved to leave the fetch as
    // the cause.
    ok("save_field_mappings", {{"request",
                                {{"xml_source_id", id},
                                 {"mappings", json::array({{{"source_field_path", "/Urunler/Urun/UrunAdi"},
                                                            {"target_field", "name"},
                                                            {"is_required", true}}})}}}});
    const std::string refusal = error("analyze_xml_catalog_matches", {{"request", {{"xml_source_id", id}}}});
    ASSERT_FALSE(refusal.empty());
    // The source row read afresh (as after a reload) still says when and why.
    json row = ok("list_xml_sources")[0];
    EXPECT_EQ(row["last_fetch_error"], refusal);
    EXPECT_TRUE(row["last_fetch_failed_at"].is_string());

    // The address is changed directly in the table, with no command involved, so the cleared error
    // can be put down to the read that follows.
    sql("UPDATE xml_sources SET source_url = '" + feeds_.url("/feed/3") +
        "' WHERE id = " + std::to_string(id));
    ok("analyze_xml_catalog_matches", {{"request", {{"xml_source_id", id}}}});
    row = ok("list_xml_sources")[0];
    EXPECT_TRUE(row["last_fetch_error"].is_null());
    EXPECT_TRUE(row["last_fetch_failed_at"].is_null());
}

}  // namespace
}  // namespace velmora::testing
