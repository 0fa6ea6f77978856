// The product list's search folds case the Turkish way: through its trigram indexes and
// through a walk it finds exactly the products that a plain Turkish-folded LIKE test finds
// over the seven searched columns and the variants' SKUs and barcodes, and the indexes
// follow every insert, update and delete of a product and a variant.

#include <gtest/gtest.h>

#include "core/database/database.hpp"
#include "core/database/migrations.hpp"
#include "core/products/product_list.hpp"
#include "core/products/search_rows.hpp"
#include "support/product_seed.hpp"
#include "support/temp_folder.hpp"

namespace velmora {
namespace {

using Ids = std::vector<std::int64_t>;

// The list's text match as one plain statement over the rows themselves, every text and
// the pattern folded: every product, newest first.
constexpr const char* kFoldedSearch = R"sql(
    SELECT p.id FROM products p JOIN suppliers s ON s.id = p.supplier_id JOIN xml_sources x ON x.id = p.xml_source_id
    WHERE velmora_fold(p.name) LIKE velmora_fold(?1) OR velmora_fold(p.brand) LIKE velmora_fold(?1)
    OR velmora_fold(p.category_path) LIKE velmora_fold(?1)
    OR velmora_fold(p.external_product_code) LIKE velmora_fold(?1) OR velmora_fold(p.group_code) LIKE velmora_fold(?1)
    OR velmora_fold(s.name) LIKE velmora_fold(?1) OR velmora_fold(x.name) LIKE velmora_fold(?1)
    OR EXISTS (SELECT 1 FROM product_variants v WHERE v.product_id = p.id
               AND (velmora_fold(v.sku) LIKE velmora_fold(?1) OR velmora_fold(v.barcode) LIKE velmora_fold(?1)))
    ORDER BY p.updated_at DESC, p.id DESC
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

    //! A variant with its SKU and barcode.
    void variant(std::int64_t product, const std::string& sku, std::optional<std::string> barcode) {
        testing::ProductSeed seed{pool_};
        pool_.execute(R"sql(UPDATE product_variants SET barcode = ? WHERE id = ?)sql", barcode,
                      seed.variant(product, sku));
    }

    Ids plain(const std::string& query) {
        db::Connection connection = pool_.acquire();
        db::Statement stmt = connection.prepare(kFoldedSearch);
        stmt.bind_all("%" + query + "%");
        Ids ids;
        while (stmt.step()) ids.push_back(stmt.column_int64(0));
        return ids;
    }

    // The list's answer by each way of finding the page: the walk and, where the query has a
    // trigram, the search's candidates.
    std::vector<Ids> searched(const std::string& query) {
        const ProductListFilters filters = product_list_filters(ProductListRequest{query, {}, {}, {}, {}});
        std::vector<ProductListPlan> plans{{ProductListPage::Walk, 0}};
        for (std::size_t i = 0; i < product_list_candidate_sets(filters).size(); ++i)
            plans.push_back({ProductListPage::Candidates, i});
        db::Connection connection = pool_.acquire();
        std::vector<Ids> answers;
        for (const ProductListPlan& plan : plans) {
            Ids ids;
            for (const auto& row : query_product_list(connection, filters, plan)) ids.push_back(row.id);
            answers.push_back(std::move(ids));
        }
        return answers;
    }

    //! True when every way of finding the page answers `expected`.
    ::testing::AssertionResult finds(const std::string& query, const Ids& expected) {
        const auto answers = searched(query);
        for (std::size_t i = 0; i < answers.size(); ++i) {
            if (answers[i] != expected) {
                std::string got;
                for (auto id : answers[i]) got += std::to_string(id) + " ";
                return ::testing::AssertionFailure() << "plan " << i << " answered [" << got << "]";
            }
        }
        return ::testing::AssertionSuccess();
    }

    void expect_index_matches_content() {
        EXPECT_NO_THROW(pool_.execute(
            R"sql(INSERT INTO products_search (products_search) VALUES ('integrity-check'))sql"));
        // The folded copies are those of the rows as they stand.
        EXPECT_EQ(pool_.query_int64(
                      R"sql(
                          SELECT COUNT(*) FROM products p LEFT JOIN product_search_texts t ON t.id = p.id
                          WHERE t.id IS NULL OR t.name IS NOT velmora_fold(p.name)
                          OR t.brand IS NOT velmora_fold(p.brand) OR t.group_code IS NOT velmora_fold(p.group_code)
                      )sql"),
                  0);
        EXPECT_EQ(pool_.query_int64(R"sql(SELECT COUNT(*) FROM product_search_texts)sql"),
                  pool_.query_int64(R"sql(SELECT COUNT(*) FROM products)sql"));
        EXPECT_EQ(pool_.query_int64(
                      R"sql(
                          SELECT COUNT(*) FROM product_variants v LEFT JOIN variant_search_texts t
                          ON t.product_id = v.product_id AND t.variant_id = v.id
                          WHERE t.variant_id IS NULL OR t.sku IS NOT velmora_fold(v.sku)
                          OR t.barcode IS NOT velmora_fold(v.barcode)
                      )sql"),
                  0);
        EXPECT_EQ(pool_.query_int64(R"sql(SELECT COUNT(*) FROM variant_search_texts)sql"),
                  pool_.query_int64(R"sql(SELECT COUNT(*) FROM product_variants)sql"));
    }

    testing::TempFolder folder_;
    db::Pool pool_;
    int count_ = 0;
};

TEST_F(ProductSearchTest, FindsWhatAPlainTurkishFoldedTestFinds) {
    testing::ProductSeed seed{pool_};
    const auto a = seed.source("İpek Tekstil", "Şahin XML");
    const auto b = seed.source("Deniz Ltd", "Ana Kaynak");
    const auto ince = product(a, "İNCE KAZAK", "Işıl", "Giyim > Üst > Kazak", "SKU-İ-001");
    product(a, "ince kazak", "ışıl", "giyim > üst > kazak", "sku-i-001");
    product(a, "Ince Kazak", "ISIL", "GİYİM", "869100000001");
    product(b, "Şal Örgü", "Öztürk", "Aksesuar > Şal", "8691000000017", "GRP_10%");
    product(b, "şal örgü", "öztürk", "aksesuar > şal", "8691000000024", "GRP-10");
    const auto canta = product(b, "Çanta 100% Deri", std::nullopt, std::nullopt, "ÇNT_1");
    product(b, "Ayakkabı \"Koşu\" 42", "Ünal", "Ayakkabı > Spor", "AYK-42");
    product(b, "Kırmızı Elbise", "Nova", "Giyim > Elbise", std::nullopt, "KRM");
    const auto gomlek = product(b, "Keten Gömlek", "Nova", "Giyim > Erkek > Gömlek", "KTN-7");
    const auto esarp = product(b, "İpek Eşarp", "Ağaoğlu", "Aksesuar", "IPK-1");
    product(b, "şal ipek atkı", "Çağla", "Aksesuar > Şal", "ATK-3");
    product(b, "Işık Lamba", "Lümen", "Ev > Aydınlatma", "ISK-1");
    product(b, "ışık zinciri", "Lümen", "Ev > Aydınlatma", "ISK-2");
    product(b, "IŞIK PANEL", "LÜMEN", "EV", "ISK-3");
    product(b, "Kadın Tişört", "Nova", "Giyim > Kadın > Tişört", "KDN-1");
    product(b, "KADIN CEKET", "Nova", "GİYİM > KADIN", "KDN-2");
    variant(ince, "Beden-S", "8690000111222");
    variant(gomlek, "KTN-7-XL", "8680000999888");
    variant(esarp, "İPK-Şal-01", std::nullopt);
    variant(canta, "ÇNT_1-Kahve", "");

    const std::vector<std::string> queries = {
        // Capitals and small letters, Turkish and ASCII, find each other.
        "GÖMLEK", "gömlek", "gomlek", "ipek", "İPEK", "Ipek", "ıpek", "ışık", "IŞIK", "Işık", "isik", "KADIN",
        "kadın", "Kadin", "İnce", "İNCE", "ince", "INCE", "ınce", "Işıl", "IŞIL", "ışıl", "Şal", "şal", "ŞAL",
        "Öztürk", "ÖZTÜRK", "ozturk", "giyim", "GİYİM", "ÜST", "Kırmızı", "KIRMIZI", "AĞAOĞLU", "çağla",
        "ÇAĞLA",
        // Shorter than a trigram.
        "İ", "ı", "Ş", "Öz", "Iş", "42", "a",
        // Wildcards inside the text.
        "%", "_", "GRP_10", "GRP\\_10", "10%", "100% Deri", "Ç_T", "Şa_ Ö", "K%Elbise", "İ%001", "Kaz_k",
        // Codes, whole and in part: the product's, and its variants' SKUs and barcodes.
        "8691000000017", "869100000001", "0000002", "SKU-İ-001", "sku-i", "ÇNT_1", "çnt", "beden-s",
        "8690000111222", "0999888", "ktn-7-xl", "İPK-ŞAL", "ipk-sal-01", "kahve",
        // Quotes and the names of suppliers and sources.
        "\"Koşu\"", "Koşu\" 4", "İpek Tek", "ŞAHİN", "şahin xml", "Ana Kay", "nakay", "zzz",
        // No trigram, but a pair of characters that more of the pattern follows.
        "zq%9x", "ka%z", "KA%Z", "sk%01", "gr_1", "86%2", "ör_ü", "\"K%42"};
    for (const std::string& query : queries) EXPECT_TRUE(finds(query, plain(query))) << query;

    // The faults this folding mends, by name.
    EXPECT_EQ(plain("GÖMLEK"), (Ids{gomlek}));
    EXPECT_EQ(plain("ipek").size(), 5u);   // İpek Eşarp, şal ipek atkı, the three İpek Tekstil products
    EXPECT_EQ(plain("IŞIK").size(), 3u);   // every case of ışık
    EXPECT_EQ(plain("KADIN").size(), 2u);  // both cases of kadın
    EXPECT_EQ(plain("8680000999888"), (Ids{gomlek}));

    // A pattern whose leading pair begins no trigram reads neither index.
    {
        ProductListFilters filters = product_list_filters(ProductListRequest{"zq%9x", {}, {}, {}, {}});
        db::Connection connection = pool_.acquire();
        narrow_product_search(connection, filters);
        EXPECT_TRUE(filters.search.used);
        EXPECT_FALSE(filters.search.products);
        EXPECT_FALSE(filters.search.variants);
    }

    // The indexes narrow down only where a literal run of three characters exists.
    EXPECT_TRUE(product_search_trigrams("%ince%"));
    EXPECT_FALSE(product_search_trigrams("%oz%"));
    EXPECT_FALSE(product_search_trigrams("%c_t%"));
    EXPECT_EQ(product_search_trigrams("%kosu\"%"), R"("kos" AND "osu" AND "su""")");
    expect_index_matches_content();
}

TEST_F(ProductSearchTest, TheIndexFollowsInsertsUpdatesAndDeletes) {
    testing::ProductSeed seed{pool_};
    const auto source = seed.source();
    const auto kept = product(source, "Mavi Gömlek", "Nova", "Giyim", "MV-1");
    const auto renamed = product(source, "Yeşil Şort", "Deniz", "Giyim", "YS-1");
    const auto removed = product(source, "Siyah Etek", "Deniz", "Giyim", "SE-1");
    variant(kept, "MV-1-S", "8690001");
    variant(removed, "SE-1-M", "8690002");
    pool_.execute(R"sql(UPDATE products SET name = 'Turuncu Şort', brand = NULL WHERE id = ?)sql", renamed);
    // An import's rewrite of unchanged values leaves the index as it is.
    pool_.execute(R"sql(UPDATE products SET name = name, updated_at = 'z' WHERE id = ?)sql", kept);
    pool_.execute(R"sql(UPDATE product_variants SET sku = 'MV-ÇİZGİLİ' WHERE product_id = ?)sql", kept);
    pool_.execute(R"sql(DELETE FROM product_variants WHERE product_id = ?)sql", removed);
    pool_.execute(R"sql(DELETE FROM products WHERE id = ?)sql", removed);

    EXPECT_TRUE(finds("TURUNCU", {renamed}));
    EXPECT_TRUE(finds("Yeşil", {}));
    EXPECT_TRUE(finds("Deniz", {}));
    EXPECT_TRUE(finds("Siyah", {}));
    EXPECT_TRUE(finds("8690002", {}));
    EXPECT_TRUE(finds("MAVİ", {kept}));
    EXPECT_TRUE(finds("mv-1-s", {}));
    EXPECT_TRUE(finds("cizgili", {kept}));
    EXPECT_TRUE(finds("8690001", {kept}));
    expect_index_matches_content();
}

// A writer that indexes in bulk: inside its transaction the index is left as it was, and
// once it has indexed what was recorded the index holds what the rows hold, whatever the
// transaction did to them (a rename, an insert rolled back to a savepoint, a row inserted
// and deleted again, a variant moved to another product, which is indexed at once).
TEST_F(ProductSearchTest, RowsWrittenInBulkAreIndexedBeforeTheCommit) {
    testing::ProductSeed seed{pool_};
    const auto source = seed.source();
    const auto renamed = product(source, "Yeşil Şort", "Deniz", "Giyim", "YS-1");
    const auto moved_from = product(source, "Siyah Etek", "Deniz", "Giyim", "SE-1");
    variant(moved_from, "SE-1-M", "8690002");
    std::int64_t added_id = 0;
    {
        db::Connection connection = pool_.acquire();
        SearchRowsInBulk bulk(connection);
        // Outside a transaction each statement commits by itself: indexed at once.
        connection.execute(R"sql(UPDATE products SET brand = 'Nova' WHERE id = ?)sql", renamed);
        db::Transaction tx(connection, db::TransactionMode::Immediate);
        const auto insert = [&](const char* name, const char* code) {
            connection.execute(
                R"sql(
                    INSERT INTO products (supplier_id, xml_source_id, name, external_product_code, created_at,
                    updated_at) SELECT supplier_id, id, ?, ?, 't', 't' FROM xml_sources WHERE id = ?
                )sql",
                name, code, source);
            return connection.last_insert_rowid();
        };
        const auto added = insert("Mavi Gömlek", "MV-1");
        connection.execute(
            R"sql(
                INSERT INTO product_variants (product_id, sku, barcode, status, created_at, updated_at)
                VALUES (?, 'MV-1-S', '8690001', 'active', 't', 't')
            )sql",
            added);
        connection.execute(R"sql(SAVEPOINT item)sql");
        insert("Kırmızı Çanta", "KC-1");
        connection.execute(R"sql(ROLLBACK TO item)sql");
        connection.execute(R"sql(RELEASE item)sql");
        const auto gone = insert("Beyaz Bluz", "BB-1");
        connection.execute(R"sql(DELETE FROM products WHERE id = ?)sql", gone);
        connection.execute(R"sql(UPDATE products SET name = 'Turuncu Şort' WHERE id = ?)sql", renamed);
        connection.execute(R"sql(UPDATE product_variants SET sku = 'MV-ÇİZGİLİ' WHERE product_id = ?)sql",
                           added);
        connection.execute(R"sql(UPDATE product_variants SET product_id = ? WHERE product_id = ?)sql", added,
                           moved_from);
        const auto texts_of = [&](std::int64_t id) {
            return connection.query_int64(R"sql(SELECT COUNT(*) FROM product_search_texts WHERE id = ?)sql",
                                          id);
        };
        EXPECT_EQ(texts_of(added), 0);
        bulk.index_recorded();
        EXPECT_EQ(texts_of(added), 1);
        tx.commit();
        added_id = added;
    }
    EXPECT_TRUE(finds("TURUNCU", {renamed}));
    EXPECT_TRUE(finds("Yeşil", {}));
    EXPECT_TRUE(finds("nova", {renamed}));
    EXPECT_TRUE(finds("Kırmızı", {}));
    EXPECT_TRUE(finds("Beyaz", {}));
    EXPECT_TRUE(finds("Mavi", {added_id}));
    EXPECT_TRUE(finds("cizgili", {added_id}));
    EXPECT_TRUE(finds("8690002", {added_id}));
    expect_index_matches_content();
}

TEST_F(ProductSearchTest, ACodeOfCommonTrigramsIsFoundThroughItsRareOnes) {
    // Twelve thousand products, one variant each, whose barcodes all begin "8691000" (its
    // trigrams in every row) and whose SKUs and codes count up.
    testing::ProductSeed seed{pool_};
    const auto source = seed.source();
    pool_.execute(
        R"sql(
            WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12000)
            INSERT INTO products (supplier_id, xml_source_id, name, external_product_code, created_at, updated_at)
            SELECT supplier_id, id, 'Ürün ' || i, 'URN-' || i, 'c', printf('2026-01-01T%06d', i)
            FROM n CROSS JOIN xml_sources WHERE id = ?
        )sql",
        source);
    pool_.execute(R"sql(
        INSERT INTO product_variants (product_id, sku, barcode, stock_quantity, status, created_at, updated_at)
        SELECT id, 'SKU-' || id, '8691000' || printf('%06d', id), 1, 'active', 'c', 'u' FROM products
    )sql");

    {
        ProductListFilters filters =
            product_list_filters(ProductListRequest{"8691000004567", {}, {}, {}, {}});
        db::Connection connection = pool_.acquire();
        narrow_product_search(connection, filters);
        // The variants' index is read with the rare trigrams alone, the products' not at all
        // where one trigram is in none of them.
        ASSERT_TRUE(filters.search.variants);
        EXPECT_EQ(filters.search.variants->find(R"("869")"), std::string::npos) << *filters.search.variants;
        filters = product_list_filters(ProductListRequest{"SKU-1234", {}, {}, {}, {}});
        narrow_product_search(connection, filters);
        EXPECT_FALSE(filters.search.products);
        EXPECT_TRUE(filters.search.variants);
    }
    for (const char* query : {"8691000004567", "000456", "910000119", "SKU-1234", "sku-12000", "URN-1234",
                              "ÜRÜN 1199", "8691000%999", "urn-99_9", "8691000000000", "SKU-12001"})
        EXPECT_TRUE(finds(query, plain(query))) << query;
    EXPECT_EQ(plain("8691000004567").size(), 1u);
    EXPECT_EQ(plain("000456").size(), 11u);

    // The plan each shape gets: a rare code its candidates, a common text (with or without
    // a trigram) the walk, which soon fills the page.
    const std::vector<std::pair<std::string, ProductListPage>> plans = {
        {"8691000004567", ProductListPage::Candidates},
        {"SKU-1234", ProductListPage::Candidates},
        {"zq%9x", ProductListPage::Candidates},
        {"ÜRÜN 1", ProductListPage::Walk},
        {"Ür", ProductListPage::Walk},
        {"86%1", ProductListPage::Walk}};
    db::Connection connection = pool_.acquire();
    for (const auto& [query, page] : plans) {
        const ProductListFilters filters = product_list_filters(ProductListRequest{query, {}, {}, {}, {}});
        EXPECT_EQ(choose_product_list_plan(connection, filters).page, page) << query;
    }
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
        const auto id = seed.product(seed.source(), "Eski Ürün Örneği");
        seed.variant(id, "ESK-ŞAL-1");
    }
    const db::Pool pool = db::open_profile_database(path);
    db::Connection connection = pool.acquire();
    for (const char* query : {"ÜRÜN ÖRN", "urun orn", "esk-sal"}) {
        const ProductListFilters filters = product_list_filters(ProductListRequest{query, {}, {}, {}, {}});
        EXPECT_EQ(
            query_product_list(connection, filters, ProductListPlan{ProductListPage::Candidates, 0}).size(),
            1u)
            << query;
    }
}

}  // namespace
}  // namespace velmora
