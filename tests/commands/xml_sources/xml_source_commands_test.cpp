// The XML source commands on a real profile database: creation with its checks in order
// and the duplicate-URL test, the listed counters, the node path update and deletion.

#include <nlohmann/json.hpp>

#include "support/xml_source_fixture.hpp"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Each test starts from a request that would be accepted and changes just the fields it is about,
// so a refusal can be traced to that change. Expected messages are compared as whole Turkish texts
// in most places, so rewording one in a command breaks the matching test here.
class XmlSourceCommands : public XmlSourceFixture {
protected:
    // The commands used here that take arguments expect them under a single "request" key, so the
    // flat object from base() has to go through this wrapper before it is sent.
    json create(json request) { return {{"request", std::move(request)}}; }
    // Valid as it stands for a "url" source, provided the supplier exists. The optional file_path,
    // product_node_path and group_code_field are left out on purpose, so a test that needs them
    // adds them itself.
    json base(std::int64_t supplier_id) {
        return {{"supplier_id", supplier_id},
                {"name", "Ana XML"},
                {"source_type", "url"},
                {"source_url", "https://example.com/feed.xml"},
                {"variant_mode", "single"}};
    }
};

// The first case is wrong in two fields, a blank name and an unknown type, and expects the name
// message, which pins the name check ahead of the type check. The later cases show that type and
// variant mode are matched with exact letter case, and that a file path cannot stand in for a
// missing URL, nor a URL for a missing file path.
TEST_F(XmlSourceCommands, CreationChecksRunInOrder) {
    const auto s = supplier();
    struct Case {
        json patch;
        std::string text;
    };
    const Case cases[] = {
        {{{"name", "  "}, {"source_type", "ftp"}}, "XML kaynak adi bos olamaz."},
        {{{"source_type", "URL"}}, "XML kaynak tipi url veya file olmali."},
        {{{"source_type", "File"}}, "XML kaynak tipi url veya file olmali."},
        {{{"source_url", "   "}, {"file_path", "/tmp/feed.xml"}}, "URL tipi kaynak icin XML URL zorunludur."},
        {{{"source_type", "file"}, {"source_url", "https://x"}},
         "Dosya tipi kaynak icin dosya yolu zorunludur."},
        {{{"variant_mode", "Auto"}}, "Varyant modu single, nested, grouped_rows veya auto olmali."},
    };
    for (const Case& c : cases) {
        // Built afresh in each round, because update() overwrites keys in place and a patch would
        // otherwise carry over into the next case.
        json request = base(s);
        request.update(c.patch);
        EXPECT_EQ(error("create_xml_source", create(request)), c.text) << c.patch.dump();
    }
    // This request lacks the supplier as well as the source type, and the answer names the
    // supplier field with its full path. The message concerns the shape of the arguments, unlike
    // the field checks above.
    EXPECT_EQ(error("create_xml_source", {{"request", {{"name", "x"}}}}),
              "`create_xml_source` komutunun bilgileri geçersiz: `request.supplier_id` alanı eksik.");
    // Confirms that none of the refusals above left a row behind.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM xml_sources)sql"), 0);
    // A supplier that does not exist is refused by the foreign key.
    EXPECT_EQ(error("create_xml_source", create(base(999))), kForeignKeyText);
}

// Blanks around the type and variant mode are removed before those values are checked, so " url "
// passes although "URL" is refused in the test above. An optional field holding only blanks, such
// as file_path here, is stored as null.
TEST_F(XmlSourceCommands, NewSourceAnswersTrimmedFieldsAndDefaults) {
    const auto s = supplier("Moda A.Ş.");
    json request = base(s);
    request.update({{"name", "  Moda XML "},
                    {"source_type", " url "},
                    {"source_url", "  https://example.com/feed.xml "},
                    {"file_path", " "},
                    {"product_node_path", "  /urunler/urun "},
                    {"variant_mode", " auto "},
                    {"group_code_field", ""}});
    const json row = ok("create_xml_source", create(request));
    // Compares the whole object, so a field added, dropped or renamed in the answer fails here,
    // while key order does not matter. The ids of 1 need an empty database at the start, and the
    // two timestamps need the fixture's clock to stand at that fixed time.
    EXPECT_EQ(row, json::parse(R"({"id":1,"supplier_id":1,"supplier_name":"Moda A.Ş.","name":"Moda XML",
      "source_type":"url","source_url":"https://example.com/feed.xml","file_path":null,
      "product_node_path":"/urunler/urun","variant_mode":"auto","group_code_field":null,"is_active":1,
      "product_count":0,"catalog_category_ready_count":0,"catalog_brand_ready_count":0,"catalog_ready_count":0,
      "catalog_pending_count":0,"last_imported_at":null,"missing_product_policy":"passive_stock_zero_after_grace",
      "missing_grace_days":2,"missing_drop_threshold_percent":70.0,"missing_send_stock_zero":1,
      "missing_auto_passive":1,"price_stock_update_policy":"auto_price_stock","price_stock_check_enabled":0,
      "price_stock_check_interval_minutes":240,"in_stock_quantity":null,"prices_exclude_vat":0,
      "last_price_stock_checked_at":null,
      "last_import_status":null,
      "pending_price_stock_changes":0,"queued_price_stock_changes":0,"failed_price_stock_changes":0,
      "last_price_stock_change_at":null,"active_import_job_status":null,"active_import_job_count":0,
      "last_import_total_items":0,"last_import_imported_items":0,"last_import_failed_items":0,
      "last_import_created_items":0,"last_import_updated_items":0,"last_import_skipped_items":0,
      "field_mapping_count":0,"last_failed_import_job_message":null,"last_import_error_message":null,
      "active_import_job_error":null,"last_fetch_failed_at":null,"last_fetch_error":null,
      "created_at":"2026-03-01T10:00:00+00:00","updated_at":"2026-03-01T10:00:00+00:00"})"));
}

TEST_F(XmlSourceCommands, TheAddressOfAUrlSourceIsMendedInPlace) {
    const auto s = supplier();
    const auto first = url_source(s, "İlk", "https://example.com/ilk.xml");
    const auto second = url_source(s, "İkinci", "https://example.com/eski.xml");
    // Plants a recorded fetch failure on the second source, so that the null check further down
    // proves the change of address clears it.
    sql("UPDATE xml_sources SET last_fetch_failed_at = '2026-03-01T10:00:00+00:00', last_fetch_error = 'HTTP "
        "503' "
        "WHERE id = " +
        std::to_string(second));
    const auto mend = [&](std::int64_t id, const std::string& url) {
        return json{{"request", {{"xml_source_id", id}, {"source_url", url}}}};
    };
    const json row = ok("update_xml_source_url", mend(second, "  https://example.com/yeni.xml "));
    EXPECT_EQ(row["source_url"], "https://example.com/yeni.xml");
    EXPECT_TRUE(row["last_fetch_error"].is_null());
    // Its own address again is no duplicate; another source's is.
    ok("update_xml_source_url", mend(second, "https://example.com/yeni.xml"));
    EXPECT_EQ(error("update_xml_source_url", mend(second, "HTTPS://EXAMPLE.com/ilk.xml/")),
              "Bu XML URL zaten 'İlk' kaynağı olarak ekli.");
    for (const char* bad : {"", "   ", "ftp://example.com/a.xml", "example.com/a.xml"}) {
        // rfind with position 0 can match only at the start, so this is a prefix test; the rest of
        // the message is left open. An address without a scheme is refused here, while creation
        // accepts one, as the duplicate test below shows.
        EXPECT_EQ(error("update_xml_source_url", mend(first, bad)).rfind("XML adresi ", 0), 0u) << bad;
    }
    EXPECT_EQ(error("update_xml_source_url", mend(999, "https://example.com/a.xml")),
              "XML kaynağı bulunamadı.");
    // Still the two sources from the start: an address change rewrites a row and does not add one.
    EXPECT_EQ(ok("list_xml_sources").size(), 2u);
}

// Two addresses count as the same when their normalized forms match, and the comparison covers
// sources of type "url".
TEST_F(XmlSourceCommands, DuplicateUrlIgnoresBlanksSchemeHostCaseAndTrailingSlashes) {
    const auto s = supplier();
    url_source(s, "İlk", "https://example.com/Feed.xml");
    const std::string refused = "Bu XML URL zaten 'İlk' kaynağı olarak ekli. Yeni oturum oluşturulmadı.";
    for (const char* url : {" HTTPS://EXAMPLE.com/Feed.xml ", "https://example.com/Feed.xml//"}) {
        json request = base(s);
        request["source_url"] = url;
        EXPECT_EQ(error("create_xml_source", create(request)), refused) << url;
    }
    // The path keeps its letter case; a file source with the same URL takes no part.
    json other = base(s);
    // Differs from the stored address only in the f of the path, and that is enough to make it a
    // new source.
    other["source_url"] = "https://example.com/feed.xml";
    ok("create_xml_source", create(other));
    json file = base(s);
    file.update(
        {{"source_type", "file"}, {"source_url", "https://example.com/x.xml"}, {"file_path", "/tmp/x.xml"}});
    // A file source keeps the URL it was given instead of dropping it, which sets up the next
    // step: a stored row that has the same URL but another type.
    EXPECT_EQ(ok("create_xml_source", create(file))["source_url"], "https://example.com/x.xml");
    // Accepted although the file source above holds this very URL, so stored file sources are
    // skipped when duplicates are looked for.
    json after_file = base(s);
    after_file["source_url"] = "https://example.com/x.xml";
    ok("create_xml_source", create(after_file));
    // A URL without "://" compares trimmed and without trailing slashes, case kept.
    json bare = base(s);
    bare["source_url"] = "feeds/Ana/";
    ok("create_xml_source", create(bare));
    // The stored "feeds/Ana/" and this " feeds/Ana" both reduce to "feeds/Ana". The name in the
    // refusal is the default one from base(), under which the earlier source was saved.
    bare["source_url"] = " feeds/Ana";
    EXPECT_EQ(error("create_xml_source", create(bare)),
              "Bu XML URL zaten 'Ana XML' kaynağı olarak ekli. Yeni oturum oluşturulmadı.");
    bare["source_url"] = "feeds/ana";
    ok("create_xml_source", create(bare));
}

TEST_F(XmlSourceCommands, ListCountsProductsBatchesChangesAndJobs) {
    const auto s = supplier();
    const auto a = url_source(s, "A", "https://a.example/feed");
    const auto b = url_source(s, "B", "https://b.example/feed");
    // The SQL below writes source ids 1 and 2 as literals, so the test stops here if the first
    // source got another id.
    ASSERT_EQ(a, 1);
    // A CASE without ELSE gives NULL, so products 1 to 6 have a category and products 1 to 4 and 7
    // have a brand. Products 5 and 6 lack a brand, 7 lacks a category, and 8 to 10 lack both. The
    // batches, changes and jobs each include rows that a correct count must leave out.
    sql(R"(
      INSERT INTO local_brands (id, name, normalized_name, is_active, created_at, updated_at) VALUES (1, 'M', 'm', 1, 't', 't');
      INSERT INTO local_categories (id, name, full_path, normalized_path, is_active, created_at, updated_at)
        VALUES (1, 'K', 'K', 'k', 1, 't', 't');
      WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10)
      INSERT INTO products (supplier_id, xml_source_id, name, local_category_id, local_brand_id, created_at, updated_at)
        SELECT 1, 1, 'P' || i, CASE WHEN i <= 6 THEN 1 END, CASE WHEN i <= 4 OR i = 7 THEN 1 END, 't', 't' FROM n;
      INSERT INTO import_batches (xml_source_id, status, total_items, imported_items, failed_items, created_items,
        updated_items, skipped_items, started_at, created_at) VALUES
        (1, 'completed', 9, 8, 1, 5, 3, 0, '2026-02-01T00:00:00+00:00', 't'),
        (1, 'failed', 4, 3, 1, 2, 1, 1, '2026-02-02T00:00:00+00:00', 't'),
        (1, 'running', 7, 0, 0, 0, 0, 0, '2026-02-02T00:00:00+00:00', 't');
      INSERT INTO product_changes (product_id, change_type, detected_at, status) VALUES
        (1, 'price', '2026-02-03', 'pending'), (2, 'stock', '2026-02-04', 'queued'),
        (3, 'price_stock', '2026-02-01', 'failed'), (4, 'price', '2026-02-05', 'completed'),
        (5, 'content', '2026-02-09', 'pending');
      INSERT INTO jobs (job_type, status, priority, payload, related_entity_type, related_entity_id, next_run_at,
        created_at, updated_at) VALUES
        ('import_xml', 'pending', 50, '{}', 'xml_source', 1, 't', '2026-01-01', 't'),
        ('import_xml', 'running', 50, '{}', 'xml_source', 1, 't', '2026-01-02', 't'),
        ('import_xml', 'failed', 50, '{}', 'xml_source', 1, 't', '2026-01-03', 't'),
        ('import_xml', 'pending', 50, '{}', 'xml_source', 2, 't', '2026-01-04', 't'),
        ('import_xml', 'pending', 50, '{}', 'xml_source', 2, 't', '2026-01-05', 't');
    )");
    const json list = ok("list_xml_sources");
    // An assertion that ends the test, because indexing a const JSON array past its end is
    // undefined.
    ASSERT_EQ(list.size(), 2u);
    // Equal created_at: the higher id first.
    EXPECT_EQ(list[0]["id"], b);
    EXPECT_EQ(list[0]["active_import_job_status"], "pending");
    EXPECT_EQ(list[0]["active_import_job_count"], 2);
    // The ten products belong to the other source, so a zero here shows that counting is done per
    // source.
    EXPECT_EQ(list[0]["product_count"], 0);
    const json& row = list[1];
    EXPECT_EQ(row["product_count"], 10);
    EXPECT_EQ(row["catalog_category_ready_count"], 6);
    EXPECT_EQ(row["catalog_brand_ready_count"], 5);
    // Ready means category and brand together, which holds for products 1 to 4. The pending figure
    // is the remainder: 10 - 4 = 6.
    EXPECT_EQ(row["catalog_ready_count"], 4);
    EXPECT_EQ(row["catalog_pending_count"], 6);
    // Same started_at: the higher id is the latest batch.
    EXPECT_EQ(row["last_import_status"], "running");
    // Taken from the latest batch alone; a sum over the three batches would give 9 + 4 + 7 = 20.
    EXPECT_EQ(row["last_import_total_items"], 7);
    // Two changes are pending, but one is of type "content" and does not count as a price or stock
    // change.
    EXPECT_EQ(row["pending_price_stock_changes"], 1);
    EXPECT_EQ(row["queued_price_stock_changes"], 1);
    EXPECT_EQ(row["failed_price_stock_changes"], 1);
    // The completed price change supplies this time, so finished changes count here though they
    // appear in none of the three counters. The content change was detected later still and is
    // ignored.
    EXPECT_EQ(row["last_price_stock_change_at"], "2026-02-05");
    EXPECT_EQ(row["active_import_job_status"], "running");
    // The pending and the running job count as active. The failed one is the newest of the three,
    // yet it affects neither the count nor the status.
    EXPECT_EQ(row["active_import_job_count"], 2);
}

// The path is trimmed before the test for emptiness and keeps its letter case when stored. An
// unknown id gets the general "record not found" text, not the one the address update uses.
TEST_F(XmlSourceCommands, NodePathUpdateTrimsAndNeedsAnExistingSource) {
    const auto id = url_source(supplier(), "A", "https://a.example/feed");
    EXPECT_EQ(error("update_xml_source_product_node_path",
                    {{"request", {{"xml_source_id", id}, {"product_node_path", "  "}}}}),
              "Ürün node path bos olamaz.");
    EXPECT_EQ(ok("update_xml_source_product_node_path",
                 {{"request",
                   {{"xml_source_id", id}, {"product_node_path", " /Urunler/Urun "}}}})["product_node_path"],
              "/Urunler/Urun");
    EXPECT_EQ(error("update_xml_source_product_node_path",
                    {{"request", {{"xml_source_id", 42}, {"product_node_path", "/a"}}}}),
              "İstenen kayıt bulunamadı; silinmiş ya da başka bir profile ait olabilir. Listeyi yenileyip "
              "yeniden deneyin.");
}

TEST_F(XmlSourceCommands, MainCatalogProfileMayListButNotWrite) {
    const auto s = supplier();
    url_source(s, "A", "https://a.example/feed");
    // The new profile takes its catalog from profile 1, where the source above was created. The
    // activation that follows relies on this one receiving id 2.
    ok("create_profile",
       {{"request", {{"name", "Bayi"}, {"catalog_scope", "main_catalog"}, {"main_catalog_profile_id", 1}}}});
    ok("activate_profile", {{"request", {{"profile_id", 2}}}});
    const std::string guard =
        "Bu profil ana katalogdan ürün kullanıyor. Ürün, XML, marka, kategori ve seçenek ana verileri sadece "
        "ana "
        "katalog profilinde düzenlenebilir.";
    // The request would be valid in the main catalog profile, so the refusal comes from the
    // profile's scope.
    EXPECT_EQ(error("create_xml_source", create(base(s))), guard);
    EXPECT_EQ(error("update_xml_source_product_node_path",
                    {{"request", {{"xml_source_id", 1}, {"product_node_path", "/a"}}}}),
              guard);
    // The list below is empty for this profile, yet the answer is the guard text and not a missing
    // record, so the guard speaks before the id is looked up.
    EXPECT_EQ(error("delete_xml_source", {{"request", {{"id", 1}}}}), guard);
    // Listing succeeds but shows nothing, even though the main catalog profile has a source.
    EXPECT_EQ(ok("list_xml_sources"), json::array());
}

TEST_F(XmlSourceCommands, DeletionKeepsProductsUnderTheManualSource) {
    const auto s = supplier();
    const auto a = url_source(s, "A", "https://a.example/feed");
    const auto b = url_source(s, "B", "https://b.example/feed");
    // Source 1 gets a row in each dependent table checked below, and each source gets one product.
    // Of the three jobs, one belongs to source 1, one to source 2 and one to a product.
    sql(R"(
      INSERT INTO products (supplier_id, xml_source_id, name, created_at, updated_at) VALUES (1, 1, 'P1', 't', 't'),
        (1, 2, 'P2', 't', 't');
      INSERT INTO import_batches (id, xml_source_id, status, created_at) VALUES (1, 1, 'completed', 't');
      INSERT INTO raw_import_items (import_batch_id, xml_source_id, raw_payload, payload_hash, created_at)
        VALUES (1, 1, '{}', 'h', 't');
      INSERT INTO xml_field_mappings (xml_source_id, source_field_path, target_field, created_at, updated_at)
        VALUES (1, '/a', 'name', 't', 't');
      INSERT INTO xml_catalog_mappings (xml_source_id, mapping_type, source_value, created_at, updated_at)
        VALUES (1, 'brand', 'X', 't', 't');
      INSERT INTO xml_rejected_options (xml_source_id, option_name, normalized_option_name, created_at, updated_at)
        VALUES (1, 'Renk', 'renk', 't', 't');
      INSERT INTO jobs (job_type, status, priority, payload, related_entity_type, related_entity_id, next_run_at,
        created_at, updated_at) VALUES
        ('import_xml', 'pending', 50, '{}', 'xml_source', 1, 't', 't', 't'),
        ('import_xml', 'pending', 50, '{}', 'xml_source', 2, 't', 't', 't'),
        ('sync_price_stock', 'pending', 50, '{}', 'product', 1, 't', 't', 't');
    )");
    EXPECT_EQ(error("delete_xml_source", {{"request", {{"id", 0}}}}), "Geçerli bir XML kaynağı seçilmeli.");
    // The flag does not make this command delete products. It refuses as long as some are still
    // linked, here the single P1, and the source stays, since the plain deletion below still finds
    // it.
    EXPECT_EQ(error("delete_xml_source", {{"request", {{"id", a}, {"delete_products", true}}}}),
              "Bu XML kaynağına bağlı 1 ürün var. Önce ürünleri silme işlemi tamamlanmalı.");
    // An id that is well formed but unknown is no error and reports zero deletions, whereas 0 is
    // refused as invalid.
    EXPECT_EQ(ok("delete_xml_source", {{"request", {{"id", 99}}}}), json::parse(R"({"deleted_count":0})"));

    // Without the flag the linked product does not block the deletion; it is moved to a source of
    // type "manual", which is created on this first use.
    EXPECT_EQ(ok("delete_xml_source", {{"request", {{"id", a}}}}), json::parse(R"({"deleted_count":1})"));
    EXPECT_EQ(count(
                  R"sql(
                      SELECT COUNT(*) FROM xml_sources WHERE source_type = 'manual' AND name = 'Manuel Giriş'
                  )sql"),
              1);
    // The product changes source but keeps supplier 1, although the manual source comes with a
    // supplier of its own, as the check on code 'manual' below shows.
    EXPECT_EQ(count(R"sql(
        SELECT COUNT(*) FROM products p JOIN xml_sources x ON x.id = p.xml_source_id WHERE p.name = 'P1'
        AND x.source_type = 'manual' AND p.supplier_id = 1
    )sql"),
              1);
    for (const char* table : {"raw_import_items", "import_batches", "xml_field_mappings",
                              "xml_catalog_mappings", "xml_rejected_options"}) {
        EXPECT_EQ(count(std::string(R"sql(SELECT COUNT(*) FROM )sql") + table), 0) << table;
    }
    // Three jobs less the one for source 1 leaves two. The product's job has the same related id
    // of 1, so the entity type has to be part of the match.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM jobs)sql"), 2);

    // A second deletion reuses the manual supplier and source.
    ok("delete_xml_source", {{"request", {{"id", b}}}});
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM suppliers WHERE code = 'manual')sql"), 1);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM xml_sources WHERE source_type = 'manual')sql"), 1);
    // A and B took ids 1 and 2, so the manual source has id 3. It now holds both P1 and P2.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM products WHERE xml_source_id = 3)sql"), 2);
    // The manual source itself cannot go while products point at it; nothing changes.
    EXPECT_EQ(error("delete_xml_source", {{"request", {{"id", 3}}}}), kForeignKeyText);
    // The row left is the manual source, which the refused deletion did not remove.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM xml_sources)sql"), 1);
}

// A running import blocks deletion whether it shows up as a job or just as a batch. A pending job
// does not block it; the previous test deletes a source that has one.
TEST_F(XmlSourceCommands, DeletionIsRefusedWhileAnImportRuns) {
    const auto a = url_source(supplier(), "A", "https://a.example/feed");
    sql(R"(INSERT INTO jobs (job_type, status, priority, payload, related_entity_type, related_entity_id, next_run_at,
        created_at, updated_at) VALUES ('import_xml', 'running', 50, '{}', 'xml_source', 1, 't', 't', 't'))");
    EXPECT_EQ(error("delete_xml_source", {{"request", {{"id", a}}}}),
              "Bu XML kaynağının içe aktarımı sürüyor. Aktarım bittikten sonra kaynağı silebilirsiniz.");
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM xml_sources)sql"), 1);
    // Takes the job out of the running state, so the next refusal can come only from the batch
    // inserted below.
    sql(R"sql(UPDATE jobs SET status = 'failed')sql");
    // A run started without a job has only its batch.
    sql(R"(INSERT INTO import_batches (xml_source_id, status, total_items, started_at, created_at)
        VALUES (1, 'running', 0, 't', 't'))");
    EXPECT_EQ(error("delete_xml_source", {{"request", {{"id", a}}}}),
              "Bu XML kaynağının içe aktarımı sürüyor. Aktarım bittikten sonra kaynağı silebilirsiniz.");
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM xml_sources)sql"), 1);
    // With neither a running job nor a running batch left, the same request goes through; failed
    // ones do not hold the source back.
    sql(R"sql(UPDATE import_batches SET status = 'failed')sql");
    EXPECT_EQ(ok("delete_xml_source", {{"request", {{"id", a}}}})["deleted_count"], 1);
}

}  // namespace
}  // namespace velmora::testing
