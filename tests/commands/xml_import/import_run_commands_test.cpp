// `import_xml_source` through the router: imports from a loopback server and from files,
// chunks across the 500-node commit, a feed without nodes, a broken feed, an item that
// fails alone, and the missing-product policy over a sequence of runs on a moved clock.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "commands/products/products.hpp"
#include "core/xml_sources/source_rows.hpp"
#include "platform/text.hpp"
#include "support/feed_server.hpp"
#include "support/recording_events.hpp"
#include "support/wide_text.hpp"
#include "support/xml_source_fixture.hpp"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Gives every test one supplier and a clock of its own. The usual path is file_source(),
// write_feed() and import(), then SQL checks on the rows the run left; url_source() with
// map_feed() takes the place of file_source() when the feed comes from a server.
class ImportRunCommands : public XmlSourceFixture {
protected:
    // The base has to be set up first, because supplier() writes through the state it prepares.
    // The id is then shared by the sources the tests create.
    void SetUp() override {
        XmlSourceFixture::SetUp();
        supplier_ = supplier();
    }

    // The two nullptr values become JSON null, so the field is taken as it stands, with no
    // transform and no default. Since is_required is false, the refusal of a blank name seen in
    // later tests comes from the import itself and not from this mapping.
    static json mapping(const std::string& path, const std::string& target) {
        return {{"source_field_path", path},
                {"target_field", target},
                {"transform_type", nullptr},
                {"default_value", nullptr},
                {"is_required", false}};
    }

    // Sends all nine mappings in a single request, with absolute paths such as /Urunler/Urun/Fiyat
    // for sale_price. A source has to pass through here before its first import, which is
    // otherwise refused for want of a mapping.
    void map_feed(std::int64_t source) {
        json items = json::array();
        for (const auto& [tag, target] :
             std::vector<std::pair<std::string, std::string>>{{"UrunKodu", "external_product_code"},
                                                              {"UrunAdi", "name"},
                                                              {"Marka", "brand"},
                                                              {"Kategori", "category_path"},
                                                              {"Fiyat", "sale_price"},
                                                              {"Stok", "stock_quantity"},
                                                              {"Barkod", "barcode"},
                                                              {"Aciklama", "description"},
                                                              {"Resim", "image_url"}}) {
            items.push_back(mapping("/Urunler/Urun/" + tag, target));
        }
        ok("save_field_mappings", {{"request", {{"xml_source_id", source}, {"mappings", items}}}});
    }

    //! A "file" source over `feed.xml` of the test folder, mapped; its id.
    std::int64_t file_source(const std::string& name = "Dosya") {
        // The path is the same for every source made here, so two file sources read the same
        // feed.xml and see whatever write_feed() wrote last. Only the name tells them apart.
        const json row = ok("create_xml_source", {{"request",
                                                   {{"supplier_id", supplier_},
                                                    {"name", name},
                                                    {"source_type", "file"},
                                                    {"file_path", feed_path().string()},
                                                    {"product_node_path", "/Urunler/Urun"},
                                                    {"variant_mode", "single"}}}});
        map_feed(row["id"].get<std::int64_t>());
        return row["id"].get<std::int64_t>();
    }

    std::filesystem::path feed_path() const { return folder_ / "feed.xml"; }
    // The temporary stream is closed at the end of the statement, so the whole feed is on disk
    // before an import that follows. Opening it replaces the earlier feed, and binary mode keeps
    // the bytes unchanged, which the UTF-16 feeds and the one with a NUL byte depend on.
    void write_feed(const std::string& xml) { std::ofstream(feed_path(), std::ios::binary) << xml; }

    json import(std::int64_t source) { return ok("import_xml_source", {{"sourceId", source}}); }

    // Reads only the first column of the first row. No row and a NULL give different marks, so a
    // test can tell them apart. A query that joins columns with || yields "<null>" as soon as one
    // of them is NULL, so such a check also proves that each part is set.
    std::string text(std::string_view query) {
        auto connection = state_->active_pool().acquire();
        auto stmt = connection.prepare(query);
        if (!stmt.step()) return "<no row>";
        return stmt.is_null(0) ? "<null>" : stmt.column_text(0);
    }

    //! Raw items per batch and status, as "batch:status:count" in batch and status order.
    std::string kept() {
        // The inner query sorts the groups before they are joined, so the result can be compared
        // as one string: batch 1 with one failed and three successful items reads
        // "1:failed:1,1:success:3".
        return text(R"sql(
            SELECT group_concat(entry, ',') FROM (SELECT import_batch_id || ':' || status || ':' || COUNT(*)
            AS entry FROM raw_import_items GROUP BY import_batch_id, status ORDER BY import_batch_id, status)
        )sql");
    }

    //! The search rows, written in bulk per chunk, are those of the rows as they stand.
    void expect_search_rows_match() {
        // This INSERT is an FTS5 command and adds no row. It makes FTS5 check its own index and
        // raises an error when the index is inconsistent, which is why not throwing is the check.
        EXPECT_NO_THROW(state_->active_pool().execute(
            R"sql(INSERT INTO products_search (products_search) VALUES ('integrity-check'))sql"));
        // The LEFT JOIN also finds products that have no search row at all. IS NOT treats two
        // NULLs as equal and a NULL beside a text as different; with <> a product without a brand
        // would give NULL and drop out of the count even if its search row held a stale brand.
        EXPECT_EQ(count(R"sql(
            SELECT COUNT(*) FROM products p LEFT JOIN product_search_texts t ON t.id = p.id
            WHERE t.id IS NULL OR t.name IS NOT velmora_fold(p.name) OR t.brand IS NOT velmora_fold(p.brand)
        )sql"),
                  0);
        // The join above starts from products and so can't see a search row whose product is gone.
        // Equal totals close that gap.
        EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_search_texts)sql"),
                  count(R"sql(SELECT COUNT(*) FROM products)sql"));
        // The same check for variants, joined on both product and variant id, so a search row
        // filed under the wrong product counts as absent.
        EXPECT_EQ(count(R"sql(
            SELECT COUNT(*) FROM product_variants v LEFT JOIN variant_search_texts t
            ON t.product_id = v.product_id AND t.variant_id = v.id
            WHERE t.variant_id IS NULL OR t.barcode IS NOT velmora_fold(v.barcode)
        )sql"),
                  0);
        EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM variant_search_texts)sql"),
                  count(R"sql(SELECT COUNT(*) FROM product_variants)sql"));
        // Each indexed row is found by the trigrams of its folded name.
        EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM products_search WHERE products_search MATCH 'uru')sql"),
                  count(R"sql(SELECT COUNT(*) FROM products WHERE velmora_fold(name) LIKE '%uru%')sql"));
    }

    // Every stamp a microsecond later than the one before, from a time the test can move.
    std::atomic<std::int64_t> micros_{0};
    // Declared before ticking_, whose lambda reads it. Members are built in order of declaration
    // and destroyed in reverse, so the clock source is installed after its data exists and removed
    // before that data goes.
    clock::TimePoint base_ = [] {
        clock::TimePoint at{};
        clock::parse_rfc3339("2026-03-01T10:00:00+00:00", at);
        return at;
    }();
    // fetch_add returns the value before the addition, so the first stamp is the base time plus 1
    // microsecond, the next plus 2. The counter is atomic because some tests run an import on
    // another thread while the test thread also asks for the time.
    clock::ScopedSource ticking_{
        [this] { return base_ + std::chrono::microseconds(micros_.fetch_add(1) + 1); }};
    // One day is 86,400,000,000 microseconds, so two days add 172,800,000,000 to the counter.
    // Later stamps go on from there and stay in order.
    void advance_days(int days) { micros_ += std::int64_t{days} * 86'400'000'000; }

    FeedServer feeds_;
    std::int64_t supplier_ = 0;
};

TEST_F(ImportRunCommands, ImportsFromLoopbackThenUpdatesOnReimport) {
    const std::int64_t source = url_source(supplier_, "Web", feeds_.url("/feed/3"), "/Urunler/Urun");
    EXPECT_EQ(error("import_xml_source", {{"sourceId", source}}),
              "Import icin once alan eslestirmesi yapilmalidir.");
    EXPECT_EQ(error("import_xml_source", {{"sourceId", 99}}), std::string(velmora::db::kNoRowText));
    // Both refusals, for the unmapped source and for the unknown id, happen before a batch row is
    // made. A feed that can't be fetched is different: it leaves a failed batch, as a later test
    // shows.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM import_batches)sql"), 0);
    map_feed(source);

    json result = import(source);
    EXPECT_EQ(result["total_items"], 3);
    EXPECT_EQ(result["created_items"], 3);
    EXPECT_EQ(result["imported_items"], 3);
    EXPECT_EQ(result["product_node_path"], "/Urunler/Urun");
    EXPECT_EQ(result["first_error_message"], nullptr);
    EXPECT_EQ(result["items"].size(), 3u);
    // Comparing the whole object also pins the fields that must be null. The barcode 869001 has
    // six digits, none of the accepted lengths, yet the item still counts as a success: a doubtful
    // barcode gives a warning and not a failure.
    EXPECT_EQ(result["items"][0],
              json::parse(R"({"status":"success","outcome":"created","product_name":"Ürün 1",
        "external_product_code":"K1","external_variant_code":null,"group_code":null,"message":"Yeni ürün aktarıldı.",
        "warning":"Barkod 869001 geçerli değil (8, 12, 13 veya 14 hane ve doğru kontrol hanesi olmalı)."})"));
    EXPECT_EQ(result["missing_summary"]["message"],
              "İlk import olduğu için eksik ürün kontrolü uygulanmadı.");
    EXPECT_EQ(text(R"sql(SELECT status FROM import_batches)sql"), "success");
    EXPECT_EQ(count(
                  R"sql(
                      SELECT COUNT(*) FROM raw_import_items WHERE status = 'success'
                      AND length(payload_hash) = 64
                  )sql"),
              3);
    // "Acme" and "ACME" share the catalogue key: one brand, found again by matching.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM local_brands WHERE normalized_name = 'acme')sql"), 1);
    EXPECT_EQ(
        count(R"sql(SELECT COUNT(*) FROM products WHERE brand = 'Acme' AND local_brand_id IS NOT NULL)sql"),
        3);
    // Each level of the path has a category row of its own, parents with lower ids than their
    // children. After three products there are still only three rows, so a level that exists is
    // used again.
    EXPECT_EQ(text(R"sql(
        SELECT group_concat(full_path, '|') FROM (SELECT full_path FROM local_categories
        WHERE full_path LIKE 'Giyim%' ORDER BY id)
    )sql"),
              "Giyim|Giyim > Kadın|Giyim > Kadın > Elbise");
    EXPECT_EQ(count(
                  R"sql(
                      SELECT COUNT(*) FROM product_variants WHERE sale_price = 1299.9
                      AND barcode LIKE '86900%'
                  )sql"),
              3);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_images WHERE variant_id IS NULL)sql"), 3);

    result = import(source);
    EXPECT_EQ(result["updated_items"], 3);
    EXPECT_EQ(result["created_items"], 0);
    EXPECT_EQ(result["items"][2]["message"], "Ürün güncellendi.");
    // The source now has an earlier run to compare with, so the missing check really takes place
    // and finds nothing. In the first run above it was left out altogether.
    EXPECT_EQ(result["missing_summary"]["message"],
              "Bu importta XML'de kaybolan ürün veya varyant bulunmadı.");
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM products)sql"), 3);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_variants)sql"), 3);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM local_brands)sql"), 1);
    EXPECT_NE(text(R"sql(SELECT last_imported_at FROM xml_sources)sql"), "<null>");
}

TEST_F(ImportRunCommands, ASourceRunsOneImportAtATimeAndStaysWhileItRuns) {
    // A feed that is held back until the test lets it go, so the first run is under way.
    LoopbackServer held;
    // The handshake between the threads: the server fulfils this promise once the feed has been
    // asked for, and the test fulfils the other one to let the answer go. Between the two, the
    // first import is certain to be under way.
    std::promise<void> requested;
    std::atomic<bool> signalled{false};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    held.server().Get("/held", [&](const httplib::Request&, httplib::Response& res) {
        // A promise can be fulfilled only once and a second set_value would throw. The handler
        // runs again for the import at the end of the test, so the exchange lets only the first
        // request signal.
        if (!signalled.exchange(true)) requested.set_value();
        // The limit of 20 seconds keeps the server thread from waiting forever if the test ends
        // early. A shared future stays ready once released, so the last import gets its answer
        // without delay.
        released.wait_for(std::chrono::seconds(20));
        res.set_content(product_feed(3), "application/xml");
    });
    held.start();
    const std::int64_t source = url_source(supplier_, "Bekleyen", held.url("/held"), "/Urunler/Urun");
    map_feed(source);

    std::thread first([&] { EXPECT_EQ(import(source)["imported_items"], 3); });
    // Without this wait the calls below could reach the source before the thread does, and the
    // refusals would depend on timing.
    requested.get_future().wait();

    EXPECT_EQ(error("import_xml_source", {{"sourceId", source}}),
              "Bu XML kaynağı şu anda içe aktarılıyor. Aktarım bittikten sonra yeniden başlatabilirsiniz.");
    EXPECT_EQ(error("delete_xml_source", {{"request", {{"id", source}}}}),
              "Bu XML kaynağının içe aktarımı sürüyor. Aktarım bittikten sonra kaynağı silebilirsiniz.");
    // A queued import of the source waits for its turn instead of failing.
    const std::int64_t queued = ok("enqueue_import_xml_source", {{"sourceId", source}})["id"];
    // The runner picks the job up, finds the source busy and puts it back. Waiting costs nothing:
    // the attempt count stays 0 and the lock is cleared, so a long import can't use up the
    // attempts of the job queued behind it.
    const json waited = ok("run_next_job");
    EXPECT_EQ(waited["job"]["id"], queued);
    EXPECT_EQ(waited["job"]["status"], "pending");
    EXPECT_EQ(waited["job"]["attempt_count"], 0);
    // The job keeps why it waits, for the job panel.
    EXPECT_EQ(waited["job"]["error_message"],
              "Bu XML kaynağı şu anda içe aktarılıyor; job aktarım bittikten sonra çalışacak.");
    EXPECT_EQ(waited["job"]["locked_by"], nullptr);
    // Compared as text, which gives the order in time as long as both stamps have the same format.
    // A next run later than the update keeps the runner from taking the job again at once.
    EXPECT_GT(waited["job"]["next_run_at"].get<std::string>(),
              waited["job"]["updated_at"].get<std::string>());
    EXPECT_EQ(waited["message"],
              "Bu XML kaynağı şu anda içe aktarılıyor; job aktarım bittikten sonra çalışacak.");

    release.set_value();
    first.join();
    // One batch only: neither the refused import nor the job that was put back left a row of its
    // own.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM import_batches)sql"), 1);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM products)sql"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM xml_sources WHERE id = " + std::to_string(source)), 1);
    // Once the run has ended the source imports again.
    EXPECT_EQ(import(source)["updated_items"], 3);
}

TEST_F(ImportRunCommands, FilesAcrossTheChunkCommit) {
    const std::int64_t source = file_source();
    // 500 items fill one chunk exactly and leave no remainder to commit. 1001 make two full chunks
    // and one with a single item, so both edges of the chunk commit are met.
    for (int n : {500, 1001}) {
        write_feed(product_feed(n));
        const json result = import(source);
        EXPECT_EQ(result["total_items"], n);
        EXPECT_EQ(result["imported_items"], n);
        // The answer lists at most the first 1000 items when none fails: 500 of 500, then 1000 of
        // 1001, which leaves one unlisted.
        EXPECT_EQ(result["items"].size(), static_cast<std::size_t>(std::min(n, 1000)));
        EXPECT_EQ(result["unlisted_items"]["total"], n - std::min(n, 1000));
    }
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM products)sql"), 1001);
    // The second run's raw items replaced the first's.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM raw_import_items WHERE import_batch_id = 2)sql"), 1001);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM raw_import_items)sql"), 1001);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM import_batches WHERE status = 'success')sql"), 2);
    // The second feed repeats the 500 products of the first and adds 501 new ones, hence 501
    // created and 500 updated.
    EXPECT_EQ(text(R"sql(SELECT created_items || '/' || updated_items FROM import_batches WHERE id = 2)sql"),
              "501/500");
    expect_search_rows_match();
}

// A product whose name is blank: it fails before it writes anything.
std::string failing_elements(int from, int to) {
    // Both ends are included, so failing_elements(1, 1) gives one item. The codes start with F,
    // which tells these items from the K codes of the good ones in the answer.
    std::string xml;
    for (int k = from; k <= to; ++k)
        xml += "<Urun><UrunKodu>F" + std::to_string(k) + "</UrunKodu><UrunAdi> </UrunAdi></Urun>\n";
    return xml;
}

TEST_F(ImportRunCommands, TheAnswerListsTheFirstItemsAndTheFailuresAndCountsTheRest) {
    const std::int64_t source = file_source();
    // The order of the parts matters: the good items fill the general list, the failures come
    // after it is full and overflow their own share, and the last 300 good ones find no room.
    write_feed(std::string(kFeedHead) + product_elements(1000) + failing_elements(1, 1200) +
               product_elements(300) + "</Urunler>");
    const json result = import(source);
    EXPECT_EQ(result["total_items"], 2500);
    EXPECT_EQ(result["imported_items"], 1300);
    EXPECT_EQ(result["failed_items"], 1200);
    const json& items = result["items"];
    // The first 1000 items are listed whatever their outcome, and after them up to 1000 further
    // failures, so F1 stands at index 1000 and F1000 at index 1999. The size is asserted because
    // the lines below index into the array.
    ASSERT_EQ(items.size(), 2000u);
    EXPECT_EQ(items[999]["external_product_code"], "K1000");
    EXPECT_EQ(items[1000]["external_product_code"], "F1");
    EXPECT_EQ(items[1000]["message"], "Urun adi eslestirmesi bos geldi.");
    EXPECT_EQ(items[1999]["external_product_code"], "F1000");
    // What was not listed adds up to the rest: 1200 - 1000 = 200 failures and the 300 good items
    // at the end, 500 of the 2500 in all.
    EXPECT_EQ(result["unlisted_items"],
              json::parse(R"({"total":500,"success":300,"skipped":0,"failed":200})"));
    // Only the answer is bounded: the batch keeps every item.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM raw_import_items)sql"), 2500);
}

TEST_F(ImportRunCommands, ItemsTakenWithWarningsAreCountedAndReported) {
    // Another supplier's product already holds the barcode the feed gives P5.
    const std::int64_t other = supplier("Başka Tedarikçi");
    const std::int64_t other_source = url_source(other, "Başka", "https://b.example/feed.xml");
    sql(fmt::format(R"sql(
        INSERT INTO products (id, supplier_id, xml_source_id, name, created_at, updated_at)
        VALUES (90, {}, {}, 'Eski', 't', 't');
        INSERT INTO product_variants (product_id, barcode, sale_price, created_at, updated_at)
        VALUES (90, '8691234567890', 5, 't', 't');
    )sql",
                    other, other_source));
    const std::int64_t source = file_source();
    // The price is passed as a whole element, so an empty string leaves Fiyat out of the item.
    // That is a different case from a price that is present but can't be read, as in P7.
    const auto product = [](std::string code, std::string price, std::string barcode) {
        return "<Urun><UrunKodu>" + code + "</UrunKodu><UrunAdi>Ürün " + code + "</UrunAdi>" + price +
               "<Barkod>" + barcode + "</Barkod><Stok>3</Stok></Urun>";
    };
    // The last digit of a 13-digit barcode checks the other twelve, weighted 1 and 3 in turn. For
    // 869000000000 the sum is 8 + 18 + 9 = 35, so the check digit is 5: P1 is valid and P6, ending
    // in 2, is not. P4 and P7 carry the same valid barcode, and P4 comes first.
    write_feed(std::string(kFeedHead) + product("P1", "", "8690000000005") +
               product("P2", "<Fiyat>10</Fiyat>", "86900ABC") + product("P3", "<Fiyat>10</Fiyat>", "123") +
               product("P4", "<Fiyat>10</Fiyat>", "8699999999994") +
               product("P5", "<Fiyat>10</Fiyat>", "8691234567890") +
               product("P6", "<Fiyat>10</Fiyat>", "8690000000002") +
               product("P7", "<Fiyat>abc</Fiyat>", "8699999999994") + "</Urunler>");
    const json result = import(source);
    EXPECT_EQ(result["imported_items"], 7);
    EXPECT_EQ(result["failed_items"], 0);
    // All but P4. When P4 is written nobody else holds its barcode, so only P7, which comes later,
    // is told of the clash. P7 has two reasons but counts as one item.
    EXPECT_EQ(result["warning_items"], 6);
    const std::vector<std::string> expected = {
        "Ürün P1: Satış fiyatı yok; fiyatsız aktarıldı.",
        "Ürün P2: Barkod 86900ABC geçerli değil (8, 12, 13 veya 14 hane ve doğru kontrol hanesi olmalı).",
        "Ürün P3: Barkod 123 geçerli değil (8, 12, 13 veya 14 hane ve doğru kontrol hanesi olmalı).",
        "Ürün P5: Barkod 8691234567890 başka bir ürünün varyantında da var.",
        "Ürün P6: Barkod 8690000000002 geçerli değil (8, 12, 13 veya 14 hane ve doğru kontrol hanesi "
        "olmalı).",
        // A price the feed gave and no rule reads is quoted, never said to be missing.
        "Ürün P7: Satış fiyatı okunamadı: \"abc\"; fiyatsız aktarıldı. Barkod 8699999999994 başka bir ürünün "
        "varyantında da var.",
    };
    // The entries follow the order of the feed. Each starts with the product's name, and several
    // reasons for one item share a single entry.
    EXPECT_EQ(result["first_warnings"].get<std::vector<std::string>>(), expected);
    // The listed item carries its own reasons; a clean one none.
    EXPECT_EQ(result["items"][0]["warning"], "Satış fiyatı yok; fiyatsız aktarıldı.");
    EXPECT_EQ(result["items"][0]["message"], "Yeni ürün aktarıldı.");
    EXPECT_TRUE(result["items"][3]["warning"].is_null());
    // Every item is kept as the feed gave it, for the seller to mend.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_variants WHERE sale_price IS NULL)sql"), 2);
    // A barcode that was warned about is stored unchanged, letters included; the warning doesn't
    // empty the field.
    EXPECT_EQ(text(R"sql(SELECT barcode FROM product_variants pv JOIN products p ON p.id = pv.product_id
                         WHERE p.external_product_code = 'P2')sql"),
              "86900ABC");

    // The report gives the same count and the same texts in the same order in a later call, so the
    // warnings outlive the answer of the import.
    const json report = ok("get_xml_source_health_report", {{"request", {{"xml_source_id", source}}}});
    EXPECT_EQ(report["import_warning_count"], 6);
    EXPECT_EQ(report["import_warnings"].get<std::vector<std::string>>(), expected);
}

TEST_F(ImportRunCommands, AHugeValueIsStoredToItsBoundAndNamedInTheReport) {
    // A 3 MiB name, a description past its bound and a NUL byte inside the brand.
    const std::int64_t source = file_source();
    // The letter takes two bytes in UTF-8, so the text has 40,000 characters and 80,000 bytes. The
    // bound of 30,000 is checked with SQLite's length(), which counts characters of a text; a cut
    // by bytes would leave half as many.
    std::string description;
    for (int i = 0; i < 40000; ++i) description += "ç";
    // 3 << 20 is 3,145,728 bytes. The NUL is added as a string of length 1 because a NUL inside a
    // literal would end the text there when it is appended.
    write_feed(std::string(kFeedHead) + "<Urun><UrunKodu>K1</UrunKodu><UrunAdi>" + std::string(3 << 20, 'a') +
               "</UrunAdi><Aciklama>" + description + "</Aciklama><Marka>Mar" + std::string(1, '\0') +
               "ka</Marka><Fiyat>10</Fiyat><Barkod>8690000000005</Barkod><Stok>1</Stok></Urun></Urunler>");
    const json result = import(source);
    EXPECT_EQ(result["warning_items"], 1);
    // Two cuts and a dropped byte are three reasons in one warning on one item, and the item is
    // still imported.
    EXPECT_EQ(
        result["items"][0]["warning"],
        "Ürün adı 250 karakterde kesildi. Açıklama 30000 karakterde kesildi. XML'deki 1 NUL baytı atıldı.");
    EXPECT_EQ(result["items"][0]["product_name"], std::string(250, 'a'));
    // In the list of warnings the name is shortened to 80 characters and an ellipsis. The ellipsis
    // takes three bytes in UTF-8 and ": " two, so the prefix is 80 + 3 + 2 = 85 bytes long.
    EXPECT_EQ(result["first_warnings"][0].get<std::string>().substr(0, 85), std::string(80, 'a') + "…: ");
    EXPECT_EQ(text(R"sql(SELECT name FROM products)sql"), std::string(250, 'a'));
    EXPECT_EQ(count(R"sql(SELECT length(description) FROM products)sql"), 30000);
    EXPECT_EQ(text(R"sql(SELECT brand FROM products)sql"), "Marka");
    // The raw item holds the value as the reader cut it, not the feed's 3 MiB.
    EXPECT_LT(count(R"sql(SELECT length(raw_payload) FROM raw_import_items)sql"), 600'000);
}

TEST_F(ImportRunCommands, RawItemsOfTheLatestRunAndTheFailuresOfTheLastThreeStay) {
    const std::int64_t source = file_source();
    const std::int64_t other = file_source("Başka");
    // Both sources read this file: three good items and one that fails, so each run leaves both
    // kinds of raw item to keep or remove.
    write_feed(std::string(kFeedHead) + product_elements(3) + failing_elements(1, 1) + "</Urunler>");
    import(other);
    // The other source's run is batch 1, so these five are batches 2 to 6. Batches 2 and 3 then
    // keep no raw items, 4 and 5 only their failures, and 6 everything.
    for (int run = 1; run <= 5; ++run) import(source);
    // The other source's run is its latest; of this one's, the latest whole and the failed
    // items of the two before it.
    EXPECT_EQ(kept(), "1:failed:1,1:success:3,4:failed:1,5:failed:1,6:failed:1,6:success:3");

    // A longer run removes the last run's items as it writes its own.
    write_feed(product_feed(1200));
    import(source);
    // Batch 7 has no failures, but it still counts as one of the last three runs, so the failures
    // of batch 4 are dropped and those of 5 and 6 stay. Batch 1 belongs to the other source and is
    // untouched.
    EXPECT_EQ(kept(), "1:failed:1,1:success:3,5:failed:1,6:failed:1,7:success:1200");
    // A shorter one removes the rest after its items.
    write_feed(product_feed(2));
    import(source);
    // The same rule one run later: the window is now batches 6 to 8. The 1200 successes of batch 7
    // go because it is no longer the latest, and having had no failures it leaves nothing.
    EXPECT_EQ(kept(), "1:failed:1,1:success:3,6:failed:1,8:success:2");
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM raw_import_items WHERE import_batch_id = 8
                          AND raw_payload LIKE '{"values":%' AND length(payload_hash) = 64)sql"),
              2);
    // Only raw items are removed. The batch rows all stay: one of the other source and seven of
    // this one.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM import_batches)sql"), 8);
}

// Four products; the first three change price every run, the fourth once, in the second.
std::string alternating_feed(int run) {
    std::string xml = kFeedHead;
    for (int i = 1; i <= 4; ++i) {
        // Products 1 to 3 cost 100 in odd runs and 200 in even ones, so they differ from the run
        // before every time. The fourth costs 50 in run 1 and 60 from then on, so its only change
        // falls in run 2.
        const int price = i < 4 ? (run % 2 ? 100 : 200) : (run == 1 ? 50 : 60);
        xml += fmt::format(
            "<Urun><UrunKodu>K{0}</UrunKodu><UrunAdi>Ürün {0}</UrunAdi><Fiyat>{1}</Fiyat>"
            "<Stok>5</Stok><Barkod>86900{0}</Barkod></Urun>\n",
            i, price);
    }
    return xml + "</Urunler>";
}

TEST_F(ImportRunCommands, ChangesOfTheLatestFiveChangedRunsAndThoseStillToSendStay) {
    const std::int64_t source = file_source();
    const auto changes_kept = [&] {
        return text(R"sql(
            SELECT group_concat(entry, ',') FROM (SELECT import_batch_id || ':' || status || ':' || COUNT(*)
            AS entry FROM product_changes GROUP BY import_batch_id, status ORDER BY import_batch_id, status)
        )sql");
    };
    write_feed(alternating_feed(1));
    import(source);
    write_feed(alternating_feed(2));
    import(source);
    // The first run creates the products and records no change. The second finds a new price for
    // all four.
    EXPECT_EQ(changes_kept(), "2:pending:4");
    // Of the second run's changes one failed, one was sent (with its history) and one is
    // on its way; the fourth product's stays its newest.
    sql(R"sql(
        UPDATE product_changes SET status = 'failed' WHERE product_id = 1;
        UPDATE product_changes SET status = 'completed' WHERE product_id = 2;
        UPDATE product_changes SET status = 'queued' WHERE product_id = 3;
        INSERT INTO product_change_price_stock_history (change_id, product_id, event_type, status, created_at)
        SELECT id, product_id, 'sent', 'completed', detected_at FROM product_changes WHERE product_id = 2;
    )sql");
    // These are batches 3 to 6, each with three changes. Together with batch 2 that makes five
    // changed runs, so nothing is removed yet, not even the change already sent.
    for (int run = 3; run <= 6; ++run) {
        write_feed(alternating_feed(run));
        import(source);
    }
    EXPECT_EQ(
        changes_kept(),
        "2:completed:1,2:failed:1,2:pending:1,2:queued:1,3:pending:3,4:pending:3,5:pending:3,6:pending:3");
    // A sixth changed run takes the place of the oldest: what is still to send stays.
    write_feed(alternating_feed(7));
    import(source);
    // Batches 3 to 7 are now the latest five. Outside them, batch 2 loses only its completed
    // change. The failed and queued ones are kept, and so is the pending one of the fourth
    // product, since no later change has replaced it.
    EXPECT_EQ(changes_kept(),
              "2:failed:1,2:pending:1,2:queued:1,3:pending:3,4:pending:3,5:pending:3,"
              "6:pending:3,7:pending:3");
    // The history row belonged to the completed change and goes with it, so none is left pointing
    // to a change that no longer exists.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_change_price_stock_history)sql"), 0);
    // A run that changes nothing keeps the five changed runs before it.
    import(source);
    write_feed(alternating_feed(8));
    import(source);
    // The repeated feed was batch 8 and changed nothing, so the five changed runs are 4, 5, 6, 7
    // and 9. The changes of batch 3 go although they were pending, because newer ones exist for
    // the same three products; the fourth product's in batch 2 is still its newest.
    EXPECT_EQ(changes_kept(),
              "2:failed:1,2:pending:1,2:queued:1,4:pending:3,5:pending:3,6:pending:3,"
              "7:pending:3,9:pending:3");
    EXPECT_EQ(text(R"sql(PRAGMA foreign_key_check)sql"), "<no row>");
}

TEST_F(ImportRunCommands, AFailureMidPruneRollsBackOnlyItsChunk) {
    const std::int64_t source = file_source();
    // 1500 items make three chunks. The trigger set after this run lets deletions through until
    // 500 items of batch 2 stand, so the first chunk of the next run can commit and the second is
    // stopped at its first deletion.
    write_feed(product_feed(1500));
    import(source);
    // The second run's second chunk fails while it removes the first run's items.
    sql(R"sql(
        CREATE TRIGGER stop_prune BEFORE DELETE ON raw_import_items
        WHEN (SELECT COUNT(*) FROM raw_import_items WHERE import_batch_id = 2) >= 500
        BEGIN SELECT RAISE(ABORT, 'silme kesildi'); END
    )sql");
    // Looks for the trigger's text within the answer, as the command may put words of its own
    // around the database error.
    EXPECT_NE(error("import_xml_source", {{"sourceId", source}}).find("silme kesildi"), std::string::npos);
    // The first chunk stays whole: its 500 items and the 500 older ones it removed.
    EXPECT_EQ(kept(), "1:success:1000,2:success:500");
    EXPECT_EQ(text(R"sql(PRAGMA integrity_check)sql"), "ok");
    // The batch is closed as failed and counts only what was committed, the 500 items of the first
    // chunk, not those of the chunk rolled back.
    EXPECT_EQ(text(R"sql(SELECT status || '|' || total_items FROM import_batches WHERE id = 2)sql"),
              "failed|500");
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM products)sql"), 1500);

    sql(R"sql(DROP TRIGGER stop_prune)sql");
    EXPECT_EQ(import(source)["updated_items"], 1500);
    // The next full run removes what was left of both earlier batches, so the broken run needs no
    // separate repair.
    EXPECT_EQ(kept(), "3:success:1500");
}

// A deletion of a source's products called while that source imports waits for the
// import and takes what it wrote; an import never runs beside the deletion, nor beside
// one cut short and still queued: each count is what its run left.
TEST_F(ImportRunCommands, ADeletionOfASourcesProductsAndItsImportDoNotCross) {
    LoopbackServer held;
    std::promise<void> requested;
    std::atomic<bool> signalled{false};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    held.server().Get("/held", [&](const httplib::Request&, httplib::Response& res) {
        if (!signalled.exchange(true)) requested.set_value();
        released.wait_for(std::chrono::seconds(20));
        res.set_content(product_feed(40), "application/xml");
    });
    // A second address that answers at once with five products. It serves the last part of the
    // test, where nothing has to be held back.
    held.server().Get("/again", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(product_feed(5), "application/xml");
    });
    held.start();
    const std::int64_t source = url_source(supplier_, "Silinecek", held.url("/held"), "/Urunler/Urun");
    map_feed(source);

    // The launch policy matters: a deferred task would start only at get(), and the wait on the
    // next line would never return.
    std::future<json> imported = std::async(std::launch::async, [&] { return import(source); });
    requested.get_future().wait();
    // Declared before the future of the deletion. The future of a std::async task waits for it
    // when destroyed, so the sink outlives the thread that writes to it, even if an assertion ends
    // the test early.
    RecordingEventSink events;
    std::future<DeletedCountResult> deleted = std::async(std::launch::async, [&] {
        return velmora::delete_products_by_xml_source(*state_, events,
                                                      DeleteProductsByXmlSourceRequest{source});
    });
    // The deletion says it waits (or, as before, ran at once beside the import).
    for (int i = 0; i < 4000 && events.payloads(kProductDeletionProgress).empty(); ++i) {
        // The wait serves both as the pause between two looks at the events and as the check that
        // the deletion has already ended. 4000 rounds of 5 ms give it about 20 seconds to report.
        if (deleted.wait_for(std::chrono::milliseconds(5)) == std::future_status::ready) break;
    }
    const auto progress = events.payloads(kProductDeletionProgress);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front()["phase"], "waiting");
    release.set_value();
    EXPECT_EQ(imported.get()["imported_items"], 40);
    // All 40 products were written after the deletion had been called. That they are counted here
    // proves it ran after the import and not on the empty table it would have met at first.
    EXPECT_EQ(deleted.get().deleted_count, 40u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM products"), 0);

    // A deletion of the source cut short (the program stopped) is still queued: the import
    // waits for it, and the job runner takes it at once.
    sql(fmt::format(R"sql(
        UPDATE xml_sources SET source_url = '{}' WHERE id = {};
        INSERT INTO products (supplier_id, xml_source_id, name, created_at, updated_at)
        VALUES ({}, {}, 'Kalan', 't', 't');
        INSERT INTO jobs (job_type, status, priority, payload, attempt_count, max_attempts, next_run_at,
        created_at, updated_at) VALUES ('delete_products', 'pending', 10, '{{"source_id":{},"total":1}}', 1, 3,
        '2020-01-01T00:00:00+00:00', 't', 't');
        INSERT INTO product_deletion_queue (job_id, product_id)
        SELECT (SELECT MAX(id) FROM jobs), MAX(id) FROM products;
    )sql",
                    held.url("/again"), source, supplier_, source, source));
    // The inserted job is pending, with one of three attempts used and a start time long past.
    // Nothing is deleting at this moment; the queued job alone is enough to refuse the import.
    EXPECT_EQ(error("import_xml_source", {{"sourceId", source}}),
              "Bu XML kaynağının ürünleri şu anda siliniyor. Silme bittikten sonra aktarımı yeniden "
              "başlatabilirsiniz.");
    const json run = ok("run_due_jobs", {{"limit", 5}});
    EXPECT_GE(run["processed_count"].get<int>(), 1) << run.dump();
    EXPECT_EQ(count("SELECT COUNT(*) FROM products"), 0);
    // The refusal ends with the job: once the runner has emptied the queue, the source imports
    // again without any other step.
    EXPECT_EQ(import(source)["imported_items"], 5);
}

TEST_F(ImportRunCommands, OnlyWebImageAddressesAreKept) {
    const std::int64_t source = file_source();
    std::string xml = "<Urunler>";
    int code = 0;
    for (const char* image :
         {"javascript:alert(1)", "file:///etc/passwd", "/resim/a.jpg", "https://cdn/ok.jpg"}) {
        ++code;
        xml += "<Urun><UrunKodu>K" + std::to_string(code) +
               "</UrunKodu><UrunAdi>Ürün</UrunAdi><Fiyat>10</Fiyat>" + "<Resim>" + image + "</Resim></Urun>";
    }
    write_feed(xml + "</Urunler>");
    // An address that isn't accepted costs the item only its image. The product itself is imported
    // in all four cases.
    EXPECT_EQ(import(source)["imported_items"], 4);
    EXPECT_EQ(text(R"sql(SELECT group_concat(DISTINCT image_url) FROM product_images)sql"),
              "https://cdn/ok.jpg");
}

TEST_F(ImportRunCommands, NoNodeReadFailsTheBatch) {
    const std::int64_t source = file_source();
    write_feed("<Katalog><Baska/></Katalog>");
    EXPECT_EQ(error("import_xml_source", {{"sourceId", source}}),
              "Secilen urun node path ile kayit bulunamadi.");
    // The command's error is also stored on the batch, with a total of 0. Unlike an unmapped
    // source, this run had begun, so it leaves a trace.
    EXPECT_EQ(
        text(R"sql(SELECT status || '|' || error_message || '|' || total_items FROM import_batches)sql"),
        "failed|Secilen urun node path ile kayit bulunamadi.|0");
    // A failed run is closed as well, so it can't be taken for one still under way.
    EXPECT_NE(text(R"sql(SELECT finished_at FROM import_batches)sql"), "<null>");
}

// A feed that cannot be fetched is a failed run the source shows, never a source "ready".
TEST_F(ImportRunCommands, AFeedThatCannotBeFetchedIsAFailedRunOfItsSource) {
    const std::int64_t source = url_source(supplier_, "Web", feeds_.url("/missing"), "/Urunler/Urun");
    map_feed(source);
    const std::string text_404 = "XML adresi bulunamadı (HTTP 404). Adresi kontrol edin.";
    EXPECT_EQ(error("import_xml_source", {{"sourceId", source}}), text_404);
    EXPECT_EQ(
        text(R"sql(SELECT status || '|' || error_message || '|' || total_items FROM import_batches)sql"),
        "failed|" + text_404 + "|0");
    // The source list shows the outcome of the latest run, so the failure is visible without
    // opening the batches. After the working run below, the message is null again.
    const json listed = ok("list_xml_sources")[0];
    EXPECT_EQ(listed["last_import_status"], "failed");
    EXPECT_EQ(listed["last_import_error_message"], text_404);
    // A later run that works ends the failure.
    sql(("UPDATE xml_sources SET source_url = '" + feeds_.url("/feed/2") + "'").c_str());
    import(source);
    EXPECT_TRUE(ok("list_xml_sources")[0]["last_import_error_message"].is_null());
}

TEST_F(ImportRunCommands, BrokenFeedKeepsItsGoodItemsAndSkipsThePolicy) {
    // Two whole runs of five products come first. The broken one is then batch 3 and can't be
    // excused as a first import, so only the break in the feed can keep the missing policy from
    // running.
    const std::int64_t source = url_source(supplier_, "Web", feeds_.url("/feed/5"), "/Urunler/Urun");
    map_feed(source);
    import(source);
    import(source);
    sql(("UPDATE xml_sources SET source_url = '" + feeds_.url("/broken") + "'").c_str());
    const json result = import(source);
    EXPECT_EQ(result["total_items"], 2);
    EXPECT_EQ(result["imported_items"], 2);
    EXPECT_EQ(result["missing_summary"]["message"],
              "XML sonuna kadar okunamadığı için eksik ürün kontrolü uygulanmadı.");
    EXPECT_EQ(result["missing_summary"]["missing_products"], 0);
    const std::string message = text(R"sql(SELECT error_message FROM import_batches WHERE id = 3)sql");
    // The batch is failed although both items that were read were imported. The items and the run
    // are judged separately: a feed not read to its end can't tell which products are gone.
    EXPECT_EQ(text(R"sql(SELECT status FROM import_batches WHERE id = 3)sql"), "failed");
    EXPECT_NE(message.find("XML sonuna kadar okunamadı (XML satır "), std::string::npos) << message;
    EXPECT_NE(message.find("eksik ürün politikası uygulanmadı."), std::string::npos) << message;
    // The reader's message loses its own stop before the byte position.
    EXPECT_NE(message.find(" öğesi kapanmadı, bayt "), std::string::npos) << message;
    EXPECT_EQ(message.find("., bayt"), std::string::npos) << message;
    // No single item failed, so the first error of the answer is the message of the batch.
    EXPECT_EQ(result["first_error_message"], message);
    // The three products after the break are neither marked missing nor touched.
    EXPECT_EQ(
        count(R"sql(SELECT COUNT(*) FROM products WHERE missing_since IS NOT NULL OR status = 'passive')sql"),
        0);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_variants WHERE stock_quantity = 0)sql"), 0);
}

TEST_F(ImportRunCommands, ALoneSurrogateInUtf16SpoilsOneNameAndTheBatchKeepsWhere) {
    // The feed as UTF-32 units, half a surrogate pair in the second product's name.
    std::string utf8 = product_feed(3);
    // Changes the encoding named in the XML declaration, so that it agrees with the bytes written
    // below. The first "UTF-8" in the text is the one in the declaration.
    utf8.replace(utf8.find("UTF-8"), 5, "UTF-16");
    std::u32string units;
    for (std::size_t at = 0; at < utf8.size();) units += text::next_code_point(utf8, at);
    units.insert(units.find(U"Ürün 2") + 5, 1, U'\xD800');
    const std::int64_t source = file_source();
    struct Form {
        bool big_endian;
        bool marked;
    };
    std::int64_t batch = 0;
    // Little-endian with a byte order mark, then big-endian without one. In the second form the
    // reader has to find the byte order without the mark. Both runs use the same source, so the
    // second updates the products of the first.
    for (const Form form : {Form{false, true}, Form{true, false}}) {
        write_feed(import::wide(form.marked ? U"\uFEFF" + units : units, 2, form.big_endian));
        const json result = import(source);
        ++batch;
        EXPECT_EQ(result["total_items"], 3);
        EXPECT_EQ(result["imported_items"], 3);
        EXPECT_EQ(
            text(R"sql(SELECT group_concat(name, '|') FROM (SELECT name FROM products ORDER BY id))sql"),
            "Ürün 1|Ürün \uFFFD2|Ürün 3");
        // Every unit before the surrogate takes two bytes and the mark, if there is one, counts as
        // one more. At index 100 the offset would be 200 without the mark and 202 with it.
        const std::uint64_t offset = 2 * (units.find(U'\xD800') + (form.marked ? 1 : 0));
        const std::string where = "FROM import_batches WHERE id = " + std::to_string(batch);
        // A replaced sequence is a warning and not a failure: the status is success, and
        // error_message only says how many sequences were replaced and where.
        EXPECT_EQ(text("SELECT status " + where), "success");
        EXPECT_EQ(text("SELECT error_message " + where),
                  fmt::format("Uyarı: XML'de kodlaması çözülemeyen 1 bayt dizisi U+FFFD (�) ile değiştirildi "
                              "(bayt {}).",
                              offset));
    }
}

TEST_F(ImportRunCommands, FailingItemIsRolledBackAlone) {
    const std::int64_t source = file_source();
    // The category "/" has no level with a name, so the item fails there, after its brand has been
    // written. That makes it a test of undoing work and not only of refusing input.
    const std::string second =
        "<Urun><UrunKodu>K2</UrunKodu><UrunAdi>Yarım</UrunAdi><Marka>Yalnız Marka</Marka>"
        "<Kategori>/</Kategori><Fiyat>5</Fiyat><Resim>https://img.example/x.jpg</Resim></Urun>";
    // The fourth names the brand the rolled-back second one had created: it must make it
    // again, not reuse the id that no longer exists.
    const std::string fourth =
        "<Urun><UrunKodu>K4</UrunKodu><UrunAdi>Dört</UrunAdi><Marka>Yalnız Marka</Marka></Urun>";
    write_feed(std::string(kFeedHead) + product_elements(1) + second + "<Urun><UrunAdi> </UrunAdi></Urun>" +
               fourth + "</Urunler>");
    const json result = import(source);
    EXPECT_EQ(result["total_items"], 4);
    EXPECT_EQ(result["imported_items"], 2);
    EXPECT_EQ(result["failed_items"], 2);
    EXPECT_EQ(result["items"][1], json::parse(R"({"status":"failed","outcome":null,"product_name":"Yarım",
        "external_product_code":"K2","external_variant_code":null,"group_code":null,"message":"Kategori yolu boş.",
        "warning":null})"));
    EXPECT_EQ(result["items"][2]["message"], "Urun adi eslestirmesi bos geldi.");
    // The third item failed as well, but the first failure in the order of the feed is the one
    // reported.
    EXPECT_EQ(result["first_error_message"], "Kategori yolu boş.");
    EXPECT_EQ(result["missing_summary"]["message"],
              "Aktarılamayan ürünler olduğu için eksik ürün kontrolü uygulanmadı.");
    // Nothing of the failed item stays: no product, image or variant of it, and its brand
    // only as the fourth item made it again.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM products WHERE external_product_code = 'K2')sql"), 0);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM products)sql"), 2);
    // Both images belong to the first item. The fourth has no Resim element, and the second item's
    // image went with its product.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_images)sql"), 2);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_variants)sql"), 2);
    EXPECT_EQ(count(R"sql(
        SELECT COUNT(*) FROM products p JOIN local_brands b ON b.id = p.local_brand_id
        WHERE p.external_product_code = 'K4' AND b.name = 'Yalnız Marka'
    )sql"),
              1);
    // The raw items follow the order of the feed, failures included. A failed item loses its
    // product but keeps its raw row, so the feed's values can still be looked up.
    EXPECT_EQ(text(
                  R"sql(
                      SELECT group_concat(status, ',') FROM (SELECT status FROM raw_import_items ORDER BY id)
                  )sql"),
              "success,failed,failed,success");
    // Two items were imported and the batch is still failed, and the missing policy is skipped: a
    // product that failed might otherwise look as if the feed had dropped it.
    EXPECT_EQ(text(R"sql(SELECT status || '|' || error_message FROM import_batches)sql"),
              "failed|2 ürün aktarılamadı; eksik ürün politikası uygulanmadı.");
}

// Items are written without a savepoint each; one that fails after writing makes its chunk
// be written again. Only that chunk is, and what its kept items had saved before the
// failure (a new brand and category) is made again rather than taken from memory.
TEST_F(ImportRunCommands, AnItemFailingAfterItsWritesRedoesOnlyItsChunk) {
    const std::int64_t source = file_source();
    const auto item = [](const std::string& code, const std::string& brand, const std::string& category) {
        return "<Urun><UrunKodu>" + code + "</UrunKodu><UrunAdi>Ad " + code + "</UrunAdi><Marka>" + brand +
               "</Marka><Kategori>" + category + "</Kategori><Fiyat>5</Fiyat></Urun>\n";
    };
    // The 502 good items fill the first chunk and put two in the second, followed by N1, B1, N2
    // and B2. B1 fails on its category after its brand was written, so these six are written again
    // without it. N2 repeats N1's brand and category, and B2 repeats B1's brand, so an id
    // remembered from the first attempt would show up in the checks below.
    write_feed(std::string(kFeedHead) + product_elements(502) + item("N1", "Yeni Marka", "Yeni &gt; Yol") +
               item("B1", "Bozuk Marka", "/") + item("N2", "Yeni Marka", "Yeni &gt; Yol") +
               item("B2", "Bozuk Marka", "Bozuk") + "</Urunler>");
    const json result = import(source);
    EXPECT_EQ(result["total_items"], 506);
    EXPECT_EQ(result["imported_items"], 505);
    EXPECT_EQ(result["failed_items"], 1);
    // Writing the second chunk twice must not count its variants twice: 505 is one for each
    // imported item.
    EXPECT_EQ(result["written_variants"], 505);
    ASSERT_EQ(result["items"].size(), 506u);
    EXPECT_EQ(result["items"][503]["message"], "Kategori yolu boş.");
    // Index 504 is N2, right after the failure. Its outcome is still "created", so the second
    // attempt didn't take its own first one for an earlier import.
    EXPECT_EQ(result["items"][504]["outcome"], "created");
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM products)sql"), 505);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM products WHERE external_product_code = 'B1')sql"), 0);
    // Every product's brand and category row exists and holds the product's own text.
    EXPECT_EQ(count(R"sql(
        SELECT COUNT(*) FROM products p LEFT JOIN local_brands b ON b.id = p.local_brand_id
        WHERE b.id IS NULL OR b.name <> p.brand
    )sql"),
              0);
    EXPECT_EQ(count(R"sql(
        SELECT COUNT(*) FROM products p LEFT JOIN local_categories c ON c.id = p.local_category_id
        WHERE c.id IS NULL OR c.full_path <> p.category_path
    )sql"),
              0);
    // B1 had created this brand and lost it with the rollback. The one row left was made for B2.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM local_brands WHERE name = 'Bozuk Marka')sql"), 1);
    EXPECT_EQ(text(R"sql(
        SELECT group_concat(status || ':' || n, ',') FROM
        (SELECT status, COUNT(*) AS n FROM raw_import_items GROUP BY status ORDER BY status)
    )sql"),
              "failed:1,success:505");
    EXPECT_EQ(text(R"sql(SELECT external_product_code FROM raw_import_items WHERE status = 'failed')sql"),
              "B1");
    EXPECT_EQ(
        text(
            R"sql(SELECT total_items || '/' || imported_items || '/' || failed_items FROM import_batches)sql"),
        "506/505/1");
    expect_search_rows_match();
}

// A source's first run looks products up only by the keys it wrote itself: a code the feed
// repeats, or a name once the code is gone, still finds the product written before.
TEST_F(ImportRunCommands, AFirstImportFindsTheProductsItWrote) {
    const std::int64_t source = file_source();
    // The third item has no code and carries the name that the second one gave to K1. It can match
    // only if the names known to the run follow an update as well as a creation.
    write_feed(std::string(kFeedHead) +
               "<Urun><UrunKodu>K1</UrunKodu><UrunAdi>Bir</UrunAdi></Urun>"
               "<Urun><UrunKodu>K1</UrunKodu><UrunAdi>Bir yeni</UrunAdi></Urun>"
               "<Urun><UrunAdi>Bir yeni</UrunAdi><Fiyat>7</Fiyat></Urun>"
               "<Urun><UrunAdi>İki</UrunAdi></Urun></Urunler>");
    const json result = import(source);
    std::vector<std::string> outcomes;
    for (const json& item : result["items"]) outcomes.push_back(item["outcome"]);
    // Four items but two products: the first three are all K1, and only the last has neither a
    // known code nor a known name.
    EXPECT_EQ(outcomes, (std::vector<std::string>{"created", "updated", "updated", "created"}));
    EXPECT_EQ(text(R"sql(SELECT group_concat(name, ',') FROM (SELECT name FROM products ORDER BY id))sql"),
              "Bir yeni,İki");
}

TEST_F(ImportRunCommands, BrandsAndCategoriesByDecisionsCandidatesAndKeys) {
    const std::int64_t source = file_source();
    sql(R"sql(
        INSERT INTO local_brands (id, name, normalized_name, is_active, created_at, updated_at)
        VALUES (10, 'Örnek & Co', 'örnek & co', 1, 't', 't'), (11, 'Silinmiş', 'silinmiş', 0, 't', 't'), (12,
        'Hedef', 'hedef', 1, 't', 't');INSERT INTO local_categories (id, name, full_path, normalized_path,
        is_active, created_at, updated_at) VALUES (20, 'Giyim', 'Giyim', 'giyim', 1, 't', 't');
    )sql");
    // Stores an approved decision of the seller for one source text. dump() writes the target as
    // SQL can read it: 12 stays 12, and nullptr becomes null.
    const auto decide = [&](const std::string& type, const std::string& value, json target, int create_new) {
        sql(fmt::format(
            R"sql(
                INSERT INTO xml_catalog_mappings (xml_source_id, mapping_type, source_value, target_id,
                create_new, is_approved, created_at, updated_at) VALUES ({}, '{}', '{}', {}, {}, 1, 't', 't')
            )sql",
            source, type, value, target.dump(), create_new));
    };
    decide("brand", "Yeni Marka", 12, 1);  // create_new wins over the target
    decide("brand", "Eski", 11, 0);        // a deleted target falls back to matching
    decide("brand", "Hedefli", 12, 0);     // an active target is used by its name
    decide("category", "Giyim Kadın", nullptr, 1);
    decide("category", "Giyim > Kadın", 20, 0);  // levels kept: not the decision of "Giyim Kadın"
    const auto item = [](const std::string& code, const std::string& brand, const std::string& category) {
        return "<Urun><UrunKodu>" + code + "</UrunKodu><UrunAdi>Ürün " + code + "</UrunAdi><Marka>" + brand +
               "</Marka><Kategori>" + category + "</Kategori></Urun>";
    };
    // The brands differ from the stored spellings in case and in the spaces around them, so A and
    // B check that a text is normalized before a brand or a decision is looked up by it.
    write_feed(std::string(kFeedHead) + item("A", " ÖRNEK &amp; CO ", "Giyim &gt; Kadın") +
               item("B", "yeni marka", "Giyim Kadın") + item("C", "Eski", "Giyim") +
               item("D", "Hedefli", "Giyim &gt; Kadın") + "</Urunler>");
    const json result = import(source);
    ASSERT_EQ(result["imported_items"], 4) << result.dump();
    const auto product = [&](const std::string& code) {
        return text(
            "SELECT p.brand || '|' || p.local_brand_id || '|' || p.category_path || '|' || c.full_path "
            "FROM products p JOIN local_categories c ON c.id = p.local_category_id "
            "WHERE p.external_product_code = '" +
            code + "'");
    };
    // A hand-made brand and the feed's spelling of it are one brand.
    EXPECT_EQ(product("A"), "Örnek & Co|10|Giyim|Giyim");
    // The brand was created during the run, so its id is read back and not assumed. It has the
    // feed's spelling, "yeni marka", and not that of the decision.
    const std::int64_t yeni = count(R"sql(SELECT id FROM local_brands WHERE name = 'yeni marka')sql");
    // "Giyim Kadın" and "Giyim > Kadın" have different keys: two categories.
    EXPECT_EQ(product("B"), fmt::format("yeni marka|{}|Giyim Kadın|Giyim Kadın", yeni));
    EXPECT_EQ(text(R"sql(SELECT name || '|' || is_active FROM local_brands WHERE id = 11)sql"), "Silinmiş|0");
    EXPECT_EQ(text(R"sql(SELECT brand FROM products WHERE external_product_code = 'C')sql"), "Eski");
    EXPECT_EQ(text(R"sql(SELECT local_category_id FROM products WHERE external_product_code = 'C')sql"),
              "20");
    // The decision replaces the text too: the feed said "Hedefli", and the product gets the name
    // of the target brand.
    EXPECT_EQ(product("D"), "Hedef|12|Giyim|Giyim");
    EXPECT_EQ(text(R"sql(SELECT group_concat(full_path, ',') FROM local_categories ORDER BY id)sql"),
              "Giyim,Giyim Kadın");
}

TEST_F(ImportRunCommands, TrendyolTwinsAreTheOnlyCandidatesOnceThereIsOne) {
    // The marketplace brand and local brand 10 share the normalized name "acme", which makes them
    // twins. "Zeta Moda" has no such partner, and that is why "Zeta" isn't matched to it below.
    const std::int64_t source = file_source();
    sql(R"sql(
        INSERT INTO local_brands (id, name, normalized_name, is_active, created_at, updated_at)
        VALUES (10, 'Acme', 'acme', 1, 't', 't'), (11, 'Zeta Moda', 'zeta moda', 1, 't', 't');INSERT INTO
        marketplace_brands (marketplace_id, marketplace_brand_id, name, normalized_name, is_active)
        SELECT id, '77', 'ACME Türkiye', 'acme', 1 FROM marketplaces WHERE code = 'trendyol';
    )sql");
    write_feed(std::string(kFeedHead) +
               "<Urun><UrunKodu>A</UrunKodu><UrunAdi>A</UrunAdi><Marka>Acme Türkiye</Marka></Urun>"
               "<Urun><UrunKodu>Z</UrunKodu><UrunAdi>Z</UrunAdi><Marka>Zeta</Marka></Urun></Urunler>");
    import(source);
    // The accepted twin writes the Trendyol brand's text; "Zeta" matches no twin and is
    // created by its key instead of being matched to "Zeta Moda".
    EXPECT_EQ(
        text(
            R"sql(SELECT brand || '|' || local_brand_id FROM products WHERE external_product_code = 'A')sql"),
        "ACME Türkiye|10");
    EXPECT_EQ(text(R"sql(
        SELECT b.name FROM products p JOIN local_brands b ON b.id = p.local_brand_id
        WHERE p.external_product_code = 'Z'
    )sql"),
              "Zeta");
}

TEST_F(ImportRunCommands, MissingPolicyOverASequenceOfRuns) {
    const std::int64_t source = file_source();
    // Only the grace changes between the phases of the test. The threshold stays at 70 percent, so
    // each run below either falls under it or is stopped by it.
    const auto policy = [&](int grace_days) {
        ok("update_xml_source_missing_policy",
           {{"request",
             {{"xml_source_id", source},
              {"missing_product_policy", "passive_stock_zero_after_grace"},
              {"missing_grace_days", grace_days},
              {"missing_drop_threshold_percent", 70.0},
              {"missing_send_stock_zero", true},
              {"missing_auto_passive", true},
              {"price_stock_update_policy", "report_only"},
              {"price_stock_check_enabled", false},
              {"price_stock_check_interval_minutes", 240}}}});
    };
    // Writes a feed with the first n products and returns the missing summary alone. The return
    // type deduced by auto is a value, so the summary is copied out of the temporary answer.
    const auto run = [&](int n) {
        write_feed(product_feed(n));
        return import(source)["missing_summary"];
    };
    policy(0);
    EXPECT_EQ(run(100)["message"], "İlk import olduğu için eksik ürün kontrolü uygulanmadı.");
    // 71 of 100 products are gone, more than the 70 percent allowed. Such a drop is taken for a
    // faulty feed, so no product is marked missing.
    json summary = run(29);
    EXPECT_TRUE(summary["safety_blocked"].get<bool>());
    EXPECT_EQ(summary["previous_product_count"], 100);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM products WHERE missing_since IS NOT NULL)sql"), 0);

    run(100);
    // 70 of 100 is exactly the threshold and still allowed: only more than that blocks. With a
    // grace of 0 days, the same run makes all 70 passive and sets their stock to zero. The full
    // run before it puts the count to compare with back to 100.
    summary = run(30);
    EXPECT_FALSE(summary["safety_blocked"].get<bool>());
    EXPECT_EQ(summary["missing_products"], 70);
    EXPECT_EQ(summary["passive_products"], 70);
    EXPECT_EQ(summary["stock_zero_variants"], 70);

    // With a grace of two days the products only become passive once it has passed.
    policy(2);
    // The products made passive above are set back by hand, so that the count of passive ones
    // below starts from zero.
    sql(R"sql(UPDATE products SET status = 'active')sql");
    run(100);
    summary = run(40);
    EXPECT_EQ(summary["missing_products"], 60);
    EXPECT_EQ(summary["passive_products"], 0);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM products WHERE status = 'passive')sql"), 0);
    // The 60 products have been marked missing since the run before. Two days and a few
    // microseconds later their grace is over, and the same feed, with no new loss in it, makes
    // them passive.
    advance_days(2);
    summary = run(40);
    EXPECT_EQ(summary["passive_products"], 60);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM products WHERE status = 'passive')sql"), 60);
    // The blocked run is among these. Holding back the missing policy because of a large drop
    // doesn't make a run fail.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM import_batches WHERE status <> 'success')sql"), 0);
}

}  // namespace
}  // namespace velmora::testing
