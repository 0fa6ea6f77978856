#pragma once
// The items of a marketplace price/stock update, built from one product's variant rows.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/marketplaces/listing_codes.hpp"
#include "core/marketplaces/marketplace_records.hpp"
#include "records/record.hpp"

namespace velmora::marketplace {

//! One variant of the product as the price/stock job selects it.
struct PriceStockVariantRow {
    std::optional<double> sale_price;
    std::string currency;
    std::optional<std::string> sku;
    std::optional<std::string> barcode;
    std::int64_t variant_id = 0;
    std::int64_t stock_quantity = 0;
    //! 1 when no stock figure is known (the feed said only "in stock"): none may go out.
    std::int64_t stock_unknown = 0;
};
VELMORA_RECORD(PriceStockVariantRow, sale_price, currency, sku, barcode, variant_id, stock_quantity,
               stock_unknown)

//! A variant sent under its listing's barcode, which is not its own any longer.
struct ListingBarcodeDifference {
    std::int64_t variant_id = 0;
    std::optional<std::string> barcode;
    std::string listing_barcode;
};

//! Names every row whose listing's codes are known by them (the listing's stock code only
//! where it is known); answers the rows whose own barcode differed, in row order.
std::vector<ListingBarcodeDifference> use_listing_codes(
    std::vector<PriceStockVariantRow>& rows, const std::unordered_map<std::int64_t, ListingCodes>& codes);

//! " Barkodu ilanındakinden farklı {n} varyant ilanın barkoduyla gönderildi: …", or empty.
std::string listing_difference_note(const std::vector<ListingBarcodeDifference>& differences);

//! Prices that replace a variant's own sale price; an entry without a price replaces nothing.
using PriceOverrides = std::unordered_map<std::int64_t, std::optional<double>>;

//! Why the rows' price/stock cannot go out, one Turkish sentence per want ("S1 varyantının
//! barkodu yok."): a barcode, a stock code and a sale price above 0 (after `overrides`).
//! A variant whose stock is 0, or every variant when `stock_zero` is set, takes
//! `listing_price` (the price the marketplace last took) when it has none of its own, so a
//! drop to 0 is never held back by a price.
//! With `sole_currency` (a marketplace that takes prices in one currency only) a price in
//! another is held likewise, naming its currency; a variant sent stock 0 takes the listing's
//! price in its place.
std::vector<std::string> settle_price_stock_rows(
    std::vector<PriceStockVariantRow>& rows, const PriceOverrides& overrides,
    std::optional<double> listing_price, bool stock_zero,
    std::optional<std::string_view> sole_currency = std::nullopt);

//! The one currency the marketplace of `code` takes prices in ("TRY" for Trendyol); none
//! for a marketplace that names the currency beside each price.
std::optional<std::string_view> sole_price_currency(std::string_view code);

//! " S1 varyantının stoğu negatif (-3); 0 gönderildi.": the rows whose stock is below 0,
//! which build_price_stock_items sends as 0; empty when none (or with `stock_zero`).
std::string negative_stock_note(const std::vector<PriceStockVariantRow>& rows, bool stock_zero);

//! Takes the rows whose stock is unknown out of `rows` and answers them, in row order; none
//! when `stock_zero` is set (a drop to 0 sends 0 for every variant).
std::vector<PriceStockVariantRow> take_unknown_stock_rows(std::vector<PriceStockVariantRow>& rows,
                                                          bool stock_zero);

//! "S1, S2 varyantlarının stoğu bilinmiyor …": why those rows' stock does not go out.
std::string unknown_stock_sentence(const std::vector<PriceStockVariantRow>& rows);

//! One item per row, in row order, with trimmed codes; stock 0 for every item when
//! `stock_zero` is set, and for a row whose stock is below 0. The first incomplete row ends the whole
//! conversion: throws "SKU eksik.", "Barkod eksik.", "Satış fiyatı geçersiz." or, unless `stock_zero`, the
//! unknown currency's text (checked in this order).
std::vector<MarketplacePriceStockItem> build_price_stock_items(std::vector<PriceStockVariantRow> rows,
                                                               const PriceOverrides& overrides,
                                                               bool stock_zero);

}  // namespace velmora::marketplace
