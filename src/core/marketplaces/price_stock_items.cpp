/*
 * Prepares variant rows for a price and stock send and words the Turkish notes that go with it.
 * `use_listing_codes` has to run before `settle_price_stock_rows`, which checks the barcode and
 * SKU it may have replaced. Settling gathers the reasons against a send for all rows, whereas
 * `build_price_stock_items` throws at the first bad row, so it belongs last.
 * `take_unknown_stock_rows` removes the rows whose stock is not known, which would otherwise be
 * built with whatever quantity they hold. The `stock_zero` flag should be the same throughout one
 * send, since it changes what the checks let pass.
 */
#include "core/marketplaces/price_stock_items.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "core/marketplaces/product_payload_builder.hpp"
#include "core/text_utils.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"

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
        // A row without a barcode also counts as different, and its `own` stays empty in the
        // record.
        if (own != listing.barcode) differences.push_back({row.variant_id, own, listing.barcode});
        // Written even when the two match, which also drops blanks around the row's own barcode.
        // The SKU below is replaced only if the listing has one.
        row.barcode = listing.barcode;
        if (listing.sku) row.sku = listing.sku;
    }
    return differences;
}

std::string listing_difference_note(const std::vector<ListingBarcodeDifference>& differences) {
    if (differences.empty()) return {};
    std::string named;
    for (const ListingBarcodeDifference& difference : differences) {
        // Joins pairs as "own yerine listing": 111 against 222 gives "111 yerine 222", and a row
        // without a barcode gives "barkodsuz yerine 222".
        if (!named.empty()) named += ", ";
        named +=
            fmt::format("{} yerine {}", difference.barcode.value_or("barkodsuz"), difference.listing_barcode);
    }
    // Starts with a space so that it can be appended to a finished sentence; with no differences
    // the result is empty and can be appended all the same.
    return fmt::format(" Barkodu ilanındakinden farklı {} varyant ilanın barkoduyla gönderildi: {}.",
                       differences.size(), named);
}

namespace {

// Names a row for the user by SKU, else by barcode, else by id as in "#42", so a row that lacks
// its codes can still be pointed out.
std::string variant_label(const PriceStockVariantRow& row) {
    if (auto sku = non_empty_trimmed_text(row.sku)) return *sku;
    if (auto barcode = non_empty_trimmed_text(row.barcode)) return *barcode;
    return fmt::format("#{}", row.variant_id);
}

bool valid_price(std::optional<double> price) { return price && *price > 0; }

}  // namespace

// Changes rows in place and returns the reasons against sending them; an empty result means no
// objection. One row may add several reasons, so the user sees them together.
std::vector<std::string> settle_price_stock_rows(std::vector<PriceStockVariantRow>& rows,
                                                 const PriceOverrides& overrides,
                                                 std::optional<double> listing_price, bool stock_zero,
                                                 std::optional<std::string_view> sole_currency) {
    std::vector<std::string> reasons;
    for (PriceStockVariantRow& row : rows) {
        const std::string label = variant_label(row);
        if (sole_currency && text::trim(row.currency) != *sole_currency) {
            // A price in another currency would be read as one in the marketplace's own.
            if ((stock_zero || row.stock_quantity <= 0) && valid_price(listing_price)) {
                row.sale_price = listing_price;
                row.currency = std::string(*sole_currency);
            } else {
                reasons.push_back(
                    fmt::format("{} varyantının fiyatı {} cinsinden; bu pazaryeri yalnızca {} "
                                "fiyat alır.",
                                label, text::trim(row.currency), *sole_currency));
            }
        }
        if (!non_empty_trimmed_text(row.barcode))
            reasons.push_back(fmt::format("{} varyantının barkodu yok.", label));
        if (!non_empty_trimmed_text(row.sku))
            reasons.push_back(fmt::format("{} varyantının stok kodu (SKU) yok.", label));
        std::optional<double> price = row.sale_price;
        // The override is only checked here and not written to the row; `build_price_stock_items`
        // looks it up again. An entry without a price leaves the row's own price in force.
        if (auto found = overrides.find(row.variant_id); found != overrides.end() && found->second)
            price = found->second;
        if (valid_price(price)) continue;
        // A row with no price of its own and no override, with stock 0 and a listing price of 120,
        // takes 120 and adds no reason, so a sold-out variant does not block the send.
        if ((stock_zero || row.stock_quantity == 0) && valid_price(listing_price)) {
            row.sale_price = listing_price;
            continue;
        }
        reasons.push_back(
            fmt::format("{} varyantının geçerli bir satış fiyatı yok (boş, 0 ya da negatif).", label));
    }
    return reasons;
}

std::optional<std::string_view> sole_price_currency(std::string_view code) {
    // The returned view points to a string literal, so callers may keep it for as long as they
    // like.
    if (code == "trendyol") return std::string_view("TRY");
    return std::nullopt;
}

std::string negative_stock_note(const std::vector<PriceStockVariantRow>& rows, bool stock_zero) {
    // When the whole send is of stock 0, a negative figure changes nothing, so there is nothing to
    // tell.
    if (stock_zero) return {};
    std::string named;
    for (const PriceStockVariantRow& row : rows) {
        if (row.stock_quantity >= 0) continue;
        if (!named.empty()) named += ", ";
        // A row labelled A1 with stock -3 is named "A1 (-3)". The rows must still hold their raw
        // quantities here; the cut to 0 happens in `build_price_stock_items`.
        named += fmt::format("{} ({})", variant_label(row), row.stock_quantity);
    }
    if (named.empty()) return {};
    return fmt::format(" Stoğu negatif olan varyantlar için 0 gönderildi: {}.", named);
}

std::vector<PriceStockVariantRow> take_unknown_stock_rows(std::vector<PriceStockVariantRow>& rows,
                                                          bool stock_zero) {
    std::vector<PriceStockVariantRow> unknown;
    // A send of stock 0 does not depend on the real quantity, so unknown rows stay in and are
    // closed with the others.
    if (stock_zero) return unknown;
    std::vector<PriceStockVariantRow> known;
    for (PriceStockVariantRow& row : rows)
        (row.stock_unknown != 0 ? unknown : known).push_back(std::move(row));
    // `rows` keeps only the known rows and the caller owns the returned ones; both keep their
    // order. The elements of `rows` were moved from, so it must be replaced before it is read
    // again.
    rows = std::move(known);
    return unknown;
}

std::string unknown_stock_sentence(const std::vector<PriceStockVariantRow>& rows) {
    std::string labels;
    for (const PriceStockVariantRow& row : rows) {
        if (!labels.empty()) labels += ", ";
        labels += variant_label(row);
    }
    // Uses the singular for one row and the plural otherwise. An empty list would give a sentence
    // that names no variant, so it suits only a list with rows in it.
    return fmt::format(
        "{} {} stoğu bilinmiyor (XML yalnızca \"stokta\" diyor, adet vermiyor); kaynağın politika "
        "ayarlarında "
        "\"Stokta\" yazan ürünler için adet girilene ya da XML adet verene kadar stoğu gönderilmez.",
        labels, rows.size() == 1 ? "varyantının" : "varyantlarının");
}

// Takes the rows by value because it moves the currency out of them. Nothing is returned if a row
// fails, so a send is never built from part of the rows.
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
        // Written as a negated "greater than", so NaN is refused along with 0 and negative prices.
        if (!price || !(*price > 0)) throw Error("Satış fiyatı geçersiz.");
        // A send of stock 0 closes a sale whatever the price's currency: holding it back
        // would leave the listing on sale.
        if (!stock_zero) require_known_currency(row.currency);
        // Stock -3 goes out as 0 and 5 as 5, while `stock_zero` makes both 0. The type given to
        // `std::max` is needed because the literal 0 is an int and the two arguments would not
        // agree.
        items.push_back({.variant_id = row.variant_id,
                         .sku = std::move(sku),
                         .barcode = std::move(barcode),
                         .sale_price = *price,
                         .currency = std::move(row.currency),
                         .stock_quantity = stock_zero ? 0 : std::max<std::int64_t>(row.stock_quantity, 0)});
    }
    return items;
}

}  // namespace velmora::marketplace
