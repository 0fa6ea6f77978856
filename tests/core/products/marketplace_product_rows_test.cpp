/*
 * Checks the queries that gather a product's data for a marketplace: the mapped product, its
 * variants, its image addresses, its stored price and stock, and the summary of its syncs. Each
 * test seeds rows into a fresh profile database, changes single columns by SQL where the seed has
 * no argument for them, and then calls the loaders on one connection. The expected values depend
 * on the seeding order and on the sort numbers, so a changed seed line usually changes the checks
 * after it.
 */
#include "core/products/marketplace_product_rows.hpp"

#include <gtest/gtest.h>

#include "core/database/database.hpp"
#include "support/product_seed.hpp"
#include "support/temp_folder.hpp"

namespace velmora {
namespace {

class MarketplaceProductRowsTest : public ::testing::Test {
protected:
    testing::TempFolder folder_;
    db::Pool pool_ = db::open_profile_database(folder_ / "p.sqlite");
    testing::ProductSeed seed_{pool_};
    std::int64_t source_ = seed_.source();
};

TEST_F(MarketplaceProductRowsTest, PayloadProductNeedsAnActiveCategoryAndAnApprovedBrandMapping) {
    const std::int64_t product = seed_.product(source_, "Elbise");
    pool_.execute(
        R"sql(UPDATE products SET brand = 'Nova', category_path = 'Giyim > Elbise' WHERE id = ?)sql",
        product);
    pool_.execute(
        R"sql(
            INSERT INTO category_mappings (marketplace_id, source_category_path, marketplace_category_id,
            is_active, created_at, updated_at) VALUES (1, 'Giyim > Elbise', 'C-9', 1, 'x', 'x')
        )sql");
    pool_.execute(
        R"sql(
            INSERT INTO brand_mappings (marketplace_id, source_brand, marketplace_brand_id, is_approved,
            created_at, updated_at) VALUES (1, 'Nova', 'B-4', 0, 'x', 'x')
        )sql");
    // The category mapping is active at this point, so the unapproved brand alone keeps the
    // product out.
    db::Connection c = pool_.acquire();
    EXPECT_FALSE(load_payload_product(c, product, 1));

    c.execute(R"sql(UPDATE brand_mappings SET is_approved = 1)sql");
    auto row = load_payload_product(c, product, 1);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->marketplace_category_id, "C-9");
    EXPECT_EQ(row->marketplace_brand_id, "B-4");
    EXPECT_FALSE(load_payload_product(c, product, 2));  // mapped for another marketplace only
    // The brand stays approved, so this time the category alone decides. Either mapping can block
    // the product.
    c.execute(R"sql(UPDATE category_mappings SET is_active = 0)sql");
    EXPECT_FALSE(load_payload_product(c, product, 1));
}

TEST_F(MarketplaceProductRowsTest, PayloadVariantsAndImages) {
    const std::int64_t product = seed_.product(source_, "Elbise");
    const std::int64_t a = seed_.variant(product, "A");
    seed_.variant(product, "B", 10.0, 1, "passive");
    const std::int64_t c_id = seed_.variant(product, "C", std::nullopt);
    // Sort numbers run against the names: img-0 gets 12 and img-11 gets 1, so a result in
    // insertion order would fail. The blank address has the lowest number and would come first if
    // it were not skipped. The variant's image at -1 leads instead, and img-11 down to img-5 fill
    // the other seven of the eight places.
    for (int i = 0; i < 12; ++i) seed_.image(product, "img-" + std::to_string(i), 12 - i);
    seed_.image(product, "   ", -5);
    seed_.image(product, "variant-image", -1, a);

    db::Connection c = pool_.acquire();
    auto variants = load_payload_variants(c, product);
    ASSERT_EQ(variants.size(), 2u);
    EXPECT_EQ(variants[0].id, a);
    EXPECT_EQ(variants[1].id, c_id);
    EXPECT_FALSE(variants[1].sale_price);
    EXPECT_EQ(variants[0].currency, "TRY");

    auto urls = load_payload_image_urls(c, product);
    ASSERT_EQ(urls.size(), 8u);
    EXPECT_EQ(urls[0], "variant-image");
    EXPECT_EQ(urls[1], "img-11");  // sort order 1
    EXPECT_EQ(urls[7], "img-5");

    auto stored = load_stored_price_stock(c, c_id);
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->sale_price);
    // The seed call for this variant gave no stock, so 5 is the helper's default. A price that was
    // never set comes back empty and not as 0.
    EXPECT_EQ(stored->stock_quantity, 5);
    EXPECT_FALSE(load_stored_price_stock(c, 9999));
}

// Eight rows share the first address at sort number 0. Were the limit of eight applied before
// repeats are dropped, they would use it up and one address would be left. The second row of image
// 3, at 20, changes nothing, and images 9 and 10 fall beyond the limit.
TEST_F(MarketplaceProductRowsTest, PayloadImagesSendEachAddressOnceAtItsFirstPlace) {
    // Seven variants repeat the product's image; further images come after them.
    const std::int64_t product = seed_.product(source_, "Elbise");
    seed_.image(product, "https://img/1", 0);
    for (int i = 0; i < 7; ++i)
        seed_.image(product, "https://img/1", 0, seed_.variant(product, "V" + std::to_string(i)));
    for (int i = 2; i <= 10; ++i) seed_.image(product, "https://img/" + std::to_string(i), i);
    seed_.image(product, "https://img/3", 20);

    db::Connection c = pool_.acquire();
    const std::vector<std::string> expected = {"https://img/1", "https://img/2", "https://img/3",
                                               "https://img/4", "https://img/5", "https://img/6",
                                               "https://img/7", "https://img/8"};
    EXPECT_EQ(load_payload_image_urls(c, product), expected);
}

TEST_F(MarketplaceProductRowsTest, SummariesKeepEveryListInOneRecordOrder) {
    const std::int64_t product = seed_.product(source_, "Elbise");
    const std::int64_t other = seed_.product(source_, "Gömlek");
    // Marketplace 2 is seeded first but takes the second place in each list, so the order does not
    // come from insertion.
    seed_.sync(product, 2, "success");
    seed_.sync(product, 1, "success");
    // The two syncs now differ, which shows that position n means the same marketplace in each of
    // these lists. A value that is not set is written as "-", because leaving it out would shift
    // the ones after it.
    pool_.execute(
        R"sql(
            UPDATE product_marketplace_syncs SET marketplace_sale_price = 200, is_managed = 0,
            marketplace_listing_status = 'on_sale' WHERE marketplace_id = 2
        )sql");
    db::Connection c = pool_.acquire();
    auto rows = load_marketplace_summaries(c, {product, other});
    // The second product has no sync and gets no row at all, not one with a count of 0.
    ASSERT_EQ(rows.size(), 1u);
    const auto& row = rows[0];
    EXPECT_EQ(row.product_id, product);
    EXPECT_EQ(row.marketplace_sync_count, 2);
    EXPECT_EQ(row.marketplace_codes, "trendyol,pazarama");
    EXPECT_EQ(row.marketplace_names, "Trendyol,Pazarama");
    // The statuses are the exception to the matching positions: two equal ones appear once.
    EXPECT_EQ(row.marketplace_last_statuses, "success");
    EXPECT_EQ(row.marketplace_sale_prices, "-,200.0");
    EXPECT_EQ(row.marketplace_managed_flags, "1,0");
    EXPECT_EQ(row.marketplace_listing_statuses, "-,on_sale");
    EXPECT_FALSE(row.marketplace_last_published_at);

    ProductMarketplaceSummaryRow later = row;
    later.marketplace_sync_count = 7;
    // Both rows carry the same product id. The map keeps one entry for it, and the later row
    // replaces the earlier.
    auto map = collect_sync_summaries({row, later});
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.at(product).marketplace_sync_count, 7);
}

}  // namespace
}  // namespace velmora
