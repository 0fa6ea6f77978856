/*
 * Brings the image rows of a product in line with the URLs an import gives, writing only where
 * they differ. Rows without a variant id form the product's own list, which is replaced as a
 * whole; rows with one belong to a variant, of which only the first is set. Both writers compare
 * against a StoredProductImages list, either the caller's or one loaded for the call, and repeat
 * each database change in it. A caller that passes the same list to several calls thus needs no
 * new query between them.
 */
#include <algorithm>
#include <tuple>

#include "core/xml_import/item_writers.hpp"
#include "platform/text.hpp"

// The image writers of an import: a product's list of images and each variant's first.

namespace velmora::xml_import {

// Rows come in sort order with ties broken by id, the order that holds_product_images relies on
// when it compares by position.
StoredProductImages StoredProductImages::load(db::Connection& connection, std::int64_t product_id) {
    StoredProductImages stored;
    db::Statement stmt = connection.prepare(
        R"sql(
            SELECT id, variant_id, image_url, status, sort_order FROM product_images WHERE product_id = ?
            ORDER BY sort_order ASC, id ASC
        )sql");
    stmt.bind_all(product_id);
    while (stmt.step()) {
        stored.images.push_back({stmt.column_int64(0),
                                 stmt.is_null(1) ? std::nullopt : std::optional(stmt.column_int64(1)),
                                 stmt.column_text(2), stmt.column_text(3), stmt.column_int64(4)});
    }
    return stored;
}

namespace {

void insert_variant_image(db::Connection& connection, std::int64_t product_id, std::int64_t variant_id,
                          std::string_view url, const std::string& time_stamp) {
    connection.execute(
        R"sql(
            INSERT INTO product_images (product_id, variant_id, image_url, sort_order, status, created_at)
            VALUES (?, ?, ?, 0, 'remote', ?)
        )sql",
        product_id, variant_id, url, time_stamp);
}

// `stored` when given, else the product's images as the database holds them.
StoredProductImages& images_of(db::Connection& connection, std::int64_t product_id,
                               StoredProductImages* stored, std::optional<StoredProductImages>& loaded) {
    if (stored) return *stored;
    // The returned reference points into the caller's `loaded`, which must outlive its use.
    return loaded.emplace(StoredProductImages::load(connection, product_id));
}

// Whether the product-level images are `urls` as remote images in list order.
bool holds_product_images(const std::vector<StoredProductImages::Image>& images,
                          const std::vector<std::string>& urls) {
    std::size_t next = 0;
    for (const StoredProductImages::Image& image : images) {
        if (image.variant_id) continue;
        // The first test catches a stored list longer than `urls`: with two stored images and one
        // URL, `next` is 1 at the second image.
        if (next == urls.size() || image.image_url != urls[next] || image.status != "remote" ||
            image.sort_order != static_cast<std::int64_t>(next))
            return false;
        ++next;
    }
    // Fewer stored images than URLs also count as a difference.
    return next == urls.size();
}

}  // namespace

void replace_product_images(db::Connection& connection, std::int64_t product_id,
                            const std::vector<std::string>& urls, const std::string& time_stamp,
                            StoredProductImages* stored) {
    // An empty list leaves the stored images in place instead of clearing them.
    if (urls.empty()) return;
    std::optional<StoredProductImages> loaded;
    std::vector<StoredProductImages::Image>& images =
        images_of(connection, product_id, stored, loaded).images;
    if (holds_product_images(images, urls)) return;
    const auto product_level = [](const StoredProductImages::Image& image) { return !image.variant_id; };
    if (std::any_of(images.begin(), images.end(), product_level)) {
        // Variant images stay, here and in the list below, since both conditions pick only rows
        // without a variant id.
        connection.execute(R"sql(DELETE FROM product_images WHERE product_id = ? AND variant_id IS NULL)sql",
                           product_id);
        std::erase_if(images, product_level);
    }
    std::int64_t sort_order = 0;
    for (const std::string& url : urls) {
        connection.execute(
            R"sql(
                INSERT INTO product_images (product_id, variant_id, image_url, sort_order, status, created_at)
                VALUES (?, NULL, ?, ?, 'remote', ?)
            )sql",
            product_id, url, sort_order, time_stamp);
        // The row id is read before the next insert changes it, and `sort_order` advances only
        // here, so three URLs get 0, 1 and 2.
        images.push_back({connection.last_insert_rowid(), std::nullopt, url, "remote", sort_order++});
    }
}

void set_primary_variant_image(db::Connection& connection, std::int64_t product_id, std::int64_t variant_id,
                               std::optional<std::string_view> url, const std::string& time_stamp,
                               StoredProductImages* stored) {
    if (!url) return;
    const std::string_view trimmed = text::trim(*url);
    if (trimmed.empty()) return;
    std::optional<StoredProductImages> loaded;
    std::vector<StoredProductImages::Image>& images =
        images_of(connection, product_id, stored, loaded).images;
    StoredProductImages::Image* first = nullptr;
    for (StoredProductImages::Image& image : images) {
        // An empty variant id also compares unequal, so product-level images are passed over.
        if (image.variant_id != variant_id) continue;
        // The list is searched in full because new rows are appended out of order: of (sort 1, id
        // 4) and (sort 0, id 9), the latter wins.
        if (!first || std::tie(image.sort_order, image.id) < std::tie(first->sort_order, first->id))
            first = &image;
    }
    if (first) {
        // A row that already holds the URL as remote is left as it is.
        if (first->image_url == trimmed && first->status == "remote") return;
        // The row keeps its id and sort order, so it remains the variant's first image.
        connection.execute(R"sql(UPDATE product_images SET image_url = ?, status = 'remote' WHERE id = ?)sql",
                           trimmed, first->id);
        first->image_url = trimmed;
        first->status = "remote";
        return;
    }
    insert_variant_image(connection, product_id, variant_id, trimmed, time_stamp);
    images.push_back({connection.last_insert_rowid(), variant_id, std::string(trimmed), "remote", 0});
}

}  // namespace velmora::xml_import
