#pragma once
// Running one query of the catalogue reads and mapping its rows by column name.

#include <optional>
#include <string_view>
#include <vector>

#include "core/database/connection.hpp"
#include "records/row_mapper.hpp"

namespace velmora::catalog_sql {

//! The rows of one statement read into T; the columns are found once.
template <Record T, typename... A>
std::vector<T> query_rows(db::Connection& connection, std::string_view sql, const A&... args) {
    db::Statement stmt = connection.prepare(sql);
    stmt.bind_all(args...);
    std::vector<T> rows;
    std::optional<RowMapper<T>> mapper;
    while (stmt.step()) {
        if (!mapper) mapper.emplace(stmt.raw());
        rows.push_back(mapper->read());
    }
    return rows;
}

template <Record T, typename... A>
std::vector<T> query_rows(const db::Pool& pool, std::string_view sql, const A&... args) {
    db::Connection connection = pool.acquire();
    return query_rows<T>(connection, sql, args...);
}

//! The first column of the first row as an integer, or none without a row.
template <typename... A>
std::optional<std::int64_t> query_optional_id(db::Connection& connection, std::string_view sql,
                                              const A&... args) {
    db::Statement stmt = connection.prepare(sql);
    stmt.bind_all(args...);
    if (!stmt.step()) return std::nullopt;
    std::optional<std::int64_t> id = stmt.column_int64(0);
    while (stmt.step()) {
    }
    return id;
}

//! The first column of the first row as an optional text; none without a row.
template <typename... A>
std::optional<std::string> query_optional_text(db::Connection& connection, std::string_view sql,
                                               const A&... args) {
    db::Statement stmt = connection.prepare(sql);
    stmt.bind_all(args...);
    if (!stmt.step()) return std::nullopt;
    std::optional<std::string> value = stmt.column_text(0);
    while (stmt.step()) {
    }
    return value;
}

}  // namespace velmora::catalog_sql
