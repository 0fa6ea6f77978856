/*
 * Lists and saves the product options of the local catalogue and their values. Both save functions
 * check that the catalogue is editable, then validate the text, write, and answer with a freshly
 * read list, so the caller sees the stored state. The two list helpers take a pool rather than the
 * app state, which lets a save read back from the very pool it wrote to.
 */
#include "commands/catalog.hpp"
#include "core/catalog/catalog_writes.hpp"
#include "core/database/row_queries.hpp"
#include "core/text_bounds.hpp"
#include "platform/clock.hpp"
#include "platform/error.hpp"

namespace velmora {
namespace {

using db::query_rows;

std::vector<LocalOptionRow> option_list(const db::Pool& pool) {
    // The active test on values sits in the join condition, not in WHERE, so an option with no
    // active value still appears. COUNT(v.id) skips the NULL of such a row and gives 0, where
    // COUNT(*) would give 1.
    return query_rows<LocalOptionRow>(pool,
                                      R"sql(
                                          SELECT o.id, o.name, COUNT(v.id) AS value_count, o.is_active,
                                          o.created_at, o.updated_at FROM local_options o LEFT
                                          JOIN local_option_values v ON v.option_id = o.id AND v.is_active = 1
                                          WHERE o.is_active = 1 GROUP BY o.id ORDER BY o.name COLLATE turkish, o.id
                                      )sql");
}

std::vector<LocalOptionValueRow> option_value_list(const db::Pool& pool,
                                                   std::optional<std::int64_t> option_id) {
    // The text ends inside the WHERE clause, so a further AND condition or the ORDER BY can be
    // appended directly.
    std::string sql =
        R"sql(
            SELECT v.id, v.option_id, o.name AS option_name, v.value, v.is_active, v.created_at, v.updated_at
            FROM local_option_values v JOIN local_options o ON o.id = v.option_id WHERE v.is_active = 1
            AND o.is_active = 1
        )sql";
    // Ordering by option id after the name keeps the values of two options with equal names from
    // mixing.
    const char* order = "ORDER BY o.name COLLATE turkish, o.id, v.value COLLATE turkish, v.id";
    if (!option_id) return query_rows<LocalOptionValueRow>(pool, sql + order);
    return query_rows<LocalOptionValueRow>(pool, sql + "AND v.option_id = ? " + order, *option_id);
}

}  // namespace

std::vector<LocalOptionRow> load_local_option_list(const AppState& state) {
    return option_list(state.active_pool());
}

std::vector<LocalOptionRow> save_local_option(const AppState& state, const SaveLocalOptionRequest& request) {
    ensure_catalog_editable(state);
    const std::string name = catalog::require_non_empty(request.name, "Seçenek adı", text_bounds::kName);
    const db::Pool pool = state.active_pool();
    {
        db::Connection connection = pool.acquire();
        catalog::save_local_option_row(connection, name, clock::now_rfc3339());
    }
    return option_list(pool);
}

std::vector<LocalOptionValueRow> load_local_option_value_list(const AppState& state,
                                                              std::optional<std::int64_t> option_id) {
    return option_value_list(state.active_pool(), option_id);
}

std::vector<LocalOptionValueRow> save_local_option_value(const AppState& state,
                                                         const SaveLocalOptionValueRequest& request) {
    ensure_catalog_editable(state);
    const std::string value = catalog::require_non_empty(request.value, "Seçenek değeri", text_bounds::kName);
    const db::Pool pool = state.active_pool();
    {
        db::Connection connection = pool.acquire();
        // Checked on the connection that does the write; an inactive option counts as not found,
        // just like an unknown id.
        if (connection.query_int64(
                R"sql(SELECT COUNT(*) FROM local_options WHERE id = ? AND is_active = 1)sql",
                request.option_id) == 0) {
            throw Error("Seçenek bulunamadı.");
        }
        catalog::save_local_option_value_row(connection, request.option_id, value, clock::now_rfc3339());
    }
    // Answers with the values of this option only, whereas saving an option answers with the whole
    // option list.
    return option_value_list(pool, request.option_id);
}

}  // namespace velmora
