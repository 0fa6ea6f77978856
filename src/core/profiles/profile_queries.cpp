/*
 * Reads profile rows through one shared SELECT; the loaders differ only in the WHERE and ORDER BY
 * tail they add and in whether an id is bound.
 */
#include "core/profiles/profile_queries.hpp"

#include <string>

#include "records/row_mapper.hpp"

namespace velmora {

namespace {

// A NULL scope or theme reads as 'private' or 'default'. The two counts are constant 0 here: these
// queries count nothing.
const std::string kSelectProfile =
    R"sql(
        SELECT id, name, code, database_path, COALESCE(catalog_scope, 'private') AS catalog_scope,
        main_catalog_profile_id, COALESCE(theme_key, 'default') AS theme_key, is_active, 0 AS product_count, 0
        AS active_marketplace_count, created_at, updated_at FROM profiles
    )sql";

// `tail` joins the SQL as plain text, so it must be fixed text. With an `id` it needs one `?`,
// which parameter 1 fills; without an id it must hold none.
std::vector<ProfileRecord> query(const db::Pool& registry, const std::string& tail,
                                 std::optional<std::int64_t> id) {
    db::Connection connection = registry.acquire();
    db::Statement stmt = connection.prepare(kSelectProfile + tail);
    if (id) stmt.bind(1, *id);
    std::vector<ProfileRecord> rows;
    while (stmt.step()) rows.push_back(read_row<ProfileRecord>(stmt.raw()));
    return rows;
}

}  // namespace

ProfileRecord load_profile(const db::Pool& registry, std::int64_t profile_id) {
    auto rows = query(registry, "WHERE id = ? LIMIT 1", profile_id);
    if (rows.empty()) throw Error("Profil bulunamadı.");
    return std::move(rows.front());
}

std::optional<ProfileRecord> load_active_profile(const db::Pool& registry) {
    auto rows =
        query(registry, "WHERE is_active = 1 ORDER BY updated_at DESC, id DESC LIMIT 1", std::nullopt);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

std::vector<ProfileRecord> load_profiles(const db::Pool& registry) {
    return query(registry, "ORDER BY is_active DESC, updated_at DESC, id DESC", std::nullopt);
}

}  // namespace velmora
