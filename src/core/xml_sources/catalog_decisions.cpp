/*
 * Stores a source's brand and category decisions and later rewrites its products from them. Saving
 * inserts one row per decision and, when the decision points at a local entry, brings the matching
 * Trendyol mapping up to date. Applying reads the approved rows back in saved order, turns each
 * into a local id plus a text, and updates the products whose own text equals the decision's
 * source value. The two phases share no memory, just the `xml_catalog_mappings` table, so the save
 * has to come before the apply that should see it.
 */
#include "core/xml_sources/catalog_decisions.hpp"

#include <algorithm>

#include "core/catalog/catalog_keys.hpp"
#include "core/catalog/catalog_writes.hpp"
#include "core/database/row_queries.hpp"
#include "core/import/catalog_text.hpp"
#include "platform/text.hpp"

namespace velmora {
namespace {

// Both mapping queries alias their columns to these two field names and select them in this order,
// so a change here has to be made in both queries too.
struct TrendyolTarget {
    std::string local_value;  // the local brand's name or category's full path
    std::string marketplace_value_id;
};
VELMORA_RECORD(TrendyolTarget, local_value, marketplace_value_id)

std::optional<std::int64_t> trendyol_marketplace(db::Connection& connection) {
    // An empty result means the marketplace table has no Trendyol row. The writer then still
    // stores decisions and leaves the marketplace mappings alone.
    db::Statement stmt =
        connection.prepare(R"sql(SELECT id FROM marketplaces WHERE code = 'trendyol' LIMIT 1)sql");
    if (!stmt.step()) return std::nullopt;
    return stmt.column_int64(0);
}

// Binds `a` to the first placeholder and `b` to the second, so the SQL must have exactly these
// two, the marketplace id before the text. No row gives an empty optional, which the callers take
// as "insert instead of update".
std::optional<std::int64_t> first_id(db::Connection& connection, std::string_view sql, std::int64_t a,
                                     const std::string& b) {
    db::Statement stmt = connection.prepare(sql);
    stmt.bind_all(a, b);
    if (!stmt.step()) return std::nullopt;
    return stmt.column_int64(0);
}

// The Trendyol brand of an active local brand: same normalised name, the exactly spelled
// one first, then the lowest id in text order.
void map_trendyol_brand(db::Connection& connection, std::int64_t marketplace_id, std::int64_t brand_id,
                        std::int64_t score, std::string_view stamp) {
    // The join does all the checking at once: an inactive or missing local brand, or no active
    // Trendyol brand with the same normalised name, gives no row. Ids are compared as text, so
    // between equally good spellings "10" is taken before "9".
    auto found = db::query_rows<TrendyolTarget>(connection,
                                                R"sql(
                                                            SELECT lb.name AS local_value,
                                                            mb.marketplace_brand_id AS marketplace_value_id
                                                            FROM local_brands lb JOIN marketplace_brands mb
                                                            ON mb.marketplace_id = ? AND mb.is_active = 1
                                                            AND mb.normalized_name = lb.normalized_name
                                                            WHERE lb.id = ? AND lb.is_active = 1 ORDER BY CASE
                                                            WHEN mb.name = lb.name THEN 0
                                                            ELSE 1 END, mb.marketplace_brand_id ASC LIMIT 1
                                                        )sql",
                                                marketplace_id, brand_id);
    // Without a counterpart nothing is written, and a mapping saved earlier under this brand stays
    // as it was.
    if (found.empty()) return;
    const TrendyolTarget& target = found.front();
    // Scores are on a scale of 0 to 100 and the mapping stores a fraction: 85 becomes 0.85, while
    // 120 is held at 1.0 and -5 at 0.0.
    const double confidence = std::clamp(static_cast<double>(score) / 100.0, 0.0, 1.0);
    // The mapping is found by the brand's name, not its local id, so after a rename the next save
    // starts a new row under the new name.
    const auto existing = first_id(
        connection,
        R"sql(SELECT id FROM brand_mappings WHERE marketplace_id = ? AND source_brand = ? LIMIT 1)sql",
        marketplace_id, target.local_value);
    // Updating in place keeps the row's id and `created_at`. It also sets approval again, so a
    // mapping that had lost its approval becomes approved through this decision.
    if (existing) {
        connection.execute(
            R"sql(
                UPDATE brand_mappings SET marketplace_brand_id = ?, confidence_score = ?, is_approved = 1,
                updated_at = ? WHERE id = ?
            )sql",
            target.marketplace_value_id, confidence, stamp, *existing);
    } else {
        connection.execute(
            R"sql(
                INSERT INTO brand_mappings (marketplace_id, source_brand, marketplace_brand_id,
                confidence_score, is_approved, created_at, updated_at) VALUES (?, ?, ?, ?, 1, ?, ?)
            )sql",
            marketplace_id, target.local_value, target.marketplace_value_id, confidence, stamp, stamp);
    }
}

// The Trendyol category of an active local category: the leaf with the exact full path,
// the lowest id in text order (the marketplace takes products on leaves only).
void map_trendyol_category(db::Connection& connection, std::int64_t marketplace_id, std::int64_t category_id,
                           std::string_view stamp) {
    // Unlike brands, categories have no normalised comparison: both tables must hold the same full
    // path. A match on a parent category is dropped by the leaf condition, and then no mapping is
    // written.
    auto found = db::query_rows<TrendyolTarget>(connection,
                                                R"sql(
                                                            SELECT lc.full_path AS local_value,
                                                            mc.marketplace_category_id AS marketplace_value_id
                                                            FROM local_categories lc JOIN
                                                            marketplace_categories mc ON mc.marketplace_id = ?
                                                            AND mc.full_path = lc.full_path WHERE lc.id = ?
                                                            AND lc.is_active = 1 AND mc.is_leaf = 1
                                                            ORDER BY mc.marketplace_category_id ASC LIMIT 1
                                                        )sql",
                                                marketplace_id, category_id);
    if (found.empty()) return;
    const TrendyolTarget& target = found.front();
    // The lookup doesn't filter on `is_active`, so a mapping that was switched off is found here
    // and switched on again by the update, not inserted a second time.
    const auto existing = first_id(connection,
                                   R"sql(
                                       SELECT id FROM category_mappings WHERE marketplace_id = ?
                                       AND source_category_path = ? LIMIT 1
                                   )sql",
                                   marketplace_id, target.local_value);
    if (existing) {
        connection.execute(
            R"sql(
                UPDATE category_mappings SET marketplace_category_id = ?, is_active = 1, updated_at = ?
                WHERE id = ?
            )sql",
            target.marketplace_value_id, stamp, *existing);
    } else {
        connection.execute(
            R"sql(
                INSERT INTO category_mappings (marketplace_id, source_category_path, marketplace_category_id,
                is_active, created_at, updated_at) VALUES (?, ?, ?, 1, ?, ?)
            )sql",
            marketplace_id, target.local_value, target.marketplace_value_id, stamp, stamp);
    }
}

// The SQL passed in carries the active check itself, so an empty result covers both a missing
// entry and a deactivated one.
std::optional<std::string> active_text(db::Connection& connection, std::string_view sql, std::int64_t id) {
    db::Statement stmt = connection.prepare(sql);
    stmt.bind_all(id);
    if (!stmt.step()) return std::nullopt;
    return stmt.column_text(0);
}

// The local entry a decision stands for, and the text the products take with it.
struct ResolvedTarget {
    // Goes into the product's local id column, while `text` replaces the product's own brand or
    // category text in the same update.
    std::int64_t id = 0;
    std::string text;
};

// Handles decisions that point at an entry already in the catalogue; the ones that create an entry
// are resolved by the caller. An empty result tells the caller to skip the row.
std::optional<ResolvedTarget> resolve_existing(db::Connection& connection, const XmlCatalogMappingRow& row,
                                               std::string_view active_sql) {
    if (!row.target_id) return std::nullopt;
    // A deactivated target still names the entry; its saved label stands in for the text.
    std::optional<std::string> text = active_text(connection, active_sql, *row.target_id);
    // The fallback runs from the current name to the saved label and then to the source value. For
    // a target 7 that is now inactive with the label "Nike", products get id 7 and the text
    // "Nike"; without a label they get the feed's own text.
    if (!text) text = row.target_label ? *row.target_label : row.source_value;
    return ResolvedTarget{*row.target_id, std::move(*text)};
}

}  // namespace

// The order by id matters to the apply step, where each row is compared with the product texts
// that the rows before it have left behind.
std::vector<XmlCatalogMappingRow> load_xml_catalog_mappings(db::Connection& connection,
                                                            std::int64_t source_id, std::string_view type) {
    return db::query_rows<XmlCatalogMappingRow>(connection,
                                                R"sql(
                                                            SELECT source_value, target_id, target_label,
                                                            create_new FROM xml_catalog_mappings
                                                            WHERE xml_source_id = ? AND mapping_type = ?
                                                            AND is_approved = 1 ORDER BY id
                                                        )sql",
                                                source_id, type);
}

// Takes the items by value because the loop clears targets in place. `value` is a view into the
// item's own string, so that string must not be moved or changed before the insert.
void write_xml_catalog_mappings(db::Connection& connection, std::int64_t source_id, std::string_view type,
                                std::vector<SaveXmlCatalogMappingItem> items, std::string_view stamp) {
    // The two levels tell two states apart: an empty outer optional means not looked up yet, an
    // empty inner one means looked up and not found. A failed lookup is therefore not repeated for
    // every item.
    std::optional<std::optional<std::int64_t>> marketplace;  // looked up once, when first needed
    for (SaveXmlCatalogMappingItem& item : items) {
        const std::string_view value = text::trim(item.source_value);
        if (value.empty()) continue;
        // An item that has `create_new` false but no target is stored as one to create. Past this
        // point a false `create_new` guarantees a target id, which the dereferences below rely on.
        const bool create_new = item.create_new || !item.target_id;
        // Clearing the target keeps a stored row from both asking for a new entry and naming an
        // old one.
        if (create_new) {
            item.target_id.reset();
            item.target_label.reset();
        }
        // There is no conflict clause here, unlike in `save_rejected_option`, so rows from an
        // earlier save are not replaced and a duplicate ends the loop with the database error.
        connection.execute(
            R"sql(
                INSERT INTO xml_catalog_mappings (xml_source_id, mapping_type, source_value, target_id,
                target_label, create_new, score, product_count, is_approved, created_at, updated_at)
                VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?)
            )sql",
            source_id, type, value, item.target_id, item.target_label, create_new ? 1 : 0, item.score,
            item.product_count, stamp, stamp);
        // An entry that is still to be created has no local id yet, so there is nothing to join a
        // Trendyol row to.
        if (create_new) continue;
        if (!marketplace) marketplace = trendyol_marketplace(connection);
        if (!*marketplace) continue;
        // Any type other than "brand" is handled as a category. The score is passed on for brands
        // alone, as category mappings store no confidence.
        if (type == "brand") {
            map_trendyol_brand(connection, **marketplace, *item.target_id, item.score, stamp);
        } else {
            map_trendyol_category(connection, **marketplace, *item.target_id, stamp);
        }
    }
}

void save_rejected_option(db::Connection& connection, std::int64_t source_id, std::string_view name,
                          std::string_view stamp) {
    // On a conflict the row keeps its first `created_at` and takes the newest spelling and time;
    // `excluded` is SQLite's name for the row the insert tried to write.
    connection.execute(
        R"sql(
            INSERT INTO xml_rejected_options (xml_source_id, option_name, normalized_option_name, created_at,
            updated_at) VALUES (?, ?, ?, ?, ?) ON CONFLICT (xml_source_id, normalized_option_name) DO UPDATE
            SET option_name = excluded.option_name, updated_at = excluded.updated_at
        )sql",
        source_id, name, import::normalize_category_words(name), stamp, stamp);
}

// Runs the categories first and then the brands, each pass writing its own product columns. The
// two pass counters are added to, so the summary should arrive with zeros if it is to describe
// this run alone.
void apply_xml_catalog_mappings_to_products(db::Connection& connection, std::int64_t source_id,
                                            std::string_view stamp, XmlCatalogApplySummary& summary) {
    for (const XmlCatalogMappingRow& row : load_xml_catalog_mappings(connection, source_id, "category")) {
        std::optional<ResolvedTarget> target;
        if (row.create_new == 1) {
            // Products take the full path that the save returns, not the feed's spelling. The new
            // id is not written back to the decision here, so a later run goes through the save
            // again.
            auto saved = catalog::save_local_category_path(connection, row.source_value, stamp);
            target = ResolvedTarget{saved.id, std::move(saved.full_path)};
        } else {
            target = resolve_existing(
                connection, row,
                R"sql(SELECT full_path FROM local_categories WHERE id = ? AND is_active = 1)sql");
        }
        if (!target) continue;
        // SQLite's built-in LOWER folds ASCII letters only: "GIYIM" matches "giyim", but
        // "AYAKKABI" becomes "ayakkabi" and doesn't match "ayakkabı". The update replaces the very
        // text it compares, so a later run finds just the products that still carry, or again
        // carry, the source value.
        summary.category_products_updated += connection.execute(
            R"sql(
                UPDATE products SET local_category_id = ?, category_path = ?, updated_at = ?
                WHERE xml_source_id = ? AND category_path IS NOT NULL
                AND LOWER(TRIM(category_path)) = LOWER(TRIM(?))
            )sql",
            target->id, target->text, stamp, source_id, row.source_value);
    }
    for (const XmlCatalogMappingRow& row : load_xml_catalog_mappings(connection, source_id, "brand")) {
        std::optional<ResolvedTarget> target;
        if (row.create_new == 1) {
            // The brand save returns an id without a name, so the trimmed source value serves both
            // as the name to save and as the text for the products.
            const std::string name(text::trim(row.source_value));
            target = ResolvedTarget{catalog::save_local_brand_row(connection, name, stamp), name};
        } else {
            target = resolve_existing(
                connection, row, R"sql(SELECT name FROM local_brands WHERE id = ? AND is_active = 1)sql");
        }
        if (!target) continue;
        summary.brand_products_updated += connection.execute(
            R"sql(
                UPDATE products SET local_brand_id = ?, brand = ?, updated_at = ? WHERE xml_source_id = ?
                AND brand IS NOT NULL AND LOWER(TRIM(brand)) = LOWER(TRIM(?))
            )sql",
            target->id, target->text, stamp, source_id, row.source_value);
    }
    // This is a sum of updates, not of distinct products: 120 category updates and 80 brand
    // updates give 200, even where one product had both.
    summary.total_products_updated = summary.category_products_updated + summary.brand_products_updated;
}

}  // namespace velmora
