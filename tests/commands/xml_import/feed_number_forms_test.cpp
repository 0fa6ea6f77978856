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

json mapping(const std::string& path, const std::string& target) {
    return {{"source_field_path", path},
            {"target_field", target},
            {"transform_type", nullptr},
            {"default_value", nullptr},
            {"is_required", false}};
}

struct Form {
    std::string price;
    std::string stock;
    std::optional<double> stored_price;
    std::int64_t stored_stock;
    std::string warning;  // the item's whole warning; empty for none
};

class FeedNumberForms : public XmlSourceFixture {
protected:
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
        json mappings = json::array({mapping("/Urunler/Urun/Kod", "external_product_code"),
                                     mapping("/Urunler/Urun/Ad", "name"), mapping("/Urunler/Urun/Kod", "sku"),
                                     mapping("/Urunler/Urun/Fiyat", "sale_price"),
                                     mapping("/Urunler/Urun/Stok", "stock_quantity")});
        if (with_tax) mappings.push_back(mapping("/Urunler/Urun/KDV", "tax_rate"));
        ok("save_field_mappings", {{"request", {{"xml_source_id", id}, {"mappings", mappings}}}});
        return id;
    }

    void feed_of(const std::vector<std::tuple<std::string, std::string, std::string>>& items) {
        feed_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Urunler>";
        int n = 0;
        for (const auto& [price, stock, tax] : items) {
            ++n;
            feed_ += fmt::format("<Urun><Kod>P{0}</Kod><Ad>Ürün {0}</Ad><Fiyat>{1}</Fiyat><Stok>{2}</Stok>",
                                 n, price, stock);
            if (!tax.empty()) feed_ += fmt::format("<KDV>{}</KDV>", tax);
            feed_ += "</Urun>";
        }
        feed_ += "</Urunler>";
    }

    std::optional<double> price_of(const std::string& sku) {
        auto connection = state_->active_pool().acquire();
        auto stmt = connection.prepare("SELECT sale_price FROM product_variants WHERE sku = ?");
        stmt.bind_all(sku);
        if (!stmt.step() || stmt.is_null(0)) return std::nullopt;
        return stmt.column_double(0);
    }
    std::int64_t stock_of(const std::string& sku) {
        auto connection = state_->active_pool().acquire();
        auto stmt = connection.prepare("SELECT stock_quantity FROM product_variants WHERE sku = ?");
        stmt.bind_all(sku);
        return stmt.step() ? stmt.column_int64(0) : -999;
    }

    LoopbackServer feeds_;
    std::string feed_;
};

TEST_F(FeedNumberForms, EveryWrittenFormIsStoredAsMeantAndItsGuessNamed) {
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
    for (const Form& form : forms) items.emplace_back(form.price, form.stock, "");
    feed_of(items);
    const json result = ok("import_xml_source", {{"sourceId", source()}});
    ASSERT_EQ(result["items"].size(), std::size(forms));
    for (std::size_t i = 0; i < std::size(forms); ++i) {
        const Form& form = forms[i];
        SCOPED_TRACE(form.price + " / " + form.stock);
        const std::string sku = fmt::format("P{}", i + 1);
        const auto price = price_of(sku);
        ASSERT_EQ(price.has_value(), form.stored_price.has_value());
        if (price) {
            EXPECT_DOUBLE_EQ(*price, *form.stored_price);
        }
        EXPECT_EQ(stock_of(sku), form.stored_stock);
        const json& warning = result["items"][i]["warning"];
        EXPECT_EQ(warning.is_string() ? warning.get<std::string>() : std::string(), form.warning);
    }
    // The currency named beside a price is the variant's.
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_variants WHERE currency <> 'TRY'"), 0);
}

TEST_F(FeedNumberForms, ASourceWhosePricesExcludeVatStoresThemWithIt) {
    feed_of({{"1041,58", "3", "20"}, {"100", "3", "10"}, {"50", "3", ""}});
    const std::int64_t id = source(true);
    ok("update_xml_source_missing_policy", {{"request",
                                             {{"xml_source_id", id},
                                              {"missing_product_policy", "report_only"},
                                              {"missing_grace_days", 2},
                                              {"missing_drop_threshold_percent", 70},
                                              {"missing_send_stock_zero", false},
                                              {"missing_auto_passive", false},
                                              {"price_stock_update_policy", "report_only"},
                                              {"price_stock_check_enabled", false},
                                              {"price_stock_check_interval_minutes", 240},
                                              {"prices_exclude_vat", true}}}});
    const json result = ok("import_xml_source", {{"sourceId", id}});
    EXPECT_DOUBLE_EQ(*price_of("P1"), 1249.90);
    EXPECT_DOUBLE_EQ(*price_of("P2"), 110.0);
    EXPECT_DOUBLE_EQ(*price_of("P3"), 60.0);  // no rate in the feed: the default 20 %
    // Said once for the run, not on each item.
    ASSERT_EQ(result["first_warnings"].size(), 1u);
    EXPECT_EQ(result["first_warnings"][0],
              "Kaynağın fiyatları KDV hariç: satış fiyatları varyantın KDV oranı eklenerek (kuruşa "
              "yuvarlanarak) kaydedildi.");
    EXPECT_EQ(result["warning_items"], 0);

    // The setting is the source's own: another import of the same figures without it keeps them.
    const json row = ok("update_xml_source_missing_policy", {{"request",
                                                              {{"xml_source_id", id},
                                                               {"missing_product_policy", "report_only"},
                                                               {"missing_grace_days", 2},
                                                               {"missing_drop_threshold_percent", 70},
                                                               {"missing_send_stock_zero", false},
                                                               {"missing_auto_passive", false},
                                                               {"price_stock_update_policy", "report_only"},
                                                               {"price_stock_check_enabled", false},
                                                               {"price_stock_check_interval_minutes", 240},
                                                               {"prices_exclude_vat", false}}}});
    EXPECT_EQ(row["prices_exclude_vat"], 0);
    ok("import_xml_source", {{"sourceId", id}});
    EXPECT_DOUBLE_EQ(*price_of("P1"), 1041.58);
}

}  // namespace
}  // namespace velmora::testing
