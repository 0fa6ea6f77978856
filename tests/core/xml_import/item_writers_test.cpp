// The product, image and variant writers of an import with the change detection, on a
// real profile database.

#include "core/xml_import/item_writers.hpp"

#include <gtest/gtest.h>

#include "core/database/lease_check.hpp"
#include "core/products/product_hand_edits.hpp"
#include "core/xml_import/import_batches.hpp"
#include "platform/json_text.hpp"
#include "support/import_fixture.hpp"

namespace velmora {
namespace {

using testing::ImportFixture;
using namespace xml_import;

class ItemWritersTest : public ImportFixture {
protected:
    ItemWritersTest() : several_(), connection(pool.acquire()) {
        const std::int64_t supplier = add_supplier();
        target = {add_source(supplier), supplier};
    }
    // The writers work on a held connection while the test seeds and reads through the pool.
    const db::NestedLeasesAllowed several_;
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
    EXPECT_EQ(text(
                  R"sql(
                      SELECT option_1_name || '|' || COALESCE(option_3_name, 'null') || '|' ||
                      warranty_period_months FROM products
                  )sql"),
              "Renk|null|12");
    row.erase("description");
    auto again = upsert_import_product(connection, target, row, "Kazak 2", "h2", ts);
    EXPECT_FALSE(again.created);
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(
        text(
            R"sql(SELECT name || '|' || COALESCE(description, 'null') || '|' || data_hash FROM products)sql"),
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
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_images WHERE variant_id IS NULL)sql"), 2);
    replace_product_images(connection, product, {"c.jpg"}, ts);
    EXPECT_EQ(text(R"sql(SELECT group_concat(image_url) FROM product_images WHERE variant_id IS NULL)sql"),
              "c.jpg");
    set_primary_variant_image(connection, product, variant, "   ", ts);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_images WHERE variant_id IS NOT NULL)sql"), 0);
    pool.execute(
        R"sql(
            INSERT INTO product_images (product_id, variant_id, image_url, sort_order, status, created_at)
            VALUES (?, ?, 'one.jpg', 1, 'remote', 't'), (?, ?, 'zero.jpg', 0, 'local', 't')
        )sql",
        product, variant, product, variant);
    set_primary_variant_image(connection, product, variant, " yeni.jpg ", ts);
    EXPECT_EQ(text(R"sql(
        SELECT group_concat(image_url || ':' || status || ':' || sort_order, ' ') FROM (SELECT *
        FROM product_images WHERE variant_id IS NOT NULL ORDER BY id)
    )sql"),
              "one.jpg:remote:1 yeni.jpg:remote:0");
}

TEST_F(ItemWritersTest, AnUnchangedImageListStaysAndTheStoredImagesFollowTheWrites) {
    const std::int64_t product = add_product(target.source_id, "Kazak");
    const std::int64_t variant = add_variant(product, 10, 1);
    const std::string rows =
        R"sql(
            SELECT group_concat(id || ':' || image_url || ':' || sort_order || ':' || status || ':' ||
            COALESCE(local_path, '-'), ' ') FROM (SELECT * FROM product_images WHERE variant_id IS NULL
            ORDER BY sort_order)
        )sql";
    replace_product_images(connection, product, {"a.jpg", "b.jpg"}, ts);
    pool.execute(R"sql(UPDATE product_images SET local_path = '/yerel/a.jpg' WHERE image_url = 'a.jpg')sql");
    const std::string kept = text(rows);
    replace_product_images(connection, product, {"a.jpg", "b.jpg"}, ts);
    EXPECT_EQ(text(rows), kept);
    // Another order, a shorter list or a stored row that is not remote is written anew.
    replace_product_images(connection, product, {"b.jpg", "a.jpg"}, ts);
    EXPECT_EQ(text(
                  R"sql(
                      SELECT group_concat(image_url, ' ') FROM (SELECT * FROM product_images
                      ORDER BY sort_order)
                  )sql"),
              "b.jpg a.jpg");
    EXPECT_NE(text(rows), kept);
    replace_product_images(connection, product, {"b.jpg"}, ts);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_images)sql"), 1);
    pool.execute(R"sql(UPDATE product_images SET status = 'local')sql");
    replace_product_images(connection, product, {"b.jpg"}, ts);
    EXPECT_EQ(text(R"sql(SELECT status FROM product_images)sql"), "remote");

    // One item's writes through one read of the stored images: a variant written twice
    // keeps one first image, the product-level list is written once.
    StoredProductImages stored = StoredProductImages::load(connection, product);
    set_primary_variant_image(connection, product, variant, "v1.jpg", ts, &stored);
    set_primary_variant_image(connection, product, variant, "v2.jpg", ts, &stored);
    replace_product_images(connection, product, {"c.jpg", "d.jpg"}, ts, &stored);
    replace_product_images(connection, product, {"c.jpg", "d.jpg"}, ts, &stored);
    EXPECT_EQ(text(R"sql(
        SELECT group_concat(image_url, ' ') FROM (SELECT * FROM product_images
        ORDER BY variant_id IS NULL, sort_order)
    )sql"),
              "v2.jpg c.jpg d.jpg");
    EXPECT_EQ(stored.images.size(), 3u);
}

TEST_F(ItemWritersTest, VariantChangeDetectionAndJsonValues) {
    const std::int64_t product = add_product(target.source_id, "Kazak");
    MappedRow row{
        {"external_variant_code", "V1"}, {"sku", "S1"}, {"sale_price", "100"}, {"stock_quantity", "5"}};
    auto inserted = upsert_import_variant(connection, product, row, "h", ts);
    EXPECT_TRUE(inserted.created);
    EXPECT_EQ(text(R"sql(
        SELECT currency || '|' || tax_rate || '|' || COALESCE(calculated_price, 'null') FROM product_variants
    )sql"),
              "TRY|20.0|null");
    row["sale_price"] = "100.00005";
    EXPECT_FALSE(upsert_import_variant(connection, product, row, "h", ts).created);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_changes)sql"), 0);
    row["sale_price"] = "100.0002";
    row.erase("sku");
    upsert_import_variant(connection, product, row, "h", ts);
    EXPECT_EQ(
        text(R"sql(SELECT change_type || ' ' || old_value || ' ' || new_value FROM product_changes)sql"),
        R"(price {"currency":"TRY","sale_price":100.00005,"stock_quantity":5} )"
        R"({"currency":"TRY","sale_price":100.0002,"stock_quantity":5})");
    // A value the feed does not give keeps the stored one: the SKU, then the stock.
    EXPECT_EQ(text(R"sql(SELECT COALESCE(sku, 'null') || '|' || calculated_price FROM product_variants)sql"),
              "S1|100.0002");
    row.erase("stock_quantity");
    row["currency"] = "try";
    upsert_import_variant(connection, product, row, "h", ts);
    EXPECT_EQ(
        text(R"sql(SELECT change_type || ' ' || new_value FROM product_changes ORDER BY id DESC LIMIT 1)sql"),
        R"(price {"currency":"try","sale_price":100.0002,"stock_quantity":5})");
    EXPECT_EQ(text(R"sql(SELECT stock_quantity FROM product_variants)sql"), "5");
    row["stock_quantity"] = "0";
    upsert_import_variant(connection, product, row, "h", ts);
    EXPECT_EQ(text(R"sql(SELECT change_type FROM product_changes ORDER BY id DESC LIMIT 1)sql"), "stock");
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

// Under a product the item just inserted, lookups by a key the item has not written are
// skipped; every key it wrote, by insert or update, is still found.
TEST_F(ItemWritersTest, NewProductSkipsOnlyTheLookupsThatCannotFind) {
    const std::int64_t product = add_product(target.source_id, "Yeni");
    NewProductVariants fresh;
    const auto write = [&](MappedRow row) {
        return upsert_import_variant(connection, product, row, "h", ts, &fresh);
    };
    const WrittenRow first = write({{"external_variant_code", "V1"}, {"sku", "S1"}, {"barcode", "B1"}});
    EXPECT_TRUE(first.created);
    EXPECT_EQ(write({{"external_variant_code", "V1"}, {"sale_price", "5"}}).id, first.id);
    // The update kept the first one's SKU (the feed gave none), so that SKU still finds it.
    EXPECT_EQ(write({{"sku", "S1"}, {"barcode", "B2"}}).id, first.id);
    EXPECT_EQ(write({{"barcode", "B2"}, {"stock_quantity", "3"}}).id, first.id);
    EXPECT_TRUE(write({{"sku", "S2"}}).created);
    EXPECT_TRUE(write({{"barcode", "B3"}}).created);
    EXPECT_EQ(write({{"option_1_value", "Kırmızı"}}).created, true);
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_variants WHERE product_id = " + std::to_string(product)),
              4);
}

// An update writes only the columns that differ, so a row that matches the feed must still
// be stamped and lose its missing markers, and a value edited by hand must be put back.
TEST_F(ItemWritersTest, UpdatesStampUnchangedRowsAndPutBackEditedValues) {
    const MappedRow product_row{{"external_product_code", "P1"}, {"brand", "Marka"}, {"gtin", "869"}};
    const MappedRow variant_row{{"external_variant_code", "V1"}, {"barcode", "B1"},
                                {"option_1_value", "Mavi"},      {"sale_price", "100"},
                                {"stock_quantity", "5"},         {"weight", "1,5"}};
    const auto product = upsert_import_product(connection, target, product_row, "Kazak", "hp", ts);
    const auto variant = upsert_import_variant(connection, product.id, variant_row, "hv", ts);
    const std::string product_columns =
        R"sql(
            SELECT name || '|' || brand || '|' || gtin || '|' || data_hash || '|' || last_seen_at || '|' ||
            updated_at || '|' || COALESCE(missing_since, 'null') || '|' || missing_count || '|' ||
            COALESCE(missing_last_checked_at, 'null') FROM products
        )sql";
    const std::string variant_columns =
        R"sql(
            SELECT barcode || '|' || option_1_name || '|' || option_1_value || '|' || sale_price || '|' ||
            COALESCE(calculated_price, 'null') || '|' || tax_rate || '|' || stock_quantity || '|' || weight ||
            '|' || data_hash || '|' || last_seen_at || '|' || updated_at || '|' || COALESCE(missing_since,
            'null') || '|' || missing_count || '|' || COALESCE(missing_last_checked_at, 'null')
            FROM product_variants
        )sql";

    struct Case {
        const char* name;
        const char* edit_product;
        const char* edit_variant;
        const char* tax_rate = "20.0";
    };
    const Case cases[] = {
        {"nothing changed", nullptr, nullptr},
        {"marked missing",
         R"sql(UPDATE products SET missing_since = 'm', missing_count = 2, missing_last_checked_at = 'c')sql",
         R"sql(
             UPDATE product_variants SET missing_since = 'm', missing_count = 2, missing_last_checked_at = 'c'
         )sql"},
        {"edited by hand", R"sql(UPDATE products SET brand = 'El', gtin = NULL, name = 'Eski')sql",
         R"sql(
             UPDATE product_variants SET tax_rate = 18, barcode = 'X', option_1_name = NULL, weight = 2
         )sql",
         // The feed gives no tax rate: the seller's stays.
         "18.0"},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.edit_product) pool.execute(c.edit_product);
        if (c.edit_variant) pool.execute(c.edit_variant);
        const std::string stamp = "2026-03-0" + std::to_string(2 + round++) + "T10:00:00+00:00";
        EXPECT_EQ(upsert_import_product(connection, target, product_row, "Kazak", "hp2", stamp).id,
                  product.id);
        EXPECT_EQ(upsert_import_variant(connection, product.id, variant_row, "hv2", stamp).id, variant.id);
        EXPECT_EQ(text(product_columns), "Kazak|Marka|869|hp2|" + stamp + "|" + stamp + "|null|0|null");
        EXPECT_EQ(text(variant_columns), "B1|Renk|Mavi|100.0|100.0|" + std::string(c.tax_rate) +
                                             "|5|1.5|hv2|" + stamp + "|" + stamp + "|null|0|null");
    }
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_changes)sql"), 0);
}

// The variant's first image is left alone when it already holds the URL as remote; another
// status gets "remote" back and the stored file path stays.
TEST_F(ItemWritersTest, PrimaryImageWithTheSameUrl) {
    const std::int64_t product = add_product(target.source_id, "Kazak");
    const std::int64_t variant = add_variant(product, 10, 1);
    pool.execute(
        R"sql(
            INSERT INTO product_images (product_id, variant_id, image_url, local_path, sort_order, status,
            created_at) VALUES (?, ?, 'a.jpg', '/yerel/a.jpg', 0, 'local', 't')
        )sql",
        product, variant);
    const std::string row =
        R"sql(
            SELECT id || '|' || image_url || '|' || status || '|' || local_path || '|' || created_at
            FROM product_images
        )sql";
    const std::string before = text(row);
    set_primary_variant_image(connection, product, variant, " a.jpg ", ts);
    EXPECT_EQ(text(row), before.substr(0, before.find("|local|")) + "|remote|/yerel/a.jpg|t");
    set_primary_variant_image(connection, product, variant, "a.jpg", ts);
    EXPECT_EQ(text(row), before.substr(0, before.find("|local|")) + "|remote|/yerel/a.jpg|t");
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_images)sql"), 1);
}

// The row hash is the SHA-256 of the row as compact JSON, keys in order; every kind of
// text (escapes, control bytes, DEL, Turkish letters, broken UTF-8) is written as the JSON
// writer writes it.
TEST(MappedRowHash, IsTheHashOfTheRowsJsonText) {
    const std::string texts[] = {"",     "P1",         "Ürün \"Model\" 1",    "a\\b",     "tab\there",
                                 "\x7f", "line\nnext", std::string("\0x", 2), "\xff\xfe", "Kırmızı"};
    for (const std::string& value : texts) {
        SCOPED_TRACE(value);
        const MappedRow row{{"external_product_code", value}, {"name", "Kazak " + value}};
        std::string json = "{";
        json_text::append_string(json, "external_product_code");
        json += ':';
        json_text::append_string(json, value);
        json += ',';
        json_text::append_string(json, "name");
        json += ':';
        json_text::append_string(json, "Kazak " + value);
        json += '}';
        EXPECT_EQ(mapped_row_hash(row), sha256_digest(json));
    }
}

TEST_F(ItemWritersTest, HandSetFieldsAreKeptOrReportedAndARolledBackItemCountsNothing) {
    const std::int64_t product = upsert_import_product(connection, target, {}, "Gömlek", "h", ts).id;
    const MappedRow feed{{"sku", "S1"}, {"barcode", "B1"}, {"stock_quantity", "5"}, {"currency", "TL"}};
    const std::int64_t variant = upsert_import_variant(connection, product, feed, "h", ts).id;
    EXPECT_EQ(text(R"sql(SELECT currency FROM product_variants)sql"), "TRY");
    // The seller set the barcode and the stock by hand.
    connection.execute(R"sql(UPDATE product_variants SET barcode = 'B9', stock_quantity = 9 WHERE id = ?)sql",
                       variant);
    connection.execute(R"sql(
        INSERT INTO product_variant_hand_edits (variant_id, field, feed_value, edited_at)
        VALUES (?1, 'barcode', 'B1', 't'), (?1, 'stock_quantity', NULL, 't')
    )sql",
                       variant);
    ImportHandEdits hand = ImportHandEdits::load(connection, target.source_id);
    // Read on the writers' connection, which sees its own savepoint.
    const auto stored = [&] {
        db::Statement stmt = connection.prepare(R"sql(
            SELECT v.barcode || '|' || v.stock_quantity || '|' || (SELECT group_concat(field) FROM
            product_variant_hand_edits) FROM product_variants v
        )sql");
        return stmt.step() ? stmt.column_text(0) : std::string("<no row>");
    };

    // An item that is rolled back to its savepoint leaves no count and no change behind.
    connection.execute(R"sql(SAVEPOINT item)sql");
    upsert_import_variant(connection, product, feed, "h2", ts, nullptr, &hand);
    EXPECT_EQ(stored(), "B9|5|barcode");
    connection.execute(R"sql(ROLLBACK TO item)sql");
    connection.execute(R"sql(RELEASE item)sql");
    hand.drop_item();
    EXPECT_EQ(hand.summary().overwritten_fields, 0u);
    EXPECT_EQ(hand.summary().kept_fields, 0u);
    EXPECT_EQ(stored(), "B9|9|barcode,stock_quantity");

    // Written again and kept: the barcode stays the seller's, the stock is the feed's again.
    upsert_import_variant(connection, product, feed, "h2", ts, nullptr, &hand);
    hand.keep_item();
    EXPECT_EQ(stored(), "B9|5|barcode");
    const XmlHandEditSummary summary = hand.summary();
    EXPECT_EQ(summary.kept_fields, 1u);
    EXPECT_EQ(summary.overwritten_fields, 1u);
    ASSERT_EQ(summary.overwritten.size(), 1u);
    EXPECT_EQ(summary.overwritten[0].field, "stock_quantity");
    // The chunk's rollback takes the kept item back as well.
    hand.rollback_chunk();
    EXPECT_EQ(hand.summary().overwritten_fields, 0u);
    EXPECT_NE(hand.find(variant)->feed_value("stock_quantity"), nullptr);
}

// A fix the seller saves while a run goes on (between two of its chunk transactions) is
// read by the transaction that writes the product next: kept, counted and named.
TEST_F(ItemWritersTest, AFixSavedWhileTheRunGoesOnIsKeptByTheRun) {
    const MappedRow row{{"external_product_code", "P1"}, {"brand", "Fabrika"}};
    const std::int64_t product = upsert_import_product(connection, target, row, "Gömlek", "h", ts).id;
    ImportHandEdits hand = ImportHandEdits::load(connection, target.source_id);

    // Another connection saves the seller's title and brand, as the product form does.
    {
        db::Connection form = pool.acquire();
        db::Transaction tx(form, db::TransactionMode::Immediate);
        products::record_product_hand_edits(form, product, {"Keten Gömlek", std::nullopt, "Atölye"}, ts);
        form.execute(R"sql(UPDATE products SET name = 'Keten Gömlek', brand = 'Atölye' WHERE id = ?)sql",
                     product);
        tx.commit();
    }

    db::Transaction chunk(connection, db::TransactionMode::Immediate);
    hand.begin_chunk(connection);
    upsert_import_product(connection, target, row, "Gömlek", "h2", ts, nullptr, &hand);
    hand.keep_item();
    chunk.commit();
    EXPECT_EQ(text(R"sql(SELECT name || ' | ' || brand FROM products)sql"), "Keten Gömlek | Atölye");
    const XmlHandEditSummary summary = hand.summary();
    EXPECT_EQ(summary.kept_product_fields, 2u);
    EXPECT_EQ(summary.message,
              "2 ürün alanı elle düzeltildiği için korundu: Keten Gömlek Marka, Keten Gömlek Ürün adı.");
}

}  // namespace
}  // namespace velmora
