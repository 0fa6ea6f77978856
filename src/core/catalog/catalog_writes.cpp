/*
 * Saves brands, categories, options and option values as single upsert statements that return the
 * row id. Each save computes the row's key from the text, lets the conflict on that key choose
 * between insert and update, and reads the id through one shared helper. A category path is saved
 * as a chain of such rows, each needing the id returned for the level above it. Required-text
 * checks sit beside the saves, but only the brand save calls them itself.
 */
#include "core/catalog/catalog_writes.hpp"

#include <fmt/format.h>

#include "core/catalog/catalog_keys.hpp"
#include "core/catalog/catalog_score.hpp"
#include "core/text_bounds.hpp"
#include "core/text_utils.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"

namespace velmora::catalog {
namespace {

// Expects a statement with RETURNING id. DO UPDATE yields a row for an insert and an update alike,
// so having no row is treated as an error.
std::int64_t returned_id(db::Statement& stmt) {
    if (!stmt.step()) throw Error(std::string(db::kNoRowText));
    const std::int64_t id = stmt.column_int64(0);
    // The id is read first because further steps leave the current row; stepping to the end lets
    // the statement finish instead of stopping midway through its result.
    while (stmt.step()) {
    }
    return id;
}

}  // namespace

void fail_empty(std::string_view label) { throw Error(fmt::format("{} bos olamaz.", label)); }

std::string require_non_empty(std::string_view text, std::string_view label) {
    const std::string_view trimmed = text::trim(text);
    if (trimmed.empty()) fail_empty(label);
    return std::string(trimmed);
}

std::string require_non_empty(std::string_view text, std::string_view label, std::size_t max) {
    // Trimming and the blank check come first, so surrounding white space does not count towards
    // max and a blank text gets the required-text message.
    std::string trimmed = require_non_empty(text, label);
    text_bounds::require_at_most(trimmed, label, max);
    return trimmed;
}

std::int64_t save_local_brand_row(db::Connection& connection, std::string_view name, std::string_view stamp) {
    const std::string trimmed = require_non_empty(name, "Marka adı");
    db::Statement stmt = connection.prepare(
        R"sql(
            INSERT INTO local_brands (name, normalized_name, is_active, created_at, updated_at)
            VALUES (?, ?, 1, ?, ?) ON CONFLICT (normalized_name) DO UPDATE
            SET name = excluded.name, is_active = 1, updated_at = excluded.updated_at RETURNING id
        )sql");
    // Name and key both come from the trimmed text. Spellings that share a key land on one row,
    // and the last one saved becomes its name. The stamp is bound twice for a new row, while an
    // update takes only updated_at from it.
    stmt.bind_all(trimmed, local_brand_key(trimmed), stamp, stamp);
    return returned_id(stmt);
}

// The stored parent is overwritten with the one passed, so saving an existing path with a
// different parent_id moves that row in the tree. Only the name is trimmed here; full_path is
// stored as given and also supplies the key.
std::int64_t save_local_category_row(db::Connection& connection, std::optional<std::int64_t> parent_id,
                                     std::string_view name, std::string_view full_path,
                                     std::string_view stamp) {
    db::Statement stmt = connection.prepare(
        R"sql(
            INSERT INTO local_categories (parent_id, name, full_path, normalized_path, is_active, created_at,
            updated_at) VALUES (?, ?, ?, ?, 1, ?, ?) ON CONFLICT (normalized_path) DO UPDATE
            SET parent_id = excluded.parent_id, name = excluded.name, full_path = excluded.full_path,
            is_active = 1, updated_at = excluded.updated_at RETURNING id
        )sql");
    stmt.bind_all(parent_id, text::trim(name), full_path, local_category_key(full_path), stamp, stamp);
    return returned_id(stmt);
}

// Writes one row per level, so saving all levels or none depends on the caller's transaction. For
// "Kadın / Giyim" it saves "Kadın" first, then "Kadın > Giyim" with the first row's id as parent.
// An empty path throws before anything is written.
SavedCategoryPath save_local_category_path(db::Connection& connection, std::string_view path,
                                           std::string_view stamp) {
    const std::vector<std::string> levels = split_catalog_path(path);
    if (levels.empty()) throw Error("Kategori yolu boş.");
    SavedCategoryPath saved;
    std::optional<std::int64_t> parent;
    std::optional<std::string> parent_path;
    for (const std::string& level : levels) {
        // If joining gives no path, the level's own text is used as its full path.
        saved.full_path = join_category_path(parent_path, level).value_or(level);
        saved.id = save_local_category_row(connection, parent, level, saved.full_path, stamp);
        // Parent id and parent path must advance together, or the next row's link and its full
        // path would name different parents.
        parent = saved.id;
        parent_path = saved.full_path;
    }
    return saved;
}

// A blank name is not refused here; it would be stored and keyed like any other.
std::int64_t save_local_option_row(db::Connection& connection, std::string_view name,
                                   std::string_view stamp) {
    const std::string_view trimmed = text::trim(name);
    db::Statement stmt = connection.prepare(
        R"sql(
            INSERT INTO local_options (name, normalized_name, is_active, created_at, updated_at)
            VALUES (?, ?, 1, ?, ?) ON CONFLICT (normalized_name) DO UPDATE
            SET name = excluded.name, is_active = 1, updated_at = excluded.updated_at RETURNING id
        )sql");
    stmt.bind_all(trimmed, local_option_key(trimmed), stamp, stamp);
    return returned_id(stmt);
}

// The conflict covers option and key together, so the same value under two options makes two rows,
// while a respelling within one option updates its row.
std::int64_t save_local_option_value_row(db::Connection& connection, std::int64_t option_id,
                                         std::string_view value, std::string_view stamp) {
    const std::string_view trimmed = text::trim(value);
    db::Statement stmt = connection.prepare(
        R"sql(
            INSERT INTO local_option_values (option_id, value, normalized_value, is_active, created_at,
            updated_at) VALUES (?, ?, ?, 1, ?, ?) ON CONFLICT (option_id, normalized_value) DO UPDATE
            SET value = excluded.value, is_active = 1, updated_at = excluded.updated_at RETURNING id
        )sql");
    stmt.bind_all(option_id, trimmed, local_option_value_key(trimmed), stamp, stamp);
    return returned_id(stmt);
}

}  // namespace velmora::catalog
