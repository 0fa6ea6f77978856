#pragma once
// Readers of feed texts: mapped-row look-ups, optional texts, prices, stock and the kind of
// a price/stock change. None of them fails: an unreadable value is absent.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::import {

//! Target field name to one text: the mapped row of a product or variant node. Rows built
//! by the extraction hold only trimmed, non-blank texts; the readers trim all the same.
using MappedRow = std::map<std::string, std::string, std::less<>>;

//! The trimmed, non-blank text of `key`, borrowed from the row.
std::optional<std::string_view> row_text(const MappedRow& row, std::string_view key);

//! Stores `value` under `key`, replacing an earlier text.
void set_row_text(MappedRow& row, std::string_view key, std::string_view value);

//! The trimmed text of `key` as a new text; absent when missing or blank.
std::optional<std::string> row_value(const MappedRow& row, std::string_view key);

//! `row_value` of `key`; failing that, the trimmed `fallback` when `companion` has a value
//! (absent when the fallback is blank); otherwise absent. Gives an option a default name
//! only when the option has a value.
std::optional<std::string> row_value_or(const MappedRow& row, std::string_view key,
                                        std::string_view companion, std::string_view fallback);

//! The trimmed text; absent when the input is absent or blank.
std::optional<std::string> clean_optional_text(std::optional<std::string> value);

//! A feed price ("1.299,90 TL", "₺1.249", "TRY 100", "12,50") by read_feed_number;
//! absent when unreadable.
std::optional<double> parse_xml_price(const std::optional<std::string>& value);
std::optional<double> parse_xml_price(std::optional<std::string_view> value);

//! A feed measure (tax rate, desi, weight): as a price, but a lone separator is always the
//! decimal mark ("1.250" is 1.25).
std::optional<double> parse_xml_measure(std::optional<std::string_view> value);

//! The most stock one variant holds, wherever a stock is read (a feed, a form, a
//! marketplace's answer): a larger figure is refused or cut to it.
inline constexpr std::int64_t kMaxVariantStock = 1'000'000;

//! How a feed wrote its stock.
enum class FeedStockForm {
    number,    // "7", "-2", "1.000", "12 Adet", "７"
    figure,    // ">10", "15+", "10-20": the least it promises
    in_stock,  // "Var", "Stokta", "in stock", "available"
    sold_out,  // "Yok", "Tükendi", "out of stock"
    decimal,   // "1,5", "2.50", "1.000,00": a decimal mark, read as its whole units
};

//! A feed stock as read: the quantity (not yet bounded; a figure too long for 64 bits
//! reads as the largest) and the form it came in.
struct FeedStock {
    std::int64_t quantity = 0;
    FeedStockForm form = FeedStockForm::number;
    bool guessed_thousands = false;  // "1.000", "1,249": a lone separator taken for thousands
    //! False for an in-stock word read without a quantity to stand for it: the stock is unknown.
    bool known = true;
};

//! A feed stock text: an integer, ">N", "N+" or "N-M" (read as N), a word that says the
//! item is in stock (read as `in_stock_quantity`; without one the stock is not `known`) or
//! sold out (0). Absent when unreadable.
//! A number may group its thousands ("1.000", "1,000", "12.500": groups of three digits
//! behind one kind of separator), be followed by a unit word ("7 adet", "5 pcs", "3 ad.")
//! and be written in the digits of any script. A separator that is a decimal mark ("1,5",
//! "2.50", "1.000,00") gives the whole units, toward zero, in the `decimal` form.
std::optional<FeedStock> read_feed_stock(std::string_view value,
                                         std::optional<std::int64_t> in_stock_quantity);

//! `read_feed_stock` without a quantity for the in-stock words, cut to kMaxVariantStock;
//! absent when unreadable or unknown.
std::optional<std::int64_t> parse_stock_text(const std::optional<std::string>& value);
std::optional<std::int64_t> parse_stock_text(std::optional<std::string_view> value);

//! True when one of the three texts is non-blank.
bool any_non_blank_text(const std::optional<std::string>& a, const std::optional<std::string>& b,
                        const std::optional<std::string>& c);

//! The mapped row's key that says whether a variant's stock is unknown ("1": the feed said
//! only "in stock") or known ("0"); set by the import once it has read the row's stock.
inline constexpr std::string_view kStockUnknownKey = "stock_unknown";

//! The mapped row's key set ("1") when the feed gave a stock no rule reads, or none where
//! the source maps one: a stored variant keeps its stock, a new one's is unknown.
inline constexpr std::string_view kStockUnreadKey = "stock_unread";

//! The mapped row's key holding a VAT rate text that is no rate (read_feed_rate): the
//! variant keeps it beside no rate, for readiness to name.
inline constexpr std::string_view kTaxRateUnreadKey = "tax_rate_unread";

inline constexpr std::string_view kChangePrice = "price";
inline constexpr std::string_view kChangeStock = "stock";
inline constexpr std::string_view kChangePriceStock = "price_stock";

//! The kind of change between a variant's stored price, stock and currency and those of a
//! new import: "price", "stock", "price_stock", or absent when nothing changed.
std::optional<std::string_view> classify_price_stock_change(
    std::optional<double> old_price, std::int64_t old_stock, std::string_view old_currency,
    std::optional<double> new_price, std::int64_t new_stock, std::string_view new_currency);

//! Deletes the downloaded feed file, if any, ignoring every failure.
void remove_temp_feed_file(const std::optional<std::filesystem::path>& path);

}  // namespace velmora::import
