#pragma once
// The writers of the attributes a marketplace lists for its leaf categories: one
// category's attributes replaced by what the marketplace answered, their values kept per
// attribute with the time they were read. Each runs on the caller's open transaction.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalog/marketplace_category_attributes.hpp"
#include "core/database/connection.hpp"

namespace velmora::catalog {

//! The category's attribute rows become the marketplace's list (origin 'marketplace',
//! stamped); each listed value is added or renamed and stamped. Values belong to the
//! attribute, not the category, so a value another category's read brought stays.
void write_category_attributes(db::Connection& connection, std::int64_t marketplace_id,
                               const std::string& marketplace_category_id,
                               const marketplace::MarketplaceCategoryAttributes& attributes,
                               std::string_view stamp);

//! Removes the built-in default attribute rows and values of a marketplace whose account
//! lists attributes itself.
void remove_default_attributes(db::Connection& connection, std::int64_t marketplace_id);

//! The marketplace category ids of the marketplace's active category mappings, each once,
//! in mapping order.
std::vector<std::string> mapped_marketplace_categories(db::Connection& connection,
                                                       std::int64_t marketplace_id);

}  // namespace velmora::catalog
