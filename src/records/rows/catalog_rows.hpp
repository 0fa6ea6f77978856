#pragma once
// Rows of the local catalogue, its mappings and the synced marketplace catalogues.
// Flags stored as 0/1 are integers here and in their JSON form.

#include <cstdint>
#include <optional>
#include <string>

#include "records/record.hpp"

namespace velmora {

//! One local brand.
struct LocalBrandRow {
    std::int64_t id = 0;
    std::string name;
    std::int64_t product_count = 0;
    std::int64_t is_active = 0;
    std::string created_at;
    std::string updated_at;
};
VELMORA_RECORD(LocalBrandRow, id, name, product_count, is_active, created_at, updated_at)

//! One local category of the tree.
struct LocalCategoryRow {
    std::int64_t id = 0;
    std::optional<std::int64_t> parent_id;
    std::string name;
    std::string full_path;
    std::int64_t product_count = 0;
    std::int64_t is_active = 0;
    std::string created_at;
    std::string updated_at;
};
VELMORA_RECORD(LocalCategoryRow, id, parent_id, name, full_path, product_count, is_active, created_at,
               updated_at)

//! One local option.
struct LocalOptionRow {
    std::int64_t id = 0;
    std::string name;
    std::int64_t value_count = 0;
    std::int64_t is_active = 0;
    std::string created_at;
    std::string updated_at;
};
VELMORA_RECORD(LocalOptionRow, id, name, value_count, is_active, created_at, updated_at)

//! One value of a local option.
struct LocalOptionValueRow {
    std::int64_t id = 0;
    std::int64_t option_id = 0;
    std::string option_name;
    std::string value;
    std::int64_t is_active = 0;
    std::string created_at;
    std::string updated_at;
};
VELMORA_RECORD(LocalOptionValueRow, id, option_id, option_name, value, is_active, created_at, updated_at)

//! One distinct brand text of the product pool with its product count.
struct SourceBrandCount {
    std::string brand;
    std::int64_t product_count = 0;
};
VELMORA_RECORD(SourceBrandCount, brand, product_count)

//! One distinct category path of the product pool with its product count.
struct SourceCategoryCount {
    std::string category_path;
    std::int64_t product_count = 0;
};
VELMORA_RECORD(SourceCategoryCount, category_path, product_count)

//! One marketplace.
struct MarketplaceRow {
    std::int64_t id = 0;
    std::string code;
    std::string name;
    std::int64_t is_active = 0;
};
VELMORA_RECORD(MarketplaceRow, id, code, name, is_active)

//! One brand mapping; a confidence that is not finite is written as null.
struct BrandMappingRow {
    std::int64_t id = 0;
    std::int64_t marketplace_id = 0;
    std::string marketplace_name;
    std::string source_brand;
    std::string marketplace_brand_id;
    std::optional<double> confidence_score;
    std::int64_t is_approved = 0;
    std::string created_at;
    std::string updated_at;
};
VELMORA_RECORD(BrandMappingRow, id, marketplace_id, marketplace_name, source_brand, marketplace_brand_id,
               confidence_score, is_approved, created_at, updated_at)

//! One category mapping.
struct CategoryMappingRow {
    std::int64_t id = 0;
    std::int64_t marketplace_id = 0;
    std::string marketplace_name;
    std::string source_category_path;
    std::string marketplace_category_id;
    std::int64_t is_active = 0;
    std::string created_at;
    std::string updated_at;
};
VELMORA_RECORD(CategoryMappingRow, id, marketplace_id, marketplace_name, source_category_path,
               marketplace_category_id, is_active, created_at, updated_at)

//! One attribute mapping.
struct AttributeMappingRow {
    std::int64_t id = 0;
    std::int64_t marketplace_id = 0;
    std::string marketplace_category_id;
    std::string source_field;
    std::string marketplace_attribute_id;
    std::optional<std::string> marketplace_attribute_name;
    std::optional<std::int64_t> is_required;
    std::optional<std::int64_t> is_variant_attribute;
    std::int64_t is_active = 0;
    std::string created_at;
    std::string updated_at;
};
VELMORA_RECORD(AttributeMappingRow, id, marketplace_id, marketplace_category_id, source_field,
               marketplace_attribute_id, marketplace_attribute_name, is_required, is_variant_attribute,
               is_active, created_at, updated_at)

//! One attribute value mapping.
struct AttributeValueMappingRow {
    std::int64_t id = 0;
    std::int64_t marketplace_id = 0;
    std::string marketplace_category_id;
    std::string marketplace_attribute_id;
    std::optional<std::string> marketplace_attribute_name;
    std::string source_value;
    std::optional<std::string> marketplace_value_id;
    std::string marketplace_value_name;
    std::int64_t is_active = 0;
    std::string created_at;
    std::string updated_at;
    //! 1 when the category's latest attribute sync no longer lists the mapped value id.
    std::int64_t no_longer_listed = 0;
};
VELMORA_RECORD(AttributeValueMappingRow, id, marketplace_id, marketplace_category_id,
               marketplace_attribute_id, marketplace_attribute_name, source_value, marketplace_value_id,
               marketplace_value_name, is_active, created_at, updated_at, no_longer_listed)

//! One brand of a marketplace's synced catalogue.
struct MarketplaceBrandRow {
    std::int64_t id = 0;
    std::int64_t marketplace_id = 0;
    std::string marketplace_brand_id;
    std::string name;
    std::optional<std::string> normalized_name;
    std::int64_t is_active = 0;
    std::optional<std::string> last_synced_at;
};
VELMORA_RECORD(MarketplaceBrandRow, id, marketplace_id, marketplace_brand_id, name, normalized_name,
               is_active, last_synced_at)

//! One category of a marketplace's synced catalogue.
struct MarketplaceCategoryRow {
    std::int64_t id = 0;
    std::int64_t marketplace_id = 0;
    std::string marketplace_category_id;
    std::optional<std::string> parent_category_id;
    std::string name;
    std::optional<std::string> full_path;
    std::int64_t is_leaf = 0;
    std::optional<std::string> last_synced_at;
};
VELMORA_RECORD(MarketplaceCategoryRow, id, marketplace_id, marketplace_category_id, parent_category_id, name,
               full_path, is_leaf, last_synced_at)

//! One attribute of a marketplace category.
struct MarketplaceCategoryAttributeRow {
    std::int64_t id = 0;
    std::int64_t marketplace_id = 0;
    std::string marketplace_category_id;
    std::string marketplace_attribute_id;
    std::string name;
    std::int64_t is_required = 0;
    std::int64_t is_variant_attribute = 0;
    std::int64_t allows_custom_value = 0;
    std::optional<std::string> last_synced_at;
    //! "marketplace" when read from the marketplace, "default" for the built-in set.
    std::string origin;
};
VELMORA_RECORD(MarketplaceCategoryAttributeRow, id, marketplace_id, marketplace_category_id,
               marketplace_attribute_id, name, is_required, is_variant_attribute, allows_custom_value,
               last_synced_at, origin)

//! One allowed value of a marketplace attribute.
struct MarketplaceAttributeValueRow {
    std::int64_t id = 0;
    std::int64_t marketplace_id = 0;
    std::string marketplace_attribute_id;
    std::optional<std::string> marketplace_value_id;
    std::string value_name;
    std::optional<std::string> normalized_value;
};
VELMORA_RECORD(MarketplaceAttributeValueRow, id, marketplace_id, marketplace_attribute_id,
               marketplace_value_id, value_name, normalized_value)

}  // namespace velmora
