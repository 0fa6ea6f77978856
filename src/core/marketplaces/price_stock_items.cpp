#include "core/marketplaces/price_stock_items.hpp"

#include "core/marketplaces/product_payload_builder.hpp"
#include "platform/error.hpp"

namespace velmora::marketplace {

std::vector<MarketplacePriceStockItem> build_price_stock_items(std::vector<PriceStockVariantRow> rows,
                                                               const PriceOverrides& overrides,
                                                               bool stock_zero) {
    std::vector<MarketplacePriceStockItem> items;
    items.reserve(rows.size());
    for (PriceStockVariantRow& row : rows) {
        std::optional<double> price = row.sale_price;
        if (auto found = overrides.find(row.variant_id); found != overrides.end() && found->second)
            price = found->second;
        std::string sku = require_text(row.sku, "SKU");
        std::string barcode = require_text(row.barcode, "Barkod");
        if (!price || !(*price > 0)) throw Error("Satış fiyatı geçersiz.");
        items.push_back({.variant_id = row.variant_id,
                         .sku = std::move(sku),
                         .barcode = std::move(barcode),
                         .sale_price = *price,
                         .currency = std::move(row.currency),
                         .stock_quantity = stock_zero ? 0 : row.stock_quantity});
    }
    return items;
}

}  // namespace velmora::marketplace
