#pragma once
// Running a layout's query: one statement with the filter parameters bound, stepped
// to its end inside one read transaction, so every row of a file comes from one
// snapshot of the database and nothing is read twice.

#include <string_view>

#include "core/database/connection.hpp"
#include "core/exports/export_files.hpp"
#include "records/row_mapper.hpp"

namespace velmora::exports {

//! Binds the filter to a layout query: the status twice (its NULL test and the
//! comparison), then the search pattern once for its NULL test and once for each of
//! the `searched_columns`.
void bind_export_filter(db::Statement& statement, const ExportFilter& filter, int searched_columns);

//! Calls `on_row` with each result row read into T, in query order. A row that cannot
//! be read fails with the row mapper's text, a failed step with the database's.
template <Record T, typename F>
void for_each_export_row(db::Statement& statement, F&& on_row) {
    RowMapper<T> mapper(statement.raw());
    while (statement.step()) on_row(mapper.read());
}

}  // namespace velmora::exports
