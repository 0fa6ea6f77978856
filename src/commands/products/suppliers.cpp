/*
 * Adds and lists suppliers in the suppliers table. Creation needs an editable catalogue and
 * returns the row as read back from the database, while listing reads the active pool without that
 * guard.
 */
#include "commands/products/products.hpp"
#include "core/database/row_queries.hpp"
#include "core/text_bounds.hpp"
#include "core/text_utils.hpp"
#include "platform/clock.hpp"

namespace velmora {

namespace {

// Shared by both queries so that they fill SupplierRow from the same columns.
constexpr const char* kSupplierColumns =
    R"sql(SELECT id, name, code, website, is_active, created_at, updated_at FROM suppliers )sql";

}  // namespace

SupplierRow create_supplier(const AppState& state, const CreateSupplierRequest& request) {
    const db::Pool pool = editable_catalog_pool(state);
    // The limits are applied to the text as sent, ahead of the trimming below.
    text_bounds::require_at_most(request.name, "Tedarikçi adı", text_bounds::kName);
    text_bounds::require_at_most_when_set(request.code, "Tedarikçi kodu", text_bounds::kCode);
    text_bounds::require_at_most_when_set(request.website, "Web sitesi", text_bounds::kUrl);
    const auto name = non_empty_trimmed_text(request.name);
    if (!name) throw Error("Tedarikci adi bos olamaz.");
    const std::string now = clock::now_rfc3339();
    db::Connection connection = pool.acquire();
    connection.execute(
        R"sql(INSERT INTO suppliers (name, code, website, created_at, updated_at) VALUES (?, ?, ?, ?, ?))sql",
        *name, non_empty_trimmed_text(request.code), non_empty_trimmed_text(request.website), now, now);
    // Must use the connection that did the insert, since SQLite tracks the last row id per
    // connection. Reading back also picks up is_active, which the insert leaves to the table.
    return db::query_one_row<SupplierRow>(connection, std::string(kSupplierColumns) + "WHERE id = ?",
                                          connection.last_insert_rowid());
}

std::vector<SupplierRow> list_suppliers(const AppState& state) {
    db::Connection connection = state.active_pool().acquire();
    // The id settles the order of suppliers created at the same time.
    return db::query_rows<SupplierRow>(connection,
                                       std::string(kSupplierColumns) + "ORDER BY created_at DESC, id DESC");
}

}  // namespace velmora
