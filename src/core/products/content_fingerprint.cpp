#include "core/products/content_fingerprint.hpp"

#include "core/products/marketplace_product_rows.hpp"
#include "platform/hash.hpp"

namespace velmora::products {

// Fields apart by a unit separator, image addresses by a record separator: no text of a
// field can pass for the next one. The images are those a send carries: each address once
// (trimmed), at its first place by sort order then id, the first `kPayloadImageLimit`.
std::string content_text_sql(std::string_view alias) {
    const std::string p(alias);
    return "(COALESCE(" + p + ".name, '') || char(31) || COALESCE(TRIM(" + p +
           ".description), '') || char(31) || COALESCE((SELECT group_concat(url, char(30)) FROM ("
           "SELECT url FROM (SELECT TRIM(i.image_url) AS url, ROW_NUMBER() OVER (ORDER BY i.sort_order, "
           "i.id) "
           "AS place FROM product_images i WHERE i.product_id = " +
           p + ".id AND TRIM(i.image_url) <> '') GROUP BY url ORDER BY MIN(place) LIMIT " +
           std::to_string(kPayloadImageLimit) + ")), ''))";
}

std::string content_fingerprint(std::string_view content_text) { return hash::sha256_hex(content_text); }

std::optional<std::string> current_content_fingerprint(db::Connection& catalog, std::int64_t product_id) {
    db::Statement stmt =
        catalog.prepare("SELECT " + content_text_sql("p") + " FROM products p WHERE p.id = ?");
    stmt.bind_all(product_id);
    if (!stmt.step()) return std::nullopt;
    return content_fingerprint(stmt.column_text(0));
}

}  // namespace velmora::products
