#pragma once
// Trendyol's own word on whether a product it took is approved: its approved-products
// filter asked for one barcode. Until that filter (or the approved listing read by the
// listed-products import) shows the product, it waits for approval, whatever a price or
// stock update of it was answered.

#include <map>
#include <optional>
#include <string>

#include "core/marketplaces/marketplace_adapter.hpp"

namespace velmora::marketplace {

//! What the filter showed of one barcode.
struct ListingApproval {
    bool approved = false;
    //! The listing's content id, when the filter gave it.
    std::optional<std::string> content_id;
    //! The variant of the barcode is on sale.
    bool on_sale = false;
    //! What Trendyol keeps fixed on an approved listing, as the filter gave it.
    std::optional<std::string> product_main_id;
    std::optional<std::string> brand_id;
    std::optional<std::string> category_id;
    //! The value id of each attribute the listing and the barcode's variant name one for.
    std::map<std::string, std::string> attribute_values;
};

//! GET /integration/product/sellers/{supplierId}/products/approved?barcode=…: approved when
//! a listed content holds a variant of the barcode (or is itself of it). Throws the read's
//! error text.
ListingApproval read_trendyol_approval(const Account& account, const std::string& barcode);

}  // namespace velmora::marketplace
