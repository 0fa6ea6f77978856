// Prices and stock in the written forms suppliers use, through a real import: each form's
// stored value and the warning the item carries; and a source whose prices exclude VAT.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fakes/loopback_server.hpp"
#include "support/xml_source_fixture.hpp"

namespace velmora::testing {
namespace {

using nlohmann::json;

// The transform and the default are null, so the import sees the feed's text exactly as written
// and has to read it by its own rules.
json mapping(const std::string& path, const std::string& target) {
    return {{"source_field_path", path},
            {"target_field", target},
            {"transform_type", nullptr},
            {"default_value", nullptr},
            {"is_required", false}};
}

// One feed item and what it should leave behind. An empty stored_price means the variant is stored
// without a price.
struct Form {
    std::string price;
    std::string stock;
    std::optional<double> stored_price;
    std::int64_t stored_stock;
    std::string warning;  // the item's whole warning; empty for none
};

class FeedNumberForms : public XmlSourceFixture {
protected:
    // The handler reads feed_ at each request, so a test can call feed_of again and the next
    // import of the same source fetches the new text. The handler is registered before the server
    // starts.
    void SetUp() override {
        XmlSourceFixture::SetUp();
        feeds_.server().Get("/feed.xml", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(feed_, "application/xml");
        });
        feeds_.start();
    }

    //! A source of the feed's products, with tax rates when `with_tax`; its id.
    std::int64_t source(bool with_tax = false) {
        const std::int64_t id = url_source(supplier(), "Fiyat XML", feeds_.url("/feed.xml"), "/Urunler/Urun");
        // The code element feeds both the product code and the SKU, so the item numbered n is
        // found again in the database by the SKU P<n>.
        json mappings = json::array({mapping("/Urunler/Urun/Kod", "external_product_code"),
                                     mapping("/Urunler/Urun/Ad", "name"), mapping("/Urunler/Urun/Kod", "sku"),
                                     mapping("/Urunler/Urun/Fiyat", "sale_price"),
                                     mapping("/Urunler/Urun/Stok", "stock_quantity")});
        // Without this mapping the import does not see a rate, even when the feed writes one.
        if (with_tax) mappings.push_back(mapping("/Urunler/Urun/KDV", "tax_rate"));
        ok("save_field_mappings", {{"request", {{"xml_source_id", id}, {"mappings", mappings}}}});
        return id;
    }

    // Builds the whole feed anew from price, stock and tax texts; the first item becomes P1. The
    // texts go into the XML without escaping, so they must not contain "<" or "&".
    void feed_of(const std::vector<std::tuple<std::string, std::string, std::string>>& items) {
        feed_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Urunler>";
        int n = 0;
        for (const auto& [price, stock, tax] : items) {
            ++n;
            feed_ += fmt::format("<Urun><Kod>P{0}</Kod><Ad>Ürün {0}</Ad><Fiyat>{1}</Fiyat><Stok>{2}</Stok>",
                                 n, price, stock);
            // An empty tax leaves the element out altogether, whereas an empty price or stock
            // still writes an empty element. The tests use this to tell "not given" from "given
            // blank".
            if (!tax.empty()) feed_ += fmt::format("<KDV>{}</KDV>", tax);
            feed_ += "</Urun>";
        }
        feed_ += "</Urunler>";
    }

    // Empty for a NULL price and also for a missing row. Where the difference matters, column_of
    // tells them apart.
    std::optional<double> price_of(const std::string& sku) {
        auto connection = state_->active_pool().acquire();
        auto stmt = connection.prepare("SELECT sale_price FROM product_variants WHERE sku = ?");
        stmt.bind_all(sku);
        if (!stmt.step() || stmt.is_null(0)) return std::nullopt;
        return stmt.column_double(0);
    }
    // -999 stands for a missing row; it is outside the figures the tests use, which include a
    // negative stock of -3.
    std::int64_t stock_of(const std::string& sku) {
        auto connection = state_->active_pool().acquire();
        auto stmt = connection.prepare("SELECT stock_quantity FROM product_variants WHERE sku = ?");
        stmt.bind_all(sku);
        return stmt.step() ? stmt.column_int64(0) : -999;
    }

    //! A column of the variant, as text ("-" for NULL).
    std::string column_of(const std::string& sku, const std::string& column) {
        auto connection = state_->active_pool().acquire();
        // The column is joined into the SQL, since a name cannot be bound, and callers pass fixed
        // names. A REAL value read as text keeps its decimal, which is why the tests expect "20.0"
        // and not "20".
        auto stmt = connection.prepare("SELECT " + column + " FROM product_variants WHERE sku = ?");
        stmt.bind_all(sku);
        if (!stmt.step()) return "<no row>";
        return stmt.is_null(0) ? "-" : stmt.column_text(0);
    }

    // The command takes the whole policy at once, so the other settings are fixed to values that
    // only report, and the VAT basis is the one thing that differs between calls. It must run
    // before the import it should affect. The answer is the updated source row.
    json exclude_vat(std::int64_t id, bool exclude = true) {
        return ok("update_xml_source_missing_policy", {{"request",
                                                        {{"xml_source_id", id},
                                                         {"missing_product_policy", "report_only"},
                                                         {"missing_grace_days", 2},
                                                         {"missing_drop_threshold_percent", 70},
                                                         {"missing_send_stock_zero", false},
                                                         {"missing_auto_passive", false},
                                                         {"price_stock_update_policy", "report_only"},
                                                         {"price_stock_check_enabled", false},
                                                         {"price_stock_check_interval_minutes", 240},
                                                         {"prices_exclude_vat", exclude}}}});
    }

    // A null warning becomes an empty text, so it can be compared with the expected texts
    // directly. The key itself must be present, because reading a missing key from a const json
    // object is not allowed.
    static std::string warning_of(const json& item) {
        return item["warning"].is_string() ? item["warning"].get<std::string>() : std::string();
    }

    LoopbackServer feeds_;
    std::string feed_;
};

TEST_F(FeedNumberForms, EveryWrittenFormIsStoredAsMeantAndItsGuessNamed) {
    // The position in this list is the link between input and result: entry i is sent as item i +
    // 1, stored under that SKU and reported at result index i. In "1.249,90" the comma comes last,
    // so the dot only groups and the value is 1249.90. In "12,5" a single digit follows the lone
    // comma, so it is a decimal mark. The last stock reads as 1234567 and is cut to 1000000.
    const Form forms[] = {
        // Both separators: the last one is the decimal mark.
        {"1,249.90", "7", 1249.9, 7, ""},
        {"1.249,90", "7", 1249.9, 7, ""},
        {"1,234,567.89", "7", 1234567.89, 7, ""},
        // A lone separator before three digits groups thousands in a price, said as a guess.
        {"1.249", "7", 1249, 7,
         "Satış fiyatı \"1.249\" binlik ayraçla yazılmış sayıldı; 1249 olarak alındı."},
        {"1,249", "7", 1249, 7,
         "Satış fiyatı \"1,249\" binlik ayraçla yazılmış sayıldı; 1249 olarak alındı."},
        {"12,5", "7", 12.5, 7, ""},
        // A currency sign or word on either side.
        {"₺1.249,90", "7", 1249.9, 7, ""},
        {"1.249,90 TL", "7", 1249.9, 7, ""},
        {"TRY 1249.90", "7", 1249.9, 7, ""},
        // Unreadable: quoted, never "yok"; negative: warned.
        {"on iki lira", "7", std::nullopt, 7, "Satış fiyatı okunamadı: \"on iki lira\"; fiyatsız aktarıldı."},
        {"-5", "7", -5, 7, "Satış fiyatı negatif geldi (-5); yayına hazır sayılmaz."},
        // Stock read by the same rules, its guesses named.
        {"10", "1.000", 10, 1000, "Stok \"1.000\" binlik ayraçla yazılmış sayıldı; 1000 adet alındı."},
        {"10", "1,000", 10, 1000, "Stok \"1,000\" binlik ayraçla yazılmış sayıldı; 1000 adet alındı."},
        {"10", "1,249", 10, 1249, "Stok \"1,249\" binlik ayraçla yazılmış sayıldı; 1249 adet alındı."},
        {"10", "12,5", 10, 12, "Stok \"12,5\" ondalık sayı olarak okundu; 12 adet sayıldı."},
        {"10", "1.234.567", 10, 1000000,
         "Stok 1.234.567 geldi; bir varyant için en fazla 1000000 olabilir, 1000000 adet alındı."},
    };
    std::vector<std::tuple<std::string, std::string, std::string>> items;
    // The empty tax writes no rate element, and the source below has no rate mapping either, so
    // these prices are stored without any VAT added.
    for (const Form& form : forms) items.emplace_back(form.price, form.stock, "");
    feed_of(items);
    const json result = ok("import_xml_source", {{"sourceId", source()}});
    // The loop below indexes the result by position, so a different number of items must stop the
    // test here.
    ASSERT_EQ(result["items"].size(), std::size(forms));
    for (std::size_t i = 0; i < std::size(forms); ++i) {
        const Form& form = forms[i];
        SCOPED_TRACE(form.price + " / " + form.stock);
        const std::string sku = fmt::format("P{}", i + 1);
        const auto price = price_of(sku);
        // ASSERT, because the comparison below dereferences both values once one is known to be
        // set. For "on iki lira" both are empty and the comparison is skipped.
        ASSERT_EQ(price.has_value(), form.stored_price.has_value());
        if (price) {
            EXPECT_DOUBLE_EQ(*price, *form.stored_price);
        }
        EXPECT_EQ(stock_of(sku), form.stored_stock);
        const json& warning = result["items"][i]["warning"];
        // The whole text is compared, so a form that should pass quietly fails if any remark is
        // attached to it.
        EXPECT_EQ(warning.is_string() ? warning.get<std::string>() : std::string(), form.warning);
    }
    // The currency named beside a price is the variant's.
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_variants WHERE currency <> 'TRY'"), 0);
}

TEST_F(FeedNumberForms, ASourceWhosePricesExcludeVatStoresThemWithIt) {
    feed_of({{"1041,58", "3", "20"}, {"100", "3", "10"}, {"50", "3", ""}});
    const std::int64_t id = source(true);
    // The basis is set before the first import, so these variants are created with VAT already
    // added.
    exclude_vat(id);
    const json result = ok("import_xml_source", {{"sourceId", id}});
    // 1041.58 plus 20 % is 1249.896, which is rounded to 1249.90; the next item is 100 plus 10 %,
    // which is 110.
    EXPECT_DOUBLE_EQ(*price_of("P1"), 1249.90);
    EXPECT_DOUBLE_EQ(*price_of("P2"), 110.0);
    // No rate in the feed: the default 20 %, stored as the variant's rate and said on the item.
    EXPECT_DOUBLE_EQ(*price_of("P3"), 60.0);
    EXPECT_EQ(column_of("P3", "tax_rate"), "20.0");
    EXPECT_EQ(warning_of(result["items"][2]),
              "Fiyatlar KDV hariç, XML KDV oranı vermiyor: varyantın kayıtlı KDV oranı (yeni varyantta %20) "
              "eklendi.");
    // The basis is said once for the run, not on each item.
    EXPECT_EQ(
        std::count(result["first_warnings"].begin(), result["first_warnings"].end(),
                   "Kaynağın fiyatları KDV hariç: satış fiyatları varyantın KDV oranı eklenerek (kuruşa "
                   "yuvarlanarak) kaydedildi."),
        1);
    // Only P3 counts: the note about the basis belongs to the run, so P1 and P2 stay without a
    // warning.
    EXPECT_EQ(result["warning_items"], 1);

    // A stored variant adds the rate it stores, never another.
    sql("UPDATE product_variants SET tax_rate = 10 WHERE sku = 'P3'");
    // The feed is unchanged, so only the stored rate can alter the result: 50 plus 10 % is 55,
    // where the default rate would give 60 again.
    ok("import_xml_source", {{"sourceId", id}});
    EXPECT_DOUBLE_EQ(*price_of("P3"), 55.0);
    EXPECT_EQ(column_of("P3", "tax_rate"), "10.0");

    // The setting is the source's own: another import of the same figures without it keeps them.
    const json row = exclude_vat(id, false);
    // The row gives the flag as the number 0, not as a JSON false.
    EXPECT_EQ(row["prices_exclude_vat"], 0);
    ok("import_xml_source", {{"sourceId", id}});
    // Each import reckons from the feed's own figure and not from the stored price, so the price
    // goes back to 1041.58 and VAT does not pile up over repeated imports.
    EXPECT_DOUBLE_EQ(*price_of("P1"), 1041.58);
}

TEST_F(FeedNumberForms, AVatRateIsReadAsWrittenAndOneThatIsNoRateIsNeverADefault) {
    struct Rate {
        std::string written;
        std::optional<double> price;  // stored from a VAT-exclusive 100
        std::string rate;             // stored; "-" for none
        std::string warning;
    };
    // The item's warning joins its sentences with single spaces, so this part ends with one and
    // no_price begins with one. A refused rate gives three sentences: no price, the unreadable
    // rate, and why the price was not taken.
    const std::string no_rate = "Satış fiyatı yok; fiyatsız aktarıldı. ";
    const std::string no_price = " Fiyatlar KDV hariç, KDV oranı okunamadı: satış fiyatı alınmadı.";
    // A value below one is read as a fraction, so "0,18" becomes 18 %. "25" is a possible rate
    // outside the usual ones and is kept with a remark, while "200" and "-20" are no rates and
    // leave both rate and price empty. Only a missing rate gets the default. The order matters
    // further down, where "200" is used as P10 and items[9], and "-20" as P11.
    const Rate rates[] = {
        {"%10", 110, "10.0", ""},
        {"10%", 110, "10.0", ""},
        {"% 18", 118, "18.0", ""},
        {"18 %", 118, "18.0", ""},
        {"KDV %18", 118, "18.0", ""},
        {"18,00", 118, "18.0", ""},
        {"0,18", 118, "18.0", "KDV oranı \"0,18\" kesir olarak yazılmış sayıldı; %18 alındı."},
        {"0.08", 108, "8.0", "KDV oranı \"0.08\" kesir olarak yazılmış sayıldı; %8 alındı."},
        {"25", 125, "25.0",
         "KDV oranı \"25\" Türkiye'de uygulanan oranlardan (0, 1, 8, 10, 18, 20) değil; %25 olarak alındı."},
        {"200", std::nullopt, "-", no_rate + "KDV oranı okunamadı: \"200\"; oran kaydedilmedi." + no_price},
        {"-20", std::nullopt, "-", no_rate + "KDV oranı okunamadı: \"-20\"; oran kaydedilmedi." + no_price},
        {"yok", std::nullopt, "-", no_rate + "KDV oranı okunamadı: \"yok\"; oran kaydedilmedi." + no_price},
        {"", 120, "20.0",
         "Fiyatlar KDV hariç, XML KDV oranı vermiyor: varyantın kayıtlı KDV oranı (yeni varyantta %20) "
         "eklendi."},
    };
    std::vector<std::tuple<std::string, std::string, std::string>> items;
    // A price of 100 makes each expected price simply 100 plus the rate.
    for (const Rate& rate : rates) items.emplace_back("100", "3", rate.written);
    feed_of(items);
    const std::int64_t id = source(true);
    exclude_vat(id);
    // The preview settles each item as the import does.
    const json preview = ok("simulate_xml_source", {{"request", {{"xml_source_id", id}, {"limit", 20}}}});
    // The import runs after the preview, so the preview has no stored variants to lean on and must
    // settle new ones by itself.
    const json result = ok("import_xml_source", {{"sourceId", id}});
    ASSERT_EQ(result["items"].size(), std::size(rates));
    // The preview's limit of 20 has to cover all thirteen rates, or the comparison by index would
    // run past its end.
    ASSERT_EQ(preview["products"].size(), std::size(rates));
    for (std::size_t i = 0; i < std::size(rates); ++i) {
        const Rate& rate = rates[i];
        SCOPED_TRACE(rate.written);
        const std::string sku = fmt::format("P{}", i + 1);
        // Both sides are optional, so a missing price must match a missing price; a stored 0 would
        // not pass for one.
        EXPECT_EQ(price_of(sku), rate.price);
        EXPECT_EQ(column_of(sku, "tax_rate"), rate.rate);
        EXPECT_EQ(warning_of(result["items"][i]), rate.warning);
        const json& shown = preview["products"][i]["variants"][0];
        EXPECT_EQ(shown["sale_price"].is_null() ? std::nullopt : std::optional<double>(shown["sale_price"]),
                  rate.price);
        // One decimal is forced here so that the JSON number 18 reads "18.0", as the stored column
        // does when read as text.
        EXPECT_EQ(shown["tax_rate"].is_null() ? "-" : fmt::format("{:.1f}", shown["tax_rate"].get<double>()),
                  rate.rate);
    }
    // The wizard's simulation on the same basis, before any source holds it, shows the same.
    const json stored = ok("list_field_mappings", {{"xmlSourceId", id}});
    // The stored rows are turned back into plain mappings from their path and target alone, as a
    // wizard would send them before a source exists.
    json trial = json::array();
    for (const json& row : stored)
        trial.push_back(
            mapping(row["source_field_path"].get<std::string>(), row["target_field"].get<std::string>()));
    // No source id is sent, so the address, the node path and the VAT basis all travel in the
    // request itself.
    const json wizard = ok("simulate_xml_template", {{"request",
                                                      {{"source_url", feeds_.url("/feed.xml")},
                                                       {"product_node_path", "/Urunler/Urun"},
                                                       {"mappings", trial},
                                                       {"limit", 20},
                                                       {"prices_exclude_vat", true}}}});
    // Compares the complete product lists, so the two simulations must agree on warnings and all
    // other fields as well as on prices.
    EXPECT_EQ(wizard["products"], preview["products"]);

    // Readiness names the text, for every marketplace.
    const json check =
        ok("check_product_readiness", {{"request", {{"product_id", 10}, {"marketplace_id", 2}}}});
    // Product 10 is the item with the rate "200". The search runs over the dumped JSON, where
    // quotes are escaped, so the expected text carries a backslash before each quote.
    EXPECT_NE(check.dump().find("Varyant 1: KDV oranı okunamadı: \\\"200\\\"."), std::string::npos)
        << check.dump();

    // A stored rate stays beside a text that is no rate; a rate given later replaces the
    // text, and the price is reckoned with it.
    sql("UPDATE product_variants SET tax_rate = 18 WHERE sku = 'P11'");
    // The feed still says "-20" for P11, so this import meets a good stored rate and an unreadable
    // text at the same time.
    ok("import_xml_source", {{"sourceId", id}});
    // The stored 18 is kept for use, and the unread text is stored beside it and does not
    // overwrite it.
    EXPECT_EQ(column_of("P11", "tax_rate") + " " + column_of("P11", "tax_rate_unread"), "18.0 -20");
    // Index 9 is P10, and field 2 of the tuple is its tax text.
    std::get<2>(items[9]) = "%20";
    // The feed is a finished string, so changing the items has no effect until it is built again.
    feed_of(items);
    ok("import_xml_source", {{"sourceId", id}});
    // P10 had no price because its rate was unreadable. With 20 % known, the same 100 becomes 120,
    // and the unread text is cleared to NULL.
    EXPECT_EQ(price_of("P10"), 120.0);
    EXPECT_EQ(column_of("P10", "tax_rate") + " " + column_of("P10", "tax_rate_unread"), "20.0 -");
}

TEST_F(FeedNumberForms, AForeignPriceKeepsItsCurrencyAndSaysSo) {
    // A code after the amount, a sign before it with a space, and the source's own currency as a
    // sign. The last one is the control that must pass quietly.
    feed_of({{"1.249,90 USD", "3", ""}, {"€ 80", "3", ""}, {"1.249,90 ₺", "3", ""}});
    const json result = ok("import_xml_source", {{"sourceId", source()}});
    // The currency is kept per variant, so one source can hold variants in three currencies after
    // a single import.
    EXPECT_EQ(
        column_of("P1", "currency") + " " + column_of("P2", "currency") + " " + column_of("P3", "currency"),
        "USD EUR TRY");
    EXPECT_EQ(warning_of(result["items"][0]),
              "Satış fiyatı \"1.249,90 USD\" USD olarak yazılmış, kaynağın para birimi TRY; fiyat USD olarak "
              "alındı.");
    EXPECT_EQ(
        warning_of(result["items"][1]),
        "Satış fiyatı \"€ 80\" EUR olarak yazılmış, kaynağın para birimi TRY; fiyat EUR olarak alındı.");
    // "₺" means the TRY the source already uses, so there is nothing to report.
    EXPECT_EQ(warning_of(result["items"][2]), "");
}

TEST_F(FeedNumberForms, AStockNoRuleReadsLeavesANewVariantUnknownAndAStoredOneAsItWas) {
    // Four kinds of stock: an empty element, a word, a negative number and a plain one. The first
    // two cannot be read as a figure.
    feed_of({{"100", "", ""}, {"100", "sınırlı", ""}, {"100", "-3", ""}, {"100", "4", ""}});
    const std::int64_t id = source();
    const json first = ok("import_xml_source", {{"sourceId", id}});
    // Shows the quantity together with its unknown flag, because the quantity alone is ambiguous:
    // "0/1" is a placeholder for a stock nobody has given, "0/0" is a real zero.
    const auto stock = [&](const std::string& sku) {
        return column_of(sku, "stock_quantity") + "/" + column_of(sku, "stock_unknown");
    };
    // The negative stock was read, so it is stored as -3 and counts as known; only the texts
    // without a figure set the flag.
    EXPECT_EQ(stock("P1") + " " + stock("P2") + " " + stock("P3") + " " + stock("P4"), "0/1 0/1 -3/0 4/0");
    EXPECT_EQ(warning_of(first["items"][0]), "Stok boş geldi; stok değiştirilmedi.");
    EXPECT_EQ(warning_of(first["items"][1]), "Stok \"sınırlı\" okunamadı; stok değiştirilmedi.");
    EXPECT_EQ(warning_of(first["items"][2]),
              "Stok negatif geldi (-3); yayına hazır sayılmaz, pazaryerine 0 gönderilir.");

    // Known figures, then the unreadable forms again: the stored figures stay.
    feed_of({{"100", "6", ""}, {"100", "7", ""}, {"100", "8", ""}, {"100", "9", ""}});
    // Gives all four variants a readable stock, so the next import has known figures that it could
    // wrongly lose.
    ok("import_xml_source", {{"sourceId", id}});
    feed_of({{"100", "", ""}, {"100", "sınırlı", ""}, {"100", "8", ""}, {"100", "9", ""}});
    ok("import_xml_source", {{"sourceId", id}});
    // The unreadable forms neither reset the quantity to 0 nor bring back the unknown flag: 6 and
    // 7 stay as known figures.
    EXPECT_EQ(stock("P1") + " " + stock("P2"), "6/0 7/0");

    // A 0 the seller saves by hand on a variant of unknown stock is a known 0.
    sql("UPDATE product_variants SET stock_unknown = 1, stock_quantity = 0 WHERE sku = 'P1'");
    // count returns the first number of any query, so it also serves to fetch a single id.
    const std::int64_t variant_id = count("SELECT id FROM product_variants WHERE sku = 'P1'");
    const std::int64_t product_id = count("SELECT product_id FROM product_variants WHERE sku = 'P1'");
    // The quantity sent is the 0 already stored, so the only thing that can change is the flag.
    // The update therefore has to treat a saved figure as known even when the number stays the
    // same.
    json request = {{"id", variant_id},
                    {"product_id", product_id},
                    {"external_variant_code", nullptr},
                    {"sku", "P1"},
                    {"barcode", nullptr},
                    {"option_1_value", nullptr},
                    {"option_2_value", nullptr},
                    {"option_3_value", nullptr},
                    {"purchase_price", nullptr},
                    {"sale_price", 100},
                    {"currency", "TRY"},
                    {"tax_rate", 20},
                    {"stock_quantity", 0},
                    {"weight", nullptr},
                    {"desi", nullptr},
                    {"status", "active"},
                    {"image_url", nullptr},
                    {"option_1_name", nullptr},
                    {"option_2_name", nullptr},
                    {"option_3_name", nullptr}};
    ok("update_product_variant", {{"request", request}});
    EXPECT_EQ(stock("P1"), "0/0");
}

}  // namespace
}  // namespace velmora::testing
