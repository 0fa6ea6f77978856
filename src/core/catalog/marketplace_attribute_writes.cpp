/*
 * Stores the attributes and values a marketplace lists for a category, clears built-in defaults,
 * and lists the categories that active mappings point to. The two tables are treated differently:
 * a category's attribute rows are deleted and rewritten, while value rows, which carry no
 * category, are updated or added and not deleted when a list omits them. The origin column links
 * the writers, since a row written here is marked 'marketplace' and so escapes the removal of
 * defaults.
 */
#include "core/catalog/marketplace_attribute_writes.hpp"

#include <set>

#include "platform/text.hpp"

namespace velmora::catalog {

void write_category_attributes(db::Connection& connection, std::int64_t marketplace_id,
                               const std::string& marketplace_category_id,
                               const marketplace::MarketplaceCategoryAttributes& attributes,
                               std::string_view stamp) {
    // Clears the category's rows whatever their origin, defaults included. An empty attribute list
    // therefore leaves the category with none, and a failure further on needs the caller's
    // rollback to bring the old rows back.
    connection.execute(R"sql(
        DELETE FROM marketplace_category_attributes WHERE marketplace_id = ? AND marketplace_category_id = ?
    )sql",
                       marketplace_id, marketplace_category_id);
    std::set<std::string> written;
    for (const marketplace::MarketplaceCategoryAttribute& attribute : attributes) {
        // An attribute listed twice keeps its first entry.
        if (!written.insert(attribute.marketplace_attribute_id).second) continue;
        connection.execute(R"sql(
            INSERT INTO marketplace_category_attributes
                (marketplace_id, marketplace_category_id, marketplace_attribute_id, name, is_required,
                 is_variant_attribute, allows_custom_value, is_slicer, allows_multiple_values, origin,
                 last_synced_at)
            VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'marketplace', ?)
        )sql",
                           marketplace_id, marketplace_category_id, attribute.marketplace_attribute_id,
                           attribute.name, attribute.is_required, attribute.is_variant_attribute,
                           attribute.allows_custom_value, attribute.is_slicer,
                           attribute.allows_multiple_values, stamp);

        // Starts afresh for each attribute, because a value id is unique only within its
        // attribute; the same id under two attributes is stored for both.
        std::set<std::string> listed;
        for (const marketplace::MarketplaceAttributeValue& value : attribute.values) {
            if (!listed.insert(value.marketplace_value_id).second) continue;
            // Only the normalised copy is trimmed and lower-cased; value_name keeps the
            // marketplace's spelling.
            const std::string normalized = text::to_lower(text::trim(value.name));
            // The value may already be there from another category's read or as a default, so its
            // presence decides between renaming and inserting.
            const std::int64_t stored = connection.query_int64(
                R"sql(
                SELECT COUNT(*) FROM marketplace_attribute_values
                WHERE marketplace_id = ? AND marketplace_attribute_id = ? AND marketplace_value_id = ?
            )sql",
                marketplace_id, attribute.marketplace_attribute_id, value.marketplace_value_id);
            if (stored > 0) {
                // Setting the origin turns a default value into a marketplace one, which
                // remove_default_attributes then leaves alone.
                connection.execute(R"sql(
                    UPDATE marketplace_attribute_values SET value_name = ?, normalized_value = ?,
                        origin = 'marketplace', last_synced_at = ?
                    WHERE marketplace_id = ? AND marketplace_attribute_id = ? AND marketplace_value_id = ?
                )sql",
                                   value.name, normalized, stamp, marketplace_id,
                                   attribute.marketplace_attribute_id, value.marketplace_value_id);
                continue;
            }
            connection.execute(R"sql(
                INSERT INTO marketplace_attribute_values
                    (marketplace_id, marketplace_attribute_id, marketplace_value_id, value_name,
                     normalized_value, origin, last_synced_at)
                VALUES (?, ?, ?, ?, ?, 'marketplace', ?)
            )sql",
                               marketplace_id, attribute.marketplace_attribute_id, value.marketplace_value_id,
                               value.name, normalized, stamp);
        }
    }
}

// Selects by origin alone and covers every category of the marketplace. Values are deleted
// separately because they are stored per attribute, without a link to the category rows.
void remove_default_attributes(db::Connection& connection, std::int64_t marketplace_id) {
    connection.execute(R"sql(
        DELETE FROM marketplace_category_attributes WHERE marketplace_id = ? AND origin = 'default'
    )sql",
                       marketplace_id);
    connection.execute(R"sql(
        DELETE FROM marketplace_attribute_values WHERE marketplace_id = ? AND origin = 'default'
    )sql",
                       marketplace_id);
}

std::vector<std::string> mapped_marketplace_categories(db::Connection& connection,
                                                       std::int64_t marketplace_id) {
    std::vector<std::string> ids;
    std::set<std::string> seen;
    db::Statement stmt = connection.prepare(R"sql(
        SELECT m.marketplace_category_id FROM category_mappings m
        WHERE m.marketplace_id = ? AND m.is_active = 1 ORDER BY m.id
    )sql");
    stmt.bind_all(marketplace_id);
    while (stmt.step()) {
        std::string id = stmt.column_text(0);
        // Several mappings may share one category, so only its first appearance is kept: 12, 7, 12
        // gives 12, 7. The set takes a copy of the id, which leaves the original free to be moved
        // into the list.
        if (seen.insert(id).second) ids.push_back(std::move(id));
    }
    return ids;
}

}  // namespace velmora::catalog
