/*
 * Turns one cell of the current SQLite row into a C++ value, or throws an Error that names the
 * column. Each read_column overload first passes the cell through expect_class, which separates
 * NULL from a value of the wanted storage class and throws on another class. Only then is the
 * value fetched, so SQLite's own silent conversions never come into play. The lookup functions
 * above the overloads turn a column name into the index that they take, or check a position. No
 * state is kept here: the statement must already stand on a row.
 */
#include "records/row_mapper.hpp"

#include <fmt/format.h>

#include <cstring>
#include <string_view>

#include "platform/error.hpp"
#include "platform/text.hpp"

namespace velmora::detail {

namespace {

const char* storage_class_name(int type) {
    switch (type) {
        case SQLITE_INTEGER:
            return "INTEGER";
        case SQLITE_FLOAT:
            return "REAL";
        case SQLITE_TEXT:
            return "TEXT";
        case SQLITE_BLOB:
            return "BLOB";
        default:
            return "NULL";
    }
}

const char* column_label(sqlite3_stmt* stmt, int index) {
    const char* name = sqlite3_column_name(stmt, index);
    return name != nullptr ? name : "";
}

[[noreturn]] void mismatch(sqlite3_stmt* stmt, int index, std::string_view field_kind,
                           std::string_view accepted, int found) {
    throw Error(fmt::format(
        "error occurred while decoding column \"{}\": mismatched types; {} field (SQL type {}) is not "
        "compatible with SQL type {}",
        column_label(stmt, index), field_kind, accepted, storage_class_name(found)));
}

// The column's value, or false for NULL; refuses every class but `wanted`.
bool expect_class(sqlite3_stmt* stmt, int index, int wanted, std::string_view field_kind) {
    // The type is asked before any value is fetched, because SQLite leaves it undefined once a
    // fetch has converted the cell.
    int type = sqlite3_column_type(stmt, index);
    if (type == SQLITE_NULL) return false;
    if (type != wanted) mismatch(stmt, index, field_kind, storage_class_name(wanted), type);
    return true;
}

std::string column_text(sqlite3_stmt* stmt, int index) {
    // The text call comes before the byte count, so that the count is that of the UTF-8 form.
    // Building from pointer and length keeps embedded zero bytes.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
    std::string value(bytes != nullptr ? bytes : "",
                      static_cast<std::size_t>(sqlite3_column_bytes(stmt, index)));
    if (!text::is_valid_utf8(value)) {
        throw Error(fmt::format("error occurred while decoding column \"{}\": invalid utf-8 sequence",
                                column_label(stmt, index)));
    }
    return value;
}

}  // namespace

// The comparison is case-sensitive, and with duplicate names the leftmost column wins.
int column_index(sqlite3_stmt* stmt, const char* name) {
    int count = sqlite3_column_count(stmt);
    for (int i = 0; i < count; ++i) {
        const char* column = sqlite3_column_name(stmt, i);
        if (column != nullptr && std::strcmp(column, name) == 0) return i;
    }
    return -1;
}

void fail_missing_column(const char* name) { throw Error(fmt::format("no column found for name: {}", name)); }

int find_column(sqlite3_stmt* stmt, const char* name) {
    int index = column_index(stmt, name);
    if (index < 0) fail_missing_column(name);
    return index;
}

void check_column_index(sqlite3_stmt* stmt, int index) {
    int count = sqlite3_column_count(stmt);
    // Valid positions end at count - 1: with 3 columns, index 2 passes and index 3 throws.
    if (index >= count) {
        throw Error(
            fmt::format("column index out of bounds: the len is {}, but the index is {}", count, index));
    }
}

void read_column(sqlite3_stmt* stmt, int index, std::int64_t& out) {
    out = expect_class(stmt, index, SQLITE_INTEGER, "integer") ? sqlite3_column_int64(stmt, index) : 0;
}

void read_column(sqlite3_stmt* stmt, int index, std::optional<std::int64_t>& out) {
    if (expect_class(stmt, index, SQLITE_INTEGER, "optional integer")) {
        out = sqlite3_column_int64(stmt, index);
    } else {
        // Clears whatever the caller's variable held, so a reused one doesn't carry over an
        // earlier row's value.
        out.reset();
    }
}

void read_column(sqlite3_stmt* stmt, int index, double& out) {
    // A cell from SELECT 5 throws here, while one from SELECT 5.0 reads as 5.0.
    out = expect_class(stmt, index, SQLITE_FLOAT, "real") ? sqlite3_column_double(stmt, index) : 0.0;
}

void read_column(sqlite3_stmt* stmt, int index, std::optional<double>& out) {
    if (expect_class(stmt, index, SQLITE_FLOAT, "optional real")) {
        out = sqlite3_column_double(stmt, index);
    } else {
        out.reset();
    }
}

void read_column(sqlite3_stmt* stmt, int index, std::string& out) {
    if (expect_class(stmt, index, SQLITE_TEXT, "text")) {
        out = column_text(stmt, index);
    } else {
        out.clear();
    }
}

void read_column(sqlite3_stmt* stmt, int index, std::optional<std::string>& out) {
    if (expect_class(stmt, index, SQLITE_TEXT, "optional text")) {
        out = column_text(stmt, index);
    } else {
        out.reset();
    }
}

void read_column(sqlite3_stmt* stmt, int index, bool& out) {
    // NULL stops at the && and gives false; otherwise any nonzero integer, such as 2 or -1, is
    // true.
    out = expect_class(stmt, index, SQLITE_INTEGER, "flag") && sqlite3_column_int64(stmt, index) != 0;
}

}  // namespace velmora::detail
