#pragma once
// Running one statement and mapping every result row onto a row record by column name.

#include <string_view>
#include <vector>

#include "core/database/connection.hpp"
#include "core/xml_sources/source_rows.hpp"
#include "platform/error.hpp"
#include "records/row_mapper.hpp"

namespace velmora::xml_sources {

//! Every row of the statement, on the caller's connection.
template <Record Row, typename... A>
std::vector<Row> read_rows(db::Connection& connection, std::string_view sql, const A&... args) {
    db::Statement stmt = connection.prepare(sql);
    stmt.bind_all(args...);
    std::vector<Row> rows;
    if (!stmt.step()) return rows;
    RowMapper<Row> mapper(stmt.raw());
    do {
        rows.push_back(mapper.read());
    } while (stmt.step());
    return rows;
}

//! Every row of the statement, on a lease of its own.
template <Record Row, typename... A>
std::vector<Row> read_rows(const db::Pool& pool, std::string_view sql, const A&... args) {
    db::Connection connection = pool.acquire();
    return read_rows<Row>(connection, sql, args...);
}

//! The first row; throws the missing-row text when there is none.
template <Record Row, typename... A>
Row read_one(const db::Pool& pool, std::string_view sql, const A&... args) {
    auto rows = read_rows<Row>(pool, sql, args...);
    if (rows.empty()) throw Error(kMissingRowText);
    return std::move(rows.front());
}

}  // namespace velmora::xml_sources
