#include "core/marketplaces/price_stock_items.hpp"

#include <fmt/format.h>

#include "core/marketplaces/product_payload_builder.hpp"
#include "core/text_utils.hpp"
#include "platform/error.hpp"

namespace velmora::marketplace {

std::vector<ListingBarcodeDifference> use_listing_codes(
    std::vector<PriceStockVariantRow>& rows, const std::unordered_map<std::int64_t, ListingCodes>& codes) {
    std::vector<ListingBarcodeDifference> differences;
    if (codes.empty()) return differences;
    for (PriceStockVariantRow& row : rows) {
        const auto found = codes.find(row.variant_id);
        if (found == codes.end()) continue;
        const ListingCodes& listing = found->second;
        const std::optional<std::string> own = non_empty_trimmed_text(row.barcode);
        if (own != listing.barcode) differences.push_back({row.variant_id, own, listing.barcode});
        row.barcode = listing.barcode;
        if (listing.sku) row.sku = listing.sku;
    }
    return differences;
}

std::string listing_difference_note(const std::vector<ListingBarcodeDifference>& differences) {
    if (differences.empty()) return {};
    std::string named;
    for (const ListingBarcodeDifference& difference : differences) {
        if (!named.empty()) named += ", ";
        named +=
            fmt::format("{} yerine {}", difference.barcode.value_or("barkodsuz"), difference.listing_barcode);
    }
    return fmt::format(" Barkodu ilanındakinden farklı {} varyant ilanın barkoduyla gönderildi: {}.",
                       differences.size(), named);
}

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
        // A send of stock 0 closes a sale whatever the price's currency: holding it back
        // would leave the listing on sale.
        if (!stock_zero) require_known_currency(row.currency);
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
