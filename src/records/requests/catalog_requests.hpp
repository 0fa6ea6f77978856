/*
 * Plain data carriers for the catalogue commands, with no checks of their own. Each struct is
 * paired with a VELMORA_RECORD line, and the generic reader and writer learn the field names,
 * kinds and order from that line alone. A field is optional on input only when its type says so;
 * an initial value such as 0 does not make it so, since that takes Defaulted.
 */
#pragma once
// Requests of the local catalogue (brands, categories, options, option values) and of
// the mappings of that catalogue onto a marketplace's catalogue.

#include <cstdint>
#include <optional>
#include <string>

#include "records/record.hpp"

namespace velmora {

//! `save_local_brand`.
struct SaveLocalBrandRequest {
    std::string name;
};
// Must stay in the struct's namespace: the Record concept finds velmora_record_name by
// argument-dependent lookup. With its single field, the array error text ends in "with 1 element".
VELMORA_RECORD(SaveLocalBrandRequest, name)

//! `update_local_brand`.
struct UpdateLocalBrandRequest {
    std::int64_t id = 0;
    std::string name;
};
VELMORA_RECORD(UpdateLocalBrandRequest, id, name)

//! `delete_local_brand`.
struct DeleteLocalBrandRequest {
    std::int64_t id = 0;
};
VELMORA_RECORD(DeleteLocalBrandRequest, id)

//! `save_local_category`; no parent makes a top-level category.
struct SaveLocalCategoryRequest {
    // Precedes the name, so in the array form the parent comes first and a top-level category has
    // null there.
    std::optional<std::int64_t> parent_id;
    std::string name;
};
VELMORA_RECORD(SaveLocalCategoryRequest, parent_id, name)

//! `update_local_category`.
struct UpdateLocalCategoryRequest {
    std::int64_t id = 0;
    // Absent and null both arrive as an empty optional, so the record cannot tell "leave the
    // parent alone" from "no parent".
    std::optional<std::int64_t> parent_id;
    std::string name;
};
VELMORA_RECORD(UpdateLocalCategoryRequest, id, parent_id, name)

//! `delete_local_category`.
struct DeleteLocalCategoryRequest {
    std::int64_t id = 0;
};
VELMORA_RECORD(DeleteLocalCategoryRequest, id)

//! `save_local_option`.
struct SaveLocalOptionRequest {
    std::string name;
};
VELMORA_RECORD(SaveLocalOptionRequest, name)

//! `save_local_option_value`.
struct SaveLocalOptionValueRequest {
    std::int64_t option_id = 0;
    std::string value;
};
VELMORA_RECORD(SaveLocalOptionValueRequest, option_id, value)

//! `save_brand_mapping`; marketplace-side identifiers are texts.
struct SaveBrandMappingRequest {
    std::int64_t marketplace_id = 0;
    std::string source_brand;
    std::string marketplace_brand_id;
};
VELMORA_RECORD(SaveBrandMappingRequest, marketplace_id, source_brand, marketplace_brand_id)

//! `save_category_mapping`.
struct SaveCategoryMappingRequest {
    std::int64_t marketplace_id = 0;
    std::string source_category_path;
    std::string marketplace_category_id;
};
// The order here must follow the struct. The two texts have the same type, so swapping them would
// compile and exchange their places in the array form.
VELMORA_RECORD(SaveCategoryMappingRequest, marketplace_id, source_category_path, marketplace_category_id)

//! `save_attribute_mapping`.
struct SaveAttributeMappingRequest {
    std::int64_t marketplace_id = 0;
    std::string marketplace_category_id;
    std::string source_field;
    std::string marketplace_attribute_id;
};
VELMORA_RECORD(SaveAttributeMappingRequest, marketplace_id, marketplace_category_id, source_field,
               marketplace_attribute_id)

//! `save_attribute_value_mapping`.
struct SaveAttributeValueMappingRequest {
    std::int64_t marketplace_id = 0;
    std::string marketplace_category_id;
    std::string marketplace_attribute_id;
    std::string source_value;
    // The only optional part of this mapping: a value may come with a name and no identifier. An
    // empty string still counts as present.
    std::optional<std::string> marketplace_value_id;
    std::string marketplace_value_name;
};
VELMORA_RECORD(SaveAttributeValueMappingRequest, marketplace_id, marketplace_category_id,
               marketplace_attribute_id, source_value, marketplace_value_id, marketplace_value_name)

}  // namespace velmora
