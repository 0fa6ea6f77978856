#pragma once
// The Trendyol wire items built from the adapter inputs: one product item per variant
// and one price/stock item per variant, each list sent as {"items":[...]}, keys in their
// fixed order. Ids travel as JSON integers when they read as whole numbers.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/marketplaces/answer_readers.hpp"
#include "core/marketplaces/marketplace_records.hpp"

namespace velmora::marketplace {

//! A JSON integer for a trimmed whole number in the signed 64-bit range, else the
//! unchanged text.
Json id_text_to_json(std::string_view text);
//! The text by which an id value sorts: its digits or its text; empty otherwise.
std::string id_value_text(const Json& id);

//! One attribute of a product item as the product create takes it: the marketplace's
//! value ids ("attributeValueIds") or, for an attribute that takes free text, the text
//! ("attributeValue"). Exactly one of the two is written.
struct TrendyolItemAttribute {
    Json attribute_id;
    std::vector<Json> attribute_value_ids;
    std::optional<std::string> attribute_value;
    //! A slicer or varianter attribute: its values cannot change once Trendyol approved the
    //! product (the content update sends it with the value the listing holds).
    bool locked = false;
};

struct TrendyolProductItem {
    std::string barcode;
    std::string title;
    std::string product_main_id;
    Json brand_id;
    Json category_id;
    std::int64_t quantity = 0;
    std::string stock_code;
    double dimensional_weight = 1.0;
    //! The create's description: the product's own, else its title (the create takes none empty).
    std::string description;
    //! The product has a description of its own: an update without one leaves Trendyol's.
    bool has_own_description = false;
    std::string currency_type;
    double list_price = 0;
    double sale_price = 0;
    double vat_rate = 20.0;
    Json cargo_company_id;
    //! Days to delivery (`deliveryOption.deliveryDuration`), when the account sets them.
    std::optional<std::int64_t> delivery_duration;
    std::vector<MarketplaceImagePayload> images;
    std::vector<TrendyolItemAttribute> attributes;
};

struct TrendyolPriceStockItem {
    std::string barcode;
    std::int64_t quantity = 0;
    double sale_price = 0;
    double list_price = 0;
};

TrendyolItemAttribute to_trendyol_attribute(const MarketplaceAttributePayload& attribute);
//! Byte-wise order of the id texts; the shorter of a prefix pair first.
bool attribute_id_less(const TrendyolItemAttribute& a, const TrendyolItemAttribute& b);
//! One item per variant, in variant order, with the defaults 1.0 (dimensional weight)
//! and 20.0 (VAT rate); attributes product-first, then stably sorted by id text, one
//! entry per attribute id: the value ids of its entries gathered in order, without repeats.
std::vector<TrendyolProductItem> build_trendyol_product_items(const MarketplaceProductPayload& product);
std::vector<TrendyolPriceStockItem> build_trendyol_price_stock_items(
    const MarketplacePriceStockPayload& payload);

//! The compact JSON text {"items":[...]} of the items, keys in declared order.
std::string write_trendyol_items_body(const std::vector<TrendyolProductItem>& items);
std::string write_trendyol_items_body(const std::vector<TrendyolPriceStockItem>& items);
//! The body of `unapproved-bulk-update`: the create's product fields without price,
//! stock, currency and cargo company, which that service does not take; the description
//! only where the product has one of its own.
std::string write_trendyol_unapproved_body(const std::vector<TrendyolProductItem>& items);
//! The body of `content-bulk-update` for one approved listing (`contentId`): title,
//! description (only the product's own), images and the product's attributes, as Trendyol
//! takes them all whenever one changes, but for the slicer and varianter ones, whose values
//! Trendyol keeps fixed on an approved product.
std::string write_trendyol_content_body(const Json& content_id, const TrendyolProductItem& item);
//! The body of `variant-bulk-update`: per barcode its stock code, VAT rate and
//! dimensional weight.
std::string write_trendyol_variant_body(const std::vector<TrendyolProductItem>& items);
//! The product-creation body of a payload as a JSON value (the preview shows it).
Json build_trendyol_product_body(const MarketplaceProductPayload& product);

}  // namespace velmora::marketplace
