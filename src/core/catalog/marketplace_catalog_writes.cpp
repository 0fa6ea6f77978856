/*
 * Stores a marketplace's catalogue in the database and derives local categories from it. The
 * category and brand writers first load the known ids into a map, then update or insert row by row
 * and fill the folded search columns. The attribute seeding reads what is already stored into sets
 * and adds a default set to leaf categories that have none. The tree writer splits each category
 * path into levels and saves them from the root down. All four count through the caller's progress
 * object, which thins out the reports.
 */
#include "core/catalog/marketplace_catalog_writes.hpp"

#include <array>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "core/catalog/catalog_keys.hpp"
#include "core/catalog/catalog_writes.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"

namespace velmora::catalog {

namespace {

// One entry of the built-in attribute set. The views point at string literals, which live as long
// as the program, so nothing here owns text.
struct DefaultAttribute {
    std::string_view id;
    std::string_view name;
    bool required;
    bool variant;
    bool custom;
    std::vector<std::string_view> values;
};

// The ids here are also the first part of the value ids built while seeding, so changing one gives
// new value ids and leaves the stored rows under the old ones.
const std::array<DefaultAttribute, 3>& default_attributes() {
    static const std::array<DefaultAttribute, 3> set = {{
        {"color", "Renk", true, true, false, {"Siyah", "Beyaz", "Mavi", "Kırmızı"}},
        {"size", "Beden", true, true, false, {"S", "M", "L", "XL"}},
        {"material", "Materyal", false, false, true, {"Pamuk", "Polyester", "Deri"}},
    }};
    return set;
}

// Row ids of one marketplace's rows by their marketplace id, the first row of an id
// winning, as a lookup without ordering would find it.
std::unordered_map<std::string, std::int64_t> load_id_map(db::Connection& connection, std::string_view sql,
                                                          std::int64_t marketplace_id) {
    // The statement must select the row id first and the marketplace id second. Its ORDER BY id
    // makes the lowest row id win: for rows 4 and 9 with the same marketplace id the map holds 4,
    // and only row 4 is updated later.
    std::unordered_map<std::string, std::int64_t> ids;
    db::Statement stmt = connection.prepare(sql);
    stmt.bind_all(marketplace_id);
    while (stmt.step()) ids.try_emplace(stmt.column_text(1), stmt.column_int64(0));
    return ids;
}

}  // namespace

void CatalogProgress::step(std::string_view phase, std::uint64_t done, std::uint64_t total) {
    // Calling an empty std::function would throw, so a default-made progress object stops here.
    if (!report_) return;
    const auto now = std::chrono::steady_clock::now();
    // A call is dropped when it comes too soon, except for the last one of a phase. With the
    // default 250 ms, a step 100 ms after the last report is silent and one at 260 ms gets
    // through. `last_` is shared by the phases, so a new phase can start silent just after the
    // previous one's final report. An empty list makes no call and so no report.
    if (done < total && now - last_ < interval_) return;
    last_ = now;
    report_(phase, done, total);
}

void write_marketplace_categories(db::Connection& connection, std::int64_t marketplace_id,
                                  const std::vector<marketplace::MarketplaceCatalogCategory>& categories,
                                  std::string_view stamp, CatalogProgress& progress) {
    auto known = load_id_map(connection, R"sql(
        SELECT id, marketplace_category_id FROM marketplace_categories WHERE marketplace_id = ? ORDER BY id
    )sql",
                             marketplace_id);
    const std::uint64_t total = categories.size();
    std::uint64_t done = 0;
    for (const marketplace::MarketplaceCatalogCategory& category : categories) {
        // The folded path is what a typed search matches (`search_path`).
        const std::string search = text::fold_turkish(text::trim(category.full_path));
        // An update goes to the row id from the map, so the row keeps its id and whatever refers
        // to it stays valid. Stored categories that are not in the list are left as they are.
        const auto found = known.find(category.marketplace_category_id);
        if (found != known.end()) {
            connection.execute(R"sql(
                UPDATE marketplace_categories
                SET parent_category_id = ?, name = ?, full_path = ?, is_leaf = ?, last_synced_at = ?,
                    search_path = ?
                WHERE id = ?
            )sql",
                               category.parent_category_id, category.name, category.full_path,
                               category.is_leaf, stamp, search, found->second);
        } else {
            connection.execute(R"sql(
                INSERT INTO marketplace_categories
                    (marketplace_id, marketplace_category_id, parent_category_id, name, full_path, is_leaf,
                     last_synced_at, search_path)
                VALUES (?, ?, ?, ?, ?, ?, ?, ?)
            )sql",
                               marketplace_id, category.marketplace_category_id, category.parent_category_id,
                               category.name, category.full_path, category.is_leaf, stamp, search);
            // Adding the new row to the map sends a repeated id in the same list to the update
            // branch instead of a second insert. The row id must be read before any other insert
            // on this connection.
            known.emplace(category.marketplace_category_id, connection.last_insert_rowid());
        }
        progress.step("categories", ++done, total);
    }
}

void write_marketplace_brands(db::Connection& connection, std::int64_t marketplace_id,
                              const std::vector<marketplace::MarketplaceCatalogBrand>& brands,
                              std::string_view stamp, CatalogProgress& progress) {
    auto known = load_id_map(connection, R"sql(
        SELECT id, marketplace_brand_id FROM marketplace_brands WHERE marketplace_id = ? ORDER BY id
    )sql",
                             marketplace_id);
    const std::uint64_t total = brands.size();
    std::uint64_t done = 0;
    for (const marketplace::MarketplaceCatalogBrand& brand : brands) {
        // Two normal forms are kept: `key` goes into `normalized_name`, while `search` is folded
        // and trimmed just as the search module prepares a typed text. If the two foldings drift
        // apart, stored brands no longer match queries.
        const std::string key = local_brand_key(brand.name);
        const std::string search = text::fold_turkish(text::trim(brand.name));
        const auto found = known.find(brand.marketplace_brand_id);
        // A known brand is switched back to active, which makes it visible again to brand search
        // and resolving. Brands missing from the list are not switched off here.
        if (found != known.end()) {
            connection.execute(R"sql(
                UPDATE marketplace_brands SET name = ?, normalized_name = ?, is_active = 1, last_synced_at = ?,
                    search_name = ?
                WHERE id = ?
            )sql",
                               brand.name, key, stamp, search, found->second);
        } else {
            connection.execute(R"sql(
                INSERT INTO marketplace_brands
                    (marketplace_id, marketplace_brand_id, name, normalized_name, is_active, last_synced_at,
                     search_name)
                VALUES (?, ?, ?, ?, 1, ?, ?)
            )sql",
                               marketplace_id, brand.marketplace_brand_id, brand.name, key, stamp, search);
            known.emplace(brand.marketplace_brand_id, connection.last_insert_rowid());
        }
        progress.step("brands", ++done, total);
    }
}

void seed_default_leaf_attributes(db::Connection& connection, std::int64_t marketplace_id,
                                  const std::vector<marketplace::MarketplaceCatalogCategory>& categories,
                                  std::string_view stamp, CatalogProgress& progress) {
    // Categories that already have attributes, and the values already stored, read once.
    std::unordered_set<std::string> with_attributes;
    {
        db::Statement stmt = connection.prepare(R"sql(
            SELECT DISTINCT marketplace_category_id FROM marketplace_category_attributes
            WHERE marketplace_id = ?
        )sql");
        stmt.bind_all(marketplace_id);
        while (stmt.step()) with_attributes.insert(stmt.column_text(0));
    }
    // Values belong to an attribute of the marketplace, not to a category, so the set is keyed by
    // attribute id and value id. Rows without a value id are skipped, as they cannot clash with
    // the ids built below.
    std::set<std::pair<std::string, std::string>> values;
    {
        db::Statement stmt = connection.prepare(R"sql(
            SELECT marketplace_attribute_id, marketplace_value_id FROM marketplace_attribute_values
            WHERE marketplace_id = ? AND marketplace_value_id IS NOT NULL
        )sql");
        stmt.bind_all(marketplace_id);
        while (stmt.step()) values.emplace(stmt.column_text(0), stmt.column_text(1));
    }
    const std::uint64_t total = categories.size();
    std::uint64_t done = 0;
    for (const marketplace::MarketplaceCatalogCategory& category : categories) {
        // Counted before the skip below, so that `done` still reaches `total` when the last
        // category is no leaf.
        progress.step("attributes", ++done, total);
        // The insert is both the test and the mark: it fails for a category that already has
        // attributes and for a leaf listed twice. Non-leaf categories stop at the first condition
        // and are never marked.
        if (!category.is_leaf || !with_attributes.insert(category.marketplace_category_id).second) continue;
        for (const DefaultAttribute& attribute : default_attributes()) {
            connection.execute(R"sql(
                INSERT INTO marketplace_category_attributes
                    (marketplace_id, marketplace_category_id, marketplace_attribute_id, name, is_required,
                     is_variant_attribute, allows_custom_value, last_synced_at)
                VALUES (?, ?, ?, ?, ?, ?, ?, ?)
            )sql",
                               marketplace_id, category.marketplace_category_id, attribute.id, attribute.name,
                               attribute.required, attribute.variant, attribute.custom, stamp);
            for (std::string_view value : attribute.values) {
                const std::string normalized = text::to_lower(text::trim(value));
                // The id is made from the attribute id and the lower-case value: "size" and "XL"
                // give "size-xl". If no values are stored yet, the first leaf adds 11 of them (4 +
                // 4 + 3); later leaves add only their three attribute rows.
                std::string value_id = std::string(attribute.id) + "-" + normalized;
                if (!values.emplace(std::string(attribute.id), value_id).second) continue;
                connection.execute(R"sql(
                    INSERT INTO marketplace_attribute_values
                        (marketplace_id, marketplace_attribute_id, marketplace_value_id, value_name,
                         normalized_value)
                    VALUES (?, ?, ?, ?, ?)
                )sql",
                                   marketplace_id, attribute.id, value_id, value, normalized);
            }
        }
    }
}

// Rewriting the other separators first leaves a single byte to split at, one that never occurs
// inside a multi-byte UTF-8 character. "Giyim » Kadın / Elbise" gives "Giyim", "Kadın" and
// "Elbise".
std::vector<std::string> marketplace_path_levels(std::string_view full_path) {
    std::string path(full_path);
    text::replace_all(path, "»", ">");
    text::replace_all(path, "/", ">");
    std::vector<std::string> levels;
    std::size_t start = 0;
    // The `<=` admits one last pass at the end of the text, where substr is still valid and yields
    // an empty level that is dropped. Since `end` is then the size, `start` becomes size + 1 and
    // the loop ends.
    while (start <= path.size()) {
        std::size_t end = path.find('>', start);
        if (end == std::string::npos) end = path.size();
        const std::string_view level = text::trim(std::string_view(path).substr(start, end - start));
        if (!level.empty()) levels.emplace_back(level);
        start = end + 1;
    }
    return levels;
}

void write_local_category_tree(db::Connection& connection,
                               const std::vector<marketplace::MarketplaceCatalogCategory>& categories,
                               std::string_view stamp, CatalogProgress& progress) {
    const std::uint64_t total = categories.size();
    std::uint64_t done = 0;
    for (const marketplace::MarketplaceCatalogCategory& category : categories) {
        const std::vector<std::string> levels = marketplace_path_levels(category.full_path);
        // A path made only of separators and blanks ends up here too. Rows saved for earlier
        // categories are already in the caller's transaction, so the caller has to roll back to
        // undo them.
        if (levels.empty()) throw Error("Kategori yolu boş.");
        std::optional<std::int64_t> parent;
        std::string path;
        for (const std::string& level : levels) {
            // Each level is saved under its whole path so far, with the previous level's id as
            // parent. "Giyim/Kadın" saves "Giyim" without a parent, then "Giyim > Kadın" under it.
            // Joining with " > " gives paths that differ only in separators the same text.
            path = path.empty() ? level : path + " > " + level;
            parent = save_local_category_row(connection, parent, level, path, stamp);
        }
        progress.step("local_categories", ++done, total);
    }
}

}  // namespace velmora::catalog
