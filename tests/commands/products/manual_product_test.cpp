// Hand-made products: the checks in order, the rows one call writes under the manual
// supplier and source, the variants from the list or from the top-level fields, the
// product images, and that a failure anywhere leaves nothing behind.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <regex>

#include "support/product_session.hpp"

namespace velmora {
namespace {

using nlohmann::json;

// Sends create_manual_product requests and compares the answer with the rows found in the
// database. The refusal tests call refused() and then expect_nothing_written(), which needs a
// database where no product has been created yet, because the first success also adds the manual
// supplier and source. The success tests read the written rows through rows() and compare them as
// JSON, covering trimming, defaults, variants, brand and category links, and images.
// two_variants() supplies the shared variant list for both the rollback test and the
// listed-variant test.
class ManualProductTest : public testing::ProductSession {
protected:
    // Returns the command's bare answer, the new product's id as a JSON integer, which tests paste
    // into SQL through dump().
    json create(const json& fields) { return ok("create_manual_product", {{"request", fields}}); }
    std::string refused(const json& fields) { return error("create_manual_product", {{"request", fields}}); }

    //! The rows of a query as objects keyed by column name.
    json rows(const std::string& sql) {
        // Stays an empty array when nothing matches, so callers that use .at(0) get an exception
        // instead of reading a row that is not there.
        json out = json::array();
        // Declared before the statement, so that the statement is destroyed first and the
        // connection outlives it.
        db::Connection connection = active_.acquire();
        db::Statement stmt = connection.prepare(sql);
        while (stmt.step()) {
            json row = json::object();
            sqlite3_stmt* raw = stmt.raw();
            for (int i = 0; i < sqlite3_column_count(raw); ++i) {
                // Names come from the query's aliases. Two columns with one name would share a key
                // and the later would win, so joins rename clashing columns, as in s.name AS
                // supplier_name.
                const char* name = sqlite3_column_name(raw, i);
                // Asks for the type of the value in this row, not the declared column type, so a
                // NULL in a numeric column becomes null and not 0. SQLite defines the answer only
                // before the value is converted, so this comes ahead of the column reads.
                switch (sqlite3_column_type(raw, i)) {
                    case SQLITE_NULL:
                        row[name] = nullptr;
                        break;
                    case SQLITE_INTEGER:
                        row[name] = stmt.column_int64(i);
                        break;
                    case SQLITE_FLOAT:
                        row[name] = stmt.column_double(i);
                        break;
                    // Text lands here, and a blob would be read as text too.
                    default:
                        row[name] = stmt.column_text(i);
                }
            }
            out.push_back(row);
        }
        return out;
    }

    std::int64_t count(const std::string& table) {
        // SQL cannot bind a table name, so it is joined into the text; pass only fixed names.
        return active_.query_int64("SELECT COUNT(*) FROM " + table);
    }

    //! Nothing of a failed call remains, the built-in supplier and source included.
    void expect_nothing_written() {
        // Suppliers and sources are expected to be empty too, so calling this after a successful
        // create in the same test would fail.
        for (const char* table : {"products", "product_variants", "product_images", "suppliers",
                                  "xml_sources", "local_brands", "local_categories"}) {
            EXPECT_EQ(count(table), 0) << table;
        }
    }

    // The two entries complement each other. The first has a padded SKU and image but no code,
    // currency, tax rate or status, so it shows the defaults; the second has a code but no SKU and
    // sets those fields itself. Its stock of 0 and whole-number price of 130 check that both are
    // taken as given.
    static json two_variants() {
        return json::array({{{"sku", " K-S "},
                             {"option_1_value", "Kırmızı"},
                             {"option_2_value", "S"},
                             {"sale_price", 120.5},
                             {"stock_quantity", 3},
                             {"image_url", " https://cdn/k.jpg "}},
                            {{"external_variant_code", "K-M"},
                             {"option_1_value", "Kırmızı"},
                             {"option_2_value", "M"},
                             {"sale_price", 130},
                             {"stock_quantity", 0},
                             {"currency", "EUR"},
                             {"tax_rate", 10},
                             {"status", "passive"}}});
    }
};

TEST_F(ManualProductTest, ChecksInOrderWriteNothing) {
    // A valid variant with SKU "A"; the duplicate case lists a second one with the same SKU.
    json item = {{"sku", "A"}, {"sale_price", 1}, {"stock_quantity", 1}};
    struct Case {
        json fields;
        std::string expected;
    };
    // Several cases break two neighbouring rules at once, so the message proves the order of the
    // checks. A sale price of -0.01 with a purchase price of -1 must report the sale price, and a
    // repeated SKU is reported ahead of the currency "usd". The variant with only a blank barcode
    // shows that blanks do not identify a variant and that positions in messages start at 1.
    const std::vector<Case> cases = {
        {{{"name", " \t "}, {"sale_price", -1}}, "Ürün adı bos olamaz."},
        {{{"name", "E"}, {"sale_price", -0.01}, {"purchase_price", -1}}, "Satış fiyatı negatif olamaz."},
        {{{"name", "E"}, {"purchase_price", -1}, {"tax_rate", -1}}, "Alış fiyatı negatif olamaz."},
        {{{"name", "E"}, {"tax_rate", -1}, {"stock_quantity", -1}}, "KDV oranı negatif olamaz."},
        {{{"name", "E"}, {"stock_quantity", -1}, {"variants", {item}}}, "Stok negatif olamaz."},
        {{{"name", "E"}, {"weight", -1}, {"desi", -1}}, "Ağırlık negatif olamaz."},
        {{{"name", "E"}, {"desi", -1}, {"currency", "x"}}, "Desi negatif olamaz."},
        {{{"name", "E"},
          {"currency", "usd"},
          {"variants", {item, {{"sku", "A"}, {"sale_price", 1}, {"stock_quantity", 1}}}}},
         "SKU varyant listesinde tekrar ediyor."},
        {{{"name", "E"}, {"variants", {{{"sale_price", 1}, {"stock_quantity", 1}, {"barcode", " "}}}}},
         "1. varyant için en az SKU, barkod, varyant kodu veya seçenek değeri girilmeli."},
        // the product's own currency is checked even when every listed one is valid
        {{{"name", "E"}, {"currency", "usd"}, {"variants", {item}}}, "Para birimi TRY, USD veya EUR olmalı."},
    };
    // The request is printed on a mismatch, since the loop gives no other hint of which case
    // failed.
    for (const auto& c : cases) EXPECT_EQ(refused(c.fields), c.expected) << c.fields.dump();
    // A missing name differs from a blank one: the request itself is rejected, with the path of
    // the field in the message.
    EXPECT_EQ(error("create_manual_product", {{"request", {{"brand", "x"}}}}),
              "`create_manual_product` komutunun bilgileri geçersiz: `request.name` alanı eksik.");
    // One check at the end covers all the calls above, as a row left by any of them would still be
    // there.
    expect_nothing_written();
}

TEST_F(ManualProductTest, ChecksInsideTheTransactionRollBackTheNewBrandAndOrigin) {
    // Both periods are negative and the warranty is the one reported, so it is checked first. The
    // brand and category do not exist yet, so a write that was not undone would show up as a row.
    EXPECT_EQ(refused({{"name", "E"},
                       {"brand", "Yeni Marka"},
                       {"category_path", "Giyim"},
                       {"warranty_period_months", -1},
                       {"shipping_time_days", -1}}),
              "Garanti süresi negatif olamaz.");
    // The warranty is left out here so that the check of the shipping time is reached.
    EXPECT_EQ(refused({{"name", "E"}, {"brand", "Yeni Marka"}, {"shipping_time_days", -1}}),
              "Kargo süresi negatif olamaz.");
    expect_nothing_written();
}

TEST_F(ManualProductTest, AFailingWriteAfterTheProductLeavesNothing) {
    // The second variant's image is refused after the product, the first variant and the
    // new brand and category are written.
    active_.execute(
        R"sql(
            CREATE TRIGGER refuse_m BEFORE INSERT ON product_images
            WHEN new.image_url = 'https://cdn/m.jpg' BEGIN SELECT RAISE(ABORT, 'görsel reddedildi'); END
        )sql");
    // A changed copy: the first variant keeps its accepted image, and only the second one's
    // address matches the trigger. RAISE(ABORT) undoes just the failing statement and leaves the
    // transaction open, so the earlier rows disappear only if the command rolls back.
    json variants = two_variants();
    variants[1]["image_url"] = "https://cdn/m.jpg";
    // The product's own image p.jpg is one the trigger lets through, so it cannot be the cause of
    // the error. Code 19 is SQLite's constraint error, followed by the trigger's text.
    EXPECT_EQ(refused({{"name", "Elbise"},
                       {"brand", "Nova"},
                       {"category_path", "Giyim > Elbise"},
                       {"variants", variants},
                       {"image_urls", {"https://cdn/p.jpg"}}}),
              "error returned from database: (code: 19) görsel reddedildi");
    expect_nothing_written();

    // A product image that fails is as fatal as a variant's.
    EXPECT_EQ(refused({{"name", "Elbise"}, {"sale_price", 10}, {"image_urls", {"https://cdn/m.jpg"}}}),
              "error returned from database: (code: 19) görsel reddedildi");
    expect_nothing_written();
}

TEST_F(ManualProductTest, ANameAloneMakesAProductUnderTheManualOrigin) {
    // A null sale price counts as not given, so no variant is made, and blank image addresses are
    // dropped rather than stored.
    const json id = create({{"name", " Yaz Elbisesi "}, {"sale_price", nullptr}, {"image_urls", {" ", ""}}});
    ASSERT_TRUE(id.is_number_integer());
    // The inner joins return a row only if the product is linked to an existing supplier and
    // source, so .at(0) throws when either link is missing.
    json product = rows(
                       R"sql(
                           SELECT p.*, s.name AS supplier_name, s.code AS supplier_code, x.name AS
                           source_name, x.source_type, x.variant_mode, x.supplier_id AS source_supplier
                           FROM products p JOIN suppliers s ON s.id = p.supplier_id JOIN xml_sources x
                           ON x.id = p.xml_source_id
                       )sql")
                       .at(0);
    EXPECT_EQ(product["id"], id);
    EXPECT_EQ(product["name"], "Yaz Elbisesi");
    EXPECT_EQ(product["supplier_name"], "Manuel Ürün");
    EXPECT_EQ(product["supplier_code"], "manual");
    EXPECT_EQ(product["source_name"], "Manuel Giriş");
    EXPECT_EQ(product["source_type"], "manual");
    EXPECT_EQ(product["variant_mode"], "single");
    // The source must belong to the same supplier as the product, not merely exist.
    EXPECT_EQ(product["source_supplier"], product["supplier_id"]);
    EXPECT_EQ(product["status"], "active");
    EXPECT_TRUE(product["brand"].is_null());
    EXPECT_TRUE(product["local_brand_id"].is_null());
    EXPECT_TRUE(product["local_category_id"].is_null());
    EXPECT_EQ(product["created_at"], product["last_seen_at"]);
    // regex_match has to cover the whole string, so the generated code is "MAN-" and exactly 13
    // digits with nothing after them.
    EXPECT_TRUE(std::regex_match(product["group_code"].get<std::string>(), std::regex("MAN-[0-9]{13}")))
        << product["group_code"];
    EXPECT_EQ(count("product_variants"), 0);
    EXPECT_EQ(count("product_images"), 0);

    // The second product reuses the supplier and the source, even a deactivated supplier.
    active_.execute(R"sql(UPDATE suppliers SET is_active = 0)sql");
    // A given group code is trimmed and used in place of a generated one.
    const json second = create({{"name", "Gömlek"}, {"group_code", " G-1 "}});
    EXPECT_EQ(count("suppliers"), 1);
    EXPECT_EQ(count("xml_sources"), 1);
    EXPECT_EQ(rows("SELECT group_code FROM products WHERE id = " + second.dump()),
              json::array({{{"group_code", "G-1"}}}));
}

TEST_F(ManualProductTest, ASalePriceMakesOneVariantFromTheProductFields) {
    // A price of 0 is still a price and makes a variant, unlike the null in the previous test. The
    // empty variants array counts as no list, so the top-level fields are used.
    const json id = create({{"name", "Kupa"},
                            {"external_product_code", "  "},
                            {"sku", " KP-1 "},
                            {"barcode", "869"},
                            {"option_1_name", " Renk "},
                            {"option_1_value", " Beyaz "},
                            {"sale_price", 0},
                            {"purchase_price", 40},
                            {"weight", 0.4},
                            {"currency", " USD "},
                            {"image_url", " https://cdn/kupa.jpg "},
                            {"variants", json::array()}});
    json variant = rows(R"sql(SELECT * FROM product_variants)sql").at(0);
    EXPECT_EQ(variant["product_id"], id);
    EXPECT_EQ(variant["external_variant_code"], "KP-1");  // the SKU stands in for the missing code
    EXPECT_EQ(variant["sku"], "KP-1");
    EXPECT_EQ(variant["option_1_name"], "Renk");
    EXPECT_EQ(variant["option_1_value"], "Beyaz");
    EXPECT_EQ(variant["sale_price"], 0.0);
    // With no other pricing applied, the calculated price starts out equal to the sale price.
    EXPECT_EQ(variant["calculated_price"], 0.0);
    EXPECT_EQ(variant["currency"], "USD");
    // The request gives no tax rate, stock or status, so these are the defaults: 20, 0 and active.
    EXPECT_EQ(variant["tax_rate"], 20.0);
    EXPECT_EQ(variant["stock_quantity"], 0);
    EXPECT_EQ(variant["status"], "active");
    // Optional measures that were not sent stay NULL instead of becoming 0.
    EXPECT_TRUE(variant["desi"].is_null());
    // The address is the variant's image and the product's first one.
    EXPECT_EQ(rows(R"sql(
        SELECT variant_id IS NULL AS product_level, image_url, sort_order, status FROM product_images
        ORDER BY id
    )sql"),
              json::array({{{"product_level", 0},
                            {"image_url", "https://cdn/kupa.jpg"},
                            {"sort_order", 0},
                            {"status", "remote"}},
                           {{"product_level", 1},
                            {"image_url", "https://cdn/kupa.jpg"},
                            {"sort_order", 0},
                            {"status", "remote"}}}));

    // With both codes present, the variant code comes from external_product_code ("TB") and not
    // from the SKU ("TB-S"). The given tax rate of 1 and stock of 7 replace the defaults, while
    // the omitted currency becomes TRY.
    create({{"name", "Tabak"},
            {"external_product_code", " TB "},
            {"sku", "TB-S"},
            {"sale_price", 5},
            {"stock_quantity", 7},
            {"tax_rate", 1}});
    EXPECT_EQ(rows(R"sql(
        SELECT external_variant_code, sku, tax_rate, stock_quantity, currency FROM product_variants
        WHERE sku = 'TB-S'
    )sql"),
              json::array({{{"external_variant_code", "TB"},
                            {"sku", "TB-S"},
                            {"tax_rate", 1.0},
                            {"stock_quantity", 7},
                            {"currency", "TRY"}}}));
}

TEST_F(ManualProductTest, ListedVariantsReplaceTheTopLevelOne) {
    // Seeded as inactive and with its normalized name, so that "  NOVA " has to find it through
    // trimming and lower case. It is the first row of the table, hence the id 1 expected below.
    active_.execute(
        R"sql(
            INSERT INTO local_brands (name, normalized_name, is_active, created_at, updated_at)
            VALUES ('Nova', 'nova', 0, 'x', 'x')
        )sql");
    // The top-level price 99, SKU "TOP" and currency USD are decoys that must not reach a variant.
    // The option names are taken from here, though, while the option values come from each listed
    // entry.
    const json id = create({{"name", "Elbise"},
                            {"brand", "  NOVA "},
                            {"category_path", " Giyim > Kadın > Elbise "},
                            {"option_1_name", "Renk"},
                            {"option_2_name", " Beden "},
                            {"option_3_name", " "},
                            {"sale_price", 99},
                            {"sku", "TOP"},
                            {"currency", "USD"},
                            {"variants", two_variants()},
                            {"warranty_period_months", 0},
                            {"shipping_time_days", 3},
                            {"gtin", " 123 "}});
    // The first variant shows two rules: its currency is TRY even though the product says USD, and
    // its code stays null because a listed SKU does not stand in for a missing code. The blank
    // third option name is stored as null.
    EXPECT_EQ(rows(R"sql(
        SELECT sku, external_variant_code, option_1_name, option_1_value, option_2_name, option_2_value,
        option_3_name, sale_price, calculated_price, currency, tax_rate, stock_quantity, status
        FROM product_variants ORDER BY id
    )sql"),
              json::array({{{"sku", "K-S"},
                            {"external_variant_code", nullptr},
                            {"option_1_name", "Renk"},
                            {"option_1_value", "Kırmızı"},
                            {"option_2_name", "Beden"},
                            {"option_2_value", "S"},
                            {"option_3_name", nullptr},
                            {"sale_price", 120.5},
                            {"calculated_price", 120.5},
                            {"currency", "TRY"},
                            {"tax_rate", 20.0},
                            {"stock_quantity", 3},
                            {"status", "active"}},
                           {{"sku", nullptr},
                            {"external_variant_code", "K-M"},
                            {"option_1_name", "Renk"},
                            {"option_1_value", "Kırmızı"},
                            {"option_2_name", "Beden"},
                            {"option_2_value", "M"},
                            {"option_3_name", nullptr},
                            {"sale_price", 130.0},
                            {"calculated_price", 130.0},
                            {"currency", "EUR"},
                            {"tax_rate", 10.0},
                            {"stock_quantity", 0},
                            {"status", "passive"}}}));
    // The inner join leaves out images without a variant, so only the first variant's trimmed
    // address is expected.
    EXPECT_EQ(rows(R"sql(
        SELECT v.sku, i.image_url, i.sort_order FROM product_images i JOIN product_variants v
        ON v.id = i.variant_id
    )sql"),
              json::array({{{"sku", "K-S"}, {"image_url", "https://cdn/k.jpg"}, {"sort_order", 0}}}));

    // The inactive brand is linked as it is; the three-level path is one top-level entry.
    json product =
        rows(
            "SELECT brand, local_brand_id, category_path, local_category_id, warranty_period_months, "
            "shipping_time_days, gtin FROM products WHERE id = " +
            id.dump())
            .at(0);
    // The product keeps the brand as typed, only trimmed, while the linked entry keeps its own
    // spelling "Nova".
    EXPECT_EQ(product["brand"], "NOVA");
    EXPECT_EQ(product["local_brand_id"], 1);
    EXPECT_EQ(product["category_path"], "Giyim > Kadın > Elbise");
    // Zero is accepted and stored as 0; only negative periods are refused.
    EXPECT_EQ(product["warranty_period_months"], 0);
    EXPECT_EQ(product["shipping_time_days"], 3);
    EXPECT_EQ(product["gtin"], "123");
    EXPECT_EQ(rows(R"sql(SELECT name, normalized_name, is_active FROM local_brands)sql"),
              json::array({{{"name", "Nova"}, {"normalized_name", "nova"}, {"is_active", 0}}}));
    // The path is not split at ">": name and full_path hold the same text and there is no parent.
    // The normalized form is lower case but keeps the Turkish ı.
    EXPECT_EQ(rows(R"sql(SELECT id, parent_id, name, full_path, normalized_path FROM local_categories)sql"),
              json::array({{{"id", product["local_category_id"]},
                            {"parent_id", nullptr},
                            {"name", "Giyim > Kadın > Elbise"},
                            {"full_path", "Giyim > Kadın > Elbise"},
                            {"normalized_path", "giyim > kadın > elbise"}}}));

    // A path differing only in case and spaces finds the same entry.
    create({{"name", "Etek"}, {"category_path", "GIYIM > KADIN > ELBISE"}, {"brand", "Nova"}});
    // Matches the first entry once trimmed and lowered. The upper-case path before it becomes
    // "giyim > kadin > elbise", with i where the stored path has ı, so it adds an entry and the
    // total is 2.
    create({{"name", "Bluz"}, {"category_path", "  giyim > kadın > elbise"}});
    EXPECT_EQ(count("local_categories"), 2);  // dotless I folds to i, not to ı
    // "Nova" and "  NOVA " normalize alike, so neither product added a brand.
    EXPECT_EQ(count("local_brands"), 1);
}

TEST_F(ManualProductTest, ProductImagesKeepTheirListOrder) {
    struct Case {
        json image_url;
        json image_urls;
        std::vector<std::string> expected;
    };
    // B and b differ only in the case of one letter, to show that addresses are compared exactly.
    const std::string a = "https://cdn/a", b = "https://cdn/b", c = "https://cdn/c", B = "https://cdn/B";
    // The single address goes first unless the list already has it: c with [a, b] gives [c, a, b],
    // but b with [a, b] leaves the order alone. Spaces are trimmed before comparing, so " b "
    // counts as b. Repeats inside the list are kept, as [a, a] shows, and a null list is the same
    // as none.
    const std::vector<Case> cases = {
        {c, {a, " " + b + " ", "  "}, {c, a, b}},
        {" " + b + " ", {a, b}, {a, b}},
        {nullptr, {a, a}, {a, a}},
        {B, {b}, {B, b}},
        {c, nullptr, {c}},
    };
    // No sale price is sent, so no variant takes the single address and it can only become a
    // product image.
    for (const Case& item : cases) {
        const json id =
            create({{"name", "Ürün"}, {"image_url", item.image_url}, {"image_urls", item.image_urls}});
        std::vector<std::string> urls;
        for (const auto& row :
             rows("SELECT image_url, sort_order FROM product_images WHERE variant_id IS NULL "
                  "AND product_id = " +
                  id.dump() + " ORDER BY sort_order")) {
            // The size before the push is the position of this row. In the first case c, a and b
            // get 0, 1 and 2, so the dropped blank leaves no gap in the numbering.
            EXPECT_EQ(row["sort_order"], static_cast<std::int64_t>(urls.size()));
            urls.push_back(row["image_url"]);
        }
        EXPECT_EQ(urls, item.expected) << item.image_urls.dump();
    }
}

}  // namespace
}  // namespace velmora
