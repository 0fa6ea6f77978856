// The product list's search through its trigram index finds exactly the products that
// the LIKE pattern over the seven searched columns finds, and the index follows every
// insert, update and delete of a product.

#include <gtest/gtest.h>

#include "core/database/database.hpp"
#include "core/database/migrations.hpp"
#include "core/products/product_list.hpp"
#include "support/product_seed.hpp"
#include "support/temp_folder.hpp"

namespace velmora {
namespace {

using Ids = std::vector<std::int64_t>;

// The list's text match as one plain statement: every product, newest first.
constexpr const char* kLikeSearch = R"sql(
    SELECT p.id FROM products p JOIN suppliers s ON s.id = p.supplier_id JOIN xml_sources x ON x.id = p.xml_source_id
    WHERE p.name LIKE ?1 OR p.brand LIKE ?1 OR p.category_path LIKE ?1 OR p.external_product_code LIKE ?1
    OR p.group_code LIKE ?1 OR s.name LIKE ?1 OR x.name LIKE ?1 ORDER BY p.updated_at DESC, p.id DESC
)sql";

class ProductSearchTest : public ::testing::Test {
protected:
    void SetUp() override { pool_ = db::open_profile_database(folder_ / "p.sqlite"); }

    //! A product with the searched columns; `updated_at` orders them as inserted.
    std::int64_t product(std::int64_t source, const std::string& name, std::optional<std::string> brand,
                         std::optional<std::string> category, std::optional<std::string> code,
                         std::optional<std::string> group = std::nullopt) {
        testing::ProductSeed seed{pool_};
        const std::int64_t id =
            seed.product(source, name, "2026-01-01T00:00:" + std::to_string(10 + count_++) + "+00:00");
        pool_.execute(
            R"sql(
                UPDATE products SET brand = ?, category_path = ?, external_product_code = ?, group_code = ?
                WHERE id = ?
            )sql",
            brand, category, code, group, id);
        return id;
    }

    Ids like(const std::string& query) {
        db::Connection connection = pool_.acquire();
        db::Statement stmt = connection.prepare(kLikeSearch);
        stmt.bind_all("%" + query + "%");
        Ids ids;
        while (stmt.step()) ids.push_back(stmt.column_int64(0));
        return ids;
    }

    // The list's answer when the search is read through its own index: a walk of one row
    // never fills the page.
    Ids searched(const std::string& query) {
        ProductListFilters filters;
        filters.text_pattern = "%" + query + "%";
        db::Connection connection = pool_.acquire();
        Ids ids;
        for (const auto& row : query_product_list(connection, filters, 1)) ids.push_back(row.id);
        return ids;
    }

    void expect_index_matches_content() {
        EXPECT_NO_THROW(pool_.execute(
            R"sql(INSERT INTO products_search (products_search) VALUES ('integrity-check'))sql"));
    }

    testing::TempFolder folder_;
    db::Pool pool_;
    int count_ = 0;
};

TEST_F(ProductSearchTest, TheIndexFindsWhatTheLikePatternFinds) {
    testing::ProductSeed seed{pool_};
    const auto a = seed.source("İpek Tekstil", "Şahin XML");
    const auto b = seed.source("Deniz Ltd", "Ana Kaynak");
    product(a, "İNCE KAZAK", "Işıl", "Giyim > Üst > Kazak", "SKU-İ-001");
    product(a, "ince kazak", "ışıl", "giyim > üst > kazak", "sku-i-001");
    product(a, "Ince Kazak", "ISIL", "GİYİM", "869100000001");
    product(b, "Şal Örgü", "Öztürk", "Aksesuar > Şal", "8691000000017", "GRP_10%");
    product(b, "şal örgü", "öztürk", "aksesuar > şal", "8691000000024", "GRP-10");
    product(b, "Çanta 100% Deri", std::nullopt, std::nullopt, "ÇNT_1");
    product(b, "Ayakkabı \"Koşu\" 42", "Ünal", "Ayakkabı > Spor", "AYK-42");
    product(b, "Kırmızı Elbise", "Nova", "Giyim > Elbise", std::nullopt, "KRM");

    const std::vector<std::string> queries = {
        // Turkish letters: only ASCII letters are matched regardless of case.
        "İnce", "İNCE", "ince", "INCE", "ınce", "Işıl", "IŞIL", "ışıl", "Şal", "şal", "ŞAL", "Öztürk",
        "ÖZTÜRK", "öztürk", "giyim", "GİYİM", "Üst", "üst", "ÜST", "Kırmızı", "KIRMIZI",
        // Shorter than a trigram.
        "İ", "ı", "Ş", "Öz", "Iş", "42", "a",
        // Wildcards inside the text.
        "%", "_", "GRP_10", "GRP\\_10", "10%", "100% Deri", "Ç_T", "Şa_ Ö", "K%Elbise", "İ%001", "Kaz_k",
        // Barcodes and stock codes, whole and in part.
        "8691000000017", "869100000001", "0000002", "SKU-İ-001", "sku-i", "ÇNT_1", "çnt",
        // Quotes and the names of suppliers and sources.
        "\"Koşu\"", "Koşu\" 4", "İpek Tek", "ŞAHİN", "Şahin XML", "Ana Kay", "nakay", "zzz"};
    for (const std::string& query : queries) {
        const Ids expected = like(query);
        EXPECT_EQ(searched(query), expected) << query;
        // The default walk (the whole list here) agrees too.
        ProductListFilters filters;
        filters.text_pattern = "%" + query + "%";
        db::Connection connection = pool_.acquire();
        Ids walked;
        for (const auto& row : query_product_list(connection, filters)) walked.push_back(row.id);
        EXPECT_EQ(walked, expected) << query;
    }
    // The index narrows down only where a literal run of three characters exists.
    EXPECT_TRUE(product_search_trigrams("%İnce%"));
    EXPECT_FALSE(product_search_trigrams("%Öz%"));
    EXPECT_FALSE(product_search_trigrams("%Ç_T%"));
    EXPECT_EQ(product_search_trigrams("%Koşu\"%"), R"("Koş" AND "oşu" AND "şu""")");
    expect_index_matches_content();
}

TEST_F(ProductSearchTest, TheIndexFollowsInsertsUpdatesAndDeletes) {
    testing::ProductSeed seed{pool_};
    const auto source = seed.source();
    const auto kept = product(source, "Mavi Gömlek", "Nova", "Giyim", "MV-1");
    const auto renamed = product(source, "Yeşil Şort", "Deniz", "Giyim", "YS-1");
    const auto removed = product(source, "Siyah Etek", "Deniz", "Giyim", "SE-1");
    pool_.execute(R"sql(UPDATE products SET name = 'Turuncu Şort', brand = NULL WHERE id = ?)sql", renamed);
    // An import's rewrite of unchanged values leaves the index as it is.
    pool_.execute(R"sql(UPDATE products SET name = name, updated_at = 'z' WHERE id = ?)sql", kept);
    pool_.execute(R"sql(DELETE FROM products WHERE id = ?)sql", removed);

    EXPECT_EQ(searched("Turuncu"), (Ids{renamed}));
    EXPECT_EQ(searched("Yeşil"), Ids{});
    EXPECT_EQ(searched("Deniz"), Ids{});
    EXPECT_EQ(searched("Siyah"), Ids{});
    EXPECT_EQ(searched("Mavi"), (Ids{kept}));
    expect_index_matches_content();
}

TEST(ProductSearchMigration, IndexesTheProductsThatWereThereBefore) {
    testing::TempFolder folder;
    const auto path = folder / "p.sqlite";
    {
        // A database of the release before the search index, with its products.
        const db::Pool old = db::connect_sqlite_pool(path);
        const auto& all = db::profile_migrations();
        db::run_profile_migrations(old, std::vector<db::ProfileMigration>(all.begin(), all.begin() + 29));
        testing::ProductSeed seed{old};
        seed.product(seed.source(), "Eski Ürün Örneği");
    }
    const db::Pool pool = db::open_profile_database(path);
    ProductListFilters filters;
    filters.text_pattern = "%ürün örn%";
    db::Connection connection = pool.acquire();
    ASSERT_EQ(query_product_list(connection, filters, 1).size(), 0u);  // LIKE folds ASCII letters only
    filters.text_pattern = "%Ürün Örn%";
    EXPECT_EQ(query_product_list(connection, filters, 1).size(), 1u);
}

}  // namespace
}  // namespace velmora
