/*
 * Turns text a user typed into rows or ids of the stored marketplace catalogue. The two list
 * searches expect text that is already folded and return rows, prefix matches ahead of other hits.
 * The three resolvers take the typed text as it stands and try looser matches in turn: the
 * marketplace's own id, then the exact name or path, then the folded form. The first step that
 * finds a row ends the search, even when its match is ambiguous. The functions keep no state
 * between calls and only read from the connection.
 */
#include "core/catalog/marketplace_catalog_search.hpp"

#include "core/database/row_queries.hpp"
#include "core/text_bounds.hpp"
#include "platform/text.hpp"
#include "platform/text_escapes.hpp"

namespace velmora::catalog_search {

namespace {

using db::query_rows;

// Above every UTF-8 text that starts with the prefix: the prefix and the highest code point.
std::string prefix_end(const std::string& prefix) { return prefix + "\xF4\x8F\xBF\xBF"; }

// Prefix matches first (a range on the search index), then the rest that hold the text;
// both walk the index of (marketplace, search column) in order and stop at the limit.
template <Record Row>
std::vector<Row> prefix_then_contains(db::Connection& connection, const std::string& select,
                                      const std::string& column, std::int64_t marketplace_id,
                                      const std::string& folded, std::size_t limit) {
    const std::string end = prefix_end(folded);
    const auto max = static_cast<std::int64_t>(limit);
    // `select` must already end in a WHERE clause on ?1, because the text added here begins with
    // AND. The range is half-open: for "elb" it takes "elbise" and leaves "abiye elbise" to the
    // second query. Ordering by id after the column keeps rows with equal texts in a fixed order.
    std::vector<Row> rows = query_rows<Row>(
        connection,
        select + " AND " + column + " >= ?2 AND " + column + " < ?3 ORDER BY " + column + ", id LIMIT ?4",
        marketplace_id, folded, end, max);
    // A full first group makes the second query needless. The return also keeps the unsigned
    // `limit - rows.size()` below above zero.
    if (rows.size() >= limit) return rows;
    // The NOT range leaves out what the first query covers, so no row comes back twice. ?4 is now
    // only the room left: with a limit of 20 and 15 prefix hits it is 5. A row whose search column
    // is NULL passes neither query, since its comparisons yield NULL.
    std::vector<Row> rest =
        query_rows<Row>(connection,
                        select + " AND " + column + " LIKE ?5 ESCAPE '\\' AND NOT (" + column +
                            " >= ?2 AND " + column + " < ?3) ORDER BY " + column + ", id LIMIT ?4",
                        marketplace_id, folded, end, static_cast<std::int64_t>(limit - rows.size()),
                        text::like_contains_pattern(folded));
    rows.insert(rows.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    return rows;
}

// The one id the statement's rows name (first column, at most two rows read): none
// without a row, ambiguous with two different ids.
template <typename... A>
Resolved one_id(db::Connection& connection, std::string_view sql, const A&... args) {
    db::Statement stmt = connection.prepare(sql);
    stmt.bind_all(args...);
    Resolved resolved;
    if (!stmt.step()) return resolved;
    // The text is read before the next step moves the statement off this row.
    resolved.id = stmt.column_text(0);
    // A second row only sets the flag; `id` keeps the first row's value. Callers must therefore
    // look at `ambiguous` before they use `id`. The statements passed in select DISTINCT ids, so
    // several rows that share one id still count as a single match.
    if (stmt.step()) resolved.ambiguous = true;
    while (stmt.step()) {
    }
    return resolved;
}

template <typename... A>
bool any_row(db::Connection& connection, std::string_view sql, const A&... args) {
    return db::query_optional_id(connection, sql, args...).has_value();
}

}  // namespace

// The length check runs on the raw text, before trimming, so surrounding blanks count towards the
// bound. The resolvers call this only after their exact steps have failed, so an overlong text
// throws there and not earlier.
std::string folded_query(std::string_view query) {
    text_bounds::require_search_text(query);
    return text::fold_turkish(text::trim(query));
}

// Inactive brands are filtered out in the base statement, so both the prefix and the contains
// query leave them out.
std::vector<MarketplaceBrandRow> search_brands(db::Connection& connection, std::int64_t marketplace_id,
                                               const std::string& folded, std::size_t limit) {
    return prefix_then_contains<MarketplaceBrandRow>(connection, R"sql(
        SELECT id, marketplace_id, marketplace_brand_id, name, normalized_name, is_active, last_synced_at
        FROM marketplace_brands WHERE marketplace_id = ?1 AND is_active = 1
    )sql",
                                                     "search_name", marketplace_id, folded, limit);
}

std::vector<MarketplaceCategoryRow> search_categories(db::Connection& connection, std::int64_t marketplace_id,
                                                      const std::string& folded, std::size_t limit) {
    return prefix_then_contains<MarketplaceCategoryRow>(connection, R"sql(
        SELECT id, marketplace_id, marketplace_category_id, parent_category_id, name, full_path, is_leaf,
               last_synced_at
        FROM marketplace_categories WHERE marketplace_id = ?1
    )sql",
                                                        "search_path", marketplace_id, folded, limit);
}

// An inactive brand is treated as absent in each step. When the marketplace has no active brand,
// the result says `cache_empty`, which lets the caller tell "nothing to compare with" from "no
// match".
Resolved resolve_brand(db::Connection& connection, std::int64_t marketplace_id, const std::string& typed) {
    if (!any_row(connection, R"sql(
            SELECT id FROM marketplace_brands WHERE marketplace_id = ? AND is_active = 1 LIMIT 1
        )sql",
                 marketplace_id))
        return Resolved{.id = std::nullopt, .cache_empty = true, .ambiguous = false};
    // The id comes before the names, so a text that is one brand's id and another brand's name
    // resolves to the id.
    if (any_row(connection, R"sql(
            SELECT id FROM marketplace_brands WHERE marketplace_id = ? AND is_active = 1
            AND marketplace_brand_id = ? LIMIT 1
        )sql",
                marketplace_id, typed))
        return Resolved{.id = typed, .cache_empty = false, .ambiguous = false};
    // The exact name goes ahead of the folded one so that brands differing only in case stay
    // reachable: with "ABC" and "Abc" stored, typing "Abc" finds one brand here, while the folded
    // step would find both.
    Resolved by_name = one_id(connection, R"sql(
        SELECT DISTINCT marketplace_brand_id FROM marketplace_brands WHERE marketplace_id = ?
        AND is_active = 1 AND name = ? LIMIT 2
    )sql",
                              marketplace_id, typed);
    if (by_name.id) return by_name;
    return one_id(connection, R"sql(
        SELECT DISTINCT marketplace_brand_id FROM marketplace_brands WHERE marketplace_id = ?
        AND is_active = 1 AND search_name = ? LIMIT 2
    )sql",
                  marketplace_id, folded_query(typed));
}

Resolved resolve_category(db::Connection& connection, std::int64_t marketplace_id, const std::string& typed) {
    if (!any_row(connection,
                 R"sql(SELECT id FROM marketplace_categories WHERE marketplace_id = ? LIMIT 1)sql",
                 marketplace_id))
        return Resolved{.id = std::nullopt, .cache_empty = true, .ambiguous = false};
    if (any_row(connection, R"sql(
            SELECT id FROM marketplace_categories WHERE marketplace_id = ? AND marketplace_category_id = ?
            LIMIT 1
        )sql",
                marketplace_id, typed))
        return Resolved{.id = typed, .cache_empty = false, .ambiguous = false};
    // The numbered parameters let ?2 serve both the path and the name comparison. The plain name
    // counts here only for a row without a path.
    Resolved by_path = one_id(connection, R"sql(
        SELECT DISTINCT marketplace_category_id FROM marketplace_categories WHERE marketplace_id = ?1
        AND (full_path = ?2 OR (full_path IS NULL AND name = ?2)) LIMIT 2
    )sql",
                              marketplace_id, typed);
    if (by_path.id) return by_path;
    const std::string folded = folded_query(typed);
    Resolved by_folded_path = one_id(connection, R"sql(
        SELECT DISTINCT marketplace_category_id FROM marketplace_categories WHERE marketplace_id = ?
        AND search_path = ? LIMIT 2
    )sql",
                                     marketplace_id, folded);
    // The last step below folds each category name inside the query, as there is no stored folded
    // column for names alone. It does not filter on the leaf flag, so a parent category with the
    // same name as a leaf makes the result ambiguous.
    if (by_folded_path.id) return by_folded_path;
    // A leaf's name alone ("Elbise") names it when no other category has that name.
    return one_id(connection, R"sql(
        SELECT DISTINCT marketplace_category_id FROM marketplace_categories WHERE marketplace_id = ?
        AND velmora_fold(trim(name)) = ? LIMIT 2
    )sql",
                  marketplace_id, folded);
}

// Every step is limited to one category, so the same attribute name in another category neither
// matches nor makes the result ambiguous. `category_id` is the marketplace's own category id, not
// a row id.
Resolved resolve_attribute(db::Connection& connection, std::int64_t marketplace_id,
                           const std::string& category_id, const std::string& typed) {
    if (!any_row(connection, R"sql(
            SELECT id FROM marketplace_category_attributes WHERE marketplace_id = ?
            AND marketplace_category_id = ? LIMIT 1
        )sql",
                 marketplace_id, category_id))
        return Resolved{.id = std::nullopt, .cache_empty = true, .ambiguous = false};
    if (any_row(connection, R"sql(
            SELECT id FROM marketplace_category_attributes WHERE marketplace_id = ?
            AND marketplace_category_id = ? AND marketplace_attribute_id = ? LIMIT 1
        )sql",
                marketplace_id, category_id, typed))
        return Resolved{.id = typed, .cache_empty = false, .ambiguous = false};
    Resolved by_name = one_id(connection, R"sql(
        SELECT DISTINCT marketplace_attribute_id FROM marketplace_category_attributes
        WHERE marketplace_id = ? AND marketplace_category_id = ? AND name = ? LIMIT 2
    )sql",
                              marketplace_id, category_id, typed);
    if (by_name.id) return by_name;
    return one_id(connection, R"sql(
        SELECT DISTINCT marketplace_attribute_id FROM marketplace_category_attributes
        WHERE marketplace_id = ? AND marketplace_category_id = ? AND velmora_fold(trim(name)) = ? LIMIT 2
    )sql",
                  marketplace_id, category_id, folded_query(typed));
}

}  // namespace velmora::catalog_search
