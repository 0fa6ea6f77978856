/*
 * Writes the smallest rows product tests need, each helper answering the id that the next one
 * takes. source() comes first, because product() copies the supplier from the source row;
 * variants, images and sync records then hang on the product id. The statements go straight to the
 * tables, so no command or import logic runs while seeding.
 */
#pragma once
// Rows for product tests, written straight into a profile database: a supplier with its
// XML source, products, variants, images and marketplace sync records.

#include <cstdint>
#include <optional>
#include <string>

#include "core/database/connection.hpp"

namespace velmora::testing {

// Used for created_at in every row here, and for updated_at unless product() is given another
// time.
inline constexpr const char* kSeedTime = "2026-03-01T10:00:00+00:00";

struct ProductSeed {
    // Not owned: the pool must live longer than this object. The helpers are const because they
    // change the database and not the seed.
    const db::Pool& pool;

    //! A supplier and its XML source; answers the source id (the supplier id is the same
    //! for the first call on a fresh database).
    std::int64_t source(const std::string& supplier = "Tedarikçi", const std::string& name = "Kaynak") const {
        pool.execute(R"sql(INSERT INTO suppliers (name, created_at, updated_at) VALUES (?, ?, ?))sql",
                     supplier, kSeedTime, kSeedTime);
        // Read back before the source is inserted, because the source row needs its supplier's id.
        const std::int64_t supplier_id = pool.query_int64(R"sql(SELECT MAX(id) FROM suppliers)sql");
        pool.execute(
            R"sql(
                INSERT INTO xml_sources (supplier_id, name, source_type, created_at, updated_at)
                VALUES (?, ?, 'url', ?, ?)
            )sql",
            supplier_id, name, kSeedTime, kSeedTime);
        return pool.query_int64(R"sql(SELECT MAX(id) FROM xml_sources)sql");
    }

    std::int64_t product(std::int64_t source_id, const std::string& name,
                         const std::string& updated_at = kSeedTime) const {
        // The supplier comes from the source row, so the two cannot disagree. source_id must
        // exist, since the SELECT otherwise yields no row to insert. It is bound last, after the
        // name and both times.
        pool.execute(
            R"sql(
                INSERT INTO products (supplier_id, xml_source_id, name, created_at, updated_at)
                SELECT supplier_id, id, ?, ?, ? FROM xml_sources WHERE id = ?
            )sql",
            name, kSeedTime, updated_at, source_id);
        return pool.query_int64(R"sql(SELECT MAX(id) FROM products)sql");
    }

    // An empty sale_price seeds a variant without a price. No barcode is written, so a test that
    // needs one has to add it.
    std::int64_t variant(std::int64_t product_id, const std::string& sku,
                         std::optional<double> sale_price = 100.0, std::int64_t stock = 5,
                         const std::string& status = "active") const {
        pool.execute(
            R"sql(
                INSERT INTO product_variants (product_id, sku, sale_price, stock_quantity, status, created_at,
                updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)
            )sql",
            product_id, sku, sale_price, stock, status, kSeedTime, kSeedTime);
        return pool.query_int64(R"sql(SELECT MAX(id) FROM product_variants)sql");
    }

    // The default sort_order is 0 for every image, so a test about image order should pass
    // distinct values. Without variant_id the row names only the product.
    std::int64_t image(std::int64_t product_id, const std::string& url, std::int64_t sort_order = 0,
                       std::optional<std::int64_t> variant_id = std::nullopt) const {
        pool.execute(
            R"sql(
                INSERT INTO product_images (product_id, variant_id, image_url, sort_order, created_at)
                VALUES (?, ?, ?, ?, ?)
            )sql",
            product_id, variant_id, url, sort_order, kSeedTime);
        return pool.query_int64(R"sql(SELECT MAX(id) FROM product_images)sql");
    }

    //! A sync record of the product on marketplace `marketplace_id` (1 is trendyol).
    std::int64_t sync(std::int64_t product_id, std::int64_t marketplace_id,
                      std::optional<std::string> publish_status = std::nullopt) const {
        // The marketplace's code is copied from its own row, which keeps id and code in step.
        // marketplace_id is therefore bound last, for the WHERE clause, and must name an existing
        // marketplace.
        pool.execute(
            R"sql(
                INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code,
                last_publish_status, created_at, updated_at) SELECT ?, id, code, ?, ?, ? FROM marketplaces
                WHERE id = ?
            )sql",
            product_id, publish_status, kSeedTime, kSeedTime, marketplace_id);
        return pool.query_int64(R"sql(SELECT MAX(id) FROM product_marketplace_syncs)sql");
    }
};

}  // namespace velmora::testing
