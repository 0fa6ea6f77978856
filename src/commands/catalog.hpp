#pragma once
// Bodies of the local catalogue commands: brands, categories, options and values, the
// mappings onto marketplace catalogues, the reads of the synced marketplace catalogues
// and the brand import. Each takes the application state and its arguments as read,
// runs every statement on one copy of the active profile's pool, and answers its rows;
// failures are thrown as velmora::Error with the text the user sees. Writing commands
// pass the catalogue-owner guard first.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/app_state.hpp"
#include "core/catalog/brand_import.hpp"
#include "records/requests/catalog_requests.hpp"
#include "records/results/app_results.hpp"
#include "records/rows/catalog_rows.hpp"

namespace velmora {

// Local brands (at most 500 listed, 40 found, 200 source texts).
std::vector<LocalBrandRow> load_local_brand_list(const AppState& state);
std::vector<LocalBrandRow> search_local_brands(const AppState& state, const std::string& query);
std::vector<LocalBrandRow> save_local_brand(const AppState& state, const SaveLocalBrandRequest& request);
//! Renames the brand and rewrites the `brand` text of its linked products.
std::vector<LocalBrandRow> update_local_brand(const AppState& state, const UpdateLocalBrandRequest& request);
//! Soft-deletes the brand and unlinks its products; an unknown id changes nothing.
std::vector<LocalBrandRow> delete_local_brand(const AppState& state, const DeleteLocalBrandRequest& request);
std::vector<SourceBrandCount> list_source_brands(const AppState& state);

// Local categories (at most 500 listed, 40 found, 200 source texts).
std::vector<LocalCategoryRow> load_local_category_list(const AppState& state);
std::vector<LocalCategoryRow> search_local_categories(const AppState& state, const std::string& query);
std::vector<LocalCategoryRow> save_local_category(const AppState& state,
                                                  const SaveLocalCategoryRequest& request);
//! Renames and/or moves a category and rewrites its subtree's paths and those of the
//! linked products in one transaction; never under itself or its own subtree.
std::vector<LocalCategoryRow> update_local_category_record(const AppState& state,
                                                           const UpdateLocalCategoryRequest& request);
//! Soft-deletes a category with its whole subtree and unlinks their products.
std::vector<LocalCategoryRow> delete_local_category(const AppState& state,
                                                    const DeleteLocalCategoryRequest& request);
std::vector<SourceCategoryCount> list_source_categories(const AppState& state);

// Options and option values.
std::vector<LocalOptionRow> load_local_option_list(const AppState& state);
std::vector<LocalOptionRow> save_local_option(const AppState& state, const SaveLocalOptionRequest& request);
std::vector<LocalOptionValueRow> load_local_option_value_list(const AppState& state,
                                                              std::optional<std::int64_t> option_id);
std::vector<LocalOptionValueRow> save_local_option_value(const AppState& state,
                                                         const SaveLocalOptionValueRequest& request);

// Mappings of one marketplace, newest change first. Saves look the key up and write in
// one write transaction, so two saves of one new key never make two rows.
std::vector<BrandMappingRow> load_brand_mapping_list(const AppState& state, std::int64_t marketplace_id);
std::vector<BrandMappingRow> save_brand_mapping(const AppState& state,
                                                const SaveBrandMappingRequest& request);
std::vector<CategoryMappingRow> load_category_mapping_list(const AppState& state,
                                                           std::int64_t marketplace_id);
std::vector<CategoryMappingRow> save_category_mapping(const AppState& state,
                                                      const SaveCategoryMappingRequest& request);
std::vector<AttributeMappingRow> load_attribute_mapping_list(const AppState& state,
                                                             std::int64_t marketplace_id,
                                                             const std::string& marketplace_category_id);
std::vector<AttributeMappingRow> save_attribute_mapping(const AppState& state,
                                                        const SaveAttributeMappingRequest& request);
std::vector<AttributeValueMappingRow> load_attribute_value_mapping_list(
    const AppState& state, std::int64_t marketplace_id, const std::string& marketplace_category_id,
    const std::string& marketplace_attribute_id);
std::vector<AttributeValueMappingRow> save_attribute_value_mapping(
    const AppState& state, const SaveAttributeValueMappingRequest& request);

// Reads of the synced marketplace catalogues.
std::vector<MarketplaceRow> list_marketplaces(const AppState& state);
//! `list_marketplace_brands`: the first 500 active brands by name and id; with a
//! non-blank `query`, up to 500 whose folded name starts with it, then those that hold it.
std::vector<MarketplaceBrandRow> list_marketplace_brands(const AppState& state, std::int64_t marketplace_id,
                                                         const std::optional<std::string>& query);
std::vector<MarketplaceCategoryAttributeRow> list_marketplace_category_attributes(
    const AppState& state, std::int64_t marketplace_id, const std::string& marketplace_category_id);
//! With a non-blank `query`: every stored value of the attribute whose name (Turkish-folded)
//! starts with it, then those holding it, at most 500; without: the first 500 by name.
std::vector<MarketplaceAttributeValueRow> list_marketplace_attribute_values(
    const AppState& state, std::int64_t marketplace_id, const std::string& marketplace_attribute_id,
    const std::optional<std::string>& query = std::nullopt);

//! `sync_trendyol_brands_to_local`: fetches the Trendyol brand catalogue through
//! `fetcher`, then refreshes `marketplace_brands` and saves every brand as a local brand,
//! all in one transaction (an empty name rolls everything back).
TrendyolCatalogSyncResult sync_trendyol_brands_to_local(const AppState& state,
                                                        const catalog::TrendyolCatalogFetcher& fetcher);

}  // namespace velmora
