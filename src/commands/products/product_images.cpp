/*
 * Reads and replaces the product-level image addresses, the rows of product_images whose
 * variant_id is NULL. Reading and saving the primary image share one SQL tail, so both agree on
 * which row is the primary one. Reads use the active pool, while the save goes through the
 * editable-catalogue guard.
 */
#include "commands/products/products.hpp"
#include "core/products/stored_images.hpp"
#include "core/text_utils.hpp"
#include "platform/clock.hpp"
#include "platform/http_client.hpp"

namespace velmora {

namespace {

// The product's primary image: its first product-level image row.
constexpr const char* kPrimaryImage =
    "FROM product_images WHERE product_id = ? AND variant_id IS NULL ORDER BY sort_order, id LIMIT 1";

}  // namespace

// Returns nothing when the product has no product-level image, even if its variants have some.
std::optional<std::string> get_primary_product_image(const AppState& state, std::int64_t product_id) {
    db::Connection connection = state.active_pool().acquire();
    db::Statement stmt = connection.prepare(std::string(R"sql(SELECT image_url )sql") + kPrimaryImage);
    stmt.bind(1, product_id);
    if (!stmt.step()) return std::nullopt;
    return stmt.column_text(0);
}

std::vector<std::string> list_product_images(const AppState& state, std::int64_t product_id) {
    db::Connection connection = state.active_pool().acquire();
    return products::stored_image_urls(connection, product_id, products::ImageRows::product_only);
}

// The blank check comes first, so spaces alone mean "no image" and do not raise the error.
std::optional<std::string> image_address(const std::optional<std::string>& url) {
    auto trimmed = non_empty_trimmed_text(url);
    if (trimmed && !http::is_web_url(*trimmed)) throw Error("Görsel adresi http veya https ile başlamalı.");
    return trimmed;
}

// Sets, replaces or removes the primary image: a blank address is the request to remove it.
void save_primary_product_image(const AppState& state, const ProductImageRequest& request) {
    const db::Pool pool = editable_catalog_pool(state);
    if (request.product_id <= 0) throw Error("Geçerli bir ürün seçilmeli.");
    const auto url = image_address(request.image_url);
    // The lookup and the write share one transaction, so two saves never both insert.
    db::Transaction tx = pool.begin_write();
    std::optional<std::int64_t> primary_id;
    {
        db::Statement stmt = tx.prepare(std::string(R"sql(SELECT id )sql") + kPrimaryImage);
        stmt.bind(1, request.product_id);
        if (stmt.step()) primary_id = stmt.column_int64(0);
    }
    const std::string now = clock::now_rfc3339();
    if (primary_id && url) {
        // Only the address and status change; the row keeps its id and sort_order, and so its
        // place as primary.
        tx.execute(R"sql(UPDATE product_images SET image_url = ?, status = 'remote' WHERE id = ?)sql", *url,
                   *primary_id);
    } else if (primary_id) {
        // The next image by sort_order and id, if there is one, becomes primary without a further
        // write.
        tx.execute(R"sql(DELETE FROM product_images WHERE id = ?)sql", *primary_id);
    } else if (url) {
        // Reached only when the product has no product-level image, so sort_order 0 cannot clash
        // with another one. With neither row nor address, nothing is written.
        tx.execute(
            R"sql(
                INSERT INTO product_images (product_id, variant_id, image_url, sort_order, status, created_at)
                VALUES (?, NULL, ?, 0, 'remote', ?)
            )sql",
            request.product_id, *url, now);
    }
    tx.commit();
}

}  // namespace velmora
