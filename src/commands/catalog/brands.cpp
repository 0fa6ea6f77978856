/*
 * Lists, searches, creates, renames and retires local brands, and lists the brand names found on
 * products with their counts. The functions that write first call ensure_catalog_editable, run
 * their SQL on a pooled connection inside an inner block, and then return a freshly read list of
 * active brands. Products hold both a link to the brand row and a copy of its name, which is why
 * renaming and deleting touch the products table as well.
 */
#include "commands/catalog.hpp"
#include "core/catalog/catalog_keys.hpp"
#include "core/catalog/catalog_writes.hpp"
#include "core/database/row_queries.hpp"
#include "core/text_bounds.hpp"
#include "platform/clock.hpp"
#include "platform/error.hpp"

namespace velmora {
namespace {

using db::query_rows;

// The text ends in whitespace, so a WHERE clause can be appended directly; appended clauses refer
// to the table as b.
constexpr std::string_view kBrandColumns =
    R"sql(
        SELECT b.id, b.name, (SELECT COUNT(*) FROM products p
        WHERE p.local_brand_id = b.id) AS product_count, b.is_active, b.created_at, b.updated_at
        FROM local_brands b
    )sql";

std::vector<LocalBrandRow> brand_list(const db::Pool& pool) {
    // The id settles the order of names that compare equal, so the list and its cut at 500 rows
    // stay the same from one read to the next.
    return query_rows<LocalBrandRow>(
        pool, std::string(kBrandColumns) +
                  R"sql(WHERE b.is_active = 1 ORDER BY b.name COLLATE turkish, b.id LIMIT 500)sql");
}

}  // namespace

std::vector<LocalBrandRow> load_local_brand_list(const AppState& state) {
    return brand_list(state.active_pool());
}

std::vector<LocalBrandRow> search_local_brands(const AppState& state, const std::string& query) {
    text_bounds::require_search_text(query);
    const std::string text = catalog::local_brand_key(query);
    // With the key `abc`, ?1 is `abc`, ?2 is `%abc%` and ?3 is `abc%`. A key equal to the text
    // sorts first (0), one that starts with it next (1) and any other match last (2), before the
    // cut at 40 rows.
    const std::string sql = std::string(kBrandColumns) + R"sql(
        WHERE b.is_active = 1 AND (b.normalized_name LIKE ?2 OR lower(b.name) LIKE ?2)
        ORDER BY CASE WHEN b.normalized_name = ?1 THEN 0 WHEN b.normalized_name LIKE ?3 THEN 1 ELSE 2 END,
        b.name COLLATE turkish, b.id LIMIT 40
    )sql";
    return query_rows<LocalBrandRow>(state.active_pool(), sql, text, "%" + text + "%", text + "%");
}

std::vector<LocalBrandRow> save_local_brand(const AppState& state, const SaveLocalBrandRequest& request) {
    ensure_catalog_editable(state);
    catalog::require_non_empty(request.name, "Marka adı", text_bounds::kName);
    const db::Pool pool = state.active_pool();
    {
        db::Connection connection = pool.acquire();
        catalog::save_local_brand_row(connection, request.name, clock::now_rfc3339());
    }
    return brand_list(pool);
}

std::vector<LocalBrandRow> update_local_brand(const AppState& state, const UpdateLocalBrandRequest& request) {
    ensure_catalog_editable(state);
    const std::string name = catalog::require_non_empty(request.name, "Marka adı", text_bounds::kName);
    const std::string key = catalog::local_brand_key(name);
    const std::string now = clock::now_rfc3339();
    const db::Pool pool = state.active_pool();
    {
        db::Connection connection = pool.acquire();
        if (!db::query_optional_id(connection,
                                   R"sql(SELECT id FROM local_brands WHERE id = ? AND is_active = 1)sql",
                                   request.id)) {
            throw Error("Marka bulunamadı.");
        }
        // The brand's own row is excluded, so a new spelling that yields the same key passes.
        // Deactivated brands do not block a key either.
        if (db::query_optional_id(connection,
                                  R"sql(
                                               SELECT id FROM local_brands WHERE normalized_name = ?
                                               AND id != ? AND is_active = 1
                                           )sql",
                                  key, request.id)) {
            throw Error("Bu marka zaten kayıtlı.");
        }
        connection.execute(
            R"sql(
                UPDATE local_brands SET name = ?, normalized_name = ?, updated_at = ? WHERE id = ?
                AND is_active = 1
            )sql",
            name, key, now, request.id);
        // Products keep the brand name as text beside local_brand_id, so the linked ones would go
        // on carrying the old name without this copy.
        connection.execute(R"sql(UPDATE products SET brand = ?, updated_at = ? WHERE local_brand_id = ?)sql",
                           name, now, request.id);
    }
    return brand_list(pool);
}

std::vector<LocalBrandRow> delete_local_brand(const AppState& state, const DeleteLocalBrandRequest& request) {
    ensure_catalog_editable(state);
    const std::string now = clock::now_rfc3339();
    const db::Pool pool = state.active_pool();
    {
        db::Connection connection = pool.acquire();
        // The row stays in the table with is_active = 0, which the list, search and rename queries
        // filter out.
        connection.execute(R"sql(UPDATE local_brands SET is_active = 0, updated_at = ? WHERE id = ?)sql", now,
                           request.id);
        // Clears the link but leaves the products' brand text as it was.
        connection.execute(
            R"sql(UPDATE products SET local_brand_id = NULL, updated_at = ? WHERE local_brand_id = ?)sql",
            now, request.id);
    }
    return brand_list(pool);
}

// The products per brand as the database's triggers keep them counted.
std::vector<SourceBrandCount> list_source_brands(const AppState& state) {
    // Groups by the brand text, not by the link to a local brand, so a name can appear here
    // without a local brand row. Blank names are left out and equal counts fall back to name
    // order.
    return query_rows<SourceBrandCount>(state.active_pool(),
                                        R"sql(
                                            SELECT brand, product_count FROM product_brand_counts
                                            WHERE TRIM(brand) != ''
                                            ORDER BY product_count DESC, brand COLLATE turkish LIMIT 200
                                        )sql");
}

}  // namespace velmora
