/*
 * Keeps the tree of local categories, where each row stores its place twice: as a parent_id link
 * and as the full path text from the root. Saving builds the path from the parent's path, renaming
 * or moving rewrites the paths of the whole active subtree, and deleting deactivates that subtree.
 * Linked products carry a copy of the path, so a path change is written to them in the same
 * transaction. The functions that write call ensure_catalog_editable first and end by returning a
 * fresh list of active categories.
 */
#include <fmt/format.h>

#include "commands/catalog.hpp"
#include "core/catalog/catalog_keys.hpp"
#include "core/catalog/catalog_writes.hpp"
#include "core/database/row_queries.hpp"
#include "core/text_bounds.hpp"
#include "core/text_utils.hpp"
#include "platform/clock.hpp"
#include "platform/error.hpp"

namespace velmora {
namespace {

using db::query_rows;

//! A category looked up by id, or a member of a subtree.
struct LocalCategoryPathRow {
    std::int64_t id = 0;
    std::string full_path;
};
// The two queries that fill this record select the same columns in this order, so change them
// together with it.
VELMORA_RECORD(LocalCategoryPathRow, id, full_path)

constexpr std::string_view kCategoryColumns =
    R"sql(
        SELECT c.id, c.parent_id, c.name, c.full_path, (SELECT COUNT(*) FROM products p
        WHERE p.local_category_id = c.id) AS product_count, c.is_active, c.created_at, c.updated_at
        FROM local_categories c
    )sql";

// Descendants are found by the exact bytes of "<path> > " at the start of `full_path`;
// a LIKE pattern would read "%" and "_" in names as wildcards.
constexpr std::string_view kUnderPrefix = "substr(full_path, 1, length(?)) = ?";

std::vector<LocalCategoryRow> category_list(const db::Pool& pool) {
    return query_rows<LocalCategoryRow>(
        pool, std::string(kCategoryColumns) +
                  R"sql(WHERE c.is_active = 1 ORDER BY c.full_path COLLATE turkish, c.id LIMIT 500)sql");
}

// Gives nullopt both for an id that does not exist and for a deactivated category, so callers
// report the two cases alike.
std::optional<LocalCategoryPathRow> active_category(db::Connection& connection, std::int64_t id) {
    auto rows = query_rows<LocalCategoryPathRow>(
        connection, R"sql(SELECT id, full_path FROM local_categories WHERE id = ? AND is_active = 1)sql", id);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

// True when `id` is met walking up from `start` by parent links (a cycle guard for rows
// whose paths and links disagree).
bool is_linked_ancestor(db::Connection& connection, std::int64_t id, std::int64_t start) {
    // The walk starts at `start` itself, so equal ids count as a match. With links 7 to 5 to 2,
    // asking for id 2 from start 7 visits 7, 5 and 2 and returns true.
    std::optional<std::int64_t> at = start;
    for (int depth = 0; at && depth < 10000; ++depth) {
        if (*at == id) return true;
        db::Statement stmt =
            connection.prepare(R"sql(SELECT parent_id FROM local_categories WHERE id = ?)sql");
        stmt.bind_all(*at);
        // A missing row or a row without a parent ends the walk: the top was reached without
        // meeting `id`. Deactivated rows are not filtered out, so the walk passes through them.
        if (!stmt.step() || stmt.is_null(0)) return false;
        at = stmt.column_int64(0);
    }
    // Reached after 10000 steps without finding a top, as happens when the links form a loop that
    // does not contain `id`. The answer is then true, which makes the caller refuse the move.
    return at.has_value();
}

}  // namespace

std::vector<LocalCategoryRow> load_local_category_list(const AppState& state) {
    return category_list(state.active_pool());
}

std::vector<LocalCategoryRow> search_local_categories(const AppState& state, const std::string& query) {
    text_bounds::require_search_text(query);
    const std::string text = catalog::local_category_key(query);
    // ?1 is the whole key, ?2 the key anywhere in the text and ?3 the key at the start. For `abc`,
    // a path key equal to `abc` ranks 0, one beginning with `abc` ranks 1, and a category matched
    // further inside its path or by its name ranks 2.
    const std::string sql = std::string(kCategoryColumns) + R"sql(
        WHERE c.is_active = 1 AND (c.normalized_path LIKE ?2 OR lower(c.full_path) LIKE ?2
        OR lower(c.name) LIKE ?2) ORDER BY CASE WHEN c.normalized_path = ?1 THEN 0
        WHEN c.normalized_path LIKE ?3 THEN 1 ELSE 2 END, c.full_path COLLATE turkish, c.id LIMIT 40
    )sql";
    return query_rows<LocalCategoryRow>(state.active_pool(), sql, text, "%" + text + "%", text + "%");
}

std::vector<LocalCategoryRow> save_local_category(const AppState& state,
                                                  const SaveLocalCategoryRequest& request) {
    ensure_catalog_editable(state);
    const std::string name = catalog::require_non_empty(request.name, "Kategori adı", text_bounds::kName);
    const db::Pool pool = state.active_pool();
    {
        db::Connection connection = pool.acquire();
        std::optional<std::string> parent_path;
        if (request.parent_id) {
            // A deactivated parent is refused like a missing one, since a child under it would
            // hang below a category the list no longer shows.
            auto parent = active_category(connection, *request.parent_id);
            if (!parent) throw Error("Üst kategori bulunamadı.");
            parent_path = parent->full_path;
        }
        // Falls back to the bare name when joining yields no path.
        const std::string full_path = join_category_path(parent_path, name).value_or(name);
        catalog::save_local_category_row(connection, request.parent_id, name, full_path,
                                         clock::now_rfc3339());
    }
    return category_list(pool);
}

std::vector<LocalCategoryRow> update_local_category_record(const AppState& state,
                                                           const UpdateLocalCategoryRequest& request) {
    ensure_catalog_editable(state);
    const std::string name = catalog::require_non_empty(request.name, "Kategori adı", text_bounds::kName);
    const db::Pool pool = state.active_pool();
    {
        db::Connection connection = pool.acquire();
        const auto category = active_category(connection, request.id);
        if (!category) throw Error("Kategori bulunamadı.");
        const std::string& old_path = category->full_path;
        // The separator is part of the prefix so that siblings sharing the first letters stay out:
        // `Giyim > ` matches `Giyim > Ceket` but not `Giyimlik`.
        const std::string old_prefix = old_path + std::string(kCategoryPathSeparator);

        std::optional<std::string> parent_path;
        if (request.parent_id) {
            if (*request.parent_id == request.id) throw Error("Kategori kendi üst kategorisi olamaz.");
            auto parent = active_category(connection, *request.parent_id);
            if (!parent) throw Error("Üst kategori bulunamadı.");
            // The new parent may not be the category itself or lie below it, or the branch would
            // be cut off from the root and loop. The test is made on the paths and again on the
            // parent links, because either one alone would miss a row where the two disagree.
            if (parent->full_path == old_path || parent->full_path.starts_with(old_prefix) ||
                is_linked_ancestor(connection, request.id, *request.parent_id)) {
                throw Error("Alt kategori üst kategori olarak seçilemez.");
            }
            parent_path = parent->full_path;
        }
        const std::string new_path = join_category_path(parent_path, name).value_or(name);
        const std::string new_key = catalog::local_category_key(new_path);
        const std::string now = clock::now_rfc3339();
        // Looks for another active category with the same path key. The row's own id is excluded,
        // so saving without changing the path passes.
        if (db::query_optional_id(connection,
                                  R"sql(
                                               SELECT id FROM local_categories WHERE normalized_path = ?
                                               AND id != ? AND is_active = 1
                                           )sql",
                                  new_key, request.id)) {
            throw Error("Bu kategori yolu zaten kayıtlı.");
        }

        // Immediate mode takes SQLite's write lock at the start, so no other writer can add or
        // rename a descendant between the read below and the rewrites.
        db::Transaction tx(connection, db::TransactionMode::Immediate);
        const std::string descendants_sql = fmt::format(R"sql(
            SELECT id, full_path FROM local_categories WHERE is_active = 1 AND {}
            ORDER BY length(full_path), id
        )sql",
                                                        kUnderPrefix);
        // The prefix is bound twice because kUnderPrefix has two placeholders, one for its length
        // and one for the comparison. The rows are read into memory before the first update, so
        // the rewrites do not affect which rows are found.
        const auto descendants =
            query_rows<LocalCategoryPathRow>(connection, descendants_sql, old_prefix, old_prefix);
        tx.execute(
            R"sql(
                UPDATE local_categories SET parent_id = ?, name = ?, full_path = ?, normalized_path = ?,
                updated_at = ? WHERE id = ? AND is_active = 1
            )sql",
            request.parent_id, name, new_path, new_key, now, request.id);
        const char* relink_products =
            R"sql(UPDATE products SET category_path = ?, updated_at = ? WHERE local_category_id = ?)sql";
        tx.execute(relink_products, new_path, now, request.id);
        for (const LocalCategoryPathRow& row : descendants) {
            // Each descendant starts with the exact bytes of old_path, so cutting that many leaves
            // the separator and the rest. Moving `Giyim` to `Moda` turns `Giyim > Ceket` into ` >
            // Ceket` and then `Moda > Ceket`. The parent_id links below the moved category stay
            // valid and are not touched.
            const std::string path = new_path + row.full_path.substr(old_path.size());
            tx.execute(
                R"sql(
                    UPDATE local_categories SET full_path = ?, normalized_path = ?, updated_at = ?
                    WHERE id = ? AND is_active = 1
                )sql",
                path, catalog::local_category_key(path), now, row.id);
            tx.execute(relink_products, path, now, row.id);
        }
        tx.commit();
    }
    return category_list(pool);
}

std::vector<LocalCategoryRow> delete_local_category(const AppState& state,
                                                    const DeleteLocalCategoryRequest& request) {
    ensure_catalog_editable(state);
    const db::Pool pool = state.active_pool();
    {
        db::Connection connection = pool.acquire();
        const auto category = active_category(connection, request.id);
        if (!category) throw Error("Kategori bulunamadı.");
        const std::string prefix = category->full_path + std::string(kCategoryPathSeparator);
        const std::string now = clock::now_rfc3339();
        // This subquery is placed in both updates below and brings three placeholders: the id,
        // then the prefix twice. The timestamp placeholder stands before it in each statement,
        // hence the order of the bound values.
        const std::string members = fmt::format(
            R"sql(SELECT id FROM local_categories WHERE is_active = 1 AND (id = ? OR {}))sql", kUnderPrefix);
        db::Transaction tx(connection, db::TransactionMode::Immediate);
        const std::string unlink_products = fmt::format(R"sql(
            UPDATE products SET local_category_id = NULL, updated_at = ? WHERE local_category_id IN ({})
        )sql",
                                                        members);
        // Products must be unlinked before the categories are deactivated: the subquery selects
        // active rows, so in the opposite order it would find none and the links would remain. The
        // products' category_path text is not changed.
        tx.execute(unlink_products, now, request.id, prefix, prefix);
        tx.execute(
            fmt::format(R"sql(UPDATE local_categories SET is_active = 0, updated_at = ? WHERE id IN ({}))sql",
                        members),
            now, request.id, prefix, prefix);
        tx.commit();
    }
    return category_list(pool);
}

// The products per category path as the database's triggers keep them counted.
std::vector<SourceCategoryCount> list_source_categories(const AppState& state) {
    // Counts by the path text on products, not by the link to a local category. Blank paths are
    // left out, and equal counts fall back to path order before the cut at 200 rows.
    return query_rows<SourceCategoryCount>(state.active_pool(),
                                           R"sql(
                                               SELECT category_path, product_count FROM product_category_counts
                                               WHERE TRIM(category_path) != ''
                                               ORDER BY product_count DESC, category_path COLLATE turkish LIMIT 200
                                           )sql");
}

}  // namespace velmora
