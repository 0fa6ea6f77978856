// The product, image and variant writers of an import with the change detection, on a
// real profile database.

#include "core/xml_import/item_writers.hpp"

#include <gtest/gtest.h>

#include "core/xml_import/import_fixture.hpp"

namespace velmora {
namespace {

using testing::ImportFixture;
using namespace xml_import;

class ItemWritersTest : public ImportFixture {
protected:
    ItemWritersTest() : connection(pool.acquire()) {
        const std::int64_t supplier = add_supplier();
        target = {add_source(supplier), supplier};
    }
    db::Connection connection;
    ProductTarget target;
    const std::string ts = "2026-03-01T10:00:00+00:00";
};

TEST_F(ItemWritersTest, ProductLookupByTheFirstKeyTheRowHolds) {
    MappedRow row{{"group_code", "G1"},        {"external_product_code", "P1"},
                  {"description", "Açıklama"}, {"option_1_value", "Kırmızı"},
                  {"option_3_value", "X"},     {"warranty_period_months", "+12"}};
    auto first = upsert_import_product(connection, target, row, "Kazak", "h1", ts);
    EXPECT_TRUE(first.created);
    EXPECT_EQ(
        text(
            "SELECT option_1_name || '|' || COALESCE(option_3_name, 'null') || '|' || warranty_period_months "
            "FROM products"),
        "Renk|null|12");
    row.erase("description");
    auto again = upsert_import_product(connection, target, row, "Kazak 2", "h2", ts);
    EXPECT_FALSE(again.created);
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(text("SELECT name || '|' || COALESCE(description, 'null') || '|' || data_hash FROM products"),
              "Kazak 2|null|h2");
    // Another group code is another product, even with the same product code.
    row["group_code"] = "G2";
    EXPECT_TRUE(upsert_import_product(connection, target, row, "Kazak", "h3", ts).created);
    // Without codes the exact name decides.
    EXPECT_FALSE(upsert_import_product(connection, target, {}, "Kazak 2", "h", ts).created);
    EXPECT_TRUE(upsert_import_product(connection, target, {}, "kazak 2", "h", ts).created);
}

TEST_F(ItemWritersTest, ImagesReplaceProductLevelRowsAndSetTheVariantsFirst) {
    const std::int64_t product = add_product(target.source_id, "Kazak");
    const std::int64_t variant = add_variant(product, 10, 1);
    replace_product_images(connection, product, {"a.jpg", "b.jpg"}, ts);
    replace_product_images(connection, product, {}, ts);
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_images WHERE variant_id IS NULL"), 2);
    replace_product_images(connection, product, {"c.jpg"}, ts);
    EXPECT_EQ(text("SELECT group_concat(image_url) FROM product_images WHERE variant_id IS NULL"), "c.jpg");
    set_primary_variant_image(connection, product, variant, "   ", ts);
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_images WHERE variant_id IS NOT NULL"), 0);
    pool.execute(
        "INSERT INTO product_images (product_id, variant_id, image_url, sort_order, status, created_at) "
        "VALUES (?, ?, 'one.jpg', 1, 'remote', 't'), (?, ?, 'zero.jpg', 0, 'local', 't')",
        product, variant, product, variant);
    set_primary_variant_image(connection, product, variant, " yeni.jpg ", ts);
    EXPECT_EQ(text("SELECT group_concat(image_url || ':' || status || ':' || sort_order, ' ') FROM "
                   "(SELECT * FROM product_images WHERE variant_id IS NOT NULL ORDER BY id)"),
              "one.jpg:remote:1 yeni.jpg:remote:0");
}

TEST_F(ItemWritersTest, VariantChangeDetectionAndJsonValues) {
    const std::int64_t product = add_product(target.source_id, "Kazak");
    MappedRow row{
        {"external_variant_code", "V1"}, {"sku", "S1"}, {"sale_price", "100"}, {"stock_quantity", "5"}};
    auto inserted = upsert_import_variant(connection, product, row, "h", ts);
    EXPECT_TRUE(inserted.created);
    EXPECT_EQ(text("SELECT currency || '|' || tax_rate || '|' || COALESCE(calculated_price, 'null') FROM "
                   "product_variants"),
              "TRY|20.0|null");
    row["sale_price"] = "100.00005";
    EXPECT_FALSE(upsert_import_variant(connection, product, row, "h", ts).created);
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_changes"), 0);
    row["sale_price"] = "100.0002";
    row.erase("sku");
    upsert_import_variant(connection, product, row, "h", ts);
    EXPECT_EQ(text("SELECT change_type || ' ' || old_value || ' ' || new_value FROM product_changes"),
              R"(price {"currency":"TRY","sale_price":100.00005,"stock_quantity":5} )"
              R"({"currency":"TRY","sale_price":100.0002,"stock_quantity":5})");
    EXPECT_EQ(text("SELECT COALESCE(sku, 'null') || '|' || calculated_price FROM product_variants"),
              "null|100.0002");
    row.erase("stock_quantity");
    row["currency"] = "try";
    upsert_import_variant(connection, product, row, "h", ts);
    EXPECT_EQ(text("SELECT change_type FROM product_changes ORDER BY id DESC LIMIT 1"), "price_stock");
    // An unknown variant code inserts, even when the SKU matches.
    row["external_variant_code"] = "V2";
    EXPECT_TRUE(upsert_import_variant(connection, product, row, "h", ts).created);
    // Without codes the option values decide (NULL reads as empty), else any variant.
    const std::int64_t other = add_product(target.source_id, "Gömlek");
    auto red = upsert_import_variant(connection, other, {{"option_1_value", "Kırmızı"}}, "h", ts);
    EXPECT_EQ(upsert_import_variant(connection, other, {{"option_1_value", "Kırmızı"}}, "h", ts).id, red.id);
    EXPECT_TRUE(upsert_import_variant(connection, other, {{"option_1_value", "Mavi"}}, "h", ts).created);
    EXPECT_FALSE(upsert_import_variant(connection, other, {}, "h", ts).created);
}

}  // namespace
}  // namespace velmora
