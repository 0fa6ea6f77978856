// The listed-product import, its counts and the manual match through the router, on a
// real profile database, against the loopback Trendyol fake's approved-product listing.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>

#include "fakes/trendyol_fake.hpp"
#include "support/product_session.hpp"

namespace velmora {
namespace {

using nlohmann::json;
using testing::FakeMarketplace;
using testing::TrendyolListing;

// Drives the published-product commands through the router and checks three things: the JSON
// answer, the progress events and the rows left in a real profile database. A test shapes the
// shared listing that the loopback fake serves, runs an import or a manual match, then compares
// counts that follow from the listing index. The fixture's setup has to run first, because it
// points the router at the recording sink and stores an account whose base address is the fake's.
// The manual-match tests reuse that fixture and alternate hand links with imports, since a saved
// link must steer later runs.
constexpr const char* kSupplier = "895613";

// Keeps the parsed progress payloads in arrival order, so a test can check the sequence as well as
// the content. The mutex guards the vector, which lets an event be recorded on one thread while
// another collects.
class RecordingSink final : public EventSink {
public:
    void emit(std::string_view event, std::string payload) override {
        // Other event names are dropped before parsing, so the positions tests rely on, such as
        // events[1] or the last entry, count import progress alone.
        if (event != kPublishedProductsImportProgress) return;
        std::lock_guard lock(mutex_);
        events_.push_back(json::parse(payload));
    }
    std::vector<json> take() {
        std::lock_guard lock(mutex_);
        // The exchange hands over the list and leaves an empty one behind. A second call therefore
        // returns just the events emitted since the first, and a test with two runs must collect
        // between them to tell them apart.
        return std::exchange(events_, {});
    }

private:
    std::mutex mutex_;
    std::vector<json> events_;
};

// Listing `i`: product main id "PM-i", one variant (or `variants`), barcode "BC-i-v".
json listing(int i, int variants = 1, const std::string& brand = "Örnek & Co") {
    // The size wraps with v % 3, so up to three variants of a listing get distinct sizes; a fourth
    // would repeat "S".
    static const char* kSizes[] = {"S", "M", "L"};
    json list = json::array();
    for (int v = 0; v < variants; ++v) {
        const std::string key = std::to_string(i) + "-" + std::to_string(v);
        // Values are derived from the indexes so that tests can predict them. Listing 7, variant 1
        // gets id 71, barcode "BC-7-1", price 107 and onSale false, because 7 % 4 is 3. Ids stay
        // unique while a listing has at most ten variants. The extra brace level around the
        // attribute makes it an array holding one object.
        list.push_back({{"id", i * 10 + v},
                        {"barcode", "BC-" + key},
                        {"stockCode", "SKU-" + key},
                        {"salePrice", 100 + i},
                        {"quantity", 3},
                        {"onSale", i % 4 != 3},
                        {"attributes", {{{"attributeName", "Beden"}, {"attributeValue", kSizes[v % 3]}}}}});
    }
    // The main id and content id belong to the listing, so its variants share them: listing 0 is
    // "PM-0" with content id 5000, which the import answers as the text "5000". The image address
    // ends in the listing index, which lets a test look for one listing's image.
    return {{"productMainId", "PM-" + std::to_string(i)},
            {"contentId", 5000 + i},
            {"title", "Ürün " + std::to_string(i)},
            {"brand", brand},
            {"categoryName", "Giyim > Elbise"},
            {"images", {{{"url", "https://cdn.example.com/" + std::to_string(i) + ".jpg"}}}},
            {"variants", list}};
}

// Adds the fake marketplace, the event sink and one Trendyol account to the product session. Tests
// change listing_ and then run commands; the database is read back directly through active_, so an
// answer and the stored rows are checked independently.
class PublishedImportTest : public testing::ProductSession {
protected:
    void SetUp() override {
        // The base setup goes first because the router below is built from its state_ and pool_.
        ProductSession::SetUp();
        router_.emplace(CommandServices{*state_, sink_, pool_, [] {}});
        // The script takes the shared pointer, not a snapshot for one test. Products and switches
        // that a test sets on listing_ after this point shape the fake's later answers, even
        // between two runs of the same test.
        script_trendyol_listing(fake_, kSupplier, listing_);
        fake_.start();
        // Comes after the fake has started, because settings() puts the fake's base address into
        // the account row.
        account_ = add_account(1, settings());
    }

    // An empty argument selects the fake's address. Blanks are not empty, so "   " is stored as
    // given, which is how the refusal test gets an account with a blank base_url.
    std::string settings(const std::string& base_url = "") const {
        return json{{"base_url", base_url.empty() ? fake_.base() : base_url},
                    {"supplier_id", kSupplier},
                    {"auth_type", "basic"}}
            .dump();
    }

    // Inserts an active account and returns its id. Marketplace id 1 is the one the import
    // accepts; the tests use 2 for an account that it refuses.
    std::int64_t add_account(std::int64_t marketplace_id, const std::string& settings_text) {
        active_.execute(R"sql(
            INSERT INTO marketplace_accounts (marketplace_id, name, credentials_encrypted, settings, is_active,
            created_at, updated_at) VALUES (?, 'Mağaza', '{"api_key":"K","api_secret":"S"}', ?, 1, ?, ?)
        )sql",
                        marketplace_id, settings_text, testing::kSeedTime, testing::kSeedTime);
        // The row just inserted has the highest id, so MAX(id) reads it back. That holds as long
        // as no other insert comes in between.
        return active_.query_int64(R"sql(SELECT MAX(id) FROM marketplace_accounts)sql");
    }

    // Replaces the listings with `count` new ones. A nonzero second argument n gives two variants
    // to listings 0, n, 2n and so on: list(250, 5) makes 50 such listings and 300 variants. With
    // the default 0 the modulo is skipped, so there is no division by zero, and each listing has
    // one variant.
    void list(int count, int every_second_variant = 0) {
        listing_->products.clear();
        for (int i = 0; i < count; ++i)
            listing_->products.push_back(
                listing(i, every_second_variant && i % every_second_variant == 0 ? 2 : 1));
    }

    // Kept apart from import() so that a test expecting a failure can pass the same arguments to
    // error().
    json import_args(bool create_missing) const {
        return {{"request", {{"account_id", account_}, {"create_missing", create_missing}}}};
    }
    json import(bool create_missing) {
        return ok("import_trendyol_published_products", import_args(create_missing));
    }

    std::int64_t count(const std::string& sql) { return active_.query_int64(sql); }
    // Counts products through the type of their source, so local products seeded by a test are
    // left out and a zero here means the import opened no product card.
    std::int64_t marketplace_products() {
        return count(R"sql(
            SELECT COUNT(*) FROM products p JOIN xml_sources s ON s.id = p.xml_source_id
            WHERE s.source_type = 'marketplace'
        )sql");
    }

    RecordingSink sink_;
    FakeMarketplace fake_;
    std::shared_ptr<TrendyolListing> listing_ = std::make_shared<TrendyolListing>();
    std::int64_t account_ = 0;
};

// The run holds its connection while it writes pages: what the answers said of the key is
// written once it is given back, so a taken import ends a kept refusal.
TEST_F(PublishedImportTest, ATakenImportEndsTheKeysKeptRefusal) {
    list(3);
    // The refusal is planted directly in the row. The text 't' is no real time, which is enough
    // because the check below asks only whether the column is null.
    active_.execute(
        R"sql(UPDATE marketplace_accounts SET key_refused_at = 't', key_refused_road = 'Bağlantı testi')sql");
    EXPECT_EQ(import(true)["created_products"], 3);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM marketplace_accounts WHERE key_refused_at IS NOT NULL)sql"),
              0);
}

// Follows one large catalogue through two runs. The first pins the answer, the stored rows and the
// events; the second serves the same listings with the page order turned round, so finding
// existing rows cannot depend on the order in which they arrive.
TEST_F(PublishedImportTest, MultiPageRunCreatesTheCatalogueAndASecondRunWithPagesReversedMakesNoCopies) {
    // The hand-made brand is the one every listing's "Örnek & Co" lands on.
    ok("save_local_brand", {{"request", {{"name", "Örnek & Co"}}}});
    const std::int64_t brand = count(R"sql(SELECT id FROM local_brands)sql");
    list(250, 5);  // 250 products, 300 listed variants, three pages

    // The counts are per listing: the indexes 3, 7, ... 247 leave remainder 3, which makes 62 not
    // on sale and 188 on sale.
    const json first = import(true);
    EXPECT_EQ(first["counts"],
              (json{{"total", 250}, {"on_sale", 188}, {"not_on_sale", 62}, {"locked", 0}, {"archived", 0}}));
    // Fetched records are counted per variant, so this is 300 while the total above is 250.
    EXPECT_EQ(first["fetched_products"], 300);
    EXPECT_EQ(first["created_products"], 250);
    EXPECT_EQ(first["created_variants"], 300);
    EXPECT_EQ(first["failed_products"], 0);
    ASSERT_EQ(first["items"].size(), 300u);
    // Records in page order, whatever order the pages came in.
    EXPECT_EQ(first["items"][0]["product_main_id"], "PM-0");
    EXPECT_EQ(first["items"][1]["product_main_id"], "PM-0");
    EXPECT_EQ(first["items"][299]["product_main_id"], "PM-249");
    EXPECT_EQ(first["items"][0]["status"], "created");
    EXPECT_EQ(first["items"][0]["marketplace_product_id"], "5000");
    EXPECT_EQ(
        first["message"],
        "300 Trendyol kaydı okundu; 0 kayıt eşleşti, 250 yeni ürün kartı ve 300 yeni varyant/kayıt açıldı, 0 "
        "kayıt yönetim dışı bırakıldı.");

    // One product row per listing and one variant row per listed variant; a variant must not open
    // a product of its own.
    EXPECT_EQ(marketplace_products(), 250);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_variants)sql"), 300);
    // The brand saved beforehand is reused. The three checks together show one brand row, one
    // brand id across the products, and that this id is the hand-made one.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM local_brands)sql"), 1);
    EXPECT_EQ(count(R"sql(SELECT COUNT(DISTINCT local_brand_id) FROM products)sql"), 1);
    EXPECT_EQ(count(R"sql(SELECT MIN(local_brand_id) FROM products)sql"), brand);
    // The category path saved level by level, as the XML import saves it.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM local_categories)sql"), 2);
    // The products hang on the leaf, found by its full path, and not on the parent level.
    EXPECT_EQ(count(R"sql(
        SELECT COUNT(*) FROM products p JOIN local_categories c ON c.id = p.local_category_id
        WHERE c.full_path = 'Giyim > Elbise'
    )sql"),
              250);
    // The sync row belongs to the product, so there are 250 and not 300.
    EXPECT_EQ(
        count(
            R"sql(SELECT COUNT(*) FROM product_marketplace_syncs WHERE last_publish_status = 'imported')sql"),
        250);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_variants WHERE option_1_name = 'Beden')sql"), 300);
    // The number is kept because the second run must leave it unchanged.
    const std::int64_t images = count(R"sql(SELECT COUNT(*) FROM product_images)sql");
    EXPECT_EQ(images, 250 + 300);  // one product image each, one variant image each
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM suppliers WHERE code = 'MARKETPLACE-TRENDYOL')sql"), 1);

    const std::vector<json> events = sink_.take();
    // Stops the test here when events are missing, since the lines below index the vector
    // directly.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front()["phase"], "counts");
    EXPECT_EQ(events[1], (json{{"phase", "fetch"},
                               {"message", "Trendyol ürün sayıları okundu, ürün sayfaları çekiliyor."},
                               {"current", 0},
                               {"total", 250},
                               {"percent", 0.0}}));
    // Listings, as every event counts (the result's 300 counts the listed variants).
    EXPECT_EQ(events.back(), (json{{"phase", "done"},
                                   {"message", "Yayındaki ürünleri içeri alma işlemi tamamlandı."},
                                   {"current", 250},
                                   {"total", 250},
                                   {"percent", 100.0}}));
    // Reading and processing count listings against the listing total, although some
    // listings carry two variants.
    std::uint64_t last_processed = 0;
    // Both phases are held to the listing total and to never passing it. The check that the number
    // never falls applies to the process phase alone, where last_processed carries the previous
    // value.
    for (const json& event : events) {
        if (event["phase"] != "process" && event["phase"] != "fetch") continue;
        EXPECT_EQ(event["total"], 250) << event.dump();
        EXPECT_LE(event["current"].get<std::uint64_t>(), 250u) << event.dump();
        if (event["phase"] != "process") continue;
        EXPECT_GE(event["current"].get<std::uint64_t>(), last_processed);
        last_processed = event["current"].get<std::uint64_t>();
    }

    // The last page holds listings 200 to 249 and now comes first, so the first record becomes
    // "PM-200"; order inside a page is unchanged.
    listing_->reverse_pages = true;
    const json second = import(true);
    EXPECT_EQ(second["created_products"], 0);
    // This number is 300 again although no variant row is added. A maintainer must not read it as
    // the number of new rows: the table count below is what proves there are no copies.
    EXPECT_EQ(second["created_variants"], 300);
    EXPECT_EQ(second["items"][0]["product_main_id"], "PM-200");
    EXPECT_EQ(marketplace_products(), 250);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_variants)sql"), 300);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_images)sql"), images);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_marketplace_syncs)sql"), 250);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM suppliers)sql"), 1);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM xml_sources)sql"), 1);
}

// Sets up one listing per outcome: listing 1 matches a local barcode, listing 2 a local SKU,
// listing 4 is archived, and 0, 3 and 5 match nothing. A preview may record matches, but must open
// no product.
TEST_F(PublishedImportTest, PreviewLinksByBarcodeThenSkuSetsInactiveAsideAndCreatesNothing) {
    list(6);
    // Archiving the listing's single variant is enough to have its record ignored.
    listing_->products[4]["variants"][0]["archived"] = true;
    const std::int64_t source = seed().source();
    const std::int64_t by_barcode = seed().product(source, "Yerel 1");
    const std::int64_t barcode_variant = seed().variant(by_barcode, "yerel-sku");
    active_.execute(R"sql(UPDATE product_variants SET barcode = 'BC-1-0' WHERE id = ?)sql", barcode_variant);
    const std::int64_t by_sku = seed().product(source, "Yerel 2");
    const std::int64_t sku_variant = seed().variant(by_sku, "SKU-2-0");

    const json result = import(false);
    EXPECT_EQ(result["auto_matched_variants"], 2);
    // Listings 0, 3 and 5. Listing 3 is not on sale and still waits for review, so being off sale
    // does not set a listing aside the way being archived does.
    EXPECT_EQ(result["manual_review_products"], 3);
    EXPECT_EQ(result["ignored_products"], 1);
    EXPECT_EQ(result["created_products"], 0);
    const json& items = result["items"];
    EXPECT_EQ(items[1]["status"], "auto_matched");
    EXPECT_EQ(items[1]["local_variant_id"], barcode_variant);
    EXPECT_EQ(items[2]["local_variant_id"], sku_variant);
    EXPECT_EQ(items[4]["status"], "ignored");
    EXPECT_EQ(items[0]["status"], "manual_review");
    // A record without a match carries an explicit null for the local product, not a zero id.
    EXPECT_EQ(items[0]["local_product_id"], nullptr);
    EXPECT_EQ(
        result["message"],
        "6 Trendyol kaydı analiz edildi; 2 kayıt eşleşti, 3 kayıt manuel kontrol bekliyor, 1 kayıt yönetim "
        "dışı bırakıldı.");
    // Still just the two seeded products, so the preview opened no card for the unmatched
    // listings.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM products)sql"), 2);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM suppliers)sql"), 1);
    // The two matched products each get a sync row, even in a preview.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_marketplace_syncs)sql"), 2);
    // Listing 1 supplies the values: price 100 + 1, quantity 3, content id 5000 + 1, and onSale
    // because 1 % 4 is not 3. The preview therefore stores the marketplace's figures along with
    // the match.
    EXPECT_EQ(count(R"sql(
        SELECT COUNT(*) FROM product_marketplace_syncs WHERE product_id = )sql" +
                    std::to_string(by_barcode) + R"sql( AND last_publish_status = 'matched'
        AND marketplace_sale_price = 101 AND marketplace_stock_quantity = 3 AND marketplace_listing_status = 'onSale'
        AND external_product_id = '5001')sql"),
              1);
}

TEST_F(PublishedImportTest, AFailingListingIsRolledBackAloneNamedAndCounted) {
    list(5);
    // The trigger makes the database itself refuse one variant insert. The failure thus strikes in
    // the middle of writing listing 3, when its product row may already exist, and that is the
    // case the rollback has to cover.
    active_.execute(R"sql(
        CREATE TRIGGER refuse_listing BEFORE INSERT ON product_variants WHEN NEW.barcode = 'BC-3-0'
        BEGIN SELECT RAISE(ABORT, 'varyant reddedildi'); END
    )sql");
    const json result = import(true);
    EXPECT_EQ(result["created_products"], 4);
    EXPECT_EQ(result["failed_products"], 1);
    // The failed record keeps its place in the answer, with the database's own text in its reason,
    // and listing 4 after it is still created.
    EXPECT_EQ(result["items"][3]["status"], "failed");
    EXPECT_NE(result["items"][3]["reason"].get<std::string>().find("varyant reddedildi"), std::string::npos);
    EXPECT_EQ(result["items"][4]["status"], "created");
    EXPECT_NE(result["message"].get<std::string>().find(" 1 kayıt yazılamadı ve geri alındı."),
              std::string::npos);
    // Its product row went with its variant; no sync row without a product.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM products WHERE external_product_code = 'PM-3')sql"), 0);
    EXPECT_EQ(marketplace_products(), 4);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_marketplace_syncs)sql"), 4);
    // The slash in the pattern keeps it to listing 3's image; without it "13.jpg" would match as
    // well in a longer list.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_images WHERE image_url LIKE '%/3.jpg')sql"), 0);
}

// With 100 listings a page, 450 listings make pages 0 to 4. Page 3 fails once, so pages 0 to 2 are
// written, 300 products, and the next run has 150 left to open.
TEST_F(PublishedImportTest, ARunCutOffKeepsWhatItCommittedAndTheNextRunCompletesWithoutCopies) {
    list(450);
    listing_->fail_once = {3};
    const std::string text = error("import_trendyol_published_products", import_args(true));
    EXPECT_EQ(
        text,
        "Pazaryeri isteği karşılanmadı: pazaryeri şu an cevap veremiyor (HTTP 503). Birkaç dakika sonra "
        "yeniden deneyin. Aktarım yarıda kesildi: 300 kayıt işlenip kaydedildi. Aktarımı yeniden başlatınca "
        "kalan kayıtlar "
        "kopya oluşturmadan tamamlanır.");
    EXPECT_EQ(marketplace_products(), 300);
    const std::vector<json> events = sink_.take();
    // Calling back() on an empty vector is undefined, so the test stops here if no event came.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()["phase"], "failed");
    // The last event carries the same text as the command's error, so a screen that follows only
    // the events shows the same reason and the same saved count.
    EXPECT_EQ(events.back()["message"], text);
    EXPECT_EQ(events.back()["current"], 300);

    const json second = import(true);
    // The 300 products of the broken run are found again and not counted as created; only the
    // remaining 150 are new.
    EXPECT_EQ(second["created_products"], 150);
    EXPECT_EQ(marketplace_products(), 450);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_variants)sql"), 450);
}

TEST_F(PublishedImportTest, AFailureBeforeAnyPageWritesNothingAndSaysSoInTheLastEvent) {
    list(3);
    // The first page keeps failing, so nothing has been written when the run ends. The error
    // therefore has no sentence about saved records, unlike a run that is cut off later.
    listing_->fail_always = {0};
    EXPECT_EQ(
        error("import_trendyol_published_products", import_args(true)),
        "Pazaryeri isteği karşılanmadı: pazaryeri şu an cevap veremiyor (HTTP 503). Birkaç dakika sonra "
        "yeniden deneyin.");
    // Not even the marketplace's supplier row may be left behind when no page was read.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM suppliers)sql"), 0);
    EXPECT_EQ(sink_.take().back()["phase"], "failed");
}

// Covers both sides of the page-number limit. With tokens the read goes on past 20,000 records;
// without them it stops there and the error has to say what the run did up to that point.
TEST_F(PublishedImportTest, LargeListingsFollowTheNextPageTokenPastTheParallelPages) {
    list(25000);
    listing_->tokens = true;
    const json result = import(false);
    EXPECT_EQ(result["fetched_products"], 25000);
    EXPECT_EQ(result["manual_review_products"], 25000);
    // The answer lists the first 1,000 and 1,000 more that want a hand match; the rest are counted.
    ASSERT_EQ(result["items"].size(), 2000u);
    EXPECT_EQ(result["items"][1999]["product_main_id"], "PM-1999");
    EXPECT_EQ(result["unlisted_items"], (json{{"total", 23000},
                                              {"auto_matched", 0},
                                              {"created", 0},
                                              {"manual_review", 23000},
                                              {"ignored", 0},
                                              {"failed", 0}}));
    std::size_t by_token = 0;
    // A token request must not carry a page number as well. The loop checks that for each request
    // with a token and counts them.
    for (const auto& request : fake_.requests()) {
        if (!request.param("nextPageToken").empty()) {
            ++by_token;
            EXPECT_TRUE(request.param("page").empty());
        }
    }
    // The first 20,000 listings come by page number; the other 5,000 at 100 a page take 50 token
    // requests.
    EXPECT_EQ(by_token, 50u);

    // Without tokens, page numbers end at 20,000 records; what was done is said: a preview
    // only matched (and recorded its matches), an import created.
    listing_->tokens = false;
    // The local product is added after the first run, which had to find no match. Listing 7 lies
    // within the first 20,000 records, so the interrupted preview reaches it and one match stands
    // beside 19,999 for review.
    const std::int64_t local = seed().product(seed().source(), "Yerel");
    active_.execute(R"sql(UPDATE product_variants SET barcode = 'BC-7-0' WHERE id = ?)sql",
                    seed().variant(local, "yerel"));
    EXPECT_EQ(
        error("import_trendyol_published_products", import_args(false)),
        "Trendyol API sayfalama limiti aşıldı ve response içinde nextPageToken bulunamadı. Büyük ürün "
        "listeleri için Trendyol'un token bazlı sayfalama cevabı bekleniyor. Analiz yarıda kesildi: 20000 "
        "kayıt incelendi; 1 kayıt eşleşip bağlantısı kaydedildi, 19999 kayıt manuel kontrol bekliyor, 0 "
        "kayıt "
        "yönetim dışı bırakıldı. Yeni ürün açılmadı.");
    EXPECT_EQ(marketplace_products(), 0);
    // The single sync row is the match with listing 7: it stays although the run ended in an
    // error.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_marketplace_syncs)sql"), 1);
}

TEST_F(PublishedImportTest, TheAnswerListsABoundedShareOfTheListingsAndCountsTheRest) {
    list(2100);
    const std::int64_t local = seed().product(seed().source(), "Yerel");
    // The match is placed at index 1500, beyond the first 1,000 records, where matched records are
    // counted but not listed.
    active_.execute(R"sql(UPDATE product_variants SET barcode = 'BC-1500-0' WHERE id = ?)sql",
                    seed().variant(local, "yerel"));
    const json result = import(false);
    EXPECT_EQ(result["auto_matched_variants"], 1);
    EXPECT_EQ(result["manual_review_products"], 2099);
    const json& items = result["items"];
    ASSERT_EQ(items.size(), 2000u);
    EXPECT_EQ(items[999]["product_main_id"], "PM-999");
    EXPECT_EQ(items[1000]["product_main_id"], "PM-1000");
    // Past the first 1,000 only those that want a hand match: the matched 1500th is counted.
    EXPECT_EQ(items[1500]["product_main_id"], "PM-1501");
    EXPECT_EQ(items[1999]["product_main_id"], "PM-2000");
    // The listed part ends at "PM-2000". Left over are listings 2001 to 2099, 99 for review, and
    // the matched listing 1500, which makes 100.
    EXPECT_EQ(result["unlisted_items"], (json{{"total", 100},
                                              {"auto_matched", 1},
                                              {"created", 0},
                                              {"manual_review", 99},
                                              {"ignored", 0},
                                              {"failed", 0}}));
    // A smaller answer lists everything.
    list(3);
    EXPECT_EQ(import(true)["unlisted_items"]["total"], 0);
}

TEST_F(PublishedImportTest, PaddedBarcodesAreStoredAsTheyAreLookedUpSoAReRunMakesNoCopies) {
    list(2, 2);  // listing 0 carries two variants: three records
    // Makes the fake send the codes with blanks around them. If they were stored padded but looked
    // up trimmed, a second run would find nothing and open copies.
    listing_->pad_codes = true;
    EXPECT_EQ(import(true)["created_variants"], 3);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_variants)sql"), 3);
    // Equality with trim() shows that no blanks were stored on either side, and the LIKE patterns
    // show that the code itself survived.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_variants WHERE barcode = trim(barcode)
                          AND sku = trim(sku) AND barcode LIKE 'BC-%' AND sku LIKE 'SKU-%')sql"),
              3);
    const json again = import(true);
    EXPECT_EQ(again["created_products"], 0);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_variants)sql"), 3);
    // A variant an earlier run stored untrimmed is found, and stored trimmed.
    active_.execute(
        R"sql(UPDATE product_variants SET barcode = ' ' || barcode || '  ' WHERE barcode = 'BC-1-0')sql");
    import(true);
    // The padded row was recognised, so no fourth variant appears; the next check shows that the
    // same row now holds the trimmed barcode.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_variants)sql"), 3);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_variants WHERE barcode = 'BC-1-0')sql"), 1);
}

// Three listings try the comparison rules: leading zeros in the barcode, a barcode that reduces to
// nothing so the SKU must decide, and a near miss that must not match. The preview shows the
// matches, and the import then has to honour them and open no second card.
TEST_F(PublishedImportTest, CodesMatchAsASellerReadsThemAndAMatchNeverBecomesASecondProduct) {
    // Listings with leading zeros, blanks and another letter case than the local codes.
    list(3);
    // The local barcode is the same digits without the leading zero, so the two must compare
    // equal.
    listing_->products[0]["variants"][0]["barcode"] = "08690010002402";
    listing_->products[1]["variants"][0]["barcode"] = "  0000 ";  // nothing left: no barcode key
    // Differs from the local "ABC-7" in letter case and surrounding blanks, and still has to match
    // it.
    listing_->products[1]["variants"][0]["stockCode"] = " abc-7 ";
    listing_->products[2]["variants"][0]["barcode"] = "0042";
    const std::int64_t source = seed().source();
    const std::int64_t gtin = seed().variant(seed().product(source, "Yerel 1"), "yerel-1");
    active_.execute(R"sql(UPDATE product_variants SET barcode = '8690010002402' WHERE id = ?)sql", gtin);
    const std::int64_t sku = seed().variant(seed().product(source, "Yerel 2"), "ABC-7");
    // "0042" and "42" are one code; "420" is not.
    const std::int64_t other = seed().variant(seed().product(source, "Yerel 3"), "yerel-3");
    // Zeros are dropped at the front only: "0042" becomes "42", while "420" keeps its last zero
    // and stays a different code.
    active_.execute(R"sql(UPDATE product_variants SET barcode = '420' WHERE id = ?)sql", other);

    const json preview = import(false);
    EXPECT_EQ(preview["items"][0]["local_variant_id"], gtin);
    EXPECT_EQ(preview["items"][1]["local_variant_id"], sku);
    EXPECT_EQ(preview["items"][2]["status"], "manual_review");

    const json result = import(true);
    EXPECT_EQ(result["auto_matched_variants"], 2);
    EXPECT_EQ(result["created_products"], 1);  // only the listing nothing matched
    EXPECT_EQ(marketplace_products(), 1);
    // The matched local variant stays the one row with this barcode; an import that failed to see
    // the match would add another.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_variants WHERE barcode = '8690010002402')sql"), 1);
}

// Two pages of 100 out of 500 listings leave the run stopped by its limit. The test then checks
// the order of phases and the closing messages, which have to arrive even when progress events are
// thinned out.
TEST_F(PublishedImportTest, TheLimitNoticeAndTheLastEventOfEachPhaseAlwaysArrive) {
    list(500);
    const json result =
        ok("import_trendyol_published_products",
           {{"request", {{"account_id", account_}, {"create_missing", true}, {"max_pages", 2}}}});
    EXPECT_EQ(result["fetched_products"], 200);
    const std::vector<json> events = sink_.take();
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events.back()["phase"], "done");
    // The limit notice stands directly before the closing event, hence the second entry from the
    // end. The ASSERT above makes this index valid.
    const json& notice = events[events.size() - 2];
    // Pages are written as they arrive: after the first process event the run tells its
    // progress, the limit notice included, in that phase only.
    EXPECT_EQ(notice,
              (json{{"phase", "process"},
                    {"message", "Trendyol ürünleri okunurken sayfa limiti doldu. 200 / 500 kayıt alındı."},
                    {"current", 200},
                    {"total", 500},
                    {"percent", 40.0}}));
    // The last page's event and the last record's, whatever the throttle held back.
    const auto last_of = [&](const std::string& phase) {
        // Stays null when the phase never occurred, so the message comparison below fails with a
        // clear difference and does not read a missing entry.
        json last;
        // Leaves out the last two events, the notice and "done"; otherwise the notice, itself in
        // the process phase, would hide the last record's message. Adding 2 on the left also
        // avoids an unsigned subtraction.
        for (std::size_t i = 0; i + 2 < events.size(); ++i)
            if (events[i]["phase"] == phase) last = events[i];
        return last;
    };
    // The last fetch message is the one sent before any page arrived, because progress is told in
    // the process phase once writing has begun.
    EXPECT_EQ(last_of("fetch")["message"], "Trendyol ürün sayıları okundu, ürün sayfaları çekiliyor.");
    EXPECT_EQ(last_of("process")["message"], "Ürünler işleniyor. 200 / 500 kayıt kontrol edildi.");
    // Never back to an earlier phase, and one unit (listings) throughout.
    const std::vector<std::string> order = {"counts", "fetch", "process", "done"};
    // Holds the place of the previous event's phase in `order`. A phase may repeat or move on, but
    // a smaller place fails, and so does a phase name not in the list.
    std::size_t rank = 0;
    for (const json& event : events) {
        const auto at = std::find(order.begin(), order.end(), event["phase"].get<std::string>());
        ASSERT_NE(at, order.end()) << event;
        EXPECT_GE(static_cast<std::size_t>(at - order.begin()), rank) << event;
        rank = static_cast<std::size_t>(at - order.begin());
        EXPECT_LE(event["current"].get<int>(), 500) << event;
    }
    // The closing event tells the 200 listings that were read, not the 500 that exist.
    EXPECT_EQ(events.back()["current"], 200);
}

// The end of the list has to follow from what the answer reports and not from the size that was
// asked. With 100 asked and 6 given, treating a short page as the last one would stop after the
// first 6 of 15.
TEST_F(PublishedImportTest, AListingPagedAtFewerThanAskedIsReadToItsLastPage) {
    // Trendyol answers pages of 6 whatever size was asked, and says so in "size" and "totalPages".
    list(15);
    listing_->max_size = 6;
    const json result = import(true);
    EXPECT_EQ(result["fetched_products"], 15);
    EXPECT_EQ(result["created_products"], 15);
    EXPECT_EQ(result["unread_listings"], 0);
    EXPECT_EQ(result["items"].back()["product_main_id"], "PM-14");
    // The three pages hold 6, 6 and 3 listings. The request count is read before the second
    // import, whose requests would add to it.
    EXPECT_EQ(fake_.count(), 5u);  // two counts, three pages
    EXPECT_EQ(
        result["message"],
        "15 Trendyol kaydı okundu; 0 kayıt eşleşti, 15 yeni ürün kartı ve 15 yeni varyant/kayıt açıldı, 0 "
        "kayıt yönetim dışı bırakıldı.");

    // A reading held by the page limit says what it left unread.
    list(20);
    const json held =
        ok("import_trendyol_published_products",
           {{"request", {{"account_id", account_}, {"create_missing", false}, {"max_pages", 2}}}});
    // Two pages of 6 give 12 of the 20 listings, so 8 are reported unread, in a field and in the
    // message.
    EXPECT_EQ(held["fetched_products"], 12);
    EXPECT_EQ(held["unread_listings"], 8);
    EXPECT_NE(held["message"].get<std::string>().find(
                  "Okuma listenin sonuna varmadan durdu: Trendyol'un bildirdiği 8 ürün okunamadı; aktarımı "
                  "yeniden başlatın."),
              std::string::npos)
        << held["message"];
}

TEST_F(PublishedImportTest, ATokenGivenAgainStopsTheReadAndTheAnswerSaysWhereAndHowMany) {
    // Ten listings in pages of two, every page naming the same next-page token.
    fake_.on("GET", std::string("/integration/product/sellers/") + kSupplier + "/products/approved",
             [](const testing::RecordedRequest& request) {
                 const int page = testing::query_int(request, "page", 0);
                 return testing::FakeAnswer(json{{"totalElements", 10},
                                                 {"size", 2},
                                                 {"page", page},
                                                 {"nextPageToken", "T"},
                                                 {"content", {listing(2 * page), listing(2 * page + 1)}}}
                                                .dump());
             });
    const json result = import(true);
    // The second page names the token "T" again, and following it would never end. The read stops
    // after two pages of two listings, which leaves 6 of the reported 10 unread.
    EXPECT_EQ(result["fetched_products"], 4);
    EXPECT_EQ(result["unread_listings"], 6);
    // The stop is not an error: the command answers normally, and the message names the page, the
    // repeated token and the number read.
    EXPECT_NE(result["message"].get<std::string>().find(
                  "Okuma 2. sayfadan sonra durdu (pazaryeri aynı sayfa imlecini yeniden verdi (T)); 4 ürün "
                  "okundu."),
              std::string::npos)
        << result["message"];
    // The notice may stand anywhere among the events, so the loop looks for it in the whole run
    // and not at a fixed position.
    bool told = false;
    for (const json& event : sink_.take())
        told =
            told || event["message"] ==
                        "Trendyol ürünlerinin okuması 2. sayfadan sonra durdu (pazaryeri aynı sayfa imlecini "
                        "yeniden verdi (T)). 4 / 10 kayıt alındı.";
    EXPECT_TRUE(told);
}

// The fake returns the whole list of 1,500 in one answer although 100 were asked. More than 1,000
// in a page is refused as a whole, before a product is written, and not cut down to the allowed
// number.
TEST_F(PublishedImportTest, APageThatIgnoresTheAskedSizeIsRefused) {
    list(1500);
    listing_->ignore_size = true;
    EXPECT_EQ(
        error("import_trendyol_published_products", import_args(true)),
        "Trendyol ürün sayfası 1500 ürün döndürdü; bir sayfada en çok 1000 ürün kabul edilir (istenen 100). "
        "Sayfa okunmadı.");
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM products)sql"), 0);
}

// No listing is set up here, so the fake serves an empty one. The answer still has an array for
// the items, not null, and the closing event reads 1 of 1 at 100 percent, where 0 of 0 would give
// no usable progress.
TEST_F(PublishedImportTest, AnEmptyListingReadsOnePageAndEndsAtOneOfOne) {
    const json result = import(true);
    EXPECT_EQ(result["fetched_products"], 0);
    EXPECT_EQ(result["items"], json::array());
    EXPECT_EQ(fake_.count(), 3u);  // two counts, one page
    const json done = sink_.take().back();
    EXPECT_EQ(done["current"], 1);
    EXPECT_EQ(done["total"], 1);
    EXPECT_EQ(done["percent"], 100.0);
}

// Each case must be refused from local data alone: no account chosen, an unknown account, another
// marketplace, a blank base address. The request count of zero proves that the check came before
// the network.
TEST_F(PublishedImportTest, RefusalsComeBeforeAnyRequest) {
    const std::int64_t pazarama = add_account(2, settings());
    const std::int64_t blank_base = add_account(1, settings("   "));
    const std::pair<json, std::string> cases[] = {
        {{{"account_id", 0}, {"create_missing", true}},
         "Yayındaki ürünleri almak için Trendyol hesabı seçilmeli."},
        {{{"account_id", 999}, {"create_missing", true}}, "Pazaryeri hesabı bulunamadı."},
        {{{"account_id", pazarama}, {"create_missing", true}},
         "Yayındaki ürünleri içeri alma akışı şu an sadece Trendyol için aktif."},
        {{{"account_id", blank_base}, {"create_missing", true}}, "base_url bos olamaz."},
    };
    for (const auto& [request, text] : cases)
        EXPECT_EQ(error("import_trendyol_published_products", {{"request", request}}), text)
            << request.dump();
    EXPECT_EQ(fake_.count(), 0u);

    // Swaps in a profile of the "main_catalog" kind over the same pool and database file, so the
    // account still exists and the refusal comes from the profile kind alone.
    state_->replace_active_profile(
        ActiveProfileRuntime{state_->active_pool(), state_->active_database_path(), "main_catalog", 1});
    const std::string guard = error("import_trendyol_published_products", import_args(true));
    // rfind with position 0 tests for a prefix: 0 means the text starts with this sentence,
    // whatever follows it.
    EXPECT_EQ(guard.rfind("Bu profil ana katalogdan ürün kullanıyor.", 0), 0u) << guard;
    EXPECT_EQ(fake_.count(), 0u);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM suppliers)sql"), 0);
}

// An import counts each listing it read by its own fields: a listing one of whose variants
// is on sale is on sale, and locked or archived as its variant (or itself) says; Trendyol's
// filter answers only the total.
TEST_F(PublishedImportTest, AnImportCountsEachListingByItsOwnFields) {
    list(6);  // listing 3 is not on sale
    listing_->products[0]["variants"][0]["locked"] = true;
    listing_->products[1]["archived"] = true;
    listing_->products[1]["variants"][0]["onSale"] = false;
    listing_->products[2] = listing(2, 2);
    listing_->products[2]["variants"][0]["onSale"] = false;  // its second variant is on sale
    listing_->products[4]["variants"][0]["archived"] = false;
    const json result = import(false);
    // On sale are 0, 2, 4 and 5, listing 2 through its second variant; 1 and 3 are not. Listing 0
    // is locked by its variant and listing 1 archived by its own field. An explicit false, as on
    // listing 4, does not count as archived.
    EXPECT_EQ(result["counts"],
              (json{{"total", 6}, {"on_sale", 4}, {"not_on_sale", 2}, {"locked", 1}, {"archived", 1}}));
}

TEST_F(PublishedImportTest, CountsReadTheThreeTotalsOfTheListing) {
    list(8);  // listings 3 and 7 are not on sale
    // Two of the three totals are read, 8 and 6, and the third is their difference, 2. Unlike an
    // import, this command reads no listings, and locked and archived are answered as 0.
    EXPECT_EQ(ok("get_trendyol_published_product_counts", {{"request", {{"account_id", account_}}}}),
              (json{{"total", 8}, {"on_sale", 6}, {"not_on_sale", 2}, {"locked", 0}, {"archived", 0}}));
    // Only the values the filter documents are asked: the rest of the total is not on sale.
    const auto requests = fake_.requests();
    ASSERT_EQ(requests.size(), 2u);
    // Asking for a page of one keeps the answer small, since only the reported total is needed.
    EXPECT_EQ(requests[1].target,
              "/integration/product/sellers/895613/products/approved?page=0&size=1&status=onSale");

    const std::int64_t pazarama = add_account(2, settings());
    EXPECT_EQ(error("get_trendyol_published_product_counts", {{"request", {{"account_id", 0}}}}),
              "Ürün sayısını okumak için Trendyol hesabı seçilmeli.");
    EXPECT_EQ(error("get_trendyol_published_product_counts", {{"request", {{"account_id", pazarama}}}}),
              "Yayındaki ürün sayısı şu an sadece Trendyol için okunuyor.");
    // Still the two requests of the successful call: neither refusal reached the marketplace.
    EXPECT_EQ(fake_.count(), 2u);
}

// Builds on the import fixture because a hand match matters through the imports around it: it must
// keep what an earlier one stored and guide a later one.
class ManualMatchTest : public PublishedImportTest {
protected:
    json match(json fields) {
        // Fills in the fixture's account unless the test names one, so an account_id given by the
        // caller wins.
        fields["account_id"] = fields.value("account_id", account_);
        return ok("save_published_product_manual_match", {{"request", fields}});
    }
    // Sends the fields as they are, without filling in an account, so that a refusal case can
    // leave out or spoil any of them.
    std::string refused(json fields) {
        return error("save_published_product_manual_match", {{"request", fields}});
    }
    // Reads one value from the links table. There is no WHERE or ORDER BY, so the result is
    // definite only while the table has at most one row. The argument goes into the SQL text and
    // may be a whole expression. A missing row and a null value give different texts, so a test
    // can tell them apart.
    std::string link_text(const std::string& column) {
        db::Connection c = active_.acquire();
        db::Statement s = c.prepare("SELECT " + column + " FROM marketplace_variant_links");
        if (!s.step()) return "<no row>";
        return s.column_optional_text(0).value_or("NULL");
    }
};

TEST_F(ManualMatchTest, RefusalsWriteNothing) {
    const std::int64_t source = seed().source();
    const std::int64_t product = seed().product(source, "Yerel");
    const std::int64_t other = seed().product(source, "Başka");
    const std::int64_t other_variant = seed().variant(other, "B-1");
    // The first case has neither an account nor a product and must name the account, which fixes
    // the order of those two checks. The last gives identifiers made of blanks, which count as
    // missing.
    const std::pair<json, std::string> cases[] = {
        {{{"account_id", 0}, {"local_product_id", 0}, {"barcode", "X"}},
         "Manuel eşleştirme için pazaryeri hesabı seçilmeli."},
        {{{"account_id", account_}, {"local_product_id", 0}, {"barcode", "X"}},
         "Manuel eşleştirme için local ürün seçilmeli."},
        {{{"account_id", 999}, {"local_product_id", product}, {"barcode", "X"}},
         "Pazaryeri hesabı bulunamadı."},
        {{{"account_id", account_}, {"local_product_id", 999}, {"barcode", "X"}},
         "Seçilen local ürün bulunamadı."},
        {{{"account_id", account_},
          {"local_product_id", product},
          {"local_variant_id", other_variant},
          {"barcode", "X"}},
         "Seçilen varyant bu ürüne ait değil."},
        {{{"account_id", account_},
          {"local_product_id", product},
          {"marketplace_product_id", "  "},
          {"sku", " "}},
         "Pazaryeri ürün kimliği bulunamadı. Barkod, SKU veya Trendyol ürün id bilgisi gerekli."},
    };
    for (const auto& [request, text] : cases) EXPECT_EQ(refused(request), text) << request.dump();
    // Both tables are checked because a successful match writes to both; a refusal must leave
    // neither half behind.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM marketplace_variant_links)sql"), 0);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_marketplace_syncs)sql"), 0);
}

TEST_F(ManualMatchTest, LinksTheListingAndKeepsWhatAnImportStored) {
    list(1);
    const std::int64_t source = seed().source();
    const std::int64_t product = seed().product(source, "Yerel");
    const std::int64_t first_variant = seed().variant(product, "Y-1");
    seed().variant(product, "Y-2");
    // An earlier import linked the listing by SKU and stored the marketplace's values.
    active_.execute(R"sql(UPDATE product_variants SET sku = 'SKU-0-0' WHERE id = ?)sql", first_variant);
    EXPECT_EQ(import(false)["auto_matched_variants"], 1);

    const json answer = match({{"local_product_id", product},
                               {"marketplace_product_id", " "},
                               {"barcode", "  BC-0-0 "},
                               {"marketplace_product_name", "Ürün 0"}});
    // The blank marketplace id counts as absent, so the trimmed barcode "BC-0-0" becomes the
    // external id. No local variant was named, and the answer still gives one of the product's
    // variants.
    EXPECT_EQ(answer, (json{{"product_id", product},
                            {"variant_id", first_variant},
                            {"external_product_id", "BC-0-0"},
                            {"message", "Yayındaki ürün manuel olarak local ürün havuzuna bağlandı."}}));
    EXPECT_EQ(link_text("match_source || '|' || status || '|' || external_variant_id || '|' || barcode"),
              "manual|active|" + std::to_string(first_variant) + "|BC-0-0");
    // The status changes to the hand match, while price 100, stock 3 and listing state remain from
    // the import; the match request carried none of them.
    EXPECT_EQ(count(R"sql(
        SELECT COUNT(*) FROM product_marketplace_syncs WHERE last_publish_status = 'manual_matched'
        AND marketplace_sale_price = 100 AND marketplace_stock_quantity = 3 AND marketplace_listing_status = 'onSale'
        AND marketplace_last_seen_at IS NOT NULL
    )sql"),
              1);

    // Again without a name: the link keeps its name; a product without variants links none.
    const std::int64_t bare = seed().product(source, "Varyantsız");
    // The same barcode leads to the existing link, so the row moves to the other product and no
    // second one is added. With no variant to point at, the variant is null both in the answer and
    // in the row.
    const json moved = match({{"local_product_id", bare}, {"barcode", "BC-0-0"}});
    EXPECT_EQ(moved["variant_id"], nullptr);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM marketplace_variant_links)sql"), 1);
    EXPECT_EQ(link_text("marketplace_product_name"), "Ürün 0");
    EXPECT_EQ(link_text("external_variant_id"), "NULL");
    EXPECT_EQ(link_text("product_id"), std::to_string(bare));
}

// The marketplace's product id from a preview record is saved with the match, as a person choosing
// from that list would do. Two imports follow, to show that the link steers the first run and also
// holds once listing 1 exists locally.
TEST_F(ManualMatchTest, AHandMatchedListingResolvesToItsProductInEveryLaterRun) {
    list(2, 2);  // listing 0: barcodes BC-0-0 and BC-0-1; listing 1: BC-1-0
    const std::int64_t source = seed().source();
    const std::int64_t product = seed().product(source, "Yerel");
    const std::int64_t chosen = seed().variant(product, "Y-1");
    const std::int64_t other = seed().variant(product, "Y-2");
    active_.execute(R"sql(UPDATE product_variants SET barcode = 'BC-0-1' WHERE id = ?)sql", other);

    const json preview = import(false);
    ASSERT_EQ(preview["items"][0]["status"], "manual_review");
    // The links table is made on demand, as the list command makes it.
    active_.execute(R"sql(DROP TABLE marketplace_variant_links)sql");
    match({{"local_product_id", product},
           {"local_variant_id", chosen},
           {"marketplace_product_id", preview["items"][0]["marketplace_product_id"]},
           {"barcode", "BC-0-0"}});

    for (int run = 0; run < 2; ++run) {
        const json result = import(true);
        EXPECT_EQ(result["auto_matched_variants"], 2) << run;
        // Listing 1 is opened in the first run and found in the second. Its record still says
        // "created" both times, as checked below, so the product count and not the status shows
        // that nothing new was opened.
        EXPECT_EQ(result["created_products"], run == 0 ? 1 : 0) << run;  // listing 1, the first time
        const json& items = result["items"];
        EXPECT_EQ(items[0]["status"], "auto_matched");
        EXPECT_EQ(items[0]["reason"], "Manuel eşleştirmeyle bağlanan ürün bulundu.");
        EXPECT_EQ(items[0]["local_product_id"], product);
        EXPECT_EQ(items[0]["local_variant_id"], chosen);
        // The group's other variant finds its own barcode on the matched product.
        EXPECT_EQ(items[1]["local_variant_id"], other);
        EXPECT_EQ(items[2]["status"], "created");
        // A row with this code would mean that the import had opened its own card for the listing
        // although it was matched by hand.
        EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM products WHERE external_product_code = 'PM-0')sql"), 0);
        EXPECT_EQ(marketplace_products(), 1);
    }
    // Later imports refresh the price and stock but must not turn the status "manual_matched" into
    // one of their own.
    EXPECT_EQ(count(R"sql(
        SELECT COUNT(*) FROM product_marketplace_syncs WHERE product_id = )sql" +
                    std::to_string(product) + R"sql( AND last_publish_status = 'manual_matched'
        AND marketplace_sale_price = 100 AND marketplace_stock_quantity = 3)sql"),
              1);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM marketplace_variant_links)sql"), 1);
}

// The link is stored under "BC-0-0", while the listing arrives with content id 5000. A lookup by
// marketplace product id alone would miss it and open a second card, so the import also has to try
// the barcode.
TEST_F(ManualMatchTest, AHandMatchSavedUnderTheBarcodeAloneIsHonoured) {
    list(1);  // one variant, barcode BC-0-0
    const std::int64_t source = seed().source();
    const std::int64_t product = seed().product(source, "Yerel");
    const std::int64_t variant = seed().variant(product, "Y-1");
    match({{"local_product_id", product},
           {"local_variant_id", variant},
           {"marketplace_product_id", " "},
           {"barcode", "BC-0-0"}});
    EXPECT_EQ(link_text("external_product_id"), "BC-0-0");

    const json result = import(true);
    EXPECT_EQ(result["items"][0]["status"], "auto_matched");
    EXPECT_EQ(result["items"][0]["local_product_id"], product);
    EXPECT_EQ(result["items"][0]["local_variant_id"], variant);
    EXPECT_EQ(result["created_products"], 0);
    EXPECT_EQ(marketplace_products(), 0);
}

TEST_F(ManualMatchTest, TheVariantsOfAHandMatchedListingEachLandOnTheirOwnLocalVariant) {
    // Set directly because list() gives a listing at most two variants, and three are needed here:
    // the matched one and one on either side of it.
    listing_->products = {listing(0, 3)};  // S BC-0-0, M BC-0-1, L BC-0-2, one content id
    const std::int64_t source = seed().source();
    const std::int64_t product = seed().product(source, "Yerel Hırka");
    const std::int64_t local_m = seed().variant(product, "YRL-M");
    // Matched from the marketplace's M, under the listing's marketplace product id.
    match({{"local_product_id", product},
           {"local_variant_id", local_m},
           {"marketplace_product_id", "5000"},
           {"barcode", "BC-0-1"}});
    const auto variant_of = [](const json& items, std::size_t i) { return items[i]["local_variant_id"]; };

    // Without `create_missing`: M on the local M, S and L wait for review.
    json items = import(false)["items"];
    EXPECT_EQ(variant_of(items, 1), local_m);
    // For S and L the preview knows the product through the link but leaves the variant null, so
    // the reviewer sees where they belong without a wrong variant being offered.
    for (std::size_t i : {0u, 2u}) {
        EXPECT_EQ(items[i]["status"], "manual_review") << i;
        EXPECT_EQ(items[i]["local_product_id"], product) << i;
        EXPECT_EQ(variant_of(items, i), nullptr) << i;
    }

    // With it: S and L become variants of the matched product; a second run finds them.
    for (int run = 0; run < 2; ++run) {
        const json result = import(true);
        items = result["items"];
        // The first run opens S and L and matches M, giving 2 and 1; the second finds the three of
        // them, giving 0 and 3.
        EXPECT_EQ(result["created_variants"], run == 0 ? 2 : 0) << run;
        EXPECT_EQ(result["auto_matched_variants"], run == 0 ? 1 : 3) << run;
        EXPECT_EQ(variant_of(items, 1), local_m) << run;
        // A set drops repeated ids, so a size of 3 proves that no two marketplace variants landed
        // on the same local one.
        std::set<std::int64_t> landed;
        for (const json& item : items) {
            EXPECT_EQ(item["local_product_id"], product) << item;
            landed.insert(item["local_variant_id"].get<std::int64_t>());
        }
        EXPECT_EQ(landed.size(), 3u) << run;
    }
    // M as seeded plus S and L from the first run; the second run adds no fourth.
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_variants WHERE product_id = " + std::to_string(product)),
              3);
    // The listing codes now hold the three barcodes under the matched product, in a table separate
    // from the single hand-made link.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT barcode) FROM marketplace_listing_codes WHERE product_id = " +
                    std::to_string(product)),
              3);
    EXPECT_EQ(marketplace_products(), 0);
}

}  // namespace
}  // namespace velmora
