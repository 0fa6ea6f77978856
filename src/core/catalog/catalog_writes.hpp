#pragma once
// The save rules of the local catalogue tables, for every writer: each writes one row by
// its table's key (catalog_keys.hpp) in one statement, inserting it or updating the row,
// active or deleted, that already holds the key, and answers the row's id. They run on
// the connection (or open transaction) the caller passes and take the caller's time
// stamp, so one command writes one stamp. Validation texts are the callers' own, except
// where a rule names its label.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/database/connection.hpp"

namespace velmora::catalog {

//! The brand save rule: trims `name`; an empty name throws "{} bos olamaz." with
//! "Marka adı"; inserts an active brand, or gives the row with the same key the trimmed
//! name, `is_active` 1 and `updated_at` = `stamp` (its id, key and `created_at` stay).
std::int64_t save_local_brand_row(db::Connection& connection, std::string_view name, std::string_view stamp);

//! A category row by its full path: inserts (`parent_id`, trimmed `name`, `full_path`,
//! its key) or updates the row holding the key in place (`parent_id`, `name`,
//! `full_path`, active again, `updated_at`). The caller validates the name and forms
//! the path (`join_category_path`).
std::int64_t save_local_category_row(db::Connection& connection, std::optional<std::int64_t> parent_id,
                                     std::string_view name, std::string_view full_path,
                                     std::string_view stamp);

//! A category path level by level from the top ("»", "/" and "|" read as ">"): each
//! level is saved by the category rule above under its full path so far (levels joined
//! by " > "), as the child of the level before it. Answers the deepest level's id and
//! full path; a path without a level throws "Kategori yolu boş.".
struct SavedCategoryPath {
    std::int64_t id = 0;
    std::string full_path;
};
SavedCategoryPath save_local_category_path(db::Connection& connection, std::string_view path,
                                           std::string_view stamp);

//! An option by its key: inserts the trimmed name, or renames and reactivates the row
//! with the key. The caller refuses an empty name.
std::int64_t save_local_option_row(db::Connection& connection, std::string_view name, std::string_view stamp);

//! A value of an option by (option, key): inserts the trimmed value, or respells and
//! reactivates the row with the key. The caller refuses an empty value and checks the
//! option.
std::int64_t save_local_option_value_row(db::Connection& connection, std::int64_t option_id,
                                         std::string_view value, std::string_view stamp);

//! "{} bos olamaz." with `label`: the required-text message of the catalogue.
[[noreturn]] void fail_empty(std::string_view label);

//! The trimmed copy of `text`; throws the required-text message with `label` when
//! nothing is left.
std::string require_non_empty(std::string_view text, std::string_view label);
//! The same, and refused as longer than `max` characters as text_bounds::require_at_most.
std::string require_non_empty(std::string_view text, std::string_view label, std::size_t max);

}  // namespace velmora::catalog
