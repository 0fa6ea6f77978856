#pragma once
// A marketplace's category tree and brands as an adapter fetched them: what the catalogue
// sync writes into the profile database.

#include <optional>
#include <string>
#include <vector>

#include "records/record.hpp"

namespace velmora::marketplace {

//! One node of a marketplace category tree, flattened in pre-order.
struct MarketplaceCatalogCategory {
    std::string marketplace_category_id;
    std::string name;
    std::string full_path;
    std::optional<std::string> parent_category_id;
    bool is_leaf = false;
};
VELMORA_RECORD(MarketplaceCatalogCategory, marketplace_category_id, name, full_path, parent_category_id,
               is_leaf)

struct MarketplaceCatalogBrand {
    std::string marketplace_brand_id;
    std::string name;
};
VELMORA_RECORD(MarketplaceCatalogBrand, marketplace_brand_id, name)

struct MarketplaceCatalog {
    std::vector<MarketplaceCatalogCategory> categories;
    std::vector<MarketplaceCatalogBrand> brands;
};
VELMORA_RECORD(MarketplaceCatalog, categories, brands)

}  // namespace velmora::marketplace
