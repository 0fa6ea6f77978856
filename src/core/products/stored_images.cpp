#include "core/products/stored_images.hpp"

#include <algorithm>

namespace velmora::products {

std::vector<std::string> stored_image_urls(db::Connection& connection, std::int64_t product_id,
                                           ImageRows rows) {
    // A variant's copy of an image (often the product's first, blanks around it) is the same image.
    db::Statement stmt = connection.prepare(R"sql(
        SELECT TRIM(image_url) FROM product_images WHERE product_id = ?1 AND (?2 = 1 OR variant_id IS NULL)
        AND TRIM(image_url) <> '' ORDER BY sort_order, id
    )sql");
    stmt.bind_all(product_id, rows == ImageRows::with_variants ? 1 : 0);
    std::vector<std::string> urls;
    while (stmt.step()) {
        std::string url = stmt.column_text(0);
        if (std::find(urls.begin(), urls.end(), url) == urls.end()) urls.push_back(std::move(url));
    }
    return urls;
}

}  // namespace velmora::products
