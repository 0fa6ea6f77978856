/*
 * Reads and writes variants together with their first image, and finds or creates the local brands
 * and categories that products refer to. A manual variant is inserted first and its image row
 * second, because the image needs the new variant's id. The functions open no transaction of their
 * own, so a caller that needs several of these writes to stand or fall together has to hold one.
 * The identity check is a separate step that the insert does not run itself.
 */
#include "core/products/variant_store.hpp"

#include <fmt/format.h>

#include "core/database/row_queries.hpp"
#include "platform/error.hpp"

namespace velmora {

ProductOptionNames load_product_option_names(db::Connection& connection, std::int64_t product_id) {
    return db::query_one_row<ProductOptionNames>(
        connection, R"sql(SELECT option_1_name, option_2_name, option_3_name FROM products WHERE id = ?)sql",
        product_id);
}

// Counts rows with an exactly equal value under the same product, whatever their status; the same
// SKU under another product does not clash.
void check_variant_identity(db::Connection& connection, std::string_view column, std::string_view label,
                            std::int64_t product_id, const std::optional<std::string>& value,
                            std::optional<std::int64_t> excluded_variant_id) {
    // Variants without a code do not clash with each other, so there is nothing to count.
    if (!value) return;
    // One fixed statement per column: the column name never comes from outside.
    std::string_view sql;
    // The excluded id is bound twice. When it is absent, the IS NULL test lets every row through,
    // which a bare id <> NULL would not; when it is 7, variant 7 is not counted against itself.
    if (column == "external_variant_code") {
        sql =
            R"sql(
                SELECT COUNT(*) FROM product_variants WHERE product_id = ? AND external_variant_code = ?
                AND (? IS NULL OR id <> ?)
            )sql";
    } else if (column == "sku") {
        sql =
            R"sql(
                SELECT COUNT(*) FROM product_variants WHERE product_id = ? AND sku = ? AND (? IS NULL
                OR id <> ?)
            )sql";
    } else if (column == "barcode") {
        sql =
            R"sql(
                SELECT COUNT(*) FROM product_variants WHERE product_id = ? AND barcode = ? AND (? IS NULL
                OR id <> ?)
            )sql";
    } else {
        // Reached only with a value present, since an absent one has returned before the column is
        // looked at.
        throw Error("Desteklenmeyen varyant kimlik alanı.");
    }
    const std::int64_t count =
        connection.query_int64(sql, product_id, *value, excluded_variant_id, excluded_variant_id);
    if (count >= 1) throw Error(fmt::format("{} bu ürün altında zaten kullanılıyor.", label));
}

// The outcome depends on whether a first image row exists and whether an address is given: both
// update it, a row alone is deleted, an address alone is inserted, and neither changes nothing.
void save_variant_image(db::Connection& connection, std::int64_t product_id, std::int64_t variant_id,
                        const std::optional<std::string>& image_url, const std::string& now) {
    std::optional<std::int64_t> image_id;
    {
        // A row with sort order 0 and id 9 comes before one with sort order 1 and id 4. Rows of
        // the product itself have no variant id and do not match.
        db::Statement stmt = connection.prepare(
            R"sql(
                SELECT id FROM product_images WHERE product_id = ? AND variant_id = ? ORDER BY sort_order, id
                LIMIT 1
            )sql");
        stmt.bind_all(product_id, variant_id);
        if (stmt.step()) image_id = stmt.column_int64(0);
    }
    if (image_id && image_url) {
        // The row keeps its id and sort order. The status goes back to 'remote' along with the new
        // address.
        connection.execute(R"sql(UPDATE product_images SET image_url = ?, status = 'remote' WHERE id = ?)sql",
                           *image_url, *image_id);
    } else if (image_id) {
        // Only the first row goes; if the variant has a second image, that one is first from then
        // on.
        connection.execute(R"sql(DELETE FROM product_images WHERE id = ?)sql", *image_id);
    } else if (image_url) {
        connection.execute(
            R"sql(
                INSERT INTO product_images (product_id, variant_id, image_url, sort_order, status, created_at)
                VALUES (?, ?, ?, 0, 'remote', ?)
            )sql",
            product_id, variant_id, *image_url, now);
    }
}

namespace {

// The columns of a variant row with its first own image (product-level images never count),
// its hand-set fields and the barcodes its listings know it by.
const std::string kVariantRowSelect = std::string(R"sql(
        SELECT v.id, v.product_id, v.external_variant_code, v.sku, v.barcode, v.option_1_name,
        v.option_1_value, v.option_2_name, v.option_2_value, v.option_3_name, v.option_3_value,
        v.purchase_price, v.sale_price, v.currency, v.tax_rate, v.stock_quantity, v.stock_unknown, v.weight, v.desi,
        v.status,
        (SELECT i.image_url FROM product_images i WHERE i.variant_id = v.id ORDER BY i.sort_order, i.id
        LIMIT 1) AS image_url, v.last_seen_at, v.updated_at,
        (SELECT group_concat(h.field, ',') FROM product_variant_hand_edits h WHERE h.variant_id = v.id)
        AS hand_edited_fields,
        (SELECT h.feed_value FROM product_variant_hand_edits h WHERE h.variant_id = v.id AND h.field = 'sku'
        AND h.feed_value IS NOT v.sku) AS feed_sku,
        (SELECT h.feed_value FROM product_variant_hand_edits h WHERE h.variant_id = v.id AND h.field = 'barcode'
        AND h.feed_value IS NOT v.barcode) AS feed_barcode,
    )sql") + listing_barcodes_column("v") +
                                      " FROM product_variants v ";

}  // namespace

// The alias is pasted into the SQL text, so it must come from code and not from input. IS NOT
// treats NULL as a value: a listing barcode is reported even when the variant has none. A listing
// without a barcode makes the joined text NULL, which group_concat leaves out.
std::string listing_barcodes_column(std::string_view variant) {
    return fmt::format(
        "(SELECT group_concat(lm.name || ': ' || lc.barcode, ', ') FROM marketplace_listing_codes lc JOIN "
        "marketplaces lm ON lm.id = lc.marketplace_id WHERE lc.variant_id = {0}.id AND lc.barcode IS NOT "
        "trim({0}.barcode)) AS listing_barcodes",
        variant);
}

ProductVariantRow load_product_variant(db::Connection& connection, std::int64_t variant_id) {
    return db::query_one_row<ProductVariantRow>(connection, kVariantRowSelect + "WHERE v.id = ?", variant_id);
}

// The limit applies after ordering by id, so with 501 variants the one with the highest id is left
// out.
std::vector<ProductVariantRow> load_product_variants(db::Connection& connection, std::int64_t product_id) {
    return db::query_rows<ProductVariantRow>(
        connection, kVariantRowSelect + "WHERE v.product_id = ? ORDER BY v.id LIMIT ?", product_id,
        kVariantListLimit);
}

std::int64_t insert_manual_product_variant(db::Connection& connection, const ManualVariantInput& input,
                                           const std::string& now) {
    // Values are bound by position, so the column list and the arguments must change together. The
    // sale price is passed twice, the second time for calculated_price, and now three times. The
    // data_hash is not among the columns; record_variant_hand_edits reads it to tell imported
    // variants apart.
    connection.execute(
        R"sql(
            INSERT INTO product_variants (product_id, external_variant_code, sku, barcode, option_1_name,
            option_1_value, option_2_name, option_2_value, option_3_name, option_3_value, purchase_price,
            sale_price, calculated_price, currency, tax_rate, stock_quantity, weight, desi, status,
            last_seen_at, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,
            ?, ?, ?, ?, ?)
        )sql",
        input.product_id, input.external_variant_code, input.sku, input.barcode, input.option_1_name,
        input.option_1_value, input.option_2_name, input.option_2_value, input.option_3_name,
        input.option_3_value, input.purchase_price, input.sale_price, input.sale_price, input.currency,
        input.tax_rate, input.stock_quantity, input.weight, input.desi, input.status, now, now, now);
    // Must be read before the image is saved, as that may insert a row of its own and change the
    // last id.
    const std::int64_t variant_id = connection.last_insert_rowid();
    save_variant_image(connection, input.product_id, variant_id, input.image_url, now);
    return variant_id;
}

}  // namespace velmora

#include "core/catalog/catalog_keys.hpp"

namespace velmora {

// Looks up by key, not by spelling: names with the same key share one brand, which keeps the name
// it was first created with.
std::int64_t find_or_create_local_brand(db::Connection& connection, const std::string& name,
                                        const std::string& now) {
    const std::string key = catalog::local_brand_key(name);
    db::Statement found =
        connection.prepare(R"sql(SELECT id FROM local_brands WHERE normalized_name = ? LIMIT 1)sql");
    found.bind(1, key);
    if (found.step()) return found.column_int64(0);
    connection.execute(
        R"sql(
            INSERT INTO local_brands (name, normalized_name, is_active, created_at, updated_at)
            VALUES (?, ?, 1, ?, ?)
        )sql",
        name, key, now, now);
    return connection.last_insert_rowid();
}

// Works like the brand lookup, with the path's key. The path is not split: for a path such as A >
// B one row is made with that whole text as its name and no parent, and no row for A.
std::int64_t find_or_create_local_category(db::Connection& connection, const std::string& path,
                                           const std::string& now) {
    const std::string key = catalog::local_category_key(path);
    db::Statement found =
        connection.prepare(R"sql(SELECT id FROM local_categories WHERE normalized_path = ? LIMIT 1)sql");
    found.bind(1, key);
    if (found.step()) return found.column_int64(0);
    connection.execute(
        R"sql(
            INSERT INTO local_categories (parent_id, name, full_path, normalized_path, is_active, created_at,
            updated_at) VALUES (NULL, ?, ?, ?, 1, ?, ?)
        )sql",
        path, path, key, now, now);
    return connection.last_insert_rowid();
}

}  // namespace velmora
