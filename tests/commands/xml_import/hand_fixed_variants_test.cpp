// A supplier's nested Turkish feed (ParaBirimi TL, one barcode on two variants) through the
// real commands: the lira stored as TRY and an unknown currency held back; a barcode and
// a SKU the seller fixed by hand kept through re-imports, the feed's value shown beside
// them and taken over on request; a hand-set stock the feed changes named in the report;
// and price/stock sent under the barcode the listing was created with, against a Trendyol
// fake that refuses updates for barcodes its catalogue does not hold.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "fakes/fake_marketplace.hpp"
#include "fakes/trendyol_fake.hpp"
#include "support/xml_source_fixture.hpp"

namespace velmora::testing {
namespace {

using nlohmann::json;

constexpr std::int64_t kTrendyol = 1;

struct FeedVariant {
    std::string code;
    std::string sku;
    std::string barcode;
    std::string size;
    std::string price;
    int stock = 0;
};

std::string nested_feed(const std::string& currency, const std::vector<FeedVariant>& variants,
                        bool with_codes = true) {
    std::string xml = fmt::format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Urunler><Urun><UrunKodu>B-2001</UrunKodu>"
        "<UrunAdi>Keten Gömlek</UrunAdi><Marka>Kuzey Tekstil</Marka><Kategori>Erkek &gt; Gömlek</Kategori>"
        "<ParaBirimi>{}</ParaBirimi><Varyantlar>",
        currency);
    for (const FeedVariant& v : variants) {
        xml += "<Varyant>";
        if (with_codes) xml += "<VaryantKodu>" + v.code + "</VaryantKodu>";
        xml += fmt::format(
            "<StokKodu>{}</StokKodu><Barkod>{}</Barkod><Renk>Beyaz</Renk><Beden>{}</Beden><Fiyat>{}</Fiyat>"
            "<Stok>{}</Stok></Varyant>",
            v.sku, v.barcode, v.size, v.price, v.stock);
    }
    return xml + "</Varyantlar></Urun></Urunler>\n";
}

// The supplier's feed as the seller first met it: the second variant repeats the first's barcode.
const std::vector<FeedVariant> kFeed = {{"B-2001-S", "KG-S", "8690000000011", "S", "549,90", 5},
                                        {"B-2001-M", "KG-M", "8690000000011", "M", "549,90", 3}};

class HandFixedVariants : public XmlSourceFixture {
protected:
    void SetUp() override {
        XmlSourceFixture::SetUp();
        supplier_ = supplier();
    }

    //! A file source over the test folder's feed with the nested mapping; its id.
    std::int64_t source(bool with_codes = true) {
        const json row = ok("create_xml_source", {{"request",
                                                   {{"supplier_id", supplier_},
                                                    {"name", "Kuzey"},
                                                    {"source_type", "file"},
                                                    {"file_path", (folder_ / "feed.xml").string()},
                                                    {"product_node_path", "/Urunler/Urun"},
                                                    {"variant_mode", "single"}}}});
        json mappings = json::array();
        std::vector<std::pair<std::string, std::string>> fields = {
            {"UrunKodu", "external_product_code"},
            {"UrunAdi", "name"},
            {"Marka", "brand"},
            {"Kategori", "category_path"},
            {"ParaBirimi", "currency"},
            {"Varyantlar/Varyant/StokKodu", "sku"},
            {"Varyantlar/Varyant/Barkod", "barcode"},
            {"Varyantlar/Varyant/Renk", "option_1_value"},
            {"Varyantlar/Varyant/Beden", "option_2_value"},
            {"Varyantlar/Varyant/Fiyat", "sale_price"},
            {"Varyantlar/Varyant/Stok", "stock_quantity"}};
        if (with_codes) fields.emplace_back("Varyantlar/Varyant/VaryantKodu", "external_variant_code");
        for (const auto& [path, target] : fields) {
            mappings.push_back({{"source_field_path", "/Urunler/Urun/" + path},
                                {"target_field", target},
                                {"transform_type", nullptr},
                                {"default_value", nullptr},
                                {"is_required", false}});
        }
        ok("save_field_mappings", {{"request", {{"xml_source_id", row["id"]}, {"mappings", mappings}}}});
        return row["id"].get<std::int64_t>();
    }

    void write_feed(const std::string& xml) { std::ofstream(folder_ / "feed.xml", std::ios::binary) << xml; }
    json import(std::int64_t source) { return ok("import_xml_source", {{"sourceId", source}}); }

    json variants() { return ok("list_product_variants", {{"productId", 1}}); }
    json variant(const std::string& sku_or_code) {
        for (const json& row : variants())
            if (row["sku"] == sku_or_code || row["external_variant_code"] == sku_or_code) return row;
        ADD_FAILURE() << "no variant " << sku_or_code;
        return json::object();
    }

    //! Saves the variant form of `row` with `changes` over its stored values.
    json save_variant(json row, const json& changes) {
        json request = {{"id", row["id"]},
                        {"product_id", row["product_id"]},
                        {"external_variant_code", row["external_variant_code"]},
                        {"sku", row["sku"]},
                        {"barcode", row["barcode"]},
                        {"option_1_value", row["option_1_value"]},
                        {"option_2_value", row["option_2_value"]},
                        {"option_3_value", row["option_3_value"]},
                        {"purchase_price", row["purchase_price"]},
                        {"sale_price", row["sale_price"]},
                        {"currency", row["currency"]},
                        {"tax_rate", row["tax_rate"]},
                        {"stock_quantity", row["stock_quantity"]},
                        {"weight", row["weight"]},
                        {"desi", row["desi"]},
                        {"status", row["status"]},
                        {"image_url", row["image_url"]}};
        request.update(changes);
        return ok("update_product_variant", {{"request", request}});
    }

    std::string text(std::string_view query) {
        auto connection = state_->active_pool().acquire();
        auto stmt = connection.prepare(query);
        if (!stmt.step()) return "<no row>";
        return stmt.is_null(0) ? "<null>" : stmt.column_text(0);
    }

    std::int64_t supplier_ = 0;
};

TEST_F(HandFixedVariants, LiraNamesAreStoredAsTheCodeAndAnUnknownCurrencyIsHeldBack) {
    write_feed(nested_feed("TL", kFeed));
    const std::int64_t feed = source();
    import(feed);
    EXPECT_EQ(text(R"sql(SELECT group_concat(DISTINCT currency) FROM product_variants)sql"), "TRY");

    // Each way a feed writes the lira is the same currency: no price change is detected.
    for (const char* lira : {" tl ", "₺", "YTL", "Türk Lirası", "TÜRK LİRASI"}) {
        write_feed(nested_feed(lira, kFeed));
        import(feed);
        EXPECT_EQ(text(R"sql(SELECT group_concat(DISTINCT currency) FROM product_variants)sql"), "TRY")
            << lira;
    }
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_changes)sql"), 0);

    // A currency that is no known code is stored as the feed gives it, and is no word the
    // marketplace gets: readiness names it and the payload refuses it.
    write_feed(nested_feed("GBP", kFeed));
    import(feed);
    EXPECT_EQ(text(R"sql(SELECT new_value FROM product_changes ORDER BY id LIMIT 1)sql"),
              R"({"currency":"GBP","sale_price":549.9,"stock_quantity":5})");
    const json check =
        ok("check_product_readiness", {{"request", {{"product_id", 1}, {"marketplace_id", kTrendyol}}}});
    EXPECT_EQ(check["status"], "blocked");
    const auto& issues = check["missing_fields"];
    EXPECT_NE(std::find(issues.begin(), issues.end(),
                        json(R"(Varyant 2: para birimi "GBP" tanınmıyor; TRY, USD veya EUR olmalı.)")),
              issues.end())
        << issues.dump();
    sql(R"sql(
        INSERT INTO category_mappings (marketplace_id, source_category_path, marketplace_category_id, is_active,
        created_at, updated_at) VALUES (1, 'Erkek > Gömlek', '411', 1, 't', 't');
        INSERT INTO brand_mappings (marketplace_id, source_brand, marketplace_brand_id, is_approved, created_at,
        updated_at) VALUES (1, 'Kuzey Tekstil', '9', 1, 't', 't');
    )sql");
    EXPECT_EQ(error("preview_product_marketplace_payload", {{"productId", 1}, {"marketplaceId", kTrendyol}}),
              R"(Para birimi "GBP" tanınmıyor; TRY, USD veya EUR olmalı.)");

    // The variant form takes the lira's names too, and refuses what is no code. (The feed's
    // repeated barcode has to go first: a barcode is held by one variant of a product.)
    const json row = variant("KG-M");
    EXPECT_EQ(save_variant(row, {{"currency", "tl"}, {"barcode", "8690000000028"}})["currency"], "TRY");
    EXPECT_EQ(error("update_product_variant", {{"request",
                                                {{"id", row["id"]},
                                                 {"product_id", 1},
                                                 {"sku", "KG-M"},
                                                 {"sale_price", 10},
                                                 {"stock_quantity", 1},
                                                 {"currency", "GBP"}}}}),
              "Para birimi TRY, USD veya EUR olmalı.");
}

TEST_F(HandFixedVariants, AHandFixedBarcodeSurvivesReimportsAndOtherFixesAreReported) {
    write_feed(nested_feed("TL", kFeed));
    const std::int64_t feed = source();
    import(feed);

    // The seller fixes the duplicated barcode, and the first variant's stock, by hand.
    const json fixed = save_variant(variant("KG-M"), {{"barcode", "8690000000028"}});
    EXPECT_EQ(fixed["hand_edited_fields"], "barcode");
    EXPECT_EQ(fixed["feed_barcode"], "8690000000011");
    EXPECT_EQ(save_variant(variant("KG-S"), {{"stock_quantity", 9}})["hand_edited_fields"], "stock_quantity");

    // The feed still gives the stock it gave when the seller fixed it: the fix stays, named.
    json first = import(feed);
    EXPECT_EQ(variant("KG-M")["barcode"], "8690000000028");
    EXPECT_EQ(variant("KG-M")["feed_barcode"], "8690000000011");
    EXPECT_EQ(variant("KG-S")["stock_quantity"], 9);
    EXPECT_EQ(variant("KG-S")["hand_edited_fields"], "stock_quantity");
    EXPECT_EQ(first["hand_edits"]["kept_fields"], 1);
    EXPECT_EQ(first["hand_edits"]["overwritten_fields"], 0);
    EXPECT_EQ(first["hand_edits"]["kept_product_fields"], 1);
    EXPECT_EQ(first["hand_edits"]["kept"][0]["field_label"], "Stok");
    EXPECT_EQ(first["hand_edits"]["message"],
              "Elle girilen 1 SKU/barkod korundu: Keten Gömlek (B-2001-M) Barkod; feed'deki farklı değer "
              "Varyantlar listesinde gösteriliyor. 1 ürün alanı elle düzeltildiği için korundu: Keten Gömlek "
              "(B-2001-S) Stok.");

    json second = import(feed);
    EXPECT_EQ(variant("KG-M")["barcode"], "8690000000028");
    EXPECT_EQ(second["hand_edits"]["kept_fields"], 1);
    EXPECT_EQ(second["hand_edits"]["overwritten_fields"], 0);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_variants)sql"), 2);

    // The supplier corrects its feed: the new barcode stands beside the seller's, who takes it
    // over; the new stock is the feed's again, named.
    std::vector<FeedVariant> corrected = kFeed;
    corrected[1].barcode = "8690000000035";
    corrected[0].stock = 7;
    write_feed(nested_feed("TL", corrected));
    const json changed = import(feed);
    EXPECT_EQ(variant("KG-M")["feed_barcode"], "8690000000035");
    EXPECT_EQ(variant("KG-S")["stock_quantity"], 7);
    EXPECT_EQ(variant("KG-S")["hand_edited_fields"], nullptr);
    EXPECT_EQ(changed["hand_edits"]["overwritten"][0]["field_label"], "Stok");
    EXPECT_EQ(changed["hand_edits"]["message"],
              "Elle düzeltilen 1 alan feed'den güncellendi: Keten Gömlek (B-2001-S) Stok. Elle girilen 1 "
              "SKU/barkod korundu: Keten Gömlek (B-2001-M) Barkod; feed'deki farklı değer Varyantlar "
              "listesinde gösteriliyor.");
    EXPECT_EQ(error("update_product_variant", {{"request",
                                                {{"id", variant("KG-M")["id"]},
                                                 {"product_id", 1},
                                                 {"barcode", "8690000000011"},
                                                 {"sale_price", 10},
                                                 {"stock_quantity", 1}}}}),
              "Barkod bu ürün altında zaten kullanılıyor.");
    const json taken = save_variant(variant("KG-M"), {{"barcode", "8690000000035"}});
    EXPECT_EQ(taken["hand_edited_fields"], nullptr);
    EXPECT_EQ(taken["feed_barcode"], nullptr);
    EXPECT_EQ(import(feed)["hand_edits"]["message"], nullptr);
    EXPECT_EQ(variant("KG-M")["barcode"], "8690000000035");
}

// A price the seller fixed where the feed says 0,00 stays while the feed still says so; a
// new price in the feed is the feed's again, and named.
TEST_F(HandFixedVariants, AHandFixedPriceStaysWhileTheFeedStillGivesWhatItGave) {
    std::vector<FeedVariant> given = kFeed;
    given[0].price = "0,00";
    given[1].barcode = "8690000000028";
    write_feed(nested_feed("TL", given));
    const std::int64_t feed = source();
    import(feed);
    EXPECT_EQ(variant("KG-S")["sale_price"], 0.0);
    save_variant(variant("KG-S"), {{"sale_price", 419.88}});
    for (int run = 0; run < 2; ++run) {
        const json again = import(feed);
        EXPECT_EQ(variant("KG-S")["sale_price"], 419.88);
        EXPECT_EQ(again["hand_edits"]["overwritten_fields"], 0);
        EXPECT_EQ(again["hand_edits"]["kept"][0]["field_label"], "Satış fiyatı");
        EXPECT_EQ(again["hand_edits"]["message"],
                  "1 ürün alanı elle düzeltildiği için korundu: Keten Gömlek (B-2001-S) Satış fiyatı.");
    }
    // No price change to 0 goes to the marketplaces either.
    EXPECT_EQ(count(R"sql(
        SELECT COUNT(*) FROM product_changes WHERE new_value LIKE '%"sale_price":0,%'
        OR new_value LIKE '%"sale_price":0.0,%'
    )sql"),
              0);

    given[0].price = "450,00";
    write_feed(nested_feed("TL", given));
    const json moved = import(feed);
    EXPECT_EQ(variant("KG-S")["sale_price"], 450.0);
    EXPECT_EQ(moved["hand_edits"]["overwritten"][0]["field_label"], "Satış fiyatı");
}

TEST_F(HandFixedVariants, AVariantFoundBySkuIsFoundByTheFeedsSkuAfterAHandFix) {
    // No variant codes: the import finds variants by their SKU.
    write_feed(nested_feed("TL", kFeed, false));
    const std::int64_t feed = source(false);
    import(feed);
    save_variant(variant("KG-M"), {{"sku", "KG-M-BEYAZ"}, {"barcode", "8690000000028"}});
    const json again = import(feed);
    EXPECT_EQ(again["created_items"], 0);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_variants)sql"), 2);
    EXPECT_EQ(variant("KG-M-BEYAZ")["feed_sku"], "KG-M");
    EXPECT_EQ(again["hand_edits"]["kept_fields"], 2);
}

TEST_F(HandFixedVariants, PriceAndStockGoOutUnderTheBarcodeTheListingWasCreatedWith) {
    FakeMarketplace trendyol;
    trendyol.start();
    const auto batches = script_trendyol_batches(trendyol, "77");
    const auto inventory = script_trendyol_inventory(trendyol, "77");
    inventory->batches = batches;

    write_feed(nested_feed("TL", kFeed));
    const std::int64_t feed = source();
    import(feed);
    save_variant(variant("KG-M"), {{"barcode", "8690000000028"}});

    const json settings = {{"base_url", trendyol.base()},    {"supplier_id", "77"},
                           {"auth_type", "basic"},           {"submit_mode", "live"},
                           {"price_stock_mode", "live"},     {"default_cargo_company_id", "10"},
                           {"default_dimensional_weight", 1}};
    sql(fmt::format(R"sql(
        INSERT INTO marketplace_accounts (marketplace_id, name, credentials_encrypted, settings, is_active,
        created_at, updated_at) VALUES (1, 'Hesap', '{{"api_key":"k","api_secret":"s"}}', '{}', 1, 't', 't');
        INSERT INTO category_mappings (marketplace_id, source_category_path, marketplace_category_id, is_active,
        created_at, updated_at) VALUES (1, 'Erkek > Gömlek', '411', 1, 't', 't');
        INSERT INTO brand_mappings (marketplace_id, source_brand, marketplace_brand_id, is_approved, created_at,
        updated_at) VALUES (1, 'Kuzey Tekstil', '9', 1, 't', 't');
        INSERT INTO product_images (product_id, image_url, sort_order, status, created_at)
        VALUES (1, 'https://img.test/b-2001.jpg', 0, 'remote', 't');
    )sql",
                    settings.dump()));
    ok("enqueue_publish_product", {{"productId", 1}, {"marketplaceId", kTrendyol}});
    ok("run_next_job");
    ASSERT_EQ(batches->create_count(), 1u);

    // After the listing was made, the seller changes the barcode again; two re-imports keep it.
    save_variant(variant("KG-M"), {{"barcode", "8690000000042"}});
    import(feed);
    import(feed);
    EXPECT_EQ(variant("KG-M")["barcode"], "8690000000042");
    EXPECT_EQ(variant("KG-M")["listing_barcodes"], "Trendyol: 8690000000028");
    EXPECT_EQ(variant("KG-S")["listing_barcodes"], nullptr);

    sql(R"sql(DELETE FROM jobs)sql");
    ok("enqueue_sync_price_stock", {{"productId", 1}, {"marketplaceId", kTrendyol}});
    const json sent = ok("run_next_job");
    EXPECT_NE(
        sent["message"].get<std::string>().find(
            "Barkodu ilanındakinden farklı 1 varyant ilanın barkoduyla gönderildi: 8690000000042 yerine "
            "8690000000028."),
        std::string::npos)
        << sent.dump();
    ASSERT_EQ(inventory->updates.size(), 1u);
    std::vector<std::string> barcodes;
    for (const json& item : inventory->updates[0]["items"]) barcodes.push_back(item["barcode"]);
    EXPECT_EQ(barcodes, (std::vector<std::string>{"8690000000011", "8690000000028"}));

    // The marketplace's batch answer: both listings took the update.
    sql(R"sql(UPDATE jobs SET next_run_at = '2000-01-01T00:00:00+00:00' WHERE status = 'pending')sql");
    ok("run_next_job");
    EXPECT_EQ(text(R"sql(SELECT last_price_stock_status FROM product_marketplace_syncs)sql"), "success");
}

}  // namespace
}  // namespace velmora::testing
