// Saving the catalogue decisions of a source: the decision rows, the local entries they
// create, the source's products they update, the Trendyol mappings they carry, and the
// fresh analysis that answers the save.

#include <nlohmann/json.hpp>

#include "support/feed_server.hpp"
#include "support/xml_source_fixture.hpp"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Checks save_xml_catalog_mappings from request to database: a test creates a source, seeds rows
// by SQL, sends decision lists built by item and save_request, then compares the JSON answer and
// the stored rows. Seeded rows name their source and supplier by literal id, so the order in which
// sources are created matters. The tables are mostly read back through text, which lets one
// comparison cover values, nulls and surplus rows alike. Besides the accepted save, the tests
// cover a repeated one, one that fails midway and one whose analysis fails.
json item(const std::string& value, const json& target_id, const json& label, bool create_new,
          std::int64_t score = 0, std::int64_t count = 1) {
    return {{"source_value", value},    {"target_id", target_id}, {"target_label", label},
            {"create_new", create_new}, {"score", score},         {"product_count", count}};
}

// Options default to an empty array rather than null, so a test about categories and brands alone
// still sends all three lists.
json save_request(std::int64_t source_id, const json& categories, const json& brands,
                  const json& options = json::array()) {
    return {{"request",
             {{"xml_source_id", source_id},
              {"categories", categories},
              {"brands", brands},
              {"options", options}}}};
}

class CatalogDecisions : public XmlSourceFixture {
protected:
    // A source on the loopback feed of three products (brands Acme, ACME, Acme; category
    // "Giyim > Kadın > Elbise") with its fields mapped.
    std::int64_t mapped_source() {
        const auto id = url_source(supplier(), "A", feeds_.url("/feed/3"), "/Urunler/Urun");
        ok("save_field_mappings",
           {{"request",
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
        return id;
    }

    // Returns the first column of the first row. A missing row and an SQL NULL come back as
    // distinct markers, so neither passes for an empty string. Later rows are not looked at, hence
    // the group_concat in queries that list a table.
    std::string text(std::string_view query) {
        auto connection = state_->active_pool().acquire();
        auto stmt = connection.prepare(query);
        if (!stmt.step()) return "<no row>";
        return stmt.is_null(0) ? "<null>" : stmt.column_text(0);
    }

    FeedServer feeds_;
};

TEST_F(CatalogDecisions, SavesDecisionsAppliesThemToTheSourcesProductsAndAnswersTheAnalysis) {
    const auto id = mapped_source();
    // Has to be created second: product 3 below refers to this source by the literal id 2, and the
    // others to the mapped one as 1.
    const auto other = url_source(1, "B", "https://b.example/feed");
    // The products probe how feed text is matched. P1 differs from the decisions in letter case
    // and a trailing space, P2 lacks the '>' separators in its category, P3 belongs to the other
    // source, and P4 has no brand and spells its category with the dotted capital İ.
    sql(R"(
      INSERT INTO local_categories (id, name, full_path, normalized_path, is_active, created_at, updated_at) VALUES
        (7, 'Giyim Kadın', 'Giyim Kadın', 'giyim kadın', 1, 't', 't');
      INSERT INTO local_brands (id, name, normalized_name, is_active, created_at, updated_at) VALUES
        (4, 'Acme', 'acme', 1, 't', 't');
      INSERT INTO products (id, supplier_id, xml_source_id, name, brand, category_path, created_at, updated_at) VALUES
        (1, 1, 1, 'P1', 'acme ', 'giyim > kadın > elbise', 't', 't'),
        (2, 1, 1, 'P2', 'ACME', 'Giyim Kadın Elbise', 't', 't'),
        (3, 1, 2, 'P3', 'Acme', 'Giyim > Kadın > Elbise', 't', 't'),
        (4, 1, 1, 'P4', NULL, 'GİYİM > Kadın > Elbise', 't', 't');
    )");
    ASSERT_EQ(other, 2);
    const auto values_before = count(R"sql(SELECT COUNT(*) FROM local_option_values)sql");
    // Both letter cases of the feed's brand bound to one local brand in one go.
    const json answer =
        ok("save_xml_catalog_mappings",
           save_request(
               id,
               json::array({item("  Giyim > Kadın > Elbise ", nullptr, nullptr, false, 40, 3),
                            item("  ", nullptr, nullptr, true)}),
               json::array({item("Acme", 4, "Acme", false, 87, 2), item("ACME", 4, "Acme", false, 150, 1)}),
               json::array(
                   {{{"source_name", "Doku"},
                     {"create_new", true},
                     {"values",
                      json::array({{{"source_value", " Çizgili "}, {"create_new", false}},
                                   {{"source_value", "Düz"}, {"matched_id", 99}, {"create_new", false}}})}},
                    {{"source_name", "Beden"},
                     {"create_new", true},
                     {"rejected", true},
                     {"values", json::array({{{"source_value", "XL"}, {"create_new", true}}})}},
                    {{"source_name", "BEDEN"},
                     {"create_new", false},
                     {"rejected", true},
                     {"values", json::array()}}})));
    // The blank category is dropped without an error, so one is saved. Each of the two brand
    // decisions matches products 1 and 2 whatever the letter case, and each match is counted: 2 x
    // 2 = 4, though only two products change. All three options count as saved, although the two
    // rejected ones share one row.
    EXPECT_EQ(answer["apply_summary"],
              json::parse(R"({"category_products_updated":1,"brand_products_updated":4,
      "total_products_updated":5,"categories_saved":1,"brands_saved":2,"options_saved":3})"));
    EXPECT_FALSE(answer.contains("analysis_error"));
    ASSERT_EQ(answer["categories"].size(), 1u);
    EXPECT_EQ(answer["categories"][0]["is_saved"], true);
    // The saved decision still asks for a new entry after the category has been created, because
    // its row keeps create_new and no target.
    EXPECT_EQ(answer["categories"][0]["will_create_new"], true);
    ASSERT_EQ(answer["brands"].size(), 2u);
    EXPECT_EQ(answer["brands"][1]["source_value"], "ACME");
    EXPECT_EQ(answer["brands"][1]["matched_id"], 4);

    // The path's three levels are created under each other; "Giyim Kadın" is another
    // category and stays as it was.
    EXPECT_EQ(text(R"sql(
        SELECT group_concat(full_path || '<' || IFNULL(parent_id, '-'), '|') FROM (SELECT *
        FROM local_categories ORDER BY id)
    )sql"),
              "Giyim Kadın<-|Giyim<-|Giyim > Kadın<8|Giyim > Kadın > Elbise<9");
    // The new levels got ids 8, 9 and 10 after the seeded 7, and product 1 is tied to the deepest.
    // Its category and brand text are rewritten too, 'acme ' becoming Acme. Product 2 gets the
    // brand only; products 3 and 4 come out as they went in.
    EXPECT_EQ(text(R"sql(
        SELECT group_concat(id || ':' || IFNULL(local_category_id, '-') || ':' || category_path || ':' ||
        IFNULL(local_brand_id, '-') || ':' || IFNULL(brand, '-'), '|') FROM products
    )sql"),
              "1:10:Giyim > Kadın > Elbise:4:Acme|2:-:Giyim Kadın Elbise:4:Acme|"
              "3:-:Giyim > Kadın > Elbise:-:Acme|4:-:GİYİM > Kadın > Elbise:-:-");
    // The source value is stored trimmed. The category was sent with create_new false but no
    // target, and is stored with create_new 1. Scores are kept as sent, even 150; the limit to
    // 0..1 concerns the Trendyol confidence.
    EXPECT_EQ(text(
                  R"sql(
                      SELECT group_concat(mapping_type || ':' || source_value || ':' || IFNULL(target_id, '-')
                      || ':' || create_new || ':' || score || ':' || created_at, '|')
                      FROM xml_catalog_mappings
                  )sql"),
              "category:Giyim > Kadın > Elbise:-:1:40:2026-03-01T10:00:00+00:00|"
              "brand:Acme:4:0:87:2026-03-01T10:00:00+00:00|brand:ACME:4:0:150:2026-03-01T10:00:00+00:00");
    // One rejected row per option key, the later spelling kept; its values are not made.
    EXPECT_EQ(text(
                  R"sql(
                      SELECT group_concat(option_name || ':' || normalized_option_name)
                      FROM xml_rejected_options
                  )sql"),
              "BEDEN:beden");
    // Three values are sent and one is made. Düz carries a matched_id and XL sits under a rejected
    // option, which leaves Çizgili: it has no match, so it is created although its own create_new
    // is false.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM local_option_values)sql"), values_before + 1);
    EXPECT_EQ(text(R"sql(
        SELECT o.name || ':' || v.value FROM local_option_values v JOIN local_options o ON o.id = v.option_id
        WHERE o.name = 'Doku'
    )sql"),
              "Doku:Çizgili");
}

TEST_F(CatalogDecisions, DecisionsOnLocalEntriesCarryIntoTheTrendyolMappings) {
    const auto id = mapped_source();
    // Near misses stand beside the right answers: category 5 has the right path but is no leaf,
    // brand 20 matches only by its normalized name, and the local brand Eski is inactive. The
    // inactive trendyol mapping is there to be taken over, the pazarama one to be left alone.
    sql(R"(
      INSERT INTO local_categories (id, name, full_path, normalized_path, is_active, created_at, updated_at) VALUES
        (12, 'Elbise', 'Giyim > Kadın > Elbise', 'giyim > kadın > elbise', 1, 't', 't'),
        (13, 'Mutfak', 'Ev > Mutfak', 'ev > mutfak', 1, 't', 't');
      INSERT INTO local_brands (id, name, normalized_name, is_active, created_at, updated_at) VALUES
        (4, 'Acme', 'acme', 1, 't', 't'), (5, 'Nova', 'nova', 1, 't', 't'), (6, 'Eski', 'eski', 0, 't', 't');
      INSERT INTO marketplace_categories (marketplace_id, marketplace_category_id, name, full_path, is_leaf)
        SELECT id, '5', 'Elbise', 'Giyim > Kadın > Elbise', 0 FROM marketplaces WHERE code = 'trendyol' UNION ALL
        SELECT id, '9', 'Elbise', 'Giyim > Kadın > Elbise', 1 FROM marketplaces WHERE code = 'trendyol' UNION ALL
        SELECT id, '10', 'Elbise', 'Giyim > Kadın > Elbise', 1 FROM marketplaces WHERE code = 'trendyol' UNION ALL
        SELECT id, '77', 'Mutfak', 'ev > mutfak', 1 FROM marketplaces WHERE code = 'trendyol';
      INSERT INTO marketplace_brands (marketplace_id, marketplace_brand_id, name, normalized_name, is_active)
        SELECT id, '20', 'ACME', 'acme', 1 FROM marketplaces WHERE code = 'trendyol' UNION ALL
        SELECT id, '30', 'Acme', 'acme', 1 FROM marketplaces WHERE code = 'trendyol' UNION ALL
        SELECT id, '40', 'Nova', 'nova', 1 FROM marketplaces WHERE code = 'trendyol' UNION ALL
        SELECT id, '50', 'Eski', 'eski', 1 FROM marketplaces WHERE code = 'trendyol';
      INSERT INTO category_mappings (marketplace_id, source_category_path, marketplace_category_id, is_active,
        created_at, updated_at)
        SELECT id, 'Giyim > Kadın > Elbise', 'eski', 0, 'önce', 'önce' FROM marketplaces WHERE code = 'trendyol'
        UNION ALL
        SELECT id, 'Giyim > Kadın > Elbise', 'pz', 1, 'önce', 'önce' FROM marketplaces WHERE code = 'pazarama';
    )");
    // The feed text may differ from the local entry, as ' ACME ' does, since the mappings are
    // keyed by the local one. Yeni sends target 4 together with create_new, and create_new wins:
    // its score of 90 does not replace the 0.87 of Acme.
    const json request =
        save_request(id,
                     json::array({item("Giyim > Kadın > Elbise", 12, "Giyim > Kadın > Elbise", false, 100),
                                  item("Ev>Mutfak", 13, "Ev > Mutfak", false, 70)}),
                     json::array({item(" ACME ", 4, "Acme", false, 87), item("Nova", 5, "Nova", false, -5),
                                  item("Eski", 6, "Eski", false, 90), item("Yeni", 4, "Acme", true, 90)}));
    ok("save_xml_catalog_mappings", request);
    // The leaf with the lowest id in text order, keyed by the local full path; a path
    // that matches only in letter case is no counterpart; the other marketplace's row stays.
    const std::string categories =
        R"sql(
            SELECT group_concat(m.code || ':' || source_category_path || ':' || marketplace_category_id || ':'
            || c.is_active || ':' || created_at, '|') FROM category_mappings c JOIN marketplaces m
            ON m.id = c.marketplace_id
        )sql";
    // As text '10' sorts before '9', so 10 is picked. The inactive row is reused and switched on,
    // which is why created_at still reads önce. Ev > Mutfak gets no row, as category 77 is spelled
    // in lower case.
    EXPECT_EQ(text(categories),
              "trendyol:Giyim > Kadın > Elbise:10:1:önce|pazarama:Giyim > Kadın > Elbise:pz:1:önce");
    // The exactly spelled Trendyol brand, keyed by the local name; the score as a
    // confidence limited to 0..1; no mapping for an inactive brand or a new one.
    const std::string brands =
        R"sql(
            SELECT group_concat(id || ':' || source_brand || ':' || marketplace_brand_id || ':' ||
            confidence_score || ':' || is_approved || ':' || created_at, '|') FROM brand_mappings
        )sql";
    // Scores are divided by 100 and limited: 87 gives 0.87, and -5 gives 0.0 instead of a negative
    // confidence.
    EXPECT_EQ(text(brands),
              "1:Acme:30:0.87:1:2026-03-01T10:00:00+00:00|2:Nova:40:0.0:1:2026-03-01T10:00:00+00:00");

    // A later save updates the same rows.
    clock::ScopedSource later{[] {
        clock::TimePoint at{};
        clock::parse_rfc3339("2026-03-02T10:00:00+00:00", at);
        return at;
    }};
    auto again = request;
    again["request"]["brands"][0]["score"] = 150;
    ok("save_xml_catalog_mappings", again);
    // A score of 150 stops at 1.0. The unchanged ids and created_at values show that the rows were
    // updated in place, not deleted and inserted again.
    EXPECT_EQ(text(brands),
              "1:Acme:30:1.0:1:2026-03-01T10:00:00+00:00|2:Nova:40:0.0:1:2026-03-01T10:00:00+00:00");
    EXPECT_EQ(text(R"sql(SELECT updated_at FROM brand_mappings WHERE id = 1)sql"),
              "2026-03-02T10:00:00+00:00");

    // Without a Trendyol marketplace only the decisions are written.
    sql(R"sql(UPDATE marketplaces SET code = 'trendyol-eski' WHERE code = 'trendyol')sql");
    // One brand is sent where the earlier saves sent four, so the decision count below falls to 1:
    // a save replaces the source's brand decisions. The Trendyol mappings made earlier stay.
    again["request"]["brands"] = json::array({item("Marka", 5, "Nova", false, 100)});
    ok("save_xml_catalog_mappings", again);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM brand_mappings)sql"), 2);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM xml_catalog_mappings WHERE mapping_type = 'brand')sql"), 1);
}

TEST_F(CatalogDecisions, AFailingDecisionLeavesTheEarlierSaveWhole) {
    const auto id = mapped_source();
    // The product's category is the Ev that the first two cases decide on, so a category applied
    // and not undone would show on it.
    sql(R"(INSERT INTO products (supplier_id, xml_source_id, name, brand, category_path, created_at, updated_at)
           VALUES (1, 1, 'P1', 'Acme', 'Ev', 't', 't');)");
    ok("save_xml_catalog_mappings",
       save_request(id, json::array(), json::array({item("Acme", nullptr, nullptr, true)})));
    // Joins what a save can change into one string. A null operand makes a whole || chain null in
    // SQL, so wiped decisions would turn the result into <null> and still fail the comparison.
    const std::string state =
        R"sql(
            SELECT (SELECT group_concat(source_value) FROM xml_catalog_mappings) || '/' || (SELECT COUNT(*)
            FROM local_categories) || '/' || (SELECT COUNT(*) FROM local_options) || '/' || (SELECT COUNT(*)
            FROM local_brands) || '/' || (SELECT brand || ':' || category_path || ':' ||
            IFNULL(local_category_id, '-') FROM products)
        )sql";
    const std::string before = text(state);
    // Makes sure the baseline holds the first save's decision. Were it <null>, the comparisons
    // below could succeed on nothing.
    EXPECT_EQ(before.substr(0, 5), "Acme/");

    // Each failing case carries this new option, so the option count in the state would betray a
    // write that outlived the failure.
    const json option =
        json::array({{{"source_name", "Yeni Seçenek"}, {"create_new", true}, {"values", json::array()}}});
    struct Case {
        const char* what;
        json request;
        std::string error;
    };
    // ' Marka ' is trimmed to the text of the brand before it and breaks the uniqueness of source,
    // type and value. ' > / ' holds separators only, so no level is left, while the valid Ev
    // before it must not remain either. Source 99 does not exist, and no category or brand row is
    // there to trip over it.
    const Case cases[] = {
        {"the same brand text twice",
         save_request(id, json::array({item("Ev", nullptr, nullptr, true)}),
                      json::array({item("Marka", nullptr, nullptr, true), item(" Marka ", 4, "X", false)}),
                      option),
         "error returned from database: (code: 19) UNIQUE constraint failed: "
         "xml_catalog_mappings.xml_source_id, "
         "xml_catalog_mappings.mapping_type, xml_catalog_mappings.source_value"},
        {"a new category without a level",
         save_request(
             id, json::array({item("Ev", nullptr, nullptr, true), item(" > / ", nullptr, nullptr, true)}),
             json::array({item("Acme", nullptr, nullptr, true)}), option),
         "Kategori yolu boş."},
        {"an unknown source, with options only", save_request(99, json::array(), json::array(), option),
         "XML kaynağı bulunamadı."},
    };
    // The cases share one database, so a leftover from one would also fail those after it.
    for (const Case& c : cases) {
        EXPECT_EQ(error("save_xml_catalog_mappings", c.request), c.error) << c.what;
        EXPECT_EQ(text(state), before) << c.what;
    }
}

TEST_F(CatalogDecisions, AFailedAnalysisAfterTheSaveAnswersTheSummaryWithItsText) {
    // This source gets no field mappings: the save does not need them, the analysis that follows
    // does.
    const auto id = url_source(supplier(), "A", feeds_.url("/feed/3"), "/Urunler/Urun");
    const json answer =
        ok("save_xml_catalog_mappings",
           save_request(id, json::array(), json::array({item("Acme", nullptr, nullptr, true)})));
    // The command succeeds and the summary still reports the save, with empty lists in place of
    // the analysis. One brand is saved but no product updated, as this test adds no products to
    // the source.
    EXPECT_EQ(answer, json::parse(R"({"categories":[],"brands":[],"options":[],
      "apply_summary":{"category_products_updated":0,"brand_products_updated":0,"total_products_updated":0,
        "categories_saved":0,"brands_saved":1,"options_saved":0},
      "analysis_error":"Katalog eşleştirmesi için önce alan eşleştirmesi yapılmalıdır."})"));
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM xml_catalog_mappings)sql"), 1);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM local_brands WHERE name = 'Acme')sql"), 1);

    // Empty lists clear the source's decisions.
    const json cleared = ok("save_xml_catalog_mappings", save_request(id, json::array(), json::array()));
    EXPECT_EQ(cleared["apply_summary"]["brands_saved"], 0);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM xml_catalog_mappings)sql"), 0);
}

}  // namespace
}  // namespace velmora::testing
