/*
 * Looks up two fixed rows, inserts whichever is missing and returns both ids, so a repeated call
 * finds what the first one made. The supplier is settled first because a new source row stores its
 * id.
 */
#include "core/products/manual_origin.hpp"

namespace velmora {

ManualOrigin find_or_create_manual_origin(db::Connection& connection, const std::string& now) {
    ManualOrigin origin;
    {
        db::Statement find =
            connection.prepare(R"sql(SELECT id FROM suppliers WHERE code = 'manual' LIMIT 1)sql");
        if (find.step()) origin.supplier_id = find.column_int64(0);
    }
    // Zero still means "not found" here: it is the struct's default, and SQLite hands out row ids
    // from 1 upwards.
    if (origin.supplier_id == 0) {
        connection.execute(
            R"sql(
                INSERT INTO suppliers (name, code, is_active, created_at, updated_at)
                VALUES ('Manuel Ürün', 'manual', 1, ?, ?)
            )sql",
            now, now);
        // Read straight after the insert, since the next insert on this connection, the source's
        // below, replaces the value.
        origin.supplier_id = connection.last_insert_rowid();
    }
    {
        // The supplier is not part of the match: a source moved to another supplier stays the one.
        db::Statement find = connection.prepare(
            R"sql(
                SELECT id FROM xml_sources WHERE source_type = 'manual' AND name = 'Manuel Giriş' LIMIT 1
            )sql");
        if (find.step()) origin.source_id = find.column_int64(0);
    }
    if (origin.source_id == 0) {
        connection.execute(
            R"sql(
                INSERT INTO xml_sources (supplier_id, name, source_type, variant_mode, is_active, created_at,
                updated_at) VALUES (?, 'Manuel Giriş', 'manual', 'single', 1, ?, ?)
            )sql",
            origin.supplier_id, now, now);
        origin.source_id = connection.last_insert_rowid();
    }
    return origin;
}

}  // namespace velmora
