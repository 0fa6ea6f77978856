#pragma once
// What an import took from a feed item but could not take whole: texts cut to the bounds
// of the typed saves, NUL bytes dropped, a variant without a sale price, a barcode that is
// no valid GTIN or that another product's variant already holds. Such an item is still
// imported (the seller may mend it later); its reasons are counted and listed in the run's
// report.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/connection.hpp"
#include "core/import/feed_numbers.hpp"
#include "core/import/feed_values.hpp"

namespace velmora::xml_import {

//! Cuts valid UTF-8 `text` after `max` code points; false when it had no more than that.
bool cut_code_points(std::string& text, std::size_t max);

//! Cuts the row's texts to the bounds their typed saves hold them to: names to the name
//! bound, codes, option texts and the category path to the mapping bound, the description
//! to its own. Adds one reason per field it cut ("Ürün adı 250 karakterde kesildi.") to
//! `reasons`, each once.
void bound_feed_texts(import::MappedRow& row, std::vector<std::string>& reasons);

class ItemWarnings;

//! The currency of a source's prices where its feed names none.
inline constexpr std::string_view kSourceCurrency = "TRY";

//! Reads the row's stock as the feed wrote it (read_feed_stock) and stores the quantity as
//! digits: a word or a figure is named in the warnings with what it was read as, a stock
//! past kMaxVariantStock is cut to it and a negative one noted. An unreadable stock, and
//! with `stock_mapped` an empty or missing one, is quoted and left out of the row, marked
//! import::kStockUnreadKey: a stored variant keeps its stock, a new one's is unknown. An
//! in-stock word the source gives no quantity for leaves no figure and marks the row's
//! stock unknown (import::kStockUnknownKey "1"); any readable stock marks it known ("0").
//! Answers whether the stock is unknown.
bool settle_feed_stock(import::MappedRow& row, std::optional<std::int64_t> in_stock_quantity,
                       ItemWarnings& warnings, bool stock_mapped = false);

//! Reads the row's VAT rate (the product row's when the row has none) by read_feed_rate and
//! stores it as plain digits, its guess or refusal in the warnings. A text that is no rate
//! is left out of the row and kept under import::kTaxRateUnreadKey, so that the variant
//! holds no rate and readiness names the text. Answers the rate read, if any.
std::optional<double> settle_feed_rate(import::MappedRow& row, const import::MappedRow& product_row,
                                       ItemWarnings& warnings);

//! Reads the row's price under `key` as the feed wrote it (read_feed_number) and stores it
//! as plain digits: a guessed thousands separator and a negative price are named in the
//! warnings; an unreadable one is quoted there and left, so that nothing is taken from it
//! and its variant is never said to have no price. A currency sign or word fills the row's
//! currency when it names none; one that is not the source's (the row's, else
//! kSourceCurrency) is named, and the sale price keeps it as the row's currency. With `vat_rate` the feed's
//! price excludes VAT: it is stored with that rate added, rounded to kuruş. Answers whether a price was read;
//! `stored` takes the figure the stored text reads as (none when it reads as none).
bool settle_feed_price(import::MappedRow& row, std::string_view key, std::string_view label,
                       std::optional<double> vat_rate, ItemWarnings& warnings, std::optional<double>& stored);

//! True when `barcode` is 8, 12, 13 or 14 digits and its last digit is the GTIN check digit
//! of the others.
bool is_valid_barcode(std::string_view barcode);

//! The reasons of one item, gathered while it is written.
class ItemWarnings {
public:
    //! Adds a reason unless the item already has it.
    void add(std::string reason);
    //! Checks one variant row as written under `product_id`: its sale price (none, 0 or
    //! below), `sale_price` the figure its text was settled to, and barcode.
    void check_variant(db::Connection& connection, std::int64_t product_id, const import::MappedRow& row,
                       std::optional<double> sale_price);
    //! Counts NUL bytes the reader dropped from the item.
    void dropped_nul_bytes(std::uint64_t count) { nul_bytes_ += count; }

    std::vector<std::string>& reasons() { return reasons_; }
    //! The item's reasons as one text, absent when it has none.
    std::optional<std::string> text() const;

private:
    std::vector<std::string> reasons_;
    std::uint64_t missing_prices_ = 0;
    std::uint64_t zero_prices_ = 0;
    std::uint64_t nul_bytes_ = 0;
    std::size_t barcode_reasons_ = 0;
};

//! The reasons an item shows at most; the rest are counted in one more.
inline constexpr std::size_t kItemWarningReasons = 5;

}  // namespace velmora::xml_import
