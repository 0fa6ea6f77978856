#pragma once
// The writers of a marketplace catalogue into the profile database: its categories and
// brands (one row per marketplace id, found through an id map read once, so the cost of
// a row does not grow with the table), the default attribute set of its new leaf
// categories, and the local category tree built from its category paths. Each runs on
// the caller's open transaction with the caller's one time stamp and commits nothing.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/connection.hpp"
#include "records/results/marketplace_catalog.hpp"

namespace velmora::catalog {

//! Hands a writer's progress on at most once per interval (and always at a phase's
//! end), however many rows it writes.
class CatalogProgress {
public:
    using Report = std::function<void(std::string_view phase, std::uint64_t done, std::uint64_t total)>;

    CatalogProgress() = default;
    explicit CatalogProgress(Report report,
                             std::chrono::milliseconds interval = std::chrono::milliseconds(250))
        : report_(std::move(report)), interval_(interval) {}

    //! `done` of `total` rows of `phase`.
    void step(std::string_view phase, std::uint64_t done, std::uint64_t total);

private:
    Report report_;
    std::chrono::milliseconds interval_{250};
    std::chrono::steady_clock::time_point last_{};
};

//! Inserts each category, or updates the row that holds its marketplace id (parent,
//! name, path, leaf flag, stamp), in list order; a category listed twice ends with the
//! later entry's values.
void write_marketplace_categories(db::Connection& connection, std::int64_t marketplace_id,
                                  const std::vector<marketplace::MarketplaceCatalogCategory>& categories,
                                  std::string_view stamp, CatalogProgress& progress);

//! Inserts each brand, or updates the row that holds its marketplace id (name as sent,
//! trimmed lower-case key, active again, stamp), in list order.
void write_marketplace_brands(db::Connection& connection, std::int64_t marketplace_id,
                              const std::vector<marketplace::MarketplaceCatalogBrand>& brands,
                              std::string_view stamp, CatalogProgress& progress);

//! Gives every leaf category without any attribute row the default set (colour, size,
//! material) with their values; a value already stored for the marketplace is not
//! added again.
void seed_default_leaf_attributes(db::Connection& connection, std::int64_t marketplace_id,
                                  const std::vector<marketplace::MarketplaceCatalogCategory>& categories,
                                  std::string_view stamp, CatalogProgress& progress);

//! The levels of a marketplace category path: "»" and "/" read as ">", split at ">",
//! each level trimmed, empty ones dropped.
std::vector<std::string> marketplace_path_levels(std::string_view full_path);

//! Every level of every category path as a local category, found by its key or created,
//! with its parent link. A path without a level throws "Kategori yolu boş.".
void write_local_category_tree(db::Connection& connection,
                               const std::vector<marketplace::MarketplaceCatalogCategory>& categories,
                               std::string_view stamp, CatalogProgress& progress);

}  // namespace velmora::catalog
