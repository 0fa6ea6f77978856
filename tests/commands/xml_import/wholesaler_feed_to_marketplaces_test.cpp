// A wholesaler's feed kept in the fixtures (prices without VAT, rates, currencies and stock
// in the forms suppliers write them) through the simulation and the import, then readiness
// and price/stock to a loopback Trendyol and a loopback generic marketplace API.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fakes/fake_marketplace.hpp"
#include "fakes/generic_fake.hpp"
#include "fakes/loopback_server.hpp"
#include "support/product_session.hpp"

namespace velmora {
namespace {

using nlohmann::json;
using testing::FakeAnswer;
using testing::FakeMarketplace;
using testing::kSeedTime;

// Ids of rows in the marketplaces table: account() selects by them, and the readiness and send
// commands take them as the marketplace id.
constexpr std::int64_t kTrendyol = 1;
constexpr std::int64_t kGeneric = 3;
// The 5 in the path is the supplier_id that account() writes into the settings; the two must stay
// equal for the scripted answer to be reached.
constexpr const char* kTrendyolPath = "/integration/inventory/sellers/5/products/price-and-inventory";
// Path of one product node in the feed. It is both the source's product_node_path and the prefix
// of each mapped field, so the two cannot drift apart.
const std::string kItem = "/urunler/urun";

// Binary mode hands over the bytes unaltered, whatever the platform's line endings. A file that
// cannot be opened gives an empty string.
std::string fixture() {
    std::ifstream in(std::string(VELMORA_FIXTURES_DIR) + "/feeds/wholesaler_rates_currencies_and_stock.xml",
                     std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// With no transform and no default value, a blank or odd value in the feed is left for the import
// itself to judge.
json mapping(const std::string& field, const std::string& target) {
    return {{"source_field_path", kItem + "/" + field},
            {"target_field", target},
            {"transform_type", nullptr},
            {"default_value", nullptr},
            {"is_required", false}};
}

// Each test gets three loopback servers: one serves the feed and two stand in for the
// marketplaces, so what was sent to one is never mixed with the other. The order of use is
// source(), then the import, then account(), then send(), since each step needs rows written by
// the one before.
class WholesalerFeed : public testing::ProductSession {
protected:
    void SetUp() override {
        ProductSession::SetUp();
        // The fixture is read inside the handler, so each fetch gets the file's contents as they
        // are at that moment.
        feeds_.server().Get("/feed.xml", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(fixture(), "application/xml");
        });
        feeds_.start();
        // Routes are set before the server starts, so no request can arrive ahead of its answer.
        trendyol_.on("POST", kTrendyolPath, FakeAnswer(R"({"message":"ok"})"));
        trendyol_.start();
        testing::script_generic_sends(generic_);
        generic_.start();
    }

    //! A VAT-exclusive source of the fixture with every field mapped; its id.
    std::int64_t source() {
        // The supplier comes first because the source row refers to its id.
        const json supplier =
            ok("create_supplier",
               {{"request", {{"name", "Toptancı"}, {"code", nullptr}, {"website", nullptr}}}});
        const json row = ok("create_xml_source", {{"request",
                                                   {{"supplier_id", supplier["id"]},
                                                    {"name", "Toptancı XML"},
                                                    {"source_type", "url"},
                                                    {"source_url", feeds_.url("/feed.xml")},
                                                    {"product_node_path", kItem},
                                                    {"variant_mode", "single"}}}});
        const std::int64_t id = row["id"].get<std::int64_t>();
        // urun_kodu is mapped twice, to the product code and to the sku. That is why a single code
        // such as "R1" works in both product_of() and figures().
        const json mappings = json::array({mapping("urun_kodu", "external_product_code"),
                                           mapping("urun_kodu", "sku"), mapping("urun_adi", "name"),
                                           mapping("marka", "brand"), mapping("kategori", "category_path"),
                                           mapping("fiyat", "sale_price"), mapping("kdv_orani", "tax_rate"),
                                           mapping("stok", "stock_quantity"), mapping("barkod", "barcode")});
        ok("save_field_mappings", {{"request", {{"xml_source_id", id}, {"mappings", mappings}}}});
        // This command also carries prices_exclude_vat, so it has to run before the simulation and
        // the import. With it, the R4 price of 1249.90 at a 20 percent rate becomes 1249.90 * 1.20
        // = 1499.88.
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
        return id;
    }

    //! sale price/currency/rate/unread rate/stock/unknown of the variant, "-" for NULL.
    std::string figures(const std::string& sku) {
        // In SQL, joining text with NULL gives NULL, so the price and both rate columns are
        // replaced by "-" first; otherwise one missing value would blank the whole line. The %g
        // format prints a rate of 10 as "10", without decimals.
        db::Connection c = active_.acquire();
        db::Statement s = c.prepare(R"sql(
            SELECT iif(sale_price IS NULL, '-', printf('%.2f', sale_price)) || '/' || currency || '/' ||
            iif(tax_rate IS NULL, '-', printf('%g', tax_rate)) || '/' || coalesce(tax_rate_unread, '-') || '/' ||
            stock_quantity || '/' || stock_unknown FROM product_variants WHERE sku = ?
        )sql");
        s.bind_all(sku);
        // An absent variant gives a visible text, so a failed comparison shows that the row is
        // missing and not merely different.
        return s.step() ? s.column_text(0) : "<no row>";
    }

    // Looks the product up by its code in the feed and returns 0 when there is none.
    std::int64_t product_of(const std::string& code) {
        db::Connection c = active_.acquire();
        db::Statement s = c.prepare(R"sql(SELECT id FROM products WHERE external_product_code = ?)sql");
        s.bind_all(code);
        return s.step() ? s.column_int64(0) : 0;
    }

    //! A live account of the marketplace on the fake, and every product listed there.
    void account(std::int64_t marketplace_id, const FakeMarketplace& fake) {
        // base_url directs the sends to the given loopback fake instead of a real marketplace.
        const json settings = {{"base_url", fake.base()},
                               {"supplier_id", "5"},
                               {"auth_type", "bearer"},
                               {"price_stock_mode", "live"}};
        active_.execute(R"sql(
            INSERT INTO marketplace_accounts (marketplace_id, name, credentials_encrypted, settings, created_at,
            updated_at) VALUES (?, 'Hesap', '{"token":"t"}', ?, ?, ?)
        )sql",
                        marketplace_id, settings.dump(), kSeedTime, kSeedTime);
        // The join pairs every product present now with the one marketplace, so this must run
        // after the import; a product added later would have no sync row. Parameters bind in
        // textual order: the two times first, then the marketplace id.
        active_.execute(R"sql(
            INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, last_publish_status,
            created_at, updated_at) SELECT p.id, m.id, m.code, 'success', ?, ? FROM products p, marketplaces m
            WHERE m.id = ?
        )sql",
                        kSeedTime, kSeedTime, marketplace_id);
    }

    // Queues one price/stock job and runs it at once, so the answer, with the job's status and
    // message, belongs to this product as long as the queue was empty before.
    json send(const std::string& code, std::int64_t marketplace_id) {
        ok("enqueue_sync_price_stock", {{"productId", product_of(code)}, {"marketplaceId", marketplace_id}});
        return ok("run_next_job");
    }

    testing::LoopbackServer feeds_;
    FakeMarketplace trendyol_;
    FakeMarketplace generic_;
};

TEST_F(WholesalerFeed, RatesCurrenciesAndStockReachEachMarketplaceAsWritten) {
    const std::int64_t id = source();
    // The simulation runs before the import on the same source, so its figures can be compared
    // with the stored ones. The limit of 20 leaves room for all six items.
    const json preview = ok("simulate_xml_source", {{"request", {{"xml_source_id", id}, {"limit", 20}}}});
    const json result = ok("import_xml_source", {{"sourceId", id}});
    // An ASSERT, because everything below looks the six products up by code.
    ASSERT_EQ(result["imported_items"], 6);

    // price/currency/rate/unread rate/stock/unknown, each as the supplier wrote it.
    const std::pair<const char*, const char*> stored[] = {
        {"R1", "110.00/TRY/10/-/5/0"},   // "%10"
        {"R2", "118.00/TRY/18/-/-3/0"},  // "0,18" taken for 18 %, the stock as written
        {"R3", "-/TRY/-/200/2/0"},       // "200" is no rate: no price reckoned from it
        {"R4", "1499.88/USD/20/-/7/0"},  // "KDV %20", in dollars
        {"R5", "999.90/TRY/20/-/0/1"},   // an empty stock: not known
        {"R6", "60.00/TRY/20/-/0/1"},    // "sınırlı": not known
    };
    // The index ties each expected row to the preview product at the same position, so `stored`
    // has to keep the order in which the simulation lists the products.
    for (std::size_t i = 0; i < std::size(stored); ++i) {
        const auto& [sku, expected] = stored[i];
        EXPECT_EQ(figures(sku), expected) << sku;
        // What the seller approved is what was stored.
        const json& shown = preview["products"][i]["variants"][0];
        // Rebuilds the first two parts of the figures() text from the preview, with "-" for a null
        // price and TRY for a null currency. R4 gives "1499.88/USD", and only that many characters
        // of the stored line are compared.
        const std::string written =
            (shown["sale_price"].is_null() ? std::string("-")
                                           : fmt::format("{:.2f}", shown["sale_price"].get<double>())) +
            "/" + (shown["currency"].is_null() ? std::string("TRY") : shown["currency"].get<std::string>());
        EXPECT_EQ(written, figures(sku).substr(0, written.size())) << sku;
    }
    // dump() escapes the quotation marks inside the messages, which is why the fragments below are
    // written with a backslash before each quote.
    const std::string warnings = result["first_warnings"].dump();
    for (const char* named :
         {"KDV oranı \\\"0,18\\\" kesir olarak yazılmış sayıldı; %18 alındı.",
          "KDV oranı okunamadı: \\\"200\\\"; oran kaydedilmedi.",
          "Satış fiyatı \\\"1.249,90 USD\\\" USD olarak yazılmış, kaynağın para birimi TRY",
          "Stok boş geldi; stok değiştirilmedi.", "Stok \\\"sınırlı\\\" okunamadı",
          "Stok negatif geldi (-3)"}) {
        EXPECT_NE(warnings.find(named), std::string::npos) << named << "\n" << warnings;
    }

    // Accounts are added only now because account() makes sync rows from the products already
    // imported.
    account(kTrendyol, trendyol_);
    account(kGeneric, generic_);
    // Readiness names the rate it could not read and the currency Trendyol does not take.
    const auto issues = [&](const std::string& code) {
        // The whole answer is searched as text, so the checks do not depend on where in it an
        // issue is placed.
        return ok("check_product_readiness",
                  {{"request", {{"product_id", product_of(code)}, {"marketplace_id", kTrendyol}}}})
            .dump();
    };
    EXPECT_NE(issues("R3").find("Varyant 1: KDV oranı okunamadı: \\\"200\\\"."), std::string::npos);
    EXPECT_NE(issues("R4").find("Varyant 1: fiyat USD cinsinden; Trendyol yalnızca TRY fiyat alır."),
              std::string::npos);

    // Price/stock: a negative stock goes out as 0 to both; dollars never to Trendyol.
    EXPECT_EQ(send("R1", kTrendyol)["job"]["status"], "success");
    EXPECT_EQ(json::parse(trendyol_.last().body)["items"][0]["quantity"], 5);
    EXPECT_EQ(send("R2", kTrendyol)["job"]["status"], "success");
    // last() is the newest request, so it has to be read before another send to the same fake.
    const json r2 = json::parse(trendyol_.last().body)["items"][0];
    // The stored stock of R2 remains -3, as figures() showed; only the outgoing quantity is raised
    // to 0.
    EXPECT_EQ(r2["quantity"], 0);
    EXPECT_DOUBLE_EQ(r2["salePrice"].get<double>(), 118.0);
    // The count is taken before the R4 job and compared after it: a failed status alone would not
    // show that no request left.
    const std::size_t sent = trendyol_.count();
    const json held = send("R4", kTrendyol);
    EXPECT_EQ(held["job"]["status"], "failed");
    EXPECT_NE(held["message"].get<std::string>().find("fiyatı USD cinsinden"), std::string::npos)
        << held["message"];
    EXPECT_EQ(trendyol_.count(), sent);

    // The same variant goes to the second marketplace, where the body is searched as text for the
    // negative figure instead of being parsed.
    EXPECT_EQ(send("R2", kGeneric)["job"]["status"], "success");
    EXPECT_EQ(generic_.last().body.find("-3"), std::string::npos) << generic_.last().body;
    // The product Trendyol refused goes through here with its currency and its VAT-inclusive price
    // unchanged, so the hold depends on the marketplace and not on the product.
    EXPECT_EQ(send("R4", kGeneric)["job"]["status"], "success");
    EXPECT_NE(generic_.last().body.find("USD"), std::string::npos) << generic_.last().body;
    EXPECT_NE(generic_.last().body.find("1499.88"), std::string::npos) << generic_.last().body;
}

}  // namespace
}  // namespace velmora
