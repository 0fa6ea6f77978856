// Variant creation and update: their checks in order, per-product identities, the
// variant image row and the rollback of a failed write.

#include <gtest/gtest.h>

#include "support/json_keys.hpp"
#include "support/product_session.hpp"

namespace velmora {
namespace {

using nlohmann::json;

// Drives the commands that create, update and list variants, and those that save a product and its
// primary image. Each test starts with variant A1, code K1 and barcode B1 under one product and
// X-1 under another, so clashes within a product can be told from equal values across products.
// The create helper builds the request for creation and, once an id is added, for updates too.
// Results are checked in the returned row and, where that does not show enough, by SQL on the
// tables.
class ProductVariantsTest : public testing::ProductSession {
protected:
    void SetUp() override {
        ProductSession::SetUp();
        auto s = seed();
        const auto source = s.source();
        product = s.product(source, "Elbise");
        other = s.product(source, "Gömlek");
        // The names are set on the product only, so a variant that shows them later must have
        // taken them from there.
        active_.execute(
            R"sql(UPDATE products SET option_1_name = 'Renk', option_2_name = 'Beden' WHERE id = ?)sql",
            product);
        // Seeded as passive so that an update which leaves the status out visibly turns it active.
        passive = s.variant(product, "A1", 10.0, 1, "passive");
        active_.execute(
            R"sql(UPDATE product_variants SET external_variant_code = 'K1', barcode = 'B1' WHERE id = ?)sql",
            passive);
        s.variant(other, "X-1");
    }

    // Fills in only what the caller left out, so a case names just the fields it is about. The
    // default price and stock pass their checks and keep an unrelated case from stopping there.
    // fields is taken by value, so the caller's copy, printed on failure, stays as written.
    json create(json fields) {
        fields["product_id"] = fields.value("product_id", product);
        if (!fields.contains("sale_price")) fields["sale_price"] = 100;
        if (!fields.contains("stock_quantity")) fields["stock_quantity"] = 3;
        return json{{"request", fields}};
    }

    std::int64_t product = 0, other = 0, passive = 0;
};

// Several cases break two rules at once, and the expected message shows which check comes first:
// product before price, price before stock, status before currency, variant code before SKU, SKU
// before barcode.
TEST_F(ProductVariantsTest, CreationChecksInOrder) {
    struct Case {
        json fields;
        std::string expected;
    };
    // Cases that send just a negative number have no SKU or barcode either, so the number checks
    // must precede the one that asks for an identity. Spaces and tabs count as empty there, and "
    // B1 " clashes because it is trimmed before the comparison.
    const std::vector<Case> cases = {
        {{{"product_id", 0}, {"sale_price", -1}}, "Geçerli bir ürün seçilmeli."},
        {{{"sale_price", -0.01}, {"stock_quantity", -1}}, "Satış fiyatı negatif olamaz."},
        {{{"purchase_price", -1}}, "Alış fiyatı negatif olamaz."},
        {{{"tax_rate", -1}}, "KDV oranı negatif olamaz."},
        {{{"stock_quantity", -1}}, "Stok negatif olamaz."},
        {{{"weight", -1}, {"sku", "n"}}, "Ağırlık negatif olamaz."},
        {{{"desi", -1}}, "Desi negatif olamaz."},
        {{{"status", "Active"}, {"currency", "try"}}, "Varyant durumu active veya passive olmalı."},
        {{{"currency", "try"}}, "Para birimi TRY, USD veya EUR olmalı."},
        {{{"sku", " \t"}, {"barcode", ""}},
         "Varyant için en az SKU, barkod, varyant kodu veya seçenek değeri girilmeli."},
        {{{"product_id", 999}, {"sku", "N"}}, "Ürün bulunamadı."},
        {{{"external_variant_code", "K1"}, {"sku", "A1"}},
         "Varyant kodu bu ürün altında zaten kullanılıyor."},
        {{{"sku", "A1"}, {"barcode", "B1"}}, "SKU bu ürün altında zaten kullanılıyor."},
        {{{"barcode", " B1 "}}, "Barkod bu ürün altında zaten kullanılıyor."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(error("create_product_variant", create(c.fields)), c.expected) << c.fields.dump();
    // A1 and X-1 are the two, so no refused request left a row.
    EXPECT_EQ(active_.query_int64(R"sql(SELECT COUNT(*) FROM product_variants)sql"), 2);
}

TEST_F(ProductVariantsTest, CreationStoresTrimmedValuesWithTheProductsOptionNames) {
    json row = ok("create_product_variant", create({{"sku", " X-1 "},
                                                    {"option_2_value", " M "},
                                                    {"status", " passive "},
                                                    {"tax_rate", 0},
                                                    {"image_url", " https://cdn/v.jpg "}}));
    EXPECT_EQ(row["sku"], "X-1");  // the same SKU under another product is allowed
    // The name comes from the product even though no value was sent for this option.
    EXPECT_EQ(row["option_1_name"], "Renk");
    EXPECT_TRUE(row["option_1_value"].is_null());
    EXPECT_EQ(row["option_2_name"], "Beden");
    EXPECT_EQ(row["option_2_value"], "M");
    EXPECT_EQ(row["status"], "passive");
    EXPECT_EQ(row["currency"], "TRY");
    // An explicit 0 is kept; the default of 20 applies when the rate is left out, as the last
    // creation in this test shows.
    EXPECT_EQ(row["tax_rate"], 0.0);
    EXPECT_EQ(row["image_url"], "https://cdn/v.jpg");
    EXPECT_EQ(row["last_seen_at"], row["updated_at"]);
    EXPECT_EQ(testing::key_names(row),
              "barcode currency desi external_variant_code feed_barcode feed_sku hand_edited_fields id "
              "image_url last_seen_at listing_barcodes option_1_name option_1_value option_2_name "
              "option_2_value option_3_name option_3_value product_id purchase_price sale_price sku status "
              "stock_quantity stock_unknown tax_rate updated_at weight");
    const std::int64_t id = row["id"];
    // SQLite yields 1 for a true comparison, so this asks whether calculated_price starts out
    // equal to the sale price.
    EXPECT_EQ(active_.query_int64(
                  R"sql(SELECT calculated_price = sale_price FROM product_variants WHERE id = ?)sql", id),
              1);
    // The URL is stored as an image row tied to the variant, at the front of the sort order.
    EXPECT_EQ(active_.query_int64(
                  R"sql(
                      SELECT COUNT(*) FROM product_images WHERE variant_id = ? AND sort_order = 0
                      AND status = 'remote'
                  )sql",
                  id),
              1);

    json plain = ok("create_product_variant", create({{"sku", "a1"}, {"image_url", "  "}}));  // case differs
    EXPECT_EQ(plain["tax_rate"], 20.0);
    EXPECT_TRUE(plain["image_url"].is_null());
}

TEST_F(ProductVariantsTest, AFailedImageWriteLeavesNoVariant) {
    // Only the image insert is refused. The variant write itself could succeed, so the counts
    // below show whether both stand or fall together.
    active_.execute(
        "CREATE TRIGGER refuse_images BEFORE INSERT ON product_images BEGIN SELECT RAISE(ABORT, 'görsel "
        "reddedildi'); END");
    EXPECT_EQ(error("create_product_variant", create({{"sku", "N1"}, {"image_url", "https://cdn/n.jpg"}})),
              "error returned from database: (code: 19) görsel reddedildi");
    EXPECT_EQ(active_.query_int64(R"sql(SELECT COUNT(*) FROM product_variants WHERE sku = 'N1')sql"), 0);

    // A1 has no image yet, so this update has to insert one and runs into the same trigger.
    json update = create({{"id", passive}, {"sku", "A9"}, {"image_url", "https://cdn/a.jpg"}});
    EXPECT_EQ(error("update_product_variant", update),
              "error returned from database: (code: 19) görsel reddedildi");
    // Finding A1 rather than A9 shows that the SKU change did not stick.
    EXPECT_EQ(active_.query_int64(R"sql(SELECT COUNT(*) FROM product_variants WHERE sku = 'A1')sql"), 1);
}

TEST_F(ProductVariantsTest, UpdateReplacesEveryValue) {
    const auto sibling = seed().variant(product, "S2");
    // Adds the id to a creation request; passive is the target unless a case names another
    // variant.
    auto update = [&](json fields) {
        fields["id"] = fields.value("id", passive);
        return create(fields);
    };
    EXPECT_EQ(error("update_product_variant", update({{"id", 0}})), "Geçerli bir varyant seçilmeli.");
    // A bad product id gives the message for a bad variant here, unlike creation, which has one of
    // its own.
    EXPECT_EQ(error("update_product_variant", update({{"product_id", -5}})),
              "Geçerli bir varyant seçilmeli.");
    // The variant exists, but under another product; the pair of ids has to match, so an update
    // cannot move a variant between products.
    EXPECT_EQ(error("update_product_variant", update({{"product_id", other}, {"sku", "Z"}})),
              "Varyant bulunamadı.");
    // K1 is this variant's own code and does not count as a clash, so the check goes on to the SKU
    // held by the sibling.
    EXPECT_EQ(error("update_product_variant", update({{"sku", "S2"}, {"external_variant_code", "K1"}})),
              "SKU bu ürün altında zaten kullanılıyor.");
    // Seen from the sibling, both K1 and B1 belong to A1; the code is reported first, as in
    // creation.
    EXPECT_EQ(
        error("update_product_variant",
              update({{"id", sibling}, {"sku", "Q"}, {"external_variant_code", "K1"}, {"barcode", "B1"}})),
        "Varyant kodu bu ürün altında zaten kullanılıyor.");

    // Renamed after A1 was seeded, so the returned name shows that the update reads the product's
    // current option name.
    active_.execute(R"sql(UPDATE products SET option_2_name = 'Numara' WHERE id = ?)sql", product);
    seed().image(product, "https://cdn/first.jpg", 0, passive);
    // Sort order 5 keeps this image behind the first until the blank URL at the end of the test
    // removes the one in front.
    seed().image(product, "https://cdn/second.jpg", 5, passive);
    json row =
        ok("update_product_variant",
           update({{"sku", " A1 "}, {"option_1_value", "Mavi"}, {"image_url", "https://cdn/new.jpg"}}));
    EXPECT_EQ(row["sku"], "A1");  // its own SKU
    // The request left out the code and the barcode, so K1 and B1 are cleared: for these fields an
    // omission means empty, not unchanged.
    EXPECT_TRUE(row["external_variant_code"].is_null());
    EXPECT_TRUE(row["barcode"].is_null());
    EXPECT_EQ(row["option_2_name"], "Numara");
    EXPECT_EQ(row["tax_rate"], 20.0);
    EXPECT_TRUE(row["weight"].is_null());
    EXPECT_EQ(row["status"], "active");
    EXPECT_EQ(row["image_url"], "https://cdn/new.jpg");
    EXPECT_EQ(active_.query_int64(
                  R"sql(SELECT COUNT(*) FROM product_images WHERE image_url = 'https://cdn/second.jpg')sql"),
              1);

    row = ok("update_product_variant", update({{"sku", "A1"}, {"image_url", " "}}));
    EXPECT_EQ(row["image_url"], "https://cdn/second.jpg");  // the first row went, the next one shows
}

TEST_F(ProductVariantsTest, ListsVariantsWithTheirOwnFirstImage) {
    const auto second = seed().variant(product, "S2");
    seed().image(product, "https://cdn/product.jpg", -1);
    seed().image(product, "https://cdn/b.jpg", 1, second);
    // Same sort order as b.jpg but inserted later; the earlier row wins the tie.
    seed().image(product, "https://cdn/a.jpg", 1, second);
    json rows = ok("list_product_variants", {{"productId", product}});
    ASSERT_EQ(ids(rows), (std::vector<std::int64_t>{passive, second}));
    // The product's image has the lowest sort order, yet a variant without an image of its own
    // does not borrow it.
    EXPECT_TRUE(rows[0]["image_url"].is_null());
    EXPECT_EQ(rows[1]["image_url"], "https://cdn/b.jpg");
    EXPECT_EQ(ok("get_primary_product_image", {{"productId", product}}), "https://cdn/product.jpg");
    EXPECT_TRUE(ok("get_primary_product_image", {{"productId", other}}).is_null());
    EXPECT_EQ(ok("list_product_variants", {{"productId", 999}}), json::array());
}

TEST_F(ProductVariantsTest, PrimaryImageRules) {
    auto save = [&](std::int64_t id, json url) {
        return ok("save_primary_product_image", {{"request", {{"product_id", id}, {"image_url", url}}}});
    };
    // The URL is blank as well, which elsewhere in this test means removal; the product id is
    // checked first.
    EXPECT_EQ(error("save_primary_product_image", {{"request", {{"product_id", 0}, {"image_url", " "}}}}),
              "Geçerli bir ürün seçilmeli.");
    // Stays in place to the end: saving, replacing and removing the product's image must pass over
    // rows that belong to a variant.
    seed().image(product, "https://cdn/variant.jpg", 0, passive);
    EXPECT_TRUE(save(product, " https://cdn/p.jpg ").is_null());
    EXPECT_EQ(ok("get_primary_product_image", {{"productId", product}}), "https://cdn/p.jpg");

    const auto seven = seed().image(other, "seven", 2);
    // The lower sort order makes this the primary image although seven was inserted first.
    const auto nine = seed().image(other, "nine", 1);
    active_.execute(R"sql(UPDATE product_images SET status = 'local' WHERE id = ?)sql", nine);
    save(other, "https://cdn/replaced.jpg");
    // The replacement reuses the row: same id, same sort order 1, with the status turned from
    // local to remote.
    EXPECT_EQ(active_.query_int64(R"sql(
        SELECT COUNT(*) FROM product_images WHERE id = ? AND image_url = 'https://cdn/replaced.jpg'
        AND status = 'remote' AND sort_order = 1
    )sql",
                                  nine),
              1);
    // Null removes only the primary row, which is nine, and seven moves up.
    save(other, nullptr);
    EXPECT_EQ(ok("get_primary_product_image", {{"productId", other}}), "seven");
    EXPECT_EQ(active_.query_int64(R"sql(SELECT COUNT(*) FROM product_images WHERE id = ?)sql", seven), 1);
    // The empty text removes seven; the blank one then finds no image left and still succeeds.
    save(other, "");
    save(other, "   ");
    EXPECT_TRUE(ok("get_primary_product_image", {{"productId", other}}).is_null());
    EXPECT_EQ(
        active_.query_int64(R"sql(SELECT COUNT(*) FROM product_images WHERE variant_id = ?)sql", passive), 1);
    // 999 passes the id check, so it is the foreign key that refuses the row, and the database's
    // text reaches the caller.
    EXPECT_EQ(error("save_primary_product_image",
                    {{"request", {{"product_id", 999}, {"image_url", "https://cdn/x.jpg"}}}}),
              "error returned from database: (code: 19) FOREIGN KEY constraint failed");
}

TEST_F(ProductVariantsTest, ProductUpdateRewritesEveryFieldAndLinksTheLocalCatalogue) {
    // The coming request leaves both of these out, so the save has something to clear or reset.
    active_.execute(R"sql(UPDATE products SET group_code = 'MAN-1', status = 'passive' WHERE id = ?)sql",
                    product);
    active_.execute(R"sql(UPDATE product_variants SET option_1_name = 'Renk' WHERE id = ?)sql", passive);
    const json base = {{"id", product},
                       {"name", " Yaz Elbisesi "},
                       {"brand", " NOVA "},
                       {"category_path", "Giyim > Elbise"}};
    EXPECT_TRUE(ok("update_product", {{"request", base}}).is_null());
    // group_code and option_1_name were set but not sent, so they are emptied, and status falls
    // back to active. The brand " NOVA " reaches its local brand through the normalized form nova.
    EXPECT_EQ(active_.query_int64(
                  R"sql(
                      SELECT COUNT(*) FROM products WHERE id = ? AND name = 'Yaz Elbisesi'
                      AND group_code IS NULL AND status = 'active' AND option_1_name IS NULL
                      AND local_brand_id = (SELECT id FROM local_brands WHERE normalized_name = 'nova')
                      AND local_category_id IS NOT NULL
                  )sql",
                  product),
              1);
    // An option name left empty on the product is not "no option": the variant keeps its name.
    EXPECT_EQ(active_.query_int64(R"sql(SELECT option_1_name = 'Renk' FROM product_variants WHERE id = ?)sql",
                                  passive),
              1);
    json again = base;
    again["brand"] = "nova";
    // Another spelling of the same normalized name: it must find the existing local brand rather
    // than add one.
    ok("update_product", {{"request", again}});
    EXPECT_EQ(active_.query_int64(R"sql(SELECT COUNT(*) FROM local_brands)sql"), 1);

    // The new brand name makes a stray write visible: if the refused save had stored it,
    // local_brands would hold a second row.
    json bad = base;
    bad["brand"] = "Yeni Marka";
    bad["warranty_period_months"] = -1;
    EXPECT_EQ(error("update_product", {{"request", bad}}), "Garanti süresi negatif olamaz.");
    EXPECT_EQ(active_.query_int64(R"sql(SELECT COUNT(*) FROM local_brands)sql"), 1);
    // Erased so that the warranty check no longer fires ahead of the shipping one.
    bad.erase("warranty_period_months");
    bad["shipping_time_days"] = -1;
    EXPECT_EQ(error("update_product", {{"request", bad}}), "Kargo süresi negatif olamaz.");
    ok("update_product", {{"request", {{"id", product}, {"name", "Elbise"}, {"brand", "  "}}}});
    EXPECT_EQ(active_.query_int64(
                  R"sql(
                      SELECT COUNT(*) FROM products WHERE id = ? AND brand IS NULL AND local_brand_id IS NULL
                  )sql",
                  product),
              1);
}

TEST_F(ProductVariantsTest, ARenamedOptionIsRenamedOnEveryVariantOfTheProduct) {
    const std::int64_t second = seed().variant(product, "A2");
    // There is no WHERE, so the other product's variant gets the same name and serves as the
    // control that a rename stays within one product.
    active_.execute(R"sql(UPDATE product_variants SET option_1_name = 'Renk', option_1_value = 'Siyah')sql");
    // Measured against the stored product, option 1 goes from Renk to Renk Adı, while option 2 is
    // sent as it was and so starts no rename.
    ok("update_product", {{"request",
                           {{"id", product},
                            {"name", "Elbise"},
                            {"option_1_name", " Renk Adı "},
                            {"option_2_name", "Beden"}}}});
    for (const std::int64_t id : {passive, second}) {
        EXPECT_EQ(active_.query_int64(
                      R"sql(
                          SELECT COUNT(*) FROM product_variants WHERE id = ? AND option_1_name = 'Renk Adı'
                          AND option_1_value = 'Siyah' AND option_2_name IS NULL AND option_3_name IS NULL
                      )sql",
                      id),
                  1)
            << id;
    }
    // "Beden" stood as it was: no variant took it. The other product's variants keep their names.
    EXPECT_EQ(
        active_.query_int64(
            R"sql(SELECT COUNT(*) FROM product_variants WHERE product_id = ? AND option_1_name = 'Renk')sql",
            other),
        1);
}

// Imports leave the product's option names empty while its variants carry theirs: a save
// that leaves a name empty or as it was keeps every variant's names and values.
TEST_F(ProductVariantsTest, AnEmptyProductOptionNameKeepsTheVariantsNames) {
    const std::int64_t second = seed().variant(other, "X-2");
    active_.execute(R"sql(
        UPDATE product_variants SET option_1_name = 'Renk', option_1_value = 'Siyah', option_2_name = 'Beden',
        option_2_value = 'M' WHERE product_id = ?
    )sql",
                    other);
    // Renders one variant as name=value/name=value/name with a dash for null, so a single
    // comparison shows both that a name changed and that its value did not. It reads through the
    // list command rather than SQL; yok stands for a variant that is not in the list.
    const auto names = [&](std::int64_t id) {
        for (const json& row : ok("list_product_variants", {{"productId", other}})) {
            if (row["id"] != id) continue;
            const auto part = [&](const char* key) {
                return row[key].is_null() ? std::string("-") : row[key].get<std::string>();
            };
            return part("option_1_name") + "=" + part("option_1_value") + "/" + part("option_2_name") + "=" +
                   part("option_2_value") + "/" + part("option_3_name");
        }
        return std::string("yok");
    };
    const std::int64_t first =
        active_.query_int64(R"sql(SELECT MIN(id) FROM product_variants WHERE product_id = ?)sql", other);

    // A product save with every option field empty, then a price change of the first variant.
    ok("update_product", {{"request", {{"id", other}, {"name", "Gömlek"}, {"option_3_name", " "}}}});
    // The option values are sent without their names. Neither the request nor the product has a
    // name to offer, so the variant's own must survive.
    json update = create({{"product_id", other},
                          {"id", first},
                          {"sku", "X-1"},
                          {"sale_price", 80},
                          {"option_1_value", "Siyah"},
                          {"option_2_value", "M"}});
    json row = ok("update_product_variant", update);
    EXPECT_EQ(row["sale_price"], 80.0);
    for (const std::int64_t id : {first, second}) EXPECT_EQ(names(id), "Renk=Siyah/Beden=M/-") << id;

    // The variant dialog names its own options; a product rename then reaches every variant.
    update["request"]["option_3_name"] = " Materyal ";
    update["request"]["option_2_name"] = "Numara";
    // Option 1 still goes unnamed in this request and keeps Renk, while the new third name is
    // stored trimmed and without a value.
    ok("update_product_variant", update);
    EXPECT_EQ(names(first), "Renk=Siyah/Numara=M/Materyal");
    // The product had no second option name, so giving it one counts as a rename and overrides
    // both Numara on the first variant and Beden on the second. Options 1 and 3 are left out and
    // stay.
    ok("update_product", {{"request", {{"id", other}, {"name", "Gömlek"}, {"option_2_name", "Ölçü"}}}});
    EXPECT_EQ(names(first), "Renk=Siyah/Ölçü=M/Materyal");
    EXPECT_EQ(names(second), "Renk=Siyah/Ölçü=M/-");

    // A new variant takes the names it is given, else the product's.
    row = ok(
        "create_product_variant",
        create(
            {{"product_id", other}, {"sku", "X-3"}, {"option_1_name", "Renk"}, {"option_1_value", "Mavi"}}));
    EXPECT_EQ(row["option_1_name"], "Renk");
    // The request did not name option 2, so the product's new Ölçü fills in.
    EXPECT_EQ(row["option_2_name"], "Ölçü");
}

}  // namespace
}  // namespace velmora
