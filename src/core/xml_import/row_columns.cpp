/*
 * Reads typed values out of a mapped row and updates a stored row only in the columns that differ.
 * A lookup built from select_list feeds compare, which records the indexes of differing columns;
 * keep_stored may drop some before write turns the rest into one UPDATE. Columns, values and
 * indexes share one order throughout, so the same values must go to compare and write.
 */
#include "core/xml_import/row_columns.hpp"

#include <algorithm>
#include <bit>

#include "core/import/variant_options.hpp"
#include "core/products/variant_hand_edits.hpp"

namespace velmora::xml_import {

// The view borrows the text rather than copying it. A key with empty text still counts as present.
std::optional<std::string_view> present(const MappedRow& row, std::string_view key) {
    const auto found = row.find(key);
    if (found == row.end()) return std::nullopt;
    return std::string_view(found->second);
}

std::optional<std::int64_t> integer_of(const MappedRow& row, std::string_view key) {
    return import::parse_stock_text(present(row, key));
}

std::optional<std::string> option_name(const MappedRow& row, int k) {
    static constexpr std::string_view kDefaults[] = {"Renk", "Beden", ""};
    // The value is tested before the name, so a default name is not given to an absent option. k
    // must be 0 to 2, the range of kDefaults.
    if (!import::row_text(row, import::kOptionValueKeys[k])) return std::nullopt;
    return import::row_value_or(row, import::kOptionNameKeys[k], import::kOptionValueKeys[k], kDefaults[k]);
}

namespace {

// Whether column `index` of the current row already holds `value`, type and bytes alike,
// so that writing it would leave the row as it is.
bool holds(const db::Statement& stmt, int index, const ColumnValue& value) {
    sqlite3_stmt* raw = stmt.raw();
    // The type is read before any value, because SQLite's column readers may convert what they
    // read. An integer 5 and a real 5.0 therefore count as different.
    const int type = sqlite3_column_type(raw, index);
    switch (value.index()) {
        case 0:
            return type == SQLITE_NULL;
        case 1:
            return type == SQLITE_INTEGER && sqlite3_column_int64(raw, index) == std::get<1>(value);
        case 2:
            // Comparing bits tells 0.0 from -0.0, which == would not.
            return type == SQLITE_FLOAT && std::bit_cast<std::uint64_t>(sqlite3_column_double(raw, index)) ==
                                               std::bit_cast<std::uint64_t>(std::get<2>(value));
        default: {
            if (type != SQLITE_TEXT) return false;
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(raw, index));
            return std::string_view(bytes, static_cast<std::size_t>(sqlite3_column_bytes(raw, index))) ==
                   std::get<3>(value);
        }
    }
}

}  // namespace

std::optional<std::string> column_text(const ColumnValue& value) {
    switch (value.index()) {
        case 0:
            return std::nullopt;
        case 1:
            return products::feed_value_text(std::get<1>(value));
        case 2:
            return products::feed_value_text(std::get<2>(value));
        default:
            // Copied, so the result does not depend on the text the view points to.
            return std::string(std::get<3>(value));
    }
}

std::string ChangedColumns::select_list(std::span<const std::string_view> columns) {
    std::string sql = R"sql(SELECT id)sql";
    for (std::string_view column : columns) {
        sql += ", ";
        sql += column;
    }
    return sql;
}

void ChangedColumns::compare(const db::Statement& stored, std::span<const ColumnValue> values) {
    id_ = stored.column_int64(0);
    changed_.clear();
    // Result column 0 is the id, so columns_[0] is read from result column 1. Indexes are
    // collected in ascending order, each once.
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (!holds(stored, static_cast<int>(i) + 1, values[i])) changed_.push_back(i);
}

bool ChangedColumns::changes(std::size_t index) const {
    return std::find(changed_.begin(), changed_.end(), index) != changed_.end();
}

void ChangedColumns::write(db::Connection& connection, std::span<const ColumnValue> values) const {
    if (changed_.empty()) return;
    std::string sql = "UPDATE " + std::string(table_) + " SET ";
    for (const std::size_t i : changed_) {
        // Indexes do not repeat, so only the first goes without a comma: changed 0 and 2 of name,
        // description, brand give "SET name = ?, brand = ?".
        if (i != changed_.front()) sql += ", ";
        sql += columns_[i];
        sql += " = ?";
    }
    sql += " WHERE id = ?";
    db::Statement update = connection.prepare(sql);
    int index = 0;
    // Same order as the SET list, so each value meets its own placeholder. SQLite numbers
    // parameters from 1, hence the increment before each bind; the id takes the last one.
    for (const std::size_t i : changed_) {
        std::visit(
            [&](const auto& value) {
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::monostate>) {
                    update.bind(++index, std::nullopt);
                } else {
                    update.bind(++index, value);
                }
            },
            values[i]);
    }
    update.bind(++index, id_);
    update.run();
}

std::optional<std::size_t> column_place(std::span<const std::string_view> columns, std::string_view column) {
    const auto found = std::find(columns.begin(), columns.end(), column);
    if (found == columns.end()) return std::nullopt;
    return static_cast<std::size_t>(found - columns.begin());
}

}  // namespace velmora::xml_import
