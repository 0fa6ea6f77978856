// Product readiness on real profile databases through the program's router: the rules
// in their order, the stored check, the list with its clamps, counters and filters, the
// agreement with the payload builder, and a profile that reads a main catalogue.

#include "core/readiness/readiness.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/marketplaces/product_payload_builder.hpp"
#include "support/error_of.hpp"
#include "support/readiness_session.hpp"

namespace velmora {
namespace {

using testing::error_of;

using testing::kNoRows;
using testing::kPazarama;
using testing::kTrendyol;
using testing::ProductFields;
using testing::VariantFields;
using ReadinessTest = testing::ReadinessSession;

using Texts = std::vector<std::string>;

// Each text the product carries is blank rather than absent, so the test pins that spaces count as
// missing: "  " gives the name message and " " the category one, as a null brand gives the brand
// message. EXPECT_EQ compares the lists element by element, so a rule moved to another place fails
// here even when its text is unchanged.
TEST_F(ReadinessTest, CommonRulesInOrderAndTheTrendyolOnes) {
    const std::int64_t bare =
        product({.name = "  ", .brand = std::nullopt, .category_path = " ", .status = "passive"});
    // The product has a variant row, but a passive one. The "Aktif varyant yok." message therefore
    // depends on active variants and not on whether rows exist.
    variant(bare, {.status = "passive"});
    const Texts common = {"Ürün aktif değil.", "Ürün adı eksik.", "Kaynak kategori eksik.",
                          "Kaynak marka eksik.", "Aktif varyant yok."};
    // Pazarama's account settings are never read, so unreadable settings do no harm there.
    account(kPazarama, "{not json");
    EXPECT_EQ(issues(bare, kPazarama), common);

    // Starting from a copy of the common list pins that Trendyol's own messages come after the
    // common ones. A missing source category or brand is reported once: neither "eşleşmesi eksik"
    // message is added for a text that isn't there to be mapped.
    Texts trendyol = common;
    trendyol.push_back("Ürün görseli eksik.");
    trendyol.push_back("Varsayılan kargo şirketi eksik.");
    EXPECT_EQ(issues(bare, kTrendyol), trendyol);

    // Unmapped category and brand; the mapping of another marketplace, an inactive
    // category mapping and an unapproved brand mapping do not count.
    const std::int64_t unmapped = product();
    variant(unmapped);
    map_category(kPazarama, "Giyim > Gömlek");
    map_category(kTrendyol, "Giyim > Gömlek", "411", 0);
    map_brand(kTrendyol, "Nova", 0);
    // This row is active and belongs to Trendyol, yet it doesn't satisfy the category rule,
    // because its key differs from the product's "Giyim > Gömlek" in letter case. Path matching is
    // case-sensitive.
    map_category(kTrendyol, "giyim > gömlek");
    EXPECT_EQ(issues(unmapped, kTrendyol),
              (Texts{"Pazaryeri kategori eşleşmesi eksik.", "Pazaryeri marka eşleşmesi eksik.",
                     "Ürün görseli eksik.", "Varsayılan kargo şirketi eksik."}));
}

TEST_F(ReadinessTest, VariantRulesNumberOnlyActiveVariantsAndDefaultsApplyToTrendyol) {
    trendyol_setup();
    const std::int64_t id = ready_trendyol_product();
    // The helper's product brings a variant of its own. It is removed so that the numbers in the
    // messages start with the rows inserted below.
    active_.execute(R"sql(DELETE FROM product_variants)sql");
    // One variant breaks six rules at once, which fixes the order inside a variant: SKU, barcode,
    // price, VAT, desi, stock. A price or VAT rate of 0 is refused just like a missing one.
    variant(id,
            {.sku = " ", .barcode = std::nullopt, .sale_price = 0, .stock = -1, .tax_rate = 0, .desi = -1});
    // This passive row sits between two active ones and has no SKU. It draws no message and takes
    // no number, so the third inserted row is reported as "Varyant 2".
    variant(id, {.sku = std::nullopt, .status = "passive"});
    // A stock of 0 is a valid figure and yields nothing; the negative stock above does. The null
    // price, rate and desi give the same messages as the 0, 0 and -1 of the first variant.
    variant(id, {.sale_price = std::nullopt, .stock = 0, .tax_rate = std::nullopt, .desi = std::nullopt});
    EXPECT_EQ(issues(id, kTrendyol),
              (Texts{"Varyant 1: SKU eksik.", "Varyant 1: barkod eksik.", "Varyant 1: satış fiyatı geçersiz.",
                     "Varyant 1: KDV oranı eksik.", "Varyant 1: desi/dimensional weight eksik.",
                     "Varyant 1: stok negatif.", "Varyant 2: satış fiyatı geçersiz.",
                     "Varyant 2: KDV oranı eksik.", "Varyant 2: desi/dimensional weight eksik."}));
    // Pazarama tests neither VAT nor desi.
    map_category(kPazarama, "Giyim > Gömlek");
    map_brand(kPazarama, "Nova");
    // With the category and brand mapped, what remains are variant messages alone. Compared with
    // the Trendyol list above, the four VAT and desi lines are gone and the other five keep their
    // order.
    EXPECT_EQ(issues(id, kPazarama),
              (Texts{"Varyant 1: SKU eksik.", "Varyant 1: barkod eksik.", "Varyant 1: satış fiyatı geçersiz.",
                     "Varyant 1: stok negatif.", "Varyant 2: satış fiyatı geçersiz."}));

    // The newest active account's defaults fill a missing rate or desi, never a variant's own 0.
    account(kTrendyol,
            R"({"default_cargo_company_id":"17","default_vat_rate":20,"default_dimensional_weight":1})",
            "2026-03-02T10:00:00+00:00");
    // Variant 2 has a null rate and desi, so the account's 20 and 1 fill them and its two messages
    // disappear. Variant 1 holds 0 and -1, which are values of its own, so both of its messages
    // stay.
    EXPECT_EQ(issues(id, kTrendyol),
              (Texts{"Varyant 1: SKU eksik.", "Varyant 1: barkod eksik.", "Varyant 1: satış fiyatı geçersiz.",
                     "Varyant 1: KDV oranı eksik.", "Varyant 1: desi/dimensional weight eksik.",
                     "Varyant 1: stok negatif.", "Varyant 2: satış fiyatı geçersiz."}));

    // The cargo company id is a JSON number here instead of a string. That makes the settings
    // unreadable as a whole, and the later date makes this the account that Trendyol checks now
    // use.
    account(kTrendyol, R"({"default_cargo_company_id":17})", "2026-03-03T10:00:00+00:00");
    // Unreadable settings end the check with an error instead of adding one more entry to the
    // product's issues. The assertion compares the prefix alone, as the rest of the text carries
    // the parser's detail.
    const std::string bad =
        error("check_product_readiness", {{"request", {{"product_id", id}, {"marketplace_id", kTrendyol}}}});
    EXPECT_TRUE(bad.starts_with("Pazaryeri readiness ayarları geçersiz: ")) << bad;
    // The three rows come from the three `issues` calls above, since each of them runs a stored
    // check.
    EXPECT_EQ(rows(), 3);  // the failed check stored nothing

    // A stock the feed left unknown refuses the product: its 0 is no figure to send.
    active_.execute(R"sql(UPDATE product_variants SET stock_unknown = 1 WHERE sale_price IS NULL)sql");
    // Variant 2 is the row with the null price, and its stock of 0 passed until the flag was set.
    // Pazarama is asked because Trendyol's newest account can no longer be read. The new message
    // takes the stock rule's place, after the price.
    EXPECT_EQ(issues(id, kPazarama),
              (Texts{"Varyant 1: SKU eksik.", "Varyant 1: barkod eksik.", "Varyant 1: satış fiyatı geçersiz.",
                     "Varyant 1: stok negatif.", "Varyant 2: satış fiyatı geçersiz.",
                     "Varyant 2: stok bilinmiyor (XML yalnızca \"stokta\" diyor, adet vermiyor)."}));
}

TEST_F(ReadinessTest, AFeedRateThatIsNoRateAndAForeignPriceAreNamed) {
    trendyol_setup();
    const std::int64_t id = ready_trendyol_product();
    // The product must be ready before the variants are replaced; otherwise the messages below
    // could come from the setup and not from the rate and the currency.
    ASSERT_EQ(issues(id, kTrendyol), Texts{});
    active_.execute(R"sql(DELETE FROM product_variants)sql");
    variant(id, {.tax_rate = std::nullopt});
    variant(id, {.sku = "SKU-2", .barcode = "8690002"});
    // The rate column stays null while the text that could not be read is kept beside it. The
    // message quotes it trimmed, so ' %200 ' shows as "%200", and it replaces the "KDV oranı
    // eksik" message that a plain null gives.
    active_.execute(R"sql(UPDATE product_variants SET tax_rate_unread = ' %200 ' WHERE sku = 'SKU-1')sql");
    active_.execute(R"sql(UPDATE product_variants SET currency = 'USD' WHERE sku = 'SKU-2')sql");
    // Never the account's default rate in place of what the feed wrote.
    EXPECT_EQ(issues(id, kTrendyol),
              (Texts{"Varyant 1: KDV oranı okunamadı: \"%200\".",
                     "Varyant 2: fiyat USD cinsinden; Trendyol yalnızca TRY fiyat alır."}));
    // A marketplace that takes each price beside its currency takes the dollars.
    map_category(kPazarama, "Giyim > Gömlek");
    map_brand(kPazarama, "Nova");
    // Pazarama doesn't complain of a missing VAT rate, but it does refuse one that was given and
    // could not be read. The currency message is gone, so that rule is Trendyol's.
    EXPECT_EQ(issues(id, kPazarama), (Texts{"Varyant 1: KDV oranı okunamadı: \"%200\"."}));
}

TEST_F(ReadinessTest, RequiredAttributesComeBeforeTheBrandAndCheckEachSourceValue) {
    map_category(kTrendyol, "Giyim > Gömlek");
    account(kTrendyol, R"({"default_cargo_company_id":"17"})");
    // The brand "Nova" is deliberately left unmapped in this test. Its message then marks the
    // place where the attribute messages must end.
    const std::int64_t id = product();
    seed().image(id, "https://img/1");
    // The three variants supply the source values. Trimmed and without repeats, the SKUs "A", " A
    // " and "B" come down to A and B; the rates 20.0, 18.5 and 20.0 come down to the texts "20"
    // and "18.5".
    variant(id, {.sku = "A", .tax_rate = 20.0});
    variant(id, {.sku = " A ", .tax_rate = 18.5});
    variant(id, {.sku = "B", .tax_rate = 20.0});
    required_attribute("1", "Beden", 1, std::nullopt);   // no mapping
    required_attribute("2", "Desen", 0, "description");  // no source value
    required_attribute("3", "Kod", 1, "sku");            // two values, one mapped
    required_attribute("4", "Oran", 1, "tax_rate");      // "20" and "18.5"
    required_attribute("5", "Serbest", 1, "sku", 1);     // any value goes
    required_attribute("6", "Yaka", 0, "name");          // no published values
    // A value needs a mapping once its attribute has published values. "Yaka" gets none, so its
    // unmapped source value passes; "Serbest" gets one, but its last argument lets any value
    // through, so it passes too.
    for (const char* a : {"3", "4", "5"}) published_value(a, "x");
    map_value("3", "A");
    // The key is written "20", not "20.0". A whole rate has to be turned into text without its
    // fraction, or this mapping would not be found and a second "Oran" message would appear.
    map_value("4", "20");
    // Attributes follow their ids: "Beden" has no mapping, "Desen" no source value, "Kod" lacks B
    // and "Oran" lacks 18.5. The brand comes next, and the shared stock code comes last, because "
    // A " and "A" are the same code once trimmed.
    EXPECT_EQ(
        issues(id, kTrendyol),
        (Texts{"Zorunlu attribute eşleşmesi eksik: Beden.", "Zorunlu attribute kaynak değeri eksik: Desen.",
               "Attribute value eşleşmesi eksik: Kod = B.", "Attribute value eşleşmesi eksik: Oran = 18.5.",
               "Pazaryeri marka eşleşmesi eksik.",
               "Varyant 1 ve 2: aynı stok kodu (A). Trendyol varyantları stok koduyla tanır; her varyanta "
               "ayrı bir "
               "stok kodu verin."}));
}

TEST_F(ReadinessTest, TrendyolRefusesALongTitleAndWarnsOfABadCheckDigit) {
    trendyol_setup();
    // 100 characters pass, however many bytes they take; 101 do not.
    std::string hundred;
    // "ş" takes two bytes in UTF-8, so this title is 200 bytes long and 100 characters. A limit
    // that counted bytes would refuse it.
    for (int i = 0; i < 100; ++i) hundred += "ş";
    const std::int64_t at_limit = ready_trendyol_product({.name = hundred});
    EXPECT_EQ(issues(at_limit, kTrendyol), Texts{});
    const std::int64_t long_title = ready_trendyol_product({.name = hundred + "a"});
    EXPECT_EQ(issues(long_title, kTrendyol),
              Texts{"Ürün adı 101 karakter; Trendyol en fazla 100 karakter kabul ediyor. Adı kısaltın."});
    EXPECT_EQ(issues(long_title, kPazarama).size(), 2u);  // unmapped there, the title is no rule

    // A GTIN whose check digit is wrong warns and does not block; other codes are not judged.
    const std::int64_t id = product();
    seed().image(id, "https://img/1");
    // The thirteenth digit closes a sum with weights 1 and 3. For 869001000240 it is 8 + 18 + 9 +
    // 3 + 6 + 4 = 48, so the digit must be 2: this code is right, and the next one, ending in 3,
    // is wrong. The blanks around the second code don't exempt it from the rule, and the warning
    // shows it trimmed.
    variant(id, {.sku = "G-1", .barcode = "8690010002402"});
    variant(id, {.sku = "G-2", .barcode = " 8690010002403 "});
    // Eight-digit codes are judged too, with weights starting at 3: 1234567 sums to 3 + 2 + 9 + 4
    // + 15 + 6 + 21 = 60, which asks for 0. So 12345670 passes and 12345671 draws a warning.
    variant(id, {.sku = "G-3", .barcode = "12345670"});
    variant(id, {.sku = "G-4", .barcode = "12345671"});
    // The letters in front make this no GTIN, so it draws no warning although the digits after the
    // dash are those of the wrong code above.
    variant(id, {.sku = "G-5", .barcode = "TYB-8690010002403"});
    const nlohmann::json checked = check(id, kTrendyol);
    // A ready status doesn't mean an empty `missing_fields`: warnings travel in the same list,
    // told apart by their "Uyarı: " prefix. Code that tests the list for emptiness would take this
    // product for blocked.
    EXPECT_EQ(checked["status"], "ready");
    EXPECT_EQ(
        checked["missing_fields"],
        nlohmann::json({"Uyarı: Varyant 2: barkod 8690010002403 kontrol hanesi tutmuyor; barkodu ürünün "
                        "etiketindeki ile karşılaştırın.",
                        "Uyarı: Varyant 4: barkod 12345671 kontrol hanesi tutmuyor; barkodu ürünün "
                        "etiketindeki ile karşılaştırın."}));
    // A warning counts in no list counter and passes no reason filter.
    const nlohmann::json listed = list({{"marketplace_id", kTrendyol}, {"filter", "variant"}});
    // Both warnings contain the word "Varyant", which would otherwise put the product in this
    // counter and through this filter.
    EXPECT_EQ(listed["invalid_variant_count"], 0);
    EXPECT_EQ(listed["items"], nlohmann::json::array());
    // The list counts and shows the warned product as ready, its warnings beside it.
    const nlohmann::json ready = list({{"marketplace_id", kTrendyol}, {"filter", "ready"}});
    // The two are the product with the 100-character title and the warned one. The product with
    // 101 characters is blocked.
    EXPECT_EQ(ready["ready_count"], 2);
    const auto warned = std::find_if(ready["items"].begin(), ready["items"].end(),
                                     [&](const nlohmann::json& item) { return item["product_id"] == id; });
    ASSERT_NE(warned, ready["items"].end()) << ready.dump();
    EXPECT_EQ((*warned)["readiness_status"], "ready");
    EXPECT_EQ((*warned)["missing_fields"], checked["missing_fields"]);
}

TEST_F(ReadinessTest, TrendyolRefusesImagesItWouldRefuseAndValuesItNoLongerLists) {
    trendyol_setup();
    const std::int64_t id = ready_trendyol_product();  // https://img/1
    seed().image(id, "http://img/2", 1);
    // The address passes although it has blanks around it and its scheme is in capitals, so both
    // are evened out before the https test.
    seed().image(id, " HTTPS://img/3 ", 2);
    // The scheme is right but no host follows the slashes. It gets the same message as an address
    // with another scheme.
    seed().image(id, "https:///nohost", 3);
    seed().image(id, "ftp://img/5", 4);
    // Image numbers count the accepted addresses as well: images 1 and 3 pass, so the refused ones
    // are 2, 4 and 5. This differs from variants, where passive rows take no number.
    EXPECT_EQ(
        issues(id, kTrendyol),
        (Texts{
            "Görsel 2: adres https değil (http://img/2); Trendyol yalnız https görsel adresi kabul ediyor.",
            "Görsel 4: adres https değil (https:///nohost); Trendyol yalnız https görsel adresi kabul "
            "ediyor.",
            "Görsel 5: adres https değil (ftp://img/5); Trendyol yalnız https görsel adresi kabul ediyor."}));
    EXPECT_EQ(issues(id, kPazarama).size(), 2u);  // unmapped there; the images are no rule

    // Eight images go; a ninth is more than Trendyol takes (an address twice counts once).
    active_.execute("DELETE FROM product_images");
    for (int i = 1; i <= 8; ++i) seed().image(id, fmt::format("https://img/{}", i), i);
    // This makes nine rows but eight distinct addresses, so neither the warning nor the refusal
    // about the limit may appear.
    seed().image(id, "https://img/8", 9);
    EXPECT_EQ(issues(id, kTrendyol), Texts{});
    seed().image(id, "https://img/9", 10);
    // A feed's ninth image comes back with every import: said, and the first eight go.
    EXPECT_EQ(issues(id, kTrendyol),
              Texts{"Uyarı: Akıştaki 9 görselden 8'i gönderilir; Trendyol en fazla 8 görsel kabul ediyor."});
    EXPECT_EQ(check(id, kTrendyol)["status"], "ready");
    // Images given by hand are the seller's to remove.
    active_.execute("UPDATE xml_sources SET source_type = 'manual'");
    // The same nine images now give a message without the "Uyarı: " prefix, so this one blocks.
    // What changed is the type of the product's source, not the product.
    EXPECT_EQ(issues(id, kTrendyol),
              Texts{"Ürünün 9 görseli var; Trendyol en fazla 8 görsel kabul ediyor, yalnız ilk 8 görsel "
                    "gönderilir. Fazla görselleri kaldırın."});
    active_.execute("UPDATE xml_sources SET source_type = 'url'");
    // Dropping the ninth image clears the limit message, which leaves the attribute value as the
    // sole issue in the checks that follow.
    active_.execute("DELETE FROM product_images WHERE image_url = 'https://img/9'");

    // The category's latest sync no longer lists the value id the product's "SKU-1" is mapped to.
    required_attribute("47", "Renk", 0, "sku");
    // The attribute's sync time is the mark its values are held against. Value 21099, stamped one
    // day earlier on 2026-03-01, counts as dropped; 21100 carries the same stamp as the attribute
    // and counts as listed.
    active_.execute(R"sql(
        UPDATE marketplace_category_attributes SET origin = 'marketplace', last_synced_at = '2026-03-02T03:00:00Z'
    )sql");
    active_.execute(R"sql(
        INSERT INTO marketplace_attribute_values (marketplace_id, marketplace_attribute_id, marketplace_value_id,
        value_name, origin, last_synced_at) VALUES (1, '47', '21099', 'Lacivert', 'marketplace', '2026-03-01T03:00:00Z'),
        (1, '47', '21100', 'Gece Mavisi', 'marketplace', '2026-03-02T03:00:00Z')
    )sql");
    // Two mappings are stored, one to each value. The product's SKU is "SKU-1", so its check meets
    // the dropped value; "SKU-9" is there for the mapping view, which must leave it unflagged.
    active_.execute(R"sql(
        INSERT INTO attribute_value_mappings (marketplace_id, marketplace_category_id, marketplace_attribute_id,
        source_value, marketplace_value_id, marketplace_value_name, is_active, created_at, updated_at)
        VALUES (1, '411', '47', 'SKU-1', '21099', 'Lacivert', 1, 't', 't'),
        (1, '411', '47', 'SKU-9', '21100', 'Gece Mavisi', 1, 't', 't')
    )sql");
    const Texts unlisted = {
        "Özellik değeri eşleşmesi geçersiz: Renk = SKU-1 → Lacivert (21099); son kategori eşitlemesi bu "
        "değeri "
        "artık listelemiyor. Değer eşleşmesini yeniden seçin."};
    EXPECT_EQ(issues(id, kTrendyol), unlisted);
    // The message says "Özellik" and has no "attribute" in it, yet the attribute filter has to
    // find it.
    EXPECT_EQ(list({{"marketplace_id", kTrendyol}, {"filter", "attribute"}})["items"].size(), 1u);
    // The mapping view flags the same mapping.
    const nlohmann::json mappings = ok(
        "list_attribute_value_mappings",
        {{"marketplaceId", kTrendyol}, {"marketplaceCategoryId", "411"}, {"marketplaceAttributeId", "47"}});
    // Keying the flags by source value makes the comparison independent of the order in which the
    // command returns its rows.
    std::map<std::string, int> flagged;
    for (const nlohmann::json& row : mappings) flagged[row["source_value"]] = row["no_longer_listed"];
    EXPECT_EQ(flagged, (std::map<std::string, int>{{"SKU-1", 1}, {"SKU-9", 0}}));
    // Listed again by a later sync, the mapping stands.
    active_.execute("UPDATE marketplace_attribute_values SET last_synced_at = '2026-03-02T03:00:00Z'");
    // The value's stamp now equals the attribute's. An equal time is enough to count as listed; it
    // doesn't have to be later.
    EXPECT_EQ(issues(id, kTrendyol), Texts{});
}

TEST_F(ReadinessTest, TrendyolRefusesVariantsThatShareAStockCode) {
    trendyol_setup();
    const std::int64_t id = ready_trendyol_product();
    // The code equals the first variant's "SKU-1" once trimmed. The barcodes differ, so the stock
    // code is the one thing the two share, and "SKU-3" shows that a variant with its own code
    // isn't named.
    variant(id, {.sku = " SKU-1 ", .barcode = "8690002"});
    variant(id, {.sku = "SKU-3", .barcode = "8690003"});
    EXPECT_EQ(
        issues(id, kTrendyol),
        Texts{"Varyant 1 ve 2: aynı stok kodu (SKU-1). Trendyol varyantları stok koduyla tanır; her varyanta "
              "ayrı bir stok kodu verin."});
    // A marketplace that keys items by barcode takes them.
    EXPECT_EQ(check(id, kPazarama)["missing_fields"].dump().find("stok kodu"), std::string::npos);
}

TEST_F(ReadinessTest, ALiveTrendyolAccountTakesOnlyAttributesReadFromTrendyol) {
    trendyol_setup();
    const std::int64_t id = ready_trendyol_product();
    // The attribute takes any value and reads the SKU, so it needs no value mapping. Whatever
    // issue appears below then concerns where the attribute set came from.
    required_attribute("338", "Beden", 1, "sku", 1);
    EXPECT_EQ(issues(id, kTrendyol), Texts{});  // a demo account keeps the built-in set
    account(kTrendyol, R"({"default_cargo_company_id":"17","catalog_mode":"live"})",
            "2026-03-02T10:00:00+00:00");
    // The attribute row has no marketplace origin yet. With `catalog_mode` live that refuses the
    // whole category, named by its id 411, rather than the single attribute.
    EXPECT_EQ(issues(id, kTrendyol),
              Texts{"Trendyol kategori özellikleri okunmadı: 411. Hesapta canlı katalog modu açıkken katalog "
                    "eşitlemesini çalıştırın."});
    account(kTrendyol, R"({"default_cargo_company_id":"17","submit_mode":"live"})",
            "2026-03-03T10:00:00+00:00");
    EXPECT_EQ(issues(id, kTrendyol), Texts{});  // a demo catalogue's account keeps the set it has
    account(kTrendyol, R"({"default_cargo_company_id":"17","catalog_mode":"live"})",
            "2026-03-04T10:00:00+00:00");
    // The account remains in live catalogue mode. Changing the origin of the stored attributes is
    // enough to make the product ready.
    active_.execute(R"sql(UPDATE marketplace_category_attributes SET origin = 'marketplace')sql");
    EXPECT_EQ(issues(id, kTrendyol), Texts{});
}

TEST_F(ReadinessTest, AMappedCategoryMustBeInTheSyncedCacheOnceThereIsOne) {
    trendyol_setup();  // mapped to "411"
    const std::int64_t id = ready_trendyol_product();
    // Before any catalogue sync there is nothing to hold the id against.
    EXPECT_EQ(issues(id, kTrendyol), Texts{});
    const auto cached = [&](std::int64_t marketplace, const std::string& category_id) {
        active_.execute(R"sql(
            INSERT INTO marketplace_categories (marketplace_id, marketplace_category_id, name, is_leaf)
            VALUES (?, ?, 'Kategori', 1)
        )sql",
                        marketplace, category_id);
    };
    // Another marketplace's cache does not count; this one's without "411" does.
    cached(kPazarama, "9");
    // One row exists in the cache table, but it is Pazarama's. For Trendyol the cache still counts
    // as empty, so id 411 isn't held against it.
    EXPECT_EQ(issues(id, kTrendyol), Texts{});
    // A single row of any other category is enough to make Trendyol's cache count as present, and
    // from then on an id that isn't in it is refused.
    cached(kTrendyol, "9101");
    EXPECT_EQ(issues(id, kTrendyol),
              Texts{"Pazaryeri kategori eşleşmesi geçersiz: 411 katalog cache'te yok."});
    const nlohmann::json page = list({{"marketplace_id", kTrendyol}, {"filter", "category"}});
    EXPECT_EQ(page.at("ready_count"), 0);
    // The product does have a mapping, only an invalid one. The counter for missing category
    // mappings includes it, so the list's figure covers both cases.
    EXPECT_EQ(page.at("missing_category_mapping_count"), 1);
    EXPECT_EQ(page.at("filtered_count"), 1);
    cached(kTrendyol, "411");
    EXPECT_EQ(issues(id, kTrendyol), Texts{});
}

TEST_F(ReadinessTest, AMappingToACategoryWithSubCategoriesIsNotReady) {
    trendyol_setup();  // mapped to "411"
    const std::int64_t id = ready_trendyol_product();
    // Category 411 is in the cache, so the rule about unknown ids is satisfied. What fails is its
    // `is_leaf` of 0.
    active_.execute(R"sql(
        INSERT INTO marketplace_categories (marketplace_id, marketplace_category_id, name, is_leaf)
        VALUES (?, '411', 'Kadın Giyim', 0), (?, '412', 'Hırka', 1)
    )sql",
                    kTrendyol, kTrendyol);
    EXPECT_EQ(
        issues(id, kTrendyol),
        Texts{"Pazaryeri kategori eşleşmesi geçersiz: 411 yaprak kategori değil; alt kategorisi olmayan bir "
              "kategoriye eşleyin."});
    EXPECT_EQ(list({{"marketplace_id", kTrendyol}, {"filter", "category"}}).at("filtered_count"), 1);
}

TEST_F(ReadinessTest, CheckStoresEachOutcomeAndTheNewestDecidesTheGate) {
    trendyol_setup();
    const std::int64_t id =
        ready_trendyol_product({.category_path = "  Giyim > Gömlek  ", .updated_at = "x"});
    // Both the brand and the category path now carry blanks while the mappings don't. The product
    // is still ready, so the lookups use trimmed keys.
    active_.execute(R"sql(UPDATE products SET brand = ' Nova ' WHERE id = ?)sql", id);

    const auto first = check(id, kTrendyol);
    EXPECT_EQ(first.at("status"), "ready");
    EXPECT_EQ(first.at("missing_fields"), nlohmann::json::array());
    // The raw text is compared because a parsed nlohmann::json object sorts its keys and would
    // hide their order. The comparison stops at `checked_at`, whose value changes from run to run.
    const std::string text =
        run("check_product_readiness", {{"request", {{"product_id", id}, {"marketplace_id", kTrendyol}}}})
            .text;
    EXPECT_TRUE(text.starts_with(fmt::format(
        R"({{"product_id":{},"marketplace_id":1,"status":"ready","missing_fields":[],"checked_at":")", id)))
        << text;
    // Two rows, one from `check` and one from `run`: a repeated check adds a row and doesn't
    // replace the earlier one.
    EXPECT_EQ(rows("status = 'ready' AND missing_fields = '[]'"), 2);

    active_.execute(R"sql(DELETE FROM brand_mappings)sql");
    check(id, kTrendyol);
    EXPECT_EQ(rows(), 3);
    // Giving all three rows the same time takes the time out of the decision, so the row id has to
    // settle which outcome is newest.
    active_.execute(R"sql(UPDATE product_marketplace_readiness SET checked_at = 'same')sql");
    // Equal stamps: the higher id (the blocked check) decides; its text is stored as it reads.
    EXPECT_EQ(rows(R"sql(missing_fields = '["Pazaryeri marka eşleşmesi eksik."]')sql"), 1);
    db::Connection c = active_.acquire();
    EXPECT_EQ(error_of([&] { readiness::ensure_product_ready(c, id, kTrendyol); }),
              R"(Ürün gönderime hazır değil: ["Pazaryeri marka eşleşmesi eksik."])");
    // Pazarama has no stored check for this product, and the gate answers with a different text
    // from the one for a blocked product. Trendyol's rows don't stand in for it.
    EXPECT_EQ(error_of([&] { readiness::ensure_product_ready(c, id, kPazarama); }),
              "Önce ürün hazırlık kontrolü çalıştırılmalı.");

    // The gate reads the status exactly; a NULL text shows as "[]".
    const auto latest = [&](const std::string& status, std::optional<std::string> fields) {
        // The stamp 'z' sorts after 'same' as text, so the inserted row becomes the newest. Later
        // calls reuse 'z' and win by their higher id.
        c.execute(
            R"sql(
                INSERT INTO product_marketplace_readiness (marketplace_id, product_id, status, missing_fields,
                checked_at) VALUES (1, ?, ?, ?, 'z')
            )sql",
            id, status, fields);
    };
    for (const char* status : {"Ready", "ready "}) {
        latest(status, std::nullopt);
        EXPECT_EQ(error_of([&] { readiness::ensure_product_ready(c, id, kTrendyol); }),
                  "Ürün gönderime hazır değil: []");
    }
    latest("ready", "[]");
    // The brand mapping is still deleted at this point, yet the gate opens. It goes by the newest
    // stored status and doesn't run the rules again, so a change to the product shows at the gate
    // after the next check.
    EXPECT_EQ(error_of([&] { readiness::ensure_product_ready(c, id, kTrendyol); }), testing::kNoError);
}

TEST_F(ReadinessTest, CheckRefusalsAndWatchOnlyProducts) {
    const auto request = [](std::int64_t product, std::int64_t marketplace) {
        return nlohmann::json{{"request", {{"product_id", product}, {"marketplace_id", marketplace}}}};
    };
    EXPECT_EQ(error("check_product_readiness", request(99, kTrendyol)), kNoRows);
    const std::int64_t id = product();
    EXPECT_EQ(error("check_product_readiness", request(id, 99)), kNoRows);

    active_.execute(R"sql(UPDATE xml_sources SET source_type = 'Marketplace')sql");
    EXPECT_EQ(check(id, kPazarama).at("status"), "blocked");
    // The single row is from the check just above. The two refused requests, with an unknown
    // product and an unknown marketplace, stored nothing.
    EXPECT_EQ(rows(), 1);  // a source type in other letters is a managed product

    active_.execute(R"sql(UPDATE xml_sources SET source_type = 'marketplace')sql");
    // Marketplace 99 gave an error for this same product a few lines earlier. Now the source type
    // is 'marketplace', and the answer comes back before that lookup can fail.
    const auto watched = check(id, 99);  // ends before the marketplace is looked up
    EXPECT_EQ(
        watched.at("missing_fields"),
        nlohmann::json::array(
            {"Pazaryerinden izleme amacıyla içeri alınan kayıt, ürün havuzunda yönetilen ürün değildir."}));
    EXPECT_EQ(watched.at("status"), "blocked");
    // The count hasn't moved: the answer for a watch-only product is returned but not stored.
    EXPECT_EQ(rows(), 1);
}

TEST_F(ReadinessTest, AProductShownReadyBuildsItsPayload) {
    // Stored mappings and product texts that differ only in surrounding spaces: readiness
    // and the builder find the same rows through the same trimmed keys.
    map_category(kTrendyol, "Giyim > Gömlek");
    map_brand(kTrendyol, "Nova");
    account(kTrendyol, R"({"default_cargo_company_id":"17"})");
    required_attribute("3", "Renk", 1, "option_1_value");
    published_value("3", "Mavi");
    map_value("3", "Mavi");
    const std::int64_t spaced = product({.brand = "  Nova", .category_path = "Giyim > Gömlek  "});
    variant(spaced, {.option_1_value = " Mavi "});
    seed().image(spaced, "https://img/1");
    // "Giyim" has no mapping of its own, though a mapped path begins with it. This product is the
    // blocked one of the pair.
    const std::int64_t unmapped = product({.brand = "Nova", .category_path = "Giyim"});
    variant(unmapped);
    seed().image(unmapped, "https://img/2");

    const auto summary = list({{"marketplace_id", kTrendyol}});
    ASSERT_EQ(summary.at("items").size(), 2u);
    for (const auto& item : summary.at("items")) {
        const std::int64_t id = item.at("product_id");
        // The builder is run for both products. Where the list says ready it must finish without
        // an error, and for the unmapped one it must fail with the missing-row error.
        const std::string built =
            error_of([&] { marketplace::build_marketplace_product_payload(*state_, id, 1); });
        if (item.at("readiness_status") == "ready") {
            EXPECT_EQ(built, testing::kNoError) << id;
        } else {
            EXPECT_EQ(built, kNoRows) << id;
        }
    }
    EXPECT_EQ(summary.at("items")[1].at("product_id"), spaced);
    EXPECT_EQ(summary.at("items")[1].at("readiness_status"), "ready");
    const auto payload = marketplace::build_marketplace_product_payload(*state_, spaced, 1);
    // The variant holds " Mavi " and the mapping "Mavi". Getting the mapped id here shows that the
    // builder trims the source value as the check does.
    EXPECT_EQ(payload.variants.at(0).attributes.at(0).marketplace_value_id, "v");
}

TEST_F(ReadinessTest, ListClampsPagesAndLeavesOutWatchOnlyProducts) {
    // 2,001 products in one statement, newest last by id.
    active_.execute(
        R"sql(
            WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2001)
            INSERT INTO products (supplier_id, xml_source_id, name, created_at, updated_at)
            SELECT 1, ?, 'Ürün ' || i, 't', 't' FROM n
        )sql",
        source_);
    // The result holds, in order, the products checked, the items returned, the item limit after
    // clamping and the offset after clamping.
    const auto counts = [&](nlohmann::json extra) {
        extra["marketplace_id"] = kPazarama;
        const auto s = list(extra);
        return std::vector<std::int64_t>{s.at("checked_count"),
                                         static_cast<std::int64_t>(s.at("items").size()), s.at("item_limit"),
                                         s.at("offset")};
    };
    using Counts = std::vector<std::int64_t>;
    // Without arguments 500 products are checked and 100 items returned. The next two lines give
    // the bounds: 0 rises to 1 and -5 to 0, while 5000 falls to 2000 and 1000 to 500. The 2,001
    // products are one more than the upper bound, so the cap shows in the count.
    EXPECT_EQ(counts({}), (Counts{500, 100, 100, 0}));
    EXPECT_EQ(counts({{"limit", 0}, {"item_limit", 0}, {"offset", -5}}), (Counts{1, 1, 1, 0}));
    EXPECT_EQ(counts({{"limit", 5000}, {"item_limit", 1000}}), (Counts{2000, 500, 500, 0}));
    // The offset moves within the checked products and doesn't shift which ones are checked: 10
    // are checked and from the ninth on 2 are left to return. An offset equal to the count gives
    // an empty page.
    EXPECT_EQ(counts({{"limit", 10}, {"offset", 8}}), (Counts{10, 2, 100, 8}));
    EXPECT_EQ(counts({{"limit", 10}, {"offset", 10}}), (Counts{10, 0, 100, 10}));

    // Newest `updated_at` first, then the higher id; watch-only products never count.
    const std::int64_t newest = product({.updated_at = "z"});
    const std::int64_t watch_source = seed().source("Pazar", "Pazar");
    active_.execute(R"sql(UPDATE xml_sources SET source_type = 'marketplace' WHERE id = ?)sql", watch_source);
    // The stamp "zz" sorts above "z", so this product would lead the list if watch-only products
    // were not left out.
    seed().product(watch_source, "İzlenen", "zz");
    const auto page = list({{"marketplace_id", kPazarama}, {"limit", 3}});
    EXPECT_EQ(page.at("items")[0].at("product_id"), newest);
    // These two share the stamp 't', so the higher id comes first.
    EXPECT_EQ(page.at("items")[1].at("product_id"), 2001);
    EXPECT_EQ(page.at("items")[2].at("product_id"), 2000);

    // A source without products answers zeros, even for a marketplace without a row.
    const auto empty = list({{"marketplace_id", 99}, {"xml_source_id", watch_source}});
    EXPECT_EQ(empty.at("checked_count"), 0);
    EXPECT_EQ(empty.at("items"), nlohmann::json::array());
    EXPECT_FALSE(empty.at("checked_at").get<std::string>().empty());
    // Without the source filter there are products to check, so the unknown marketplace is looked
    // up and the call fails.
    EXPECT_EQ(error("list_product_readiness", {{"request", {{"marketplace_id", 99}}}}), kNoRows);
}

TEST_F(ReadinessTest, ListCountersAndFilters) {
    trendyol_setup();
    const std::int64_t ready = ready_trendyol_product();
    // A blank address and, below it, a passive variant are added to the ready product. Neither may
    // raise its counts, which are both expected to be 1 further down.
    seed().image(ready, "  ");
    variant(ready, {.status = "passive"});
    const std::int64_t no_image = product();
    variant(no_image);
    // A required attribute whose name holds "Varyant" and "Marka" under a category of its own.
    const std::int64_t attribute = ready_trendyol_product({.category_path = "Ev"});
    map_category(kTrendyol, "Ev", "500");
    // The attribute has no mapping, so the issue text will contain its name, "Varyant Markası".
    // The counters and filters search the issue texts, and this name makes one message fall into
    // several groups.
    active_.execute(
        R"sql(
            INSERT INTO marketplace_category_attributes (marketplace_id, marketplace_category_id,
            marketplace_attribute_id, name, is_required) VALUES (1, '500', '9', 'Varyant Markası', 1)
        )sql");
    const std::int64_t passive = ready_trendyol_product({.status = "passive"});

    const auto all = list({{"marketplace_id", kTrendyol}});
    const std::vector<std::pair<const char*, int>> expected = {
        {"checked_count", 4},
        {"ready_count", 1},
        {"blocked_count", 3},
        {"missing_category_mapping_count", 0},
        {"missing_brand_mapping_count", 0},
        {"missing_attribute_mapping_count", 1},
        {"missing_image_count", 1},
        {"invalid_variant_count", 1},  // "Varyant" in the attribute's name
        {"filtered_count", 4}};
    for (const auto& [key, value] : expected) EXPECT_EQ(all.at(key), value) << key;
    // Four products share a stamp order that puts the newest id first, so the ready product,
    // created first, is at index 3 and the passive one at index 0.
    const auto& oldest = all.at("items")[3];
    EXPECT_EQ(oldest.at("product_id"), ready);
    EXPECT_EQ(oldest.at("variant_count"), 1);
    EXPECT_EQ(oldest.at("image_count"), 1);
    EXPECT_EQ(all.at("items")[0].at("missing_fields"), nlohmann::json::array({"Ürün aktif değil."}));

    const auto filtered = [&](const std::string& word) {
        std::vector<std::int64_t> ids;
        const auto page = list({{"marketplace_id", kTrendyol}, {"filter", word}});
        for (const auto& item : page.at("items")) ids.push_back(item.at("product_id").get<std::int64_t>());
        return ids;
    };
    using Ids = std::vector<std::int64_t>;
    EXPECT_EQ(filtered("ready"), Ids{ready});
    EXPECT_EQ(filtered("blocked"), (Ids{passive, attribute, no_image}));
    EXPECT_EQ(filtered("image"), Ids{no_image});
    EXPECT_EQ(filtered("attribute"), Ids{attribute});
    EXPECT_EQ(filtered("variant"), Ids{attribute});
    EXPECT_EQ(filtered("brand"), Ids{attribute});  // lower-cased "markası" holds "marka"
    EXPECT_EQ(filtered("category"), Ids{});
    // Filter words are matched exactly. "Ready" is no known word, and an unknown word lets all
    // four products through.
    EXPECT_EQ(filtered("Ready").size(), 4u);
    EXPECT_EQ(rows(), 0);  // the list stores nothing
}

TEST(ReadinessFilter, WordsAndKeywordGroups) {
    const std::vector<std::string> vat = {"Varyant 1: KDV oranı eksik."};
    const std::vector<std::string> attribute = {"Zorunlu attribute eşleşmesi eksik: MARKA."};
    const std::vector<std::string> option = {"Seçenek eksik"};
    struct Case {
        std::string filter;
        std::string status;
        const std::vector<std::string>* fields;
        bool passes;
    };
    // Besides the keyword groups, the table pins three choices: a status other than exactly
    // "ready" counts as blocked, the brand group finds "MARKA" whatever its letter case, and an
    // empty or unknown filter passes. "Seçenek" belongs to the attribute group.
    const std::vector<Case> cases = {
        {"ready", "ready", &vat, true},           {"ready", "blocked", &vat, false},
        {"blocked", "Ready", &vat, true},         {"variant", "blocked", &vat, true},
        {"attribute", "blocked", &vat, false},    {"attribute", "blocked", &attribute, true},
        {"brand", "blocked", &attribute, true},   {"attribute", "blocked", &option, true},
        {"image", "blocked", &vat, false},        {"", "blocked", &vat, true},
        {"Variant", "blocked", &attribute, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readiness::readiness_filter_matches(c.filter, c.status, *c.fields), c.passes)
            << c.filter << " " << c.status;
    }
}

// A variant's copy of the first image (blanks around it, as feeds give it) is no other
// image: readiness counts the images a send carries.
TEST_F(ReadinessTest, AVariantsCopyOfAnImageIsCountedOnce) {
    trendyol_setup();
    const std::int64_t id = ready_trendyol_product();  // https://img/1
    for (int i = 2; i <= 4; ++i) seed().image(id, fmt::format("https://img/{}", i), i);
    // The fifth row repeats the first address with blanks around it, so the count expected below
    // is 4. After four more images there are nine rows and eight addresses, which is still within
    // Trendyol's limit.
    seed().image(id, " https://img/1 ", 9);
    const auto row = list({{"marketplace_id", kTrendyol}})["items"][0];
    EXPECT_EQ(row["image_count"], 4);
    for (int i = 5; i <= 8; ++i) seed().image(id, fmt::format("https://img/{}", i), i);
    EXPECT_EQ(issues(id, kTrendyol), Texts{});
    EXPECT_EQ(list({{"marketplace_id", kTrendyol}})["items"][0]["image_count"], 8);
}

// Two feeds give one barcode to a sweater and a pot: on each marketplace the barcode is
// published with one product (the one listed with it, else the older), never with both.
TEST_F(ReadinessTest, ABarcodeAnotherProductHoldsIsRefusedOnEveryMarketplace) {
    trendyol_setup();
    map_category(kPazarama, "Giyim > Gömlek");
    map_brand(kPazarama, "Nova");
    const std::int64_t sweater = ready_trendyol_product({.name = "Kazak"});
    const std::int64_t pot = product({.name = "Saksı"});
    seed().image(pot, "https://img/1");
    active_.execute("UPDATE product_variants SET barcode = '8681234567890' WHERE product_id = ?", sweater);
    // The pot's code has a leading zero and blanks around it, while the sweater's is
    // 8681234567890. Both must be recognised as one barcode, and each message shows the code as
    // its own product writes it, trimmed.
    const std::int64_t pot_variant = variant(pot, {.sku = "SKU-P", .barcode = " 08681234567890 "});
    const std::string on_pot =
        "Barkod 08681234567890 \"Kazak\" ürününde de var; bir barkod pazaryerinde yalnız bir ürünle "
        "yayınlanır.";
    const std::string on_sweater =
        "Barkod 8681234567890 \"Saksı\" ürününde de var; bir barkod pazaryerinde yalnız bir ürünle "
        "yayınlanır.";
    // One text is looked for instead of comparing the whole list, as other messages may stand
    // beside it. The sweater's code, for one, has a weighted sum of 129 and would need to end in
    // 1, so Trendyol also warns of its check digit.
    const auto holds = [&](std::int64_t marketplace, std::int64_t id, const std::string& text) {
        const Texts found = issues(id, marketplace);
        return std::find(found.begin(), found.end(), text) != found.end();
    };
    // Neither listed: the older product keeps it, on Trendyol and Pazarama alike.
    for (const std::int64_t marketplace : {kTrendyol, kPazarama}) {
        EXPECT_TRUE(holds(marketplace, pot, on_pot)) << marketplace;
        EXPECT_FALSE(holds(marketplace, sweater, on_sweater)) << marketplace;
    }
    // Listed on Trendyol with it, the pot holds it there; Pazarama is untouched.
    active_.execute(R"sql(
        INSERT INTO marketplace_listing_codes (marketplace_id, variant_id, product_id, barcode, sku, origin,
        created_at, updated_at) VALUES (1, ?, ?, '08681234567890', 'SKU-P', 'published', 't', 't')
    )sql",
                    pot_variant, pot);
    // The listing row turns the result round on Trendyol, where the pot now keeps the barcode
    // although it is the newer product. Age decides again on Pazarama, which has no such row.
    EXPECT_FALSE(holds(kTrendyol, pot, on_pot));
    EXPECT_TRUE(holds(kTrendyol, sweater, on_sweater));
    EXPECT_TRUE(holds(kPazarama, pot, on_pot));
    // A passive variant claims nothing.
    active_.execute("UPDATE product_variants SET status = 'passive' WHERE id = ?", pot_variant);
    // The listing row is still there, so the variant's passive status outweighs it and the sweater
    // is free of the conflict.
    EXPECT_FALSE(holds(kTrendyol, sweater, on_sweater));
}

}  // namespace
}  // namespace velmora
