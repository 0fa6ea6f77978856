// Deleting products with every dependent row, also products that were linked to a
// marketplace listing or synced by price/stock jobs; all or nothing.

#include <gtest/gtest.h>

#include "support/product_session.hpp"

namespace velmora {
namespace {

using nlohmann::json;
using testing::kSeedTime;

// Runs the two product deletion commands against a seeded database, then counts rows table by
// table to see what went, what stayed and what was merely unlinked. SetUp creates the order and
// the XML source first, since rich_product hangs its order line on that order and the tests place
// products under that source. Tests seed their products, send a command through ok or error, and
// read the outcome back with direct SQL. The last test covers the profile check that comes before
// deletions and other catalogue edits.
class ProductDeletionTest : public testing::ProductSession {
protected:
    // A product with two variants, product and variant images, a change record with its
    // price/stock history naming the product's job, a snapshot, a publication record, a
    // readiness row, a variant link, a job and an order line.
    std::int64_t rich_product(std::int64_t source, const std::string& name) {
        auto s = seed();
        const auto id = s.product(source, name);
        const auto v1 = s.variant(id, name + "-1");
        s.variant(id, name + "-2");
        s.image(id, "p.jpg");
        s.image(id, "v.jpg", 0, v1);
        s.sync(id, 1, "success");
        auto& db = active_;
        db.execute(
            R"sql(
                INSERT INTO product_changes (product_id, variant_id, change_type, detected_at)
                VALUES (?, ?, 'price', ?)
            )sql",
            id, v1, kSeedTime);
        // The new row's id is read back as the highest one, which holds only while nothing else
        // inserts between the two statements.
        const auto change = db.query_int64(R"sql(SELECT MAX(id) FROM product_changes)sql");
        db.execute(
            R"sql(
                INSERT INTO product_snapshots (product_id, variant_id, snapshot_type, data_hash,
                snapshot_payload, created_at) VALUES (?, ?, 'xml', 'h', '{}', ?)
            )sql",
            id, v1, kSeedTime);
        db.execute(
            R"sql(
                INSERT INTO product_marketplace_readiness (marketplace_id, product_id, status, checked_at)
                VALUES (1, ?, 'ready', ?)
            )sql",
            id, kSeedTime);
        // related_entity_id is a bare number whose meaning depends on related_entity_type; the
        // first test relies on the pair to tell this job from an XML source's job with the same
        // number.
        db.execute(
            R"sql(
                INSERT INTO jobs (job_type, status, related_entity_type, related_entity_id, created_at,
                updated_at) VALUES ('sync_price_stock', 'running', 'product', ?, ?, ?)
            )sql",
            id, kSeedTime, kSeedTime);
        const auto job = db.query_int64(R"sql(SELECT MAX(id) FROM jobs)sql");
        // Stores the ids of the change, the variant and the job, so it can only follow their
        // inserts.
        db.execute(
            R"sql(
                INSERT INTO product_change_price_stock_history (change_id, product_id, variant_id, job_id,
                marketplace_id, event_type, status, created_at) VALUES (?, ?, ?, ?, 1, 'queued', 'pending', ?)
            )sql",
            change, id, v1, job, kSeedTime);
        db.execute(
            R"sql(
                INSERT INTO marketplace_variant_links (marketplace_id, marketplace_code, product_id,
                variant_id, external_product_id, created_at, updated_at) VALUES (1, 'trendyol', ?, ?, ?, ?, ?)
            )sql",
            id, v1, "TY-" + name, kSeedTime, kSeedTime);
        // The line keeps its own copy of the product name, which is how a test finds it once
        // product_id and variant_id are empty.
        db.execute(
            R"sql(
                INSERT INTO marketplace_order_items (order_id, product_id, variant_id, product_name,
                created_at) VALUES (?, ?, ?, ?, ?)
            )sql",
            order_, id, v1, name, kSeedTime);
        return id;
    }

    void SetUp() override {
        ProductSession::SetUp();
        active_.execute(
            R"sql(
                INSERT INTO marketplace_orders (marketplace_id, marketplace_code, marketplace_order_id,
                status, created_at, updated_at) VALUES (1, 'trendyol', 'O-1', 'new', ?, ?)
            )sql",
            kSeedTime, kSeedTime);
        order_ = active_.query_int64(R"sql(SELECT MAX(id) FROM marketplace_orders)sql");
        source_ = seed().source();
    }

    // A table name cannot be bound as a parameter, so it is joined into the text; callers pass
    // literal names.
    std::int64_t count(const std::string& table) {
        return active_.query_int64("SELECT COUNT(*) FROM " + table);
    }

    std::int64_t order_ = 0, source_ = 0;
};

TEST_F(ProductDeletionTest, LinkedAndSyncedProductsGoWithEveryDependentRow) {
    const auto a = rich_product(source_, "A");
    const auto b = rich_product(source_, "B");
    // C gets no variants, images or links, so a row left in those tables must come from A or B.
    const auto keep = seed().product(source_, "C");
    // A history row of the kept product that names A's job keeps its own row.
    active_.execute(
        R"sql(INSERT INTO product_changes (product_id, change_type, detected_at) VALUES (?, 'stock', ?))sql",
        keep, kSeedTime);
    active_.execute(
        R"sql(
            INSERT INTO product_change_price_stock_history (change_id, product_id, job_id, event_type, status,
            created_at) SELECT MAX(c.id), ?, (SELECT MIN(id) FROM jobs), 'queued', 'pending', ?
            FROM product_changes c
        )sql",
        keep, kSeedTime);
    // This job carries A's number but belongs to an XML source; a deletion matching on
    // related_entity_id alone would take it too.
    active_.execute(
        R"sql(
            INSERT INTO jobs (job_type, related_entity_type, related_entity_id, created_at, updated_at)
            VALUES ('import_xml', 'xml_source', ?, ?, ?)
        )sql",
        a, kSeedTime, kSeedTime);

    // Six ids, two products: the repeated b counts once, and 0, -2 and 999 match nothing without
    // causing an error.
    EXPECT_EQ(ok("delete_products", {{"request", {{"ids", {b, a, b, 0, -2, 999}}}}}),
              json({{"deleted_count", 2}}));
    EXPECT_EQ(count("products"), 1);
    for (const char* table :
         {"product_variants", "product_images", "product_snapshots", "product_marketplace_syncs",
          "product_marketplace_readiness", "marketplace_variant_links"}) {
        EXPECT_EQ(count(table), 0) << table;
    }
    EXPECT_EQ(count("product_changes"), 1);
    // The kept product's history row survives with its job reference emptied, because the job it
    // named went with A.
    EXPECT_EQ(active_.query_int64(
                  R"sql(
                      SELECT COUNT(*) FROM product_change_price_stock_history WHERE product_id = ?
                      AND job_id IS NULL
                  )sql",
                  keep),
              1);
    EXPECT_EQ(
        active_.query_int64(R"sql(SELECT COUNT(*) FROM jobs WHERE related_entity_type = 'xml_source')sql"),
        1);
    // Beside it only the deletion's own job, finished.
    EXPECT_EQ(active_.query_int64(R"sql(SELECT COUNT(*) FROM jobs WHERE job_type <> 'delete_products')sql"),
              1);
    EXPECT_EQ(active_.query_int64(R"sql(
        SELECT COUNT(*) FROM jobs WHERE job_type = 'delete_products' AND status = 'success'
    )sql"),
              1);
    // Order lines outlive the product: both ids are cleared while the stored name stays, one line
    // each for A and B.
    EXPECT_EQ(active_.query_int64(R"sql(
        SELECT COUNT(*) FROM marketplace_order_items WHERE product_id IS NULL AND variant_id IS NULL
        AND product_name IN ('A', 'B')
    )sql"),
              2);
}

TEST_F(ProductDeletionTest, AFailureInTheSecondProductChangesNothing) {
    const auto a = rich_product(source_, "A");
    const auto b = rich_product(source_, "B");
    const auto c = rich_product(source_, "C");
    // The trigger aborts on B only, so the command meets a failure while A and C could be deleted.
    // SQLite reports RAISE(ABORT) as a constraint error, hence code 19 in the expected text.
    active_.execute(
        "CREATE TRIGGER refuse_b BEFORE DELETE ON products WHEN old.name = 'B' BEGIN SELECT RAISE(ABORT, 'B "
        "kalır'); END");
    EXPECT_EQ(error("delete_products", {{"request", {{"ids", {a, b, c}}}}}),
              "error returned from database: (code: 19) B kalır");
    EXPECT_EQ(count("products"), 3);
    // Two variants for each of three products, 3 x 2 = 6, so not even A lost any.
    EXPECT_EQ(count("product_variants"), 6);
    EXPECT_EQ(count("marketplace_variant_links"), 3);
    // The order lines still point at their products, so unlinking them does not outlast a failed
    // deletion.
    EXPECT_EQ(active_.query_int64(
                  R"sql(SELECT COUNT(*) FROM marketplace_order_items WHERE product_id IS NOT NULL)sql"),
              3);
}

TEST_F(ProductDeletionTest, BySourceDeletesOnlyThatSourcesProducts) {
    const auto other = seed().source("Başka", "Başka Kaynak");
    rich_product(source_, "A");
    rich_product(source_, "B");
    const auto kept = seed().product(other, "C");
    EXPECT_EQ(ok("delete_products_by_xml_source", {{"request", {{"xml_source_id", source_}}}}),
              json({{"deleted_count", 2}}));
    // With one row left the query needs no WHERE: its id must be that of the other source's
    // product.
    EXPECT_EQ(active_.query_int64(R"sql(SELECT id FROM products)sql"), kept);
    // A second run finds no products and still succeeds, reporting 0.
    EXPECT_EQ(ok("delete_products_by_xml_source", {{"request", {{"xml_source_id", source_}}}}),
              json({{"deleted_count", 0}}));
    // The sources themselves stay: the one from SetUp and the one added here.
    EXPECT_EQ(count("xml_sources"), 2);
}

TEST_F(ProductDeletionTest, OptionalTablesMayBeMissing) {
    const auto a = seed().product(source_, "A");
    seed().variant(a, "A-1");
    // The drops come after seeding and before the command, so the deletion itself has to cope with
    // the absence of both tables.
    active_.execute(R"sql(DROP TABLE marketplace_order_items)sql");
    active_.execute(R"sql(DROP TABLE product_marketplace_readiness)sql");
    EXPECT_EQ(ok("delete_products", {{"request", {{"ids", {a}}}}}), json({{"deleted_count", 1}}));
}

TEST_F(ProductDeletionTest, AMainCatalogProfileIsRefusedFirst) {
    ok("create_profile",
       {{"request", {{"name", "Bayi"}, {"catalog_scope", "main_catalog"}, {"main_catalog_profile_id", 1}}}});
    ok("activate_profile", {{"request", {{"profile_id", 2}}}});
    const std::string guard =
        "Bu profil ana katalogdan ürün kullanıyor. Ürün, XML, marka, kategori ve seçenek ana verileri sadece "
        "ana "
        "katalog profilinde düzenlenebilir.";
    // The requests here are empty or invalid on their own terms: no ids, id 0, a negative price, a
    // blank name. Getting the guard text for them shows that the profile is checked before the
    // request's values.
    EXPECT_EQ(error("delete_products", {{"request", {{"ids", json::array()}}}}), guard);
    EXPECT_EQ(error("delete_products_by_xml_source", {{"request", {{"xml_source_id", 0}}}}), guard);
    EXPECT_EQ(error("create_product_variant",
                    {{"request", {{"product_id", 0}, {"sale_price", -1}, {"stock_quantity", 0}}}}),
              guard);
    EXPECT_EQ(error("update_product_variant",
                    {{"request", {{"id", 0}, {"product_id", 0}, {"sale_price", 0}, {"stock_quantity", 0}}}}),
              guard);
    EXPECT_EQ(error("save_primary_product_image", {{"request", {{"product_id", 0}}}}), guard);
    EXPECT_EQ(error("create_supplier", {{"request", {{"name", " "}}}}), guard);
    EXPECT_EQ(error("create_manual_product", {{"request", {{"name", " "}, {"sale_price", -1}}}}), guard);
    // Reading is not refused in such a profile: both calls succeed, with nothing to show.
    EXPECT_EQ(ok("list_suppliers"), json::array());
    EXPECT_TRUE(ok("get_bunny_settings").is_null());
}

}  // namespace
}  // namespace velmora
