/*
 * Looks up saved marketplace matches for a category, brand or attribute value. Each lookup
 * compares the given key as it is, so callers must pass it in the form the mapping was stored in.
 */
#include "core/catalog/catalog_matching.hpp"

namespace velmora::catalog {

// Inactive mappings are skipped. If several rows fit, the lowest id wins, which keeps the answer
// stable between calls.
std::optional<std::string> find_category_mapping(db::Connection& connection, std::int64_t marketplace_id,
                                                 std::string_view path_key) {
    db::Statement stmt = connection.prepare(
        R"sql(
            SELECT marketplace_category_id FROM category_mappings WHERE marketplace_id = ?
            AND source_category_path = ? AND is_active = 1 ORDER BY id LIMIT 1
        )sql");
    stmt.bind_all(marketplace_id, path_key);
    if (!stmt.step()) return std::nullopt;
    return stmt.column_text(0);
}

// Here approval decides, not an active flag: an unapproved brand mapping counts as none.
std::optional<std::string> find_brand_mapping(db::Connection& connection, std::int64_t marketplace_id,
                                              std::string_view brand_key) {
    db::Statement stmt = connection.prepare(
        R"sql(
            SELECT marketplace_brand_id FROM brand_mappings WHERE marketplace_id = ? AND source_brand = ?
            AND is_approved = 1 ORDER BY id LIMIT 1
        )sql");
    stmt.bind_all(marketplace_id, brand_key);
    if (!stmt.step()) return std::nullopt;
    return stmt.column_text(0);
}

// The key holds only within one category and attribute, so a value mapped under one category is
// not found under another.
std::optional<AttributeValueTarget> find_attribute_value_mapping(db::Connection& connection,
                                                                 std::int64_t marketplace_id,
                                                                 std::string_view marketplace_category_id,
                                                                 std::string_view marketplace_attribute_id,
                                                                 std::string_view value_key) {
    db::Statement stmt = connection.prepare(
        R"sql(
            SELECT marketplace_value_id, marketplace_value_name FROM attribute_value_mappings
            WHERE marketplace_id = ? AND marketplace_category_id = ? AND marketplace_attribute_id = ?
            AND source_value = ? AND is_active = 1 ORDER BY id LIMIT 1
        )sql");
    stmt.bind_all(marketplace_id, marketplace_category_id, marketplace_attribute_id, value_key);
    if (!stmt.step()) return std::nullopt;
    // The value id may be NULL while the name is read as present; a target without an id is thus
    // different from nullopt, which means no mapping.
    return AttributeValueTarget{stmt.column_optional_text(0), stmt.column_text(1)};
}

}  // namespace velmora::catalog
