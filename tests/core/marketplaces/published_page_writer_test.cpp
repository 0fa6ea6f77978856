// Listing pages written on one held connection of a real profile database: a listing
// that fails is rolled back alone wherever it fails, a product's sync row holds what its
// listings wrote in turn, and what the run learnt goes once another connection writes.

#include "core/marketplaces/published_page_writer.hpp"

#include <gtest/gtest.h>

#include "core/database/lease_check.hpp"
#include "support/import_fixture.hpp"

namespace velmora::marketplace {
namespace {

class PublishedPageWriterTest : public testing::ImportFixture {
protected:
    // The writer holds a connection while the test reads through the pool.
    const db::NestedLeasesAllowed several_;

    PublishedPageWriter writer() {
        return PublishedPageWriter(pool.acquire(), {.marketplace_id = marketplace_id("trendyol"),
                                                    .marketplace_code = "trendyol",
                                                    .create_missing = true,
                                                    .now = "t1",
                                                    .marketplace_name = "Trendyol"});
    }

    static PublishedMarketplaceProduct listing(const std::string& main_id, const std::string& barcode,
                                               std::optional<double> price = 10) {
        return {.title = "Ürün " + main_id,
                .content_id = "C-" + main_id,
                .product_main_id = main_id,
                .brand = "Yeni Marka",
                .category_name = "Giyim > Elbise",
                .barcode = barcode,
                .stock_quantity = 2,
                .sale_price = price,
                .currency = "TRY",
                .status = "onSale",
                .image_urls = {"https://cdn.example.com/" + main_id + ".jpg"},
                .option_pairs = {{"Beden", barcode}}};
    }

    static std::vector<std::string> statuses(const std::vector<PublishedProductRow>& rows) {
        std::vector<std::string> out;
        for (const PublishedProductRow& row : rows) out.push_back(row.status);
        return out;
    }
    static void nothing(std::size_t) {}
};

TEST_F(PublishedPageWriterTest, AFailingListingGoesAloneWhereverItFails) {
    struct Case {
        const char* name;
        const char* trigger;
    };
    const Case cases[] = {
        // Before the listing wrote anything: the page goes on without a rollback.
        {"product refused",
         "BEFORE INSERT ON products WHEN NEW.external_product_code = 'PM-2' BEGIN SELECT RAISE(ABORT, "
         "'ret'); "
         "END"},
        // After its product and brand: the page is written again, one savepoint each.
        {"variant refused",
         "BEFORE INSERT ON product_variants WHEN NEW.barcode = 'B-2' BEGIN SELECT RAISE(ABORT, 'ret'); END"},
        {"variant image refused",
         "BEFORE INSERT ON product_images WHEN NEW.variant_id IS NOT NULL AND NEW.image_url LIKE '%PM-2.jpg' "
         "BEGIN SELECT RAISE(ABORT, 'ret'); END"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pool.execute(R"sql(DELETE FROM product_marketplace_syncs)sql");
        pool.execute(R"sql(DELETE FROM product_images)sql");
        pool.execute(R"sql(DELETE FROM product_variants)sql");
        pool.execute(R"sql(DELETE FROM products)sql");
        pool.execute(R"sql(DELETE FROM local_brands)sql");
        pool.acquire().execute_batch(std::string("DROP TRIGGER IF EXISTS refuse; CREATE TRIGGER refuse ") +
                                     c.trigger + ";");

        PublishedPageWriter pages = writer();
        const std::vector<PublishedMarketplaceProduct> page = {
            listing("PM-1", "B-1"), listing("PM-1", "B-1b"), listing("PM-2", "B-2"), listing("PM-3", "B-3")};
        std::vector<std::size_t> told;
        const auto rows = pages.write_page(page, [&](std::size_t i) { told.push_back(i); });
        EXPECT_EQ(statuses(rows), (std::vector<std::string>{"created", "created", "failed", "created"}));
        EXPECT_NE(rows[2].reason.find("ret"), std::string::npos);
        EXPECT_EQ(pages.counters().failed_products, 1u);
        EXPECT_EQ(pages.counters().created_products, 2u);
        EXPECT_EQ(pages.counters().created_variants, 3u);
        EXPECT_EQ(told.back(), 3u);

        EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM products WHERE external_product_code = 'PM-2')sql"), 0);
        EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_variants)sql"), 3);
        EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_images)sql"), 2 + 3);
        EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_marketplace_syncs)sql"), 2);
        // Every row the kept listings point at is there.
        EXPECT_EQ(count(R"sql(
            SELECT COUNT(*) FROM products p JOIN local_brands b ON b.id = p.local_brand_id
            JOIN local_categories c ON c.id = p.local_category_id
        )sql"),
                  2);
        EXPECT_EQ(count(R"sql(
            SELECT COUNT(*) FROM product_variants v JOIN products p ON p.id = v.product_id
        )sql"),
                  3);
    }
}

TEST_F(PublishedPageWriterTest, ASyncRowHoldsWhatItsListingsWroteInTurn) {
    PublishedPageWriter pages = writer();
    PublishedMarketplaceProduct second = listing("PM-1", "B-2", std::nullopt);
    second.status.reset();
    second.content_id.reset();  // the marketplace id then falls to the variant's barcode
    second.product_main_id = "PM-1";
    pages.write_page(std::vector{listing("PM-1", "B-1", 12.5), second}, nothing);
    EXPECT_EQ(text(R"sql(
        SELECT marketplace_sale_price || '|' || marketplace_listing_status || '|' || external_product_id || '|'
        || last_publish_status FROM product_marketplace_syncs
    )sql"),
              "12.5|onSale|PM-1|imported");

    // A later page of the same product: one row, the new price over the stored one.
    pages.write_page(std::vector{listing("PM-1", "B-1", 14)}, nothing);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_marketplace_syncs)sql"), 1);
    EXPECT_EQ(
        text(
            R"sql(SELECT marketplace_sale_price || '|' || external_product_id FROM product_marketplace_syncs)sql"),
        "14.0|C-PM-1");
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_variants)sql"), 2);
}

TEST_F(PublishedPageWriterTest, AnotherWriterBetweenPagesIsSeen) {
    PublishedPageWriter pages = writer();
    pages.write_page(std::vector{listing("PM-1", "B-1")}, nothing);
    const std::int64_t source =
        count(R"sql(SELECT id FROM xml_sources WHERE source_type = 'marketplace')sql");
    const std::int64_t product = count(R"sql(SELECT id FROM products)sql");

    // Meanwhile the user adds a product the next page lists and a variant the listing has.
    pool.execute(R"sql(
        INSERT INTO products (supplier_id, xml_source_id, external_product_code, name, created_at, updated_at)
        SELECT supplier_id, id, 'PM-2', 'Elle', 't', 't' FROM xml_sources WHERE id = ?
    )sql",
                 source);
    pool.execute(R"sql(
        INSERT INTO product_variants (product_id, barcode, created_at, updated_at) VALUES (?, 'B-1c', 't', 't')
    )sql",
                 product);

    const auto rows = pages.write_page(std::vector{listing("PM-2", "B-2"), listing("PM-1", "B-1c")}, nothing);
    EXPECT_EQ(statuses(rows), (std::vector<std::string>{"created", "created"}));
    EXPECT_EQ(pages.counters().created_products, 1u);  // PM-2 was found, not made again
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM products)sql"), 2);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_variants)sql"), 3);
    EXPECT_EQ(text(R"sql(SELECT name FROM products WHERE external_product_code = 'PM-2')sql"), "Ürün PM-2");
}

TEST_F(PublishedPageWriterTest, PastTheProductsItHoldsTheWriterAsksTheDatabaseAndMakesNoCopies) {
    PublishedPageWriter pages = writer();
    // 5,100 products in pages of 100, then listings of early products again: what the
    // writer learnt of them has gone by then.
    for (int first = 0; first < 5100; first += 100) {
        std::vector<PublishedMarketplaceProduct> page;
        for (int i = first; i < first + 100; ++i)
            page.push_back(listing("PM-" + std::to_string(i), "B-" + std::to_string(i)));
        pages.write_page(page, nothing);
    }
    const auto rows = pages.write_page(std::vector{listing("PM-7", "B-7"), listing("PM-7", "B-7b")}, nothing);
    EXPECT_EQ(statuses(rows), (std::vector<std::string>{"created", "created"}));
    EXPECT_EQ(pages.counters().created_products, 5100u);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM products)sql"), 5100);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_variants)sql"), 5101);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM product_images WHERE variant_id IS NULL)sql"), 5100);
}

}  // namespace
}  // namespace velmora::marketplace
