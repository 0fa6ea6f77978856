#pragma once
// What an operation answers when its mode is not "live": the demo order list and the
// one-line summaries of the three payloads that local send answers show.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/marketplaces/marketplace_records.hpp"

namespace velmora::marketplace {

//! Exactly one demo order, with ids prefixed "TY", "PZ" or (any other code) "GEN".
std::vector<NormalizedMarketplaceOrder> demo_marketplace_orders(std::string_view code);

//! "name=… description=… … first_variant=…" (fourteen items).
std::string describe_product_payload(const MarketplaceProductPayload& payload);
//! "product_id=… variant_count=… total_stock=… first_variant=…".
std::string describe_price_stock_payload(const MarketplacePriceStockPayload& payload);
//! "invoice_id=… order_id=… marketplace_order_id=… invoice_number=… document_url=…".
std::string describe_invoice_link_payload(const MarketplaceInvoiceLinkPayload& payload);

//! "Renk:Siyah"; the value alone without a name; "-" without a value.
std::string option_pair_text(const std::optional<std::string>& name, const std::optional<std::string>& value);

//! The shortest decimal form that reads back to the value, never with an exponent and
//! without a fraction when whole (20, 1.5).
std::string plain_number_text(double value);

}  // namespace velmora::marketplace
