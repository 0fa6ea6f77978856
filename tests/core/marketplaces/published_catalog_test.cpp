// A listing brought into the local catalogue on a real profile database: the marketplace
// source, brand and category by the catalogue's keys, the image cap and the variant key.

#include "core/marketplaces/published_catalog.hpp"

#include <gtest/gtest.h>

#include "support/import_fixture.hpp"

namespace velmora::marketplace {
namespace {

// Each upsert runs in a write transaction of its own and commits before returning, so the queries
// a test then sends through the pool see the written rows.
class PublishedCatalogTest : public testing::ImportFixture {
protected:
    UpsertedPublishedProduct upsert(const PublishedMarketplaceProduct& product) {
        db::Transaction tx = pool.begin_write();
        // The source is prepared within the first upsert's transaction and reused afterwards, so
        // repeated listings in a test land under the same source.
        if (!source_) source_ = prepare_marketplace_import_source(tx.connection(), "Türkiye Pazar", "t1");
        const UpsertedPublishedProduct written =
            upsert_published_product(tx.connection(), "t1", *source_, product);
        tx.commit();
        return written;
    }

    std::optional<MarketplaceImportSource> source_;
};

// The brand row exists beforehand and is inactive. "  MAVI " has to reach it through the
// normalized name 'mavi' rather than create a second brand or switch this one on.
TEST_F(PublishedCatalogTest, ALinkedInactiveBrandStaysSoAndImagesAreWrittenOnceUpToEight) {
    pool.execute(R"sql(
        INSERT INTO local_brands (name, normalized_name, is_active, created_at, updated_at)
        VALUES ('Mavi', 'mavi', 0, 't', 't')
    )sql");
    PublishedMarketplaceProduct product{.title = "Kadın Elbise",
                                        .product_main_id = "PM-1",
                                        .brand = "  MAVI ",
                                        .category_name = "Giyim>Kadın>Elbise",
                                        .barcode = "B1",
                                        .currency = "TRY",
                                        .option_pairs = {{"Renk", "Mavi"}, {"Beden", "M"}}};
    // Ten images, two more than the eight that are kept.
    for (int i = 0; i < 10; ++i)
        product.image_urls.push_back("https://cdn.example.com/" + std::to_string(i) + ".jpg");
    const UpsertedPublishedProduct first = upsert(product);
    EXPECT_TRUE(first.product_created);
    // The supplier code is derived from the source name: upper case, with the "ü" and the space
    // each turned into a single hyphen.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM suppliers WHERE code = 'MARKETPLACE-T-RKIYE-PAZAR')sql"), 1);
    // The product keeps the brand text exactly as the listing gave it, blanks included, while the
    // link goes to the existing brand with id 1.
    EXPECT_EQ(text(R"sql(SELECT brand || '|' || local_brand_id FROM products)sql"), "  MAVI |1");
    EXPECT_EQ(count(R"sql(SELECT is_active FROM local_brands)sql"), 0);
    EXPECT_EQ(text(R"sql(
        SELECT c.full_path FROM products p JOIN local_categories c ON c.id = p.local_category_id
    )sql"),
              "Giyim > Kadın > Elbise");
    // Rows without a variant id are the product's own images; the variant's image is a separate
    // row.
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_images WHERE variant_id IS NULL)sql"), 8);
    // The listing sets no tax rate, so 20 is what gets stored for it.
    EXPECT_EQ(count(R"sql(SELECT tax_rate FROM product_variants)sql"), 20);

    // Again with other images and one option: the same rows, the product images kept,
    // the second option cleared.
    product.image_urls = {"https://cdn.example.com/new.jpg"};
    // Drops "Beden" and leaves "Renk" as the only option.
    product.option_pairs.resize(1);
    const UpsertedPublishedProduct second = upsert(product);
    EXPECT_FALSE(second.product_created);
    EXPECT_EQ(second.product_id, first.product_id);
    EXPECT_EQ(second.variant_id, first.variant_id);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_images WHERE variant_id IS NULL)sql"), 8);
    // The variant's image follows the latest listing, unlike the product's eight, which stay as
    // first written.
    EXPECT_EQ(text(R"sql(SELECT image_url FROM product_images WHERE variant_id IS NOT NULL)sql"),
              "https://cdn.example.com/new.jpg");
    EXPECT_EQ(text(R"sql(SELECT option_2_name FROM products)sql"), "<null>");
    EXPECT_EQ(text(R"sql(SELECT option_2_value FROM product_variants)sql"), "<null>");

    // A barcode the product's variants lack adds a variant, even when the SKU exists.
    pool.execute(R"sql(UPDATE product_variants SET sku = 'S1')sql");
    product.barcode = "B2";
    product.stock_code = "S1";
    // The stock code equals the SKU just set on the existing variant, so a new id shows that the
    // barcode decides the match when the listing has one.
    EXPECT_NE(upsert(product).variant_id, first.variant_id);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_variants)sql"), 2);
}

// A blank value is an ordinary miss and gives no variant, but an unknown field name throws, so a
// wrong setting cannot pass for a variant that does not exist.
TEST_F(PublishedCatalogTest, AVariantIsLookedUpOnlyByAKnownField) {
    db::Connection connection = pool.acquire();
    EXPECT_EQ(find_variant_by_match_field(connection, "barcode", "   ", 1), std::nullopt);
    EXPECT_THROW(find_variant_by_match_field(connection, "name", "x", 1), Error);
}

}  // namespace
}  // namespace velmora::marketplace
