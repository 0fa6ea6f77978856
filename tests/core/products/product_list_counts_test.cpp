// The counts that triggers keep for the source list, the product list and the catalogue
// mapping lists (each source's products with their local category and brand, the products
// without images, the products per brand and per category path) stay equal to the same
// counts taken over the rows, through every kind of change, and a database of an earlier
// release gets them for the rows it already holds.

#include <gtest/gtest.h>

#include "core/database/database.hpp"
#include "core/database/migrations.hpp"
#include "support/product_seed.hpp"
#include "support/temp_folder.hpp"

namespace velmora {
namespace {

std::string text_of(const db::Pool& pool, const char* sql) {
    db::Connection connection = pool.acquire();
    db::Statement stmt = connection.prepare(sql);
    return stmt.step() ? stmt.column_text(0) : std::string();
}

// Kept and recounted, as one text each, so that a difference shows which count it is.
std::string kept_source_counts(const db::Pool& pool) {
    return text_of(pool, R"sql(
        SELECT COALESCE(group_concat(line, ' '), '') FROM (SELECT xml_source_id || ':' || product_count || '/'
        || category_ready_count || '/' || brand_ready_count || '/' || ready_count AS line
        FROM xml_source_product_counts WHERE product_count > 0 ORDER BY xml_source_id)
    )sql");
}
std::string plain_source_counts(const db::Pool& pool) {
    return text_of(pool, R"sql(
        SELECT COALESCE(group_concat(line, ' '), '') FROM (SELECT xml_source_id || ':' || COUNT(*) || '/'
        || COUNT(local_category_id) || '/' || COUNT(local_brand_id) || '/'
        || SUM(local_category_id IS NOT NULL AND local_brand_id IS NOT NULL) AS line
        FROM products GROUP BY xml_source_id ORDER BY xml_source_id)
    )sql");
}
std::string kept_value_counts(const db::Pool& pool) {
    return text_of(pool, R"sql(
        SELECT (SELECT COALESCE(group_concat(brand || ':' || product_count, ' '), '') FROM
                (SELECT * FROM product_brand_counts ORDER BY brand)) || ' | ' ||
               (SELECT COALESCE(group_concat(category_path || ':' || product_count, ' '), '') FROM
                (SELECT * FROM product_category_counts ORDER BY category_path))
    )sql");
}
std::string plain_value_counts(const db::Pool& pool) {
    return text_of(pool, R"sql(
        SELECT (SELECT COALESCE(group_concat(brand || ':' || n, ' '), '') FROM
                (SELECT brand, COUNT(*) AS n FROM products WHERE brand IS NOT NULL GROUP BY brand ORDER BY brand))
               || ' | ' ||
               (SELECT COALESCE(group_concat(category_path || ':' || n, ' '), '') FROM
                (SELECT category_path, COUNT(*) AS n FROM products WHERE category_path IS NOT NULL
                 GROUP BY category_path ORDER BY category_path))
    )sql");
}
std::string kept_without_images(const db::Pool& pool) {
    return text_of(
        pool,
        R"sql(SELECT COALESCE(group_concat(product_id, ' '), '') FROM (SELECT product_id FROM products_without_images ORDER BY product_id))sql");
}
std::string plain_without_images(const db::Pool& pool) {
    return text_of(pool, R"sql(
        SELECT COALESCE(group_concat(id, ' '), '') FROM (SELECT p.id FROM products p
        WHERE NOT EXISTS (SELECT 1 FROM product_images i WHERE i.product_id = p.id) ORDER BY p.id)
    )sql");
}

TEST(ProductListCounts, FollowEveryChangeOfProductsAndImages) {
    testing::TempFolder folder;
    const db::Pool pool = db::open_profile_database(folder / "p.sqlite");
    testing::ProductSeed seed{pool};
    const auto a = seed.source("Tedarikçi A", "Kaynak A");
    const auto b = seed.source("Tedarikçi B", "Kaynak B");
    const auto p1 = seed.product(a, "Bir");
    const auto p2 = seed.product(a, "İki");
    const auto p3 = seed.product(b, "Üç");
    pool.execute(
        R"sql(INSERT INTO local_brands (name, normalized_name, created_at, updated_at) VALUES ('M', 'm', 'c', 'u'))sql");
    pool.execute(
        R"sql(INSERT INTO local_categories (name, full_path, normalized_path, created_at, updated_at) VALUES ('K', 'K', 'k', 'c', 'u'))sql");

    const auto image = seed.image(p1, "https://cdn/1.jpg");
    const auto second = seed.image(p1, "https://cdn/1b.jpg", 1);
    seed.image(p2, "https://cdn/2.jpg");
    const std::vector<std::string> changes = {
        R"sql(UPDATE products SET brand = 'Ada', category_path = 'Giyim' WHERE id IN ()sql" +
            std::to_string(p1) + ", " + std::to_string(p2) + ")",
        R"sql(UPDATE products SET brand = 'ada', category_path = NULL WHERE id = )sql" + std::to_string(p2),
        // A rewrite of the same values, as an import does it.
        R"sql(UPDATE products SET brand = brand, category_path = category_path)sql",
        R"sql(INSERT INTO products (supplier_id, xml_source_id, name, brand, category_path, created_at, updated_at)
              SELECT supplier_id, id, 'Dört', 'Ada', 'Giyim > Kadın', 'c', 'u' FROM xml_sources WHERE id = )sql" +
            std::to_string(a),
        R"sql(UPDATE products SET category_path = 'Giyim > Kadın', brand = NULL WHERE id = )sql" +
            std::to_string(p1),
        R"sql(DELETE FROM products WHERE name = 'Dört')sql",
        R"sql(UPDATE products SET local_category_id = 1 WHERE id = )sql" + std::to_string(p1),
        R"sql(UPDATE products SET local_brand_id = 1 WHERE id IN ()sql" + std::to_string(p1) + ", " +
            std::to_string(p3) + ")",
        // A rewrite of the same values, as an import does it.
        R"sql(UPDATE products SET local_brand_id = 1, xml_source_id = xml_source_id WHERE id = )sql" +
            std::to_string(p3),
        R"sql(UPDATE products SET xml_source_id = )sql" + std::to_string(b) +
            ", supplier_id = 2 WHERE id = " + std::to_string(p1),
        R"sql(UPDATE products SET local_category_id = NULL WHERE id = )sql" + std::to_string(p1),
        R"sql(DELETE FROM product_images WHERE id = )sql" + std::to_string(image),
        R"sql(DELETE FROM product_images WHERE id = )sql" + std::to_string(second),
        R"sql(UPDATE product_images SET product_id = )sql" + std::to_string(p3) +
            " WHERE product_id = " + std::to_string(p2),
        R"sql(DELETE FROM product_images WHERE product_id = )sql" + std::to_string(p3),
        R"sql(DELETE FROM products WHERE id = )sql" + std::to_string(p2),
    };
    EXPECT_EQ(kept_source_counts(pool), plain_source_counts(pool));
    EXPECT_EQ(kept_without_images(pool), plain_without_images(pool));
    for (const std::string& change : changes) {
        pool.execute(change);
        EXPECT_EQ(kept_source_counts(pool), plain_source_counts(pool)) << change;
        EXPECT_EQ(kept_without_images(pool), plain_without_images(pool)) << change;
        EXPECT_EQ(kept_value_counts(pool), plain_value_counts(pool)) << change;
    }
    EXPECT_EQ(kept_source_counts(pool), "2:2/0/2/0");
    // No brand is left (one cleared, one deleted with its product); "Giyim" gave its
    // last product to "Giyim > Kadın".
    EXPECT_EQ(kept_value_counts(pool), " | Giyim > Kadın:1");
    EXPECT_EQ(kept_without_images(pool), std::to_string(p1) + " " + std::to_string(p3));
}

TEST(ProductListCounts, AnEarlierDatabaseCountsTheRowsItHolds) {
    testing::TempFolder folder;
    const auto path = folder / "p.sqlite";
    {
        // A database of the release before these counts, with its products; the rebuild of
        // the sources (90) came after them and recreates their trigger.
        const db::Pool old = db::connect_sqlite_pool(path);
        const auto& all = db::profile_migrations();
        std::vector<db::ProfileMigration> earlier;
        for (const auto& m : all) {
            if (m.description != "product list counts" && m.description != "product value counts" &&
                m.version < 90)
                earlier.push_back(m);
        }
        db::run_profile_migrations(old, earlier);
        testing::ProductSeed seed{old};
        const auto source = seed.source();
        seed.image(seed.product(source, "Resimli"), "https://cdn/r.jpg");
        seed.product(source, "Resimsiz");
        old.execute(R"sql(UPDATE products SET brand = 'Ada', category_path = 'Giyim')sql");
    }
    const db::Pool pool = db::open_profile_database(path);
    EXPECT_EQ(kept_source_counts(pool), "1:2/0/0/0");
    EXPECT_EQ(kept_without_images(pool), "2");
    EXPECT_EQ(kept_value_counts(pool), "Ada:2 | Giyim:2");
}

}  // namespace
}  // namespace velmora
