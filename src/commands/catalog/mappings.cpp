/*
 * Stores how the catalog's own brands, category paths, fields and attribute values translate to
 * one marketplace's entries. A save trims down to the same path: check the texts, open a write
 * transaction, require a known marketplace, resolve what was typed to a stored id, then update the
 * mapping with the same key or insert a new one. Attributes are resolved within a category, so the
 * category has to be resolved first. After the commit the function returns the list the new
 * mapping belongs to, read again through the pool.
 */
#include <fmt/format.h>

#include "commands/catalog.hpp"
#include "commands/marketplace_accounts.hpp"
#include "core/catalog/catalog_writes.hpp"
#include "core/catalog/marketplace_catalog_search.hpp"
#include "core/database/known_ids.hpp"
#include "core/database/row_queries.hpp"
#include "core/readiness/readiness.hpp"
#include "core/text_bounds.hpp"
#include "core/text_utils.hpp"
#include "platform/clock.hpp"
#include "platform/error.hpp"

namespace velmora {
namespace {

using catalog::require_non_empty;
using db::query_optional_id;
using db::query_rows;
using text_bounds::kMappingText;
using text_bounds::require_at_most;

// The id a mapping stores for a typed target: the synced entry's id, or the text as typed
// while the cache holds no entry of that kind to hold it against.
std::string stored_target(const catalog_search::Resolved& resolved, const std::string& typed,
                          std::string_view not_found, std::string_view ambiguous) {
    if (resolved.id) {
        // A resolved id may still be one of several matches, so the ambiguity flag has to be
        // tested before the id is used. Picking one silently could map products to the wrong
        // entry.
        if (resolved.ambiguous) throw Error(fmt::format(fmt::runtime(ambiguous), typed));
        return *resolved.id;
    }
    if (resolved.cache_empty) return typed;
    // Reached when the cache has entries of this kind but none matches the typed text. The message
    // arrives as a parameter, so fmt cannot check it at compile time: a new message may use one
    // `{}`, filled with the typed text, and a second would make formatting throw.
    throw Error(fmt::format(fmt::runtime(not_found), typed));
}

std::string stored_category(db::Connection& connection, std::int64_t marketplace_id,
                            const std::string& typed) {
    return stored_target(catalog_search::resolve_category(connection, marketplace_id, typed), typed,
                         "Pazaryeri kategorisi bulunamadı: \"{}\". Katalog cache'teki bir kategoriyi seçin.",
                         "\"{}\" birden fazla pazaryeri kategorisine uyuyor. Kategoriyi listeden seçin.");
}

// The marketplace takes products on leaves of its category tree only: a synced category
// with sub-categories (and no leaf entry of that id) is refused.
void refuse_non_leaf(db::Connection& connection, std::int64_t marketplace_id,
                     const std::string& category_id) {
    // Returns a row when the category is in the cache but has no entry marked as a leaf. If the
    // same id is cached twice, once with is_leaf 0 and once with 1, the inner query finds the leaf
    // and nothing is returned. The numbered parameters are reused, so two bound values fill four
    // places. The first column is the name for the message: the full path, or the plain name when
    // the path is null or empty.
    db::Statement stmt = connection.prepare(R"sql(
        SELECT COALESCE(NULLIF(full_path, ''), name) FROM marketplace_categories
        WHERE marketplace_id = ?1 AND marketplace_category_id = ?2
        AND NOT EXISTS (SELECT 1 FROM marketplace_categories WHERE marketplace_id = ?1
                        AND marketplace_category_id = ?2 AND is_leaf = 1)
        LIMIT 1
    )sql");
    stmt.bind_all(marketplace_id, category_id);
    // No row means the category is accepted. This includes an id the cache does not hold, which is
    // how text stored as typed against an empty cache gets through.
    if (!stmt.step()) return;
    throw Error(fmt::format(
        "Pazaryeri kategorisi yaprak değil: \"{}\" ({}). Ürünler alt kategorisi olmayan bir kategoriye "
        "eşlenebilir; alt kategorilerinden birini seçin.",
        stmt.column_text(0), category_id));
}

// `category` must be the id returned by stored_category, not the typed text, because the attribute
// is looked up among that category's attributes.
std::string stored_attribute(db::Connection& connection, std::int64_t marketplace_id,
                             const std::string& category, const std::string& typed) {
    return stored_target(
        catalog_search::resolve_attribute(connection, marketplace_id, category, typed), typed,
        "Pazaryeri attribute bulunamadı: \"{}\". Seçili kategorinin attribute listesinden seçin.",
        "\"{}\" birden fazla pazaryeri attribute'una uyuyor. Attribute'u listeden seçin.");
}

// Lists the mappings of one marketplace, latest change first, with the higher id first when the
// times are equal. There is no filter on is_approved, so unapproved rows are returned with their
// flag. The inner join drops a mapping whose marketplace row does not exist.
std::vector<BrandMappingRow> brand_mappings(const db::Pool& pool, std::int64_t marketplace_id) {
    return query_rows<BrandMappingRow>(pool,
                                       R"sql(
                                           SELECT m.id, m.marketplace_id, mk.name AS marketplace_name,
                                           m.source_brand, m.marketplace_brand_id, m.confidence_score,
                                           m.is_approved, m.created_at, m.updated_at FROM brand_mappings m
                                           JOIN marketplaces mk ON mk.id = m.marketplace_id
                                           WHERE m.marketplace_id = ? ORDER BY m.updated_at DESC, m.id DESC
                                       )sql",
                                       marketplace_id);
}

// Inactive mappings are listed too: is_active is returned as a column and not used as a filter.
std::vector<CategoryMappingRow> category_mappings(const db::Pool& pool, std::int64_t marketplace_id) {
    return query_rows<CategoryMappingRow>(pool,
                                          R"sql(
                                              SELECT m.id, m.marketplace_id, mk.name AS marketplace_name,
                                              m.source_category_path, m.marketplace_category_id, m.is_active,
                                              m.created_at, m.updated_at FROM category_mappings m
                                              JOIN marketplaces mk ON mk.id = m.marketplace_id
                                              WHERE m.marketplace_id = ? ORDER BY m.updated_at DESC, m.id DESC
                                          )sql",
                                          marketplace_id);
}

// The left join keeps a mapping whose attribute is not in the cache, for instance one saved as
// typed while the cache was empty. Its name, required flag and variant flag then come back as
// NULL, so the row type has to allow for that.
std::vector<AttributeMappingRow> attribute_mappings(const db::Pool& pool, std::int64_t marketplace_id,
                                                    const std::string& category_id) {
    return query_rows<AttributeMappingRow>(pool,
                                           R"sql(
                                               SELECT m.id, m.marketplace_id, m.marketplace_category_id,
                                               m.source_field, m.marketplace_attribute_id, a.name AS
                                               marketplace_attribute_name, a.is_required,
                                               a.is_variant_attribute, m.is_active, m.created_at, m.updated_at
                                               FROM attribute_mappings m LEFT JOIN
                                               marketplace_category_attributes a
                                               ON a.marketplace_id = m.marketplace_id
                                               AND a.marketplace_category_id = m.marketplace_category_id
                                               AND a.marketplace_attribute_id = m.marketplace_attribute_id
                                               WHERE m.marketplace_id = ? AND m.marketplace_category_id = ?
                                               ORDER BY m.updated_at DESC, m.id DESC
                                           )sql",
                                           marketplace_id, category_id);
}

std::vector<AttributeValueMappingRow> attribute_value_mappings(const db::Pool& pool,
                                                               std::int64_t marketplace_id,
                                                               const std::string& category_id,
                                                               const std::string& attribute_id) {
    // The query sets no_longer_listed to 0 for each row, and the loop at the end raises it where
    // needed. As with attribute mappings, the left join keeps rows whose attribute is not cached.
    std::vector<AttributeValueMappingRow> rows =
        query_rows<AttributeValueMappingRow>(pool,
                                             R"sql(
                                                    SELECT m.id, m.marketplace_id, m.marketplace_category_id,
                                                    m.marketplace_attribute_id, a.name AS
                                                    marketplace_attribute_name, m.source_value,
                                                    m.marketplace_value_id, m.marketplace_value_name,
                                                    m.is_active, m.created_at, m.updated_at,
                                                    0 AS no_longer_listed
                                                    FROM attribute_value_mappings m LEFT
                                                    JOIN marketplace_category_attributes a
                                                    ON a.marketplace_id = m.marketplace_id
                                                    AND a.marketplace_category_id = m.marketplace_category_id
                                                    AND a.marketplace_attribute_id =
                                                    m.marketplace_attribute_id WHERE m.marketplace_id = ?
                                                    AND m.marketplace_category_id = ?
                                                    AND m.marketplace_attribute_id = ?
                                                    ORDER BY m.updated_at DESC, m.id DESC
                                                )sql",
                                             marketplace_id, category_id, attribute_id);
    // Flagged as readiness judges them: a mapped value the category's latest sync no longer lists.
    db::Connection connection = pool.acquire();
    // Asked for the whole category, so the result can hold mappings of other attributes. Those
    // match none of the rows read above and have no effect.
    const std::vector<readiness::UnlistedValueMapping> unlisted =
        readiness::unlisted_value_mappings(connection, marketplace_id, category_id);
    // Pairs the two lists by mapping id, comparing each row with each unlisted mapping. The flag
    // changes what the caller is shown; nothing is written back to the database.
    for (AttributeValueMappingRow& row : rows)
        for (const readiness::UnlistedValueMapping& mapping : unlisted)
            if (mapping.id == row.id) row.no_longer_listed = 1;
    return rows;
}

}  // namespace

// A marketplace id with no mappings gives an empty list, not an error. Reading does not call
// ensure_catalog_editable, which the saving functions do.
std::vector<BrandMappingRow> load_brand_mapping_list(const AppState& state, std::int64_t marketplace_id) {
    return brand_mappings(state.active_pool(), marketplace_id);
}

// Keeps one target per marketplace and source brand: saving the same brand again changes the
// existing row instead of adding a second one.
std::vector<BrandMappingRow> save_brand_mapping(const AppState& state,
                                                const SaveBrandMappingRequest& request) {
    ensure_catalog_editable(state);
    const std::string source = require_non_empty(request.source_brand, "Kaynak marka");
    const std::string typed = require_non_empty(request.marketplace_brand_id, "Pazaryeri marka");
    // The length limits are applied to the texts returned by require_non_empty, which are the ones
    // used from here on, and before a write transaction is opened.
    require_at_most(source, "Kaynak marka", kMappingText);
    require_at_most(typed, "Pazaryeri marka", kMappingText);
    const std::string now = clock::now_rfc3339();
    const db::Pool pool = state.active_pool();
    {
        // Resolving the target, looking for an existing row and writing share one transaction, so
        // the decision between update and insert rests on the same state that the write changes.
        db::Transaction tx = pool.begin_write();
        known_ids::require(tx.connection(), known_ids::Kind::Marketplace, request.marketplace_id);
        const std::string target = stored_target(
            catalog_search::resolve_brand(tx.connection(), request.marketplace_id, typed), typed,
            "Pazaryeri markası bulunamadı: \"{}\". Katalog cache'teki bir markayı seçin.",
            "\"{}\" birden fazla pazaryeri markasına uyuyor. Markayı listeden seçin.");
        const auto id = query_optional_id(
            tx.connection(),
            R"sql(SELECT id FROM brand_mappings WHERE marketplace_id = ? AND source_brand = ? LIMIT 1)sql",
            request.marketplace_id, source);
        if (id) {
            // The existing row keeps its id, created_at and confidence_score. It gets the new
            // target and becomes approved, even if it was not approved before.
            tx.execute(
                R"sql(
                    UPDATE brand_mappings SET marketplace_brand_id = ?, is_approved = 1, updated_at = ?
                    WHERE id = ?
                )sql",
                target, now, *id);
        } else {
            // A mapping saved here starts approved with confidence 1.0, and both timestamps take
            // the same value.
            tx.execute(
                R"sql(
                    INSERT INTO brand_mappings (marketplace_id, source_brand, marketplace_brand_id,
                    confidence_score, is_approved, created_at, updated_at) VALUES (?, ?, ?, 1.0, 1, ?, ?)
                )sql",
                request.marketplace_id, source, target, now, now);
        }
        // The commit has to come before the list is read: brand_mappings goes through the pool,
        // outside this transaction, and would not see uncommitted changes.
        tx.commit();
    }
    return brand_mappings(pool, request.marketplace_id);
}

std::vector<CategoryMappingRow> load_category_mapping_list(const AppState& state,
                                                           std::int64_t marketplace_id) {
    return category_mappings(state.active_pool(), marketplace_id);
}

// Works in two stages: the mapping is committed first, then the attributes of the target category
// are refreshed. A failure in the second stage leaves the mapping saved.
std::vector<CategoryMappingRow> save_category_mapping(const AppState& state,
                                                      const SaveCategoryMappingRequest& request) {
    ensure_catalog_editable(state);
    const std::string source = require_non_empty(request.source_category_path, "Kaynak kategori");
    const std::string typed = require_non_empty(request.marketplace_category_id, "Pazaryeri kategori");
    require_at_most(source, "Kaynak kategori", kMappingText);
    require_at_most(typed, "Pazaryeri kategori", kMappingText);
    const std::string now = clock::now_rfc3339();
    const db::Pool pool = state.active_pool();
    // Declared outside the block because the attribute refresh needs the resolved id after the
    // transaction has ended.
    std::string target;
    {
        db::Transaction tx = pool.begin_write();
        known_ids::require(tx.connection(), known_ids::Kind::Marketplace, request.marketplace_id);
        target = stored_category(tx.connection(), request.marketplace_id, typed);
        // Tests the resolved id, so it must follow stored_category, and it precedes the write so
        // that a refused category leaves no mapping behind.
        refuse_non_leaf(tx.connection(), request.marketplace_id, target);
        const auto id = query_optional_id(tx.connection(),
                                          R"sql(
                                              SELECT id FROM category_mappings WHERE marketplace_id = ?
                                              AND source_category_path = ? LIMIT 1
                                          )sql",
                                          request.marketplace_id, source);
        if (id) {
            // Saving a source path again also switches an inactive mapping back on. Its id and
            // created_at stay as they were.
            tx.execute(
                R"sql(
                    UPDATE category_mappings SET marketplace_category_id = ?, is_active = 1, updated_at = ?
                    WHERE id = ?
                )sql",
                target, now, *id);
        } else {
            tx.execute(
                R"sql(
                    INSERT INTO category_mappings (marketplace_id, source_category_path,
                    marketplace_category_id, is_active, created_at, updated_at) VALUES (?, ?, ?, 1, ?, ?)
                )sql",
                request.marketplace_id, source, target, now, now);
        }
        tx.commit();
    }
    // A newly mapped category gets the marketplace's own attributes at once.
    try {
        // Runs after the block above has ended, so the write transaction is not held open during
        // the refresh.
        refresh_category_attributes(state, request.marketplace_id, target);
    } catch (const Error& error) {
        // The new message tells the user that the mapping itself was saved and that reading the
        // attributes failed, so the caller gets an exception here instead of the list. Exceptions
        // of types other than Error pass through with their own message.
        throw Error(fmt::format("Kategori eşleşmesi kaydedildi, ancak kategori özellikleri okunamadı: {}",
                                error.what()));
    }
    return category_mappings(pool, request.marketplace_id);
}

// The category is compared as given, without resolving names. Pass the id as it is stored in the
// mappings; a typed category name would find rows only if it had been stored that way.
std::vector<AttributeMappingRow> load_attribute_mapping_list(const AppState& state,
                                                             std::int64_t marketplace_id,
                                                             const std::string& marketplace_category_id) {
    return attribute_mappings(state.active_pool(), marketplace_id, marketplace_category_id);
}

// The key is the target attribute, not the source as in brand and category mappings. Each
// attribute of a category thus has one source field, while one field may feed several attributes.
// Mapping field `A` to attribute 7 and then field `B` to attribute 7 leaves one row, with `B`.
std::vector<AttributeMappingRow> save_attribute_mapping(const AppState& state,
                                                        const SaveAttributeMappingRequest& request) {
    ensure_catalog_editable(state);
    const std::string typed_category =
        require_non_empty(request.marketplace_category_id, "Pazaryeri kategori");
    const std::string field = require_non_empty(request.source_field, "Kaynak alan");
    const std::string typed_attribute =
        require_non_empty(request.marketplace_attribute_id, "Pazaryeri attribute");
    require_at_most(typed_category, "Pazaryeri kategori", kMappingText);
    require_at_most(field, "Kaynak alan", kMappingText);
    require_at_most(typed_attribute, "Pazaryeri attribute", kMappingText);
    const std::string now = clock::now_rfc3339();
    const db::Pool pool = state.active_pool();
    // Kept beyond the transaction because the list returned at the end is selected by the resolved
    // category, which can differ from the text that was typed.
    std::string category;
    {
        db::Transaction tx = pool.begin_write();
        known_ids::require(tx.connection(), known_ids::Kind::Marketplace, request.marketplace_id);
        category = stored_category(tx.connection(), request.marketplace_id, typed_category);
        // Needs the category resolved on the line above. If that category was taken as typed
        // because no categories are cached, the attribute is looked up under that text.
        const std::string attribute =
            stored_attribute(tx.connection(), request.marketplace_id, category, typed_attribute);
        const auto id = query_optional_id(tx.connection(),
                                          R"sql(
                                              SELECT id FROM attribute_mappings WHERE marketplace_id = ?
                                              AND marketplace_category_id = ? AND marketplace_attribute_id = ?
                                              LIMIT 1
                                          )sql",
                                          request.marketplace_id, category, attribute);
        if (id) {
            // Replaces the source field and reactivates the row; the marketplace, category and
            // attribute are its key and remain unchanged.
            tx.execute(
                R"sql(
                    UPDATE attribute_mappings SET source_field = ?, is_active = 1, updated_at = ? WHERE id = ?
                )sql",
                field, now, *id);
        } else {
            tx.execute(
                R"sql(
                    INSERT INTO attribute_mappings (marketplace_id, marketplace_category_id, source_field,
                    marketplace_attribute_id, is_active, created_at, updated_at) VALUES (?, ?, ?, ?, 1, ?, ?)
                )sql",
                request.marketplace_id, category, field, attribute, now, now);
        }
        tx.commit();
    }
    return attribute_mappings(pool, request.marketplace_id, category);
}

// Both the category and the attribute must be given as stored ids, since they are compared
// directly with the mapping columns.
std::vector<AttributeValueMappingRow> load_attribute_value_mapping_list(
    const AppState& state, std::int64_t marketplace_id, const std::string& marketplace_category_id,
    const std::string& marketplace_attribute_id) {
    return attribute_value_mappings(state.active_pool(), marketplace_id, marketplace_category_id,
                                    marketplace_attribute_id);
}

// Maps one source value to a marketplace value within a category and attribute. The category and
// attribute are resolved against the cache, but the value name and id are stored as entered,
// without a lookup. A value that the category's latest sync does not list is therefore accepted
// and shows up through no_longer_listed in the returned list.
std::vector<AttributeValueMappingRow> save_attribute_value_mapping(
    const AppState& state, const SaveAttributeValueMappingRequest& request) {
    ensure_catalog_editable(state);
    const std::string typed_category =
        require_non_empty(request.marketplace_category_id, "Pazaryeri kategori");
    const std::string typed_attribute =
        require_non_empty(request.marketplace_attribute_id, "Pazaryeri attribute");
    const std::string source = require_non_empty(request.source_value, "Kaynak değer");
    const std::string value_name =
        require_non_empty(request.marketplace_value_name, "Pazaryeri attribute value");
    // The value id is optional while the value name is required. A blank id becomes nullopt, and
    // its length is checked further down only when there is one.
    const std::optional<std::string> value_id = non_empty_trimmed_text(request.marketplace_value_id);
    require_at_most(typed_category, "Pazaryeri kategori", kMappingText);
    require_at_most(typed_attribute, "Pazaryeri attribute", kMappingText);
    require_at_most(source, "Kaynak değer", kMappingText);
    require_at_most(value_name, "Pazaryeri attribute value", kMappingText);
    if (value_id) require_at_most(*value_id, "Pazaryeri value ID", kMappingText);
    const std::string now = clock::now_rfc3339();
    const db::Pool pool = state.active_pool();
    // Both resolved ids outlive the transaction because the list returned at the end is selected
    // by them.
    std::string category;
    std::string attribute;
    {
        db::Transaction tx = pool.begin_write();
        known_ids::require(tx.connection(), known_ids::Kind::Marketplace, request.marketplace_id);
        category = stored_category(tx.connection(), request.marketplace_id, typed_category);
        attribute = stored_attribute(tx.connection(), request.marketplace_id, category, typed_attribute);
        // The key has four parts, so the same source value can have different targets under
        // another attribute or category.
        const auto id = query_optional_id(tx.connection(),
                                          R"sql(
                                              SELECT id FROM attribute_value_mappings WHERE marketplace_id = ?
                                              AND marketplace_category_id = ? AND marketplace_attribute_id = ?
                                              AND source_value = ? LIMIT 1
                                          )sql",
                                          request.marketplace_id, category, attribute, source);
        if (id) {
            // The id and the name are replaced together. Saving without a value id therefore
            // removes an id stored earlier, so the row cannot pair a new name with the id of the
            // old value.
            tx.execute(
                R"sql(
                    UPDATE attribute_value_mappings SET marketplace_value_id = ?, marketplace_value_name = ?,
                    is_active = 1, updated_at = ? WHERE id = ?
                )sql",
                value_id, value_name, now, *id);
        } else {
            tx.execute(
                R"sql(
                    INSERT INTO attribute_value_mappings (marketplace_id, marketplace_category_id,
                    marketplace_attribute_id, source_value, marketplace_value_id, marketplace_value_name,
                    is_active, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?)
                )sql",
                request.marketplace_id, category, attribute, source, value_id, value_name, now, now);
        }
        tx.commit();
    }
    return attribute_value_mappings(pool, request.marketplace_id, category, attribute);
}

}  // namespace velmora
