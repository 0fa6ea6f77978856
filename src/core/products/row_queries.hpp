#pragma once
// Small helpers that run one bound statement and read its rows into row records by
// column name.

#include <optional>
#include <string_view>
#include <vector>

#include "core/database/connection.hpp"
#include "records/row_mapper.hpp"

namespace velmora::products {

//! Every row of the statement, in result order.
template <Record T, typename... A>
std::vector<T> query_rows(db::Connection& connection, std::string_view sql, const A&... args) {
    db::Statement stmt = connection.prepare(sql);
    stmt.bind_all(args...);
    std::vector<T> rows;
    if (!stmt.step()) return rows;
    RowMapper<T> mapper(stmt.raw());
    do {
        rows.push_back(mapper.read());
    } while (stmt.step());
    return rows;
}

//! The first row of the statement, or none.
template <Record T, typename... A>
std::optional<T> query_first_row(db::Connection& connection, std::string_view sql, const A&... args) {
    db::Statement stmt = connection.prepare(sql);
    stmt.bind_all(args...);
    if (!stmt.step()) return std::nullopt;
    return read_row<T>(stmt.raw());
}

//! The one row the statement must give; the driver's not-found text when none.
template <Record T, typename... A>
T query_one_row(db::Connection& connection, std::string_view sql, const A&... args) {
    auto row = query_first_row<T>(connection, sql, args...);
    if (!row) throw Error("no rows returned by a query that expected to return at least one row");
    return std::move(*row);
}

}  // namespace velmora::products
