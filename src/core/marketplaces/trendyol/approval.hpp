#pragma once
// Trendyol's own word on whether a product it took is approved: its approved-products
// filter asked for one barcode. Until that filter (or the approved listing read by the
// listed-products import) shows the product, it waits for approval, whatever a price or
// stock update of it was answered.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/marketplaces/answer_readers.hpp"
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

//! Where a product Trendyol has not approved stands in its unapproved-products filter.
enum class PendingApprovalState {
    not_listed,  // the filter does not show the barcode (yet)
    waiting,     // shown, in the approval process
    rejected,    // shown, rejected: `reasons` say why
    unknown,     // shown with a status no rule reads: neither waiting nor rejected for certain
};

struct PendingApproval {
    PendingApprovalState state = PendingApprovalState::not_listed;
    //! Trendyol's rejection reasons, each once, in the order given.
    std::vector<std::string> reasons;
    //! The status text the filter gave, when it gave one.
    std::optional<std::string> status;
};

//! GET /integration/product/sellers/{supplierId}/products/unapproved?barcode=…: the listed
//! content (or variant) of the barcode, read by rule: rejected where a rejection flag,
//! status word or reason says so; waiting where the status is a waiting word, or where
//! nothing but `approved: false` stands; any other status is unknown. Throws the read's
//! error text.
PendingApproval read_trendyol_unapproved(const Account& account, const std::string& barcode);

//! The same rules over one listed content of an answer (exposed for the answer corpus).
PendingApproval read_pending_approval(const Json& listed, std::string_view barcode);

}  // namespace velmora::marketplace
