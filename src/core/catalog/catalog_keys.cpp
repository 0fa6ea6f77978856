/*
 * Builds lookup keys from trimmed text: brands and categories are only lower-cased, while options
 * and their values are Turkish-folded, so the two kinds are not interchangeable.
 */
#include "core/catalog/catalog_keys.hpp"

#include "platform/text.hpp"

namespace velmora::catalog {

std::string local_brand_key(std::string_view name) { return text::to_lower(text::trim(name)); }

std::string local_category_key(std::string_view full_path) { return text::to_lower(text::trim(full_path)); }

std::string local_option_key(std::string_view name) { return text::fold_turkish(text::trim(name)); }

std::string local_option_value_key(std::string_view value) { return text::fold_turkish(text::trim(value)); }

}  // namespace velmora::catalog
