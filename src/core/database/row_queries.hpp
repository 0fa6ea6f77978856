#pragma once
// Running one bound statement and reading its rows into row records by column name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/database/connection.hpp"
#include "platform/error.hpp"
#include "records/row_mapper.hpp"

namespace velmora::db {

//! Every row of a bound statement, in result order; the columns are found once.
template <Record T>
std::vector<T> step_rows(Statement& stmt) {
    std::vector<T> rows;
    if (!stmt.step()) return rows;
    RowMapper<T> mapper(stmt.raw());
    do {
        rows.push_back(mapper.read());
    } while (stmt.step());
    return rows;
}

//! Every row of the statement, in result order.
template <Record T, typename... A>
std::vector<T> query_rows(Connection& connection, std::string_view sql, const A&... args) {
    Statement stmt = connection.prepare(sql);
    stmt.bind_all(args...);
    return step_rows<T>(stmt);
}

//! Every row of the statement, on a lease of its own.
template <Record T, typename... A>
std::vector<T> query_rows(const Pool& pool, std::string_view sql, const A&... args) {
    Connection connection = pool.acquire();
    return query_rows<T>(connection, sql, args...);
}

//! The first row of the statement, or none.
template <Record T, typename... A>
std::optional<T> query_first_row(Connection& connection, std::string_view sql, const A&... args) {
    Statement stmt = connection.prepare(sql);
    stmt.bind_all(args...);
    if (!stmt.step()) return std::nullopt;
    return read_row<T>(stmt.raw());
}

//! The one row the statement must give; `kNoRowText` when there is none.
template <Record T, typename... A>
T query_one_row(Connection& connection, std::string_view sql, const A&... args) {
    auto row = query_first_row<T>(connection, sql, args...);
    if (!row) throw Error(std::string(kNoRowText));
    return std::move(*row);
}

//! The one row the statement must give, on a lease of its own.
template <Record T, typename... A>
T query_one_row(const Pool& pool, std::string_view sql, const A&... args) {
    Connection connection = pool.acquire();
    return query_one_row<T>(connection, sql, args...);
}

//! The first column of the first row as an integer, or none without a row.
template <typename... A>
std::optional<std::int64_t> query_optional_id(Connection& connection, std::string_view sql,
                                              const A&... args) {
    Statement stmt = connection.prepare(sql);
    stmt.bind_all(args...);
    if (!stmt.step()) return std::nullopt;
    std::optional<std::int64_t> id = stmt.column_int64(0);
    while (stmt.step()) {
    }
    return id;
}

//! The first column of the first row as an optional text; none without a row.
template <typename... A>
std::optional<std::string> query_optional_text(Connection& connection, std::string_view sql,
                                               const A&... args) {
    Statement stmt = connection.prepare(sql);
    stmt.bind_all(args...);
    if (!stmt.step()) return std::nullopt;
    std::optional<std::string> value = stmt.column_text(0);
    while (stmt.step()) {
    }
    return value;
}

}  // namespace velmora::db
