#pragma once
// Reads result rows of a prepared SQLite statement into row records, by column name or
// by position, with the storage-class rules of the row records: INTEGER for integers,
// REAL for reals (an INTEGER there is refused), valid UTF-8 TEXT for texts; NULL gives
// none for an optional field and 0 or the empty text otherwise. A missing column or a
// value of another class throws velmora::Error, which fails the whole query.
//
//   while (sqlite3_step(stmt) == SQLITE_ROW) rows.push_back(velmora::read_row<JobRow>(stmt));
//
// For many rows of one statement, RowMapper<T> finds the columns once.

#include <sqlite3.h>

#include <array>
#include <boost/mp11/algorithm.hpp>
#include <cstdint>
#include <optional>
#include <string>

#include "records/record.hpp"

namespace velmora {

namespace detail {
//! Index of the result column named exactly `name`; throws the column error when none.
int find_column(sqlite3_stmt* stmt, const char* name);
//! Index of the result column named exactly `name`, or -1 when there is none.
int column_index(sqlite3_stmt* stmt, const char* name);
//! Throws the column error for `name`.
[[noreturn]] void fail_missing_column(const char* name);
//! Throws the position error when the row has no column `index`.
void check_column_index(sqlite3_stmt* stmt, int index);

void read_column(sqlite3_stmt* stmt, int index, std::int64_t& out);
void read_column(sqlite3_stmt* stmt, int index, std::optional<std::int64_t>& out);
void read_column(sqlite3_stmt* stmt, int index, double& out);
void read_column(sqlite3_stmt* stmt, int index, std::optional<double>& out);
void read_column(sqlite3_stmt* stmt, int index, std::string& out);
void read_column(sqlite3_stmt* stmt, int index, std::optional<std::string>& out);
void read_column(sqlite3_stmt* stmt, int index, bool& out);
}  // namespace detail

//! Reads rows of one statement into T by column name; the columns are found once. A
//! missing column fails the reading of a row at its field, so the first failing field in
//! declared order names the error, and a statement without rows never fails.
template <Record T>
class RowMapper {
public:
    explicit RowMapper(sqlite3_stmt* stmt) : stmt_(stmt) {
        std::size_t i = 0;
        boost::mp11::mp_for_each<record_members<T>>(
            [&](auto member) { columns_[i++] = detail::column_index(stmt_, member.name); });
    }

    //! The record of the statement's current row.
    T read() const {
        T row{};
        std::size_t i = 0;
        boost::mp11::mp_for_each<record_members<T>>([&](auto member) {
            int column = columns_[i++];
            if (column < 0) detail::fail_missing_column(member.name);
            detail::read_column(stmt_, column, row.*member.pointer);
        });
        return row;
    }

private:
    sqlite3_stmt* stmt_;
    std::array<int, record_field_count<T>> columns_{};
};

//! The current row of `stmt` read into T by column name.
template <Record T>
T read_row(sqlite3_stmt* stmt) {
    return RowMapper<T>(stmt).read();
}

//! The current row of `stmt` read into T by position: field n takes column n.
template <Record T>
T read_row_by_position(sqlite3_stmt* stmt) {
    T row{};
    int i = 0;
    boost::mp11::mp_for_each<record_members<T>>([&](auto member) {
        detail::check_column_index(stmt, i);
        detail::read_column(stmt, i, row.*member.pointer);
        ++i;
    });
    return row;
}

}  // namespace velmora
