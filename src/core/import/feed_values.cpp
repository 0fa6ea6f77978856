/*
 * Turns the loose texts of a feed row into typed values; the readers return `std::nullopt` for
 * what is missing, blank or unreadable. The row helpers look up and trim, while the price, measure
 * and stock readers share one number reader and pass it a kind that tells it what sort of number
 * to expect. Stock takes the longest path: the text is folded, compared with word lists, freed of
 * a unit word and only then parsed as a number, bound or range. No state is kept between calls,
 * and a view from `row_text` is good only while that row entry is unchanged.
 */
#include "core/import/feed_values.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <vector>

#include "core/import/feed_numbers.hpp"
#include "platform/text.hpp"

namespace velmora::import {
namespace {}  // namespace

std::optional<std::string_view> row_text(const MappedRow& row, std::string_view key) {
    const auto found = row.find(key);
    if (found == row.end()) return std::nullopt;
    const std::string_view trimmed = text::trim(found->second);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

void set_row_text(MappedRow& row, std::string_view key, std::string_view value) {
    // One search gives both the match and, failing that, the place to insert, so the tree is not
    // walked twice. `std::less<>` lets the view be compared without first building a string.
    const auto at = row.lower_bound(key);
    if (at != row.end() && at->first == key) {
        at->second.assign(value);
    } else {
        row.emplace_hint(at, std::string(key), std::string(value));
    }
}

std::optional<std::string> row_value(const MappedRow& row, std::string_view key) {
    const auto value = row_text(row, key);
    if (!value) return std::nullopt;
    return std::string(*value);
}

std::optional<std::string> row_value_or(const MappedRow& row, std::string_view key,
                                        std::string_view companion, std::string_view fallback) {
    // The row's own text wins. With no `option_1_name`, an `option_1_value` of "Red" and the
    // fallback "Color", the result is "Color"; without the value nothing comes back, so no name
    // stands alone.
    if (auto value = row_value(row, key)) return value;
    if (!row_text(row, companion)) return std::nullopt;
    const std::string_view trimmed = text::trim(fallback);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

std::optional<std::string> clean_optional_text(std::optional<std::string> value) {
    if (!value) return std::nullopt;
    const std::string_view trimmed = text::trim(*value);
    if (trimmed.empty()) return std::nullopt;
    // A trimmed view of equal length has lost nothing, so the argument itself is returned and no
    // second string is built.
    if (trimmed.size() == value->size()) return value;
    return std::string(trimmed);
}

std::optional<double> parse_xml_price(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    return parse_xml_price(std::optional<std::string_view>(*value));
}

std::optional<double> parse_xml_price(std::optional<std::string_view> value) {
    if (!value) return std::nullopt;
    const auto number = read_feed_number(*value, NumberKind::price);
    if (!number) return std::nullopt;
    return number->value;
}

std::optional<double> parse_xml_measure(std::optional<std::string_view> value) {
    if (!value) return std::nullopt;
    const auto number = read_feed_number(*value, NumberKind::measure);
    if (!number) return std::nullopt;
    return number->value;
}

namespace {

// Words that stand for a stock, folded (Turkish letters to ASCII, lower case, "_" as a space).
constexpr std::string_view kInStockWords[] = {"var",      "stokta",  "stokta var", "mevcut",
                                              "in stock", "instock", "available",  "var stokta"};
// Entries of both lists must be in folded form and are compared with the whole text, so "stokta
// yok" is not caught by "stokta" in the list above.
constexpr std::string_view kSoldOutWords[] = {"yok",        "stokta yok", "tukendi", "out of stock",
                                              "outofstock", "sold out",   "stok yok"};

// Unit words a count may carry after it, folded, longest first among those that share a
// beginning.
constexpr std::string_view kUnitWords[] = {"adet",   "adt",   "ad", "tane",  "pcs",
                                           "pieces", "piece", "pc", "units", "unit"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A count at the start of `text`, read by the one number reader; the decimal part is dropped.
std::optional<std::int64_t> leading_number(std::string_view& text, bool& decimal, bool& guessed) {
    // The callers rely on `text` being left at whatever follows the number. Both flags are only
    // ever raised here, so two calls can share one flag. "1,5" has the whole part 1 but the value
    // 1.5, which raises `decimal`.
    const auto number = read_number_prefix(text, NumberKind::count);
    if (!number) return std::nullopt;
    // A fraction of zeros ("7,00") is the whole count itself, no decimal to name.
    decimal = decimal || (number->has_fraction && number->value != static_cast<double>(number->whole));
    guessed = guessed || number->guessed_thousands;
    return number->whole;
}

// The text without a unit word after its count ("7 adet", "3 ad.", "5pcs").
std::string_view without_unit(std::string_view folded) {
    std::string_view text = folded;
    for (const std::string_view unit : kUnitWords) {
        std::string_view rest = text;
        // The dot is dropped only for the comparison: "3 ad." gives "3", but a text without a
        // known unit is returned with its dot.
        if (rest.ends_with('.')) rest.remove_suffix(1);
        if (!rest.ends_with(unit)) continue;
        rest.remove_suffix(unit.size());
        const std::string_view before = text::trim_end(rest);
        if (before.empty()) continue;
        const char last = before.back();
        // The unit must follow a digit or "+": "15+ adet" becomes "15+", while a word that merely
        // ends in "ad" stays whole.
        if (!is_digit(last) && last != '+') continue;
        return before;
    }
    return text;
}

}  // namespace

std::optional<FeedStock> read_feed_stock(std::string_view value,
                                         std::optional<std::int64_t> in_stock_quantity) {
    std::string_view trimmed = text::trim(value);
    if (trimmed.empty()) return std::nullopt;
    // Digits of other scripts and Turkish letters are brought to ASCII before any comparison, so
    // "Tükendi" meets "tukendi". The underscore step after it does the same for "IN_STOCK" and "in
    // stock".
    std::string folded = text::fold_turkish(text::ascii_digits(trimmed));
    std::replace(folded.begin(), folded.end(), '_', ' ');
    for (const std::string_view word : kInStockWords) {
        if (folded == word)
            return FeedStock{in_stock_quantity.value_or(0), FeedStockForm::in_stock, false,
                             in_stock_quantity.has_value()};
    }
    for (const std::string_view word : kSoldOutWords) {
        if (folded == word) return FeedStock{0, FeedStockForm::sold_out};
    }
    std::string_view text = without_unit(folded);
    bool decimal = false;
    bool guessed = false;
    // ">10", "> 10", ">=10"
    if (text.front() == '>') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '=') text.remove_prefix(1);
        text = text::trim(text);
        const auto count = leading_number(text, decimal, guessed);
        // The bound itself becomes the quantity, so ">10" gives 10. Text left after the count, as
        // in ">10-20", makes the value unreadable.
        if (!count || !text.empty()) return std::nullopt;
        return FeedStock{*count, FeedStockForm::figure, guessed};
    }
    const bool negative = text.front() == '-';
    if (negative || text.front() == '+') text.remove_prefix(1);
    const auto count = leading_number(text, decimal, guessed);
    if (!count) return std::nullopt;
    text = text::trim(text);
    if (text.empty())
        return FeedStock{negative ? -*count : *count,
                         decimal ? FeedStockForm::decimal : FeedStockForm::number, guessed};
    // A minus sign is accepted only before a plain number: "-2" has already returned, while "-5+"
    // and "-5-10" are refused.
    if (negative) return std::nullopt;
    // "15+", "10-20" (the least of the range)
    if (text == "+") return FeedStock{*count, FeedStockForm::figure, guessed};
    if (text.front() == '-') {
        std::string_view upper = text::trim(text.substr(1));
        bool upper_decimal = false;
        // For "10-20" the count is 10 and the upper end 20, so 10 is returned. An upper end below
        // the lower one, as in "20-10", or text after it makes the value unreadable. A guessed
        // separator in either end marks the result, whereas a decimal upper end leaves no trace.
        const auto high = leading_number(upper, upper_decimal, guessed);
        if (high && upper.empty() && *high >= *count)
            return FeedStock{*count, FeedStockForm::figure, guessed};
    }
    return std::nullopt;
}

std::optional<std::int64_t> parse_stock_text(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    return parse_stock_text(std::optional<std::string_view>(*value));
}

std::optional<std::int64_t> parse_stock_text(std::optional<std::string_view> value) {
    if (!value) return std::nullopt;
    const auto stock = read_feed_stock(*value, std::nullopt);
    // An in-stock word arrives as quantity 0 with `known` false; passing that 0 on would make it
    // look sold out. The cut below works only from above: 2500000 becomes 1000000, but -2 stays
    // -2.
    if (!stock || !stock->known) return std::nullopt;
    return std::min(stock->quantity, kMaxVariantStock);
}

bool any_non_blank_text(const std::optional<std::string>& a, const std::optional<std::string>& b,
                        const std::optional<std::string>& c) {
    for (const auto* value : {&a, &b, &c}) {
        if (*value && !text::trim(**value).empty()) return true;
    }
    return false;
}

std::optional<std::string_view> classify_price_stock_change(
    std::optional<double> old_price, std::int64_t old_stock, std::string_view old_currency,
    std::optional<double> new_price, std::int64_t new_stock, std::string_view new_currency) {
    bool same_price = false;
    if (!old_price && !new_price) {
        same_price = true;
    } else if (old_price && new_price) {
        // Prices within 0.0001 count as equal, so floating-point rounding does not show up as a
        // change. A price on one side only leaves `same_price` false.
        same_price = std::fabs(*old_price - *new_price) <= 0.0001;
    }
    const bool same_currency = text::trim(old_currency) == text::trim(new_currency);
    const bool same_stock = old_stock == new_stock;
    if (same_price && same_currency) {
        if (same_stock) return std::nullopt;
        return kChangeStock;
    }
    // A new currency counts as a price change even when the figure is equal: 100 TRY to 100 USD
    // gives "price" with the same stock and "price_stock" with another.
    return same_stock ? kChangePrice : kChangePriceStock;
}

void remove_temp_feed_file(const std::optional<std::filesystem::path>& path) {
    if (!path) return;
    std::error_code ignored;
    // The `std::error_code` overload reports a file system failure instead of throwing, and a file
    // that is already gone is no error.
    std::filesystem::remove(*path, ignored);
}

}  // namespace velmora::import
