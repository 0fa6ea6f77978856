#pragma once
// What the product and variant writers of an import share: the row's values as the
// columns take them, and the update that writes only the columns whose stored value
// differs.

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/database/connection.hpp"
#include "core/import/feed_values.hpp"

namespace velmora::xml_import {

using import::MappedRow;

//! The row's text of `key` as it stands, or none when the row lacks the key.
std::optional<std::string_view> present(const MappedRow& row, std::string_view key);

//! The row's whole number of `key`, read as a stock is.
std::optional<std::int64_t> integer_of(const MappedRow& row, std::string_view key);

//! An option's name, only beside its value: a variant without the option has no name of it.
std::optional<std::string> option_name(const MappedRow& row, int k);

//! The place of `column` among `columns`, or none.
std::optional<std::size_t> column_place(std::span<const std::string_view> columns, std::string_view column);

//! A value an update writes into one column: NULL, an integer, a real or a text.
using ColumnValue = std::variant<std::monostate, std::int64_t, double, std::string_view>;

template <typename T>
ColumnValue value_of(const std::optional<T>& value) {
    if (!value) return std::monostate{};
    return ColumnValue(*value);
}

//! The text of a value as a hand-set field's feed value records it; none for NULL.
std::optional<std::string> column_text(const ColumnValue& value);

//! The columns every import update of a product or variant ends with: the row's hash, and
//! its being seen now (so no longer missing).
inline constexpr std::array<std::string_view, 6> kSeenColumns = {
    "data_hash", "last_seen_at", "missing_since", "missing_count", "missing_last_checked_at", "updated_at"};

//! A writer's own update columns followed by kSeenColumns.
template <std::size_t N>
constexpr std::array<std::string_view, N + kSeenColumns.size()> with_seen_columns(
    const std::array<std::string_view, N>& own) {
    std::array<std::string_view, N + kSeenColumns.size()> all{};
    for (std::size_t i = 0; i < N; ++i) all[i] = own[i];
    for (std::size_t i = 0; i < kSeenColumns.size(); ++i) all[N + i] = kSeenColumns[i];
    return all;
}

//! A writer's own update values followed by those of kSeenColumns for a row of `data_hash`
//! seen at `time_stamp`.
template <std::size_t N>
std::array<ColumnValue, N + kSeenColumns.size()> with_seen_values(const std::array<ColumnValue, N>& own,
                                                                  std::string_view data_hash,
                                                                  std::string_view time_stamp) {
    std::array<ColumnValue, N + kSeenColumns.size()> all{};
    for (std::size_t i = 0; i < N; ++i) all[i] = own[i];
    const ColumnValue seen[] = {data_hash,       time_stamp,       std::monostate{},
                                std::int64_t{0}, std::monostate{}, time_stamp};
    static_assert(std::size(seen) == kSeenColumns.size());
    for (std::size_t i = 0; i < kSeenColumns.size(); ++i) all[N + i] = seen[i];
    return all;
}

//! One row's update that sets only the columns whose stored value differs. `stored` is
//! the lookup that read the row: its column 0 is `id`, then the columns of `columns` in
//! order. The update leaves every index over an unchanged column alone; a row that
//! already holds every value is not written at all.
class ChangedColumns {
public:
    ChangedColumns(std::string_view table, std::span<const std::string_view> columns)
        : table_(table), columns_(columns) {}

    //! `SELECT id, <columns>` of the table, for the lookups that feed the comparison.
    static std::string select_list(std::span<const std::string_view> columns);

    //! Compares the stored row with `values`; the lookup may be reset afterwards.
    void compare(const db::Statement& stored, std::span<const ColumnValue> values);

    //! Whether `compare` found column `index` changed.
    bool changes(std::size_t index) const;
    //! Leaves column `index` as it is stored.
    void keep_stored(std::size_t index) { std::erase(changed_, index); }

    //! Writes the columns `compare` found changed, if any.
    void write(db::Connection& connection, std::span<const ColumnValue> values) const;

private:
    std::string_view table_;
    std::span<const std::string_view> columns_;
    std::int64_t id_ = 0;
    std::vector<std::size_t> changed_;
};

}  // namespace velmora::xml_import
