#pragma once
// The attributes of one marketplace leaf category as the marketplace lists them, each
// with the values it accepts, as the catalogue sync stores them.

#include <string>
#include <vector>

namespace velmora::marketplace {

struct MarketplaceAttributeValue {
    std::string marketplace_value_id;
    std::string name;
};

struct MarketplaceCategoryAttribute {
    std::string marketplace_attribute_id;
    std::string name;
    bool is_required = false;
    bool is_variant_attribute = false;  // "varianter": variants of a product differ by it
    bool is_slicer = false;             // "slicer": each value makes a product card of its own
    bool allows_custom_value = false;   // "allowCustom": a free text is sent in place of value ids
    bool allows_multiple_values = false;
    std::vector<MarketplaceAttributeValue> values;
};

using MarketplaceCategoryAttributes = std::vector<MarketplaceCategoryAttribute>;

}  // namespace velmora::marketplace
