#include "core/import/feed_values.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <vector>

#include "platform/text.hpp"

namespace velmora::import {
namespace {

using text::replace_all;

void erase_char(std::string& text, char c) { std::erase(text, c); }

// True when a decimal number text that does not fit a double is too small rather than
// too large: its leading significant digit lies below the units place.
bool is_underflow(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    const std::size_t e = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, e);
    std::int64_t exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = text.substr(e + 1);
        bool negative = false;
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
            negative = digits.front() == '-';
            digits.remove_prefix(1);
        }
        for (const char c : digits)
            exponent = std::min<std::int64_t>(exponent * 10 + (c - '0'), 1'000'000'000);
        if (negative) exponent = -exponent;
    }
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t lead = mantissa.find_first_of("123456789");
    if (lead == std::string_view::npos) return true;
    const std::int64_t place =
        lead < point ? static_cast<std::int64_t>(point - lead - 1) : -static_cast<std::int64_t>(lead - point);
    return place + exponent < 0;
}

// Reads a whole decimal real ("-5", "12.50", "1e3"); absent for anything else and for
// values too large for a double, infinities and not-a-number. Values too small read as 0.
std::optional<double> read_real(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range && is_underflow(text)) return text.front() == '-' ? -0.0 : 0.0;
    if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::string_view> row_text(const MappedRow& row, std::string_view key) {
    const auto found = row.find(key);
    if (found == row.end()) return std::nullopt;
    const std::string_view trimmed = text::trim(found->second);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

void set_row_text(MappedRow& row, std::string_view key, std::string_view value) {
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
    if (trimmed.size() == value->size()) return value;
    return std::string(trimmed);
}

std::optional<double> parse_xml_price(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    return parse_xml_price(std::optional<std::string_view>(*value));
}

std::optional<double> parse_xml_price(std::optional<std::string_view> value) {
    if (!value) return std::nullopt;
    std::string text(text::trim(*value));
    replace_all(text, "TL", "");
    replace_all(text, "TRY", "");
    replace_all(text, "TRL", "");
    erase_char(text, ' ');

    const bool has_dot = text.find('.') != std::string::npos;
    const bool has_comma = text.find(',') != std::string::npos;
    if (has_dot && has_comma) {
        erase_char(text, '.');
        std::replace(text.begin(), text.end(), ',', '.');
    } else if (has_comma) {
        std::replace(text.begin(), text.end(), ',', '.');
    } else if (has_dot) {
        const std::size_t last = text.rfind('.');
        if (text.find('.') != last) {
            if (text.size() - last - 1 <= 2) {
                std::string joined;
                joined.reserve(text.size());
                for (std::size_t i = 0; i < text.size(); ++i) {
                    if (text[i] != '.' || i == last) joined.push_back(text[i]);
                }
                text = std::move(joined);
            } else {
                erase_char(text, '.');
            }
        }
    }
    return read_real(text);
}

namespace {

// Words that stand for a stock, folded (Turkish letters to ASCII, lower case, "_" as a space).
constexpr std::string_view kInStockWords[] = {"var",      "stokta",  "stokta var", "mevcut",
                                              "in stock", "instock", "available",  "var stokta"};
constexpr std::string_view kSoldOutWords[] = {"yok",        "stokta yok", "tukendi", "out of stock",
                                              "outofstock", "sold out",   "stok yok"};

// Unit words a count may carry after it, folded, longest first among those that share a
// beginning.
constexpr std::string_view kUnitWords[] = {"adet",   "adt",   "ad", "tane",  "pcs",
                                           "pieces", "piece", "pc", "units", "unit"};

// The leading decimal digits of `text` (at least one), saturating at the largest int64.
std::optional<std::int64_t> leading_count(std::string_view& text) {
    std::size_t i = 0;
    std::int64_t value = 0;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        const int digit = text[i] - '0';
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
        ++i;
    }
    if (i == 0) return std::nullopt;
    text.remove_prefix(i);
    return value;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::int64_t saturating_join(std::int64_t high, std::int64_t low, std::int64_t scale) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    if (high > (kMax - low) / scale) return kMax;
    return high * scale + low;
}

// A count at the start of `text`: digits, thousands in groups of three behind one kind of
// separator, and a decimal part behind the other kind (or behind a lone separator that no
// group of three follows). Sets `decimal` when a decimal mark was read; the decimal part
// is dropped.
std::optional<std::int64_t> leading_number(std::string_view& text, bool& decimal) {
    std::string_view rest = text;
    const std::size_t lead_digits = static_cast<std::size_t>(
        std::find_if(rest.begin(), rest.end(), [](char c) { return !is_digit(c); }) - rest.begin());
    auto value = leading_count(rest);
    if (!value) return std::nullopt;
    // The separator groups that follow: (separator, digit count, value).
    struct Group {
        char separator;
        std::size_t digits;
        std::int64_t value;
    };
    std::vector<Group> groups;
    while (rest.size() >= 2 && (rest[0] == '.' || rest[0] == ',') && is_digit(rest[1])) {
        const char separator = rest[0];
        std::string_view digits = rest.substr(1);
        const std::size_t before = digits.size();
        const auto group = leading_count(digits);
        groups.push_back({separator, before - digits.size(), *group});
        rest = digits;
    }
    if (groups.empty()) {
        text = rest;
        return value;
    }
    // Thousands: a lead of one to three digits, then groups of three behind one separator;
    // a last group behind the other separator is the decimal part.
    std::size_t thousands = 0;
    if (lead_digits <= 3) {
        while (thousands < groups.size() && groups[thousands].separator == groups[0].separator &&
               groups[thousands].digits == 3) {
            ++thousands;
        }
    }
    std::int64_t whole = *value;
    for (std::size_t i = 0; i < thousands; ++i) whole = saturating_join(whole, groups[i].value, 1000);
    const std::size_t left = groups.size() - thousands;
    if (left == 0) {
        text = rest;
        return whole;
    }
    if (left == 1 && (thousands == 0 || groups.back().separator != groups[0].separator)) {
        decimal = true;
        text = rest;
        return whole;
    }
    return std::nullopt;
}

// The text without a unit word after its count ("7 adet", "3 ad.", "5pcs").
std::string_view without_unit(std::string_view folded) {
    std::string_view text = folded;
    for (const std::string_view unit : kUnitWords) {
        std::string_view rest = text;
        if (rest.ends_with('.')) rest.remove_suffix(1);
        if (!rest.ends_with(unit)) continue;
        rest.remove_suffix(unit.size());
        const std::string_view before = text::trim_end(rest);
        if (before.empty()) continue;
        const char last = before.back();
        if (!is_digit(last) && last != '+') continue;
        return before;
    }
    return text;
}

}  // namespace

std::optional<FeedStock> read_feed_stock(std::string_view value, std::int64_t in_stock_quantity) {
    std::string_view trimmed = text::trim(value);
    if (trimmed.empty()) return std::nullopt;
    std::string folded = text::fold_turkish(text::ascii_digits(trimmed));
    std::replace(folded.begin(), folded.end(), '_', ' ');
    for (const std::string_view word : kInStockWords) {
        if (folded == word) return FeedStock{in_stock_quantity, FeedStockForm::in_stock};
    }
    for (const std::string_view word : kSoldOutWords) {
        if (folded == word) return FeedStock{0, FeedStockForm::sold_out};
    }
    std::string_view text = without_unit(folded);
    bool decimal = false;
    // ">10", "> 10", ">=10"
    if (text.front() == '>') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '=') text.remove_prefix(1);
        text = text::trim(text);
        const auto count = leading_number(text, decimal);
        if (!count || !text.empty()) return std::nullopt;
        return FeedStock{*count, FeedStockForm::figure};
    }
    const bool negative = text.front() == '-';
    if (negative || text.front() == '+') text.remove_prefix(1);
    const auto count = leading_number(text, decimal);
    if (!count) return std::nullopt;
    text = text::trim(text);
    if (text.empty())
        return FeedStock{negative ? -*count : *count,
                         decimal ? FeedStockForm::decimal : FeedStockForm::number};
    if (negative) return std::nullopt;
    // "15+", "10-20" (the least of the range)
    if (text == "+") return FeedStock{*count, FeedStockForm::figure};
    if (text.front() == '-') {
        std::string_view upper = text::trim(text.substr(1));
        bool upper_decimal = false;
        const auto high = leading_number(upper, upper_decimal);
        if (high && upper.empty() && *high >= *count) return FeedStock{*count, FeedStockForm::figure};
    }
    return std::nullopt;
}

std::optional<std::int64_t> parse_stock_text(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    return parse_stock_text(std::optional<std::string_view>(*value));
}

std::optional<std::int64_t> parse_stock_text(std::optional<std::string_view> value) {
    if (!value) return std::nullopt;
    const auto stock = read_feed_stock(*value, 1);
    if (!stock) return std::nullopt;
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
        same_price = std::fabs(*old_price - *new_price) <= 0.0001;
    }
    const bool same_currency = text::trim(old_currency) == text::trim(new_currency);
    const bool same_stock = old_stock == new_stock;
    if (same_price && same_currency) {
        if (same_stock) return std::nullopt;
        return kChangeStock;
    }
    return same_stock ? kChangePrice : kChangePriceStock;
}

void remove_temp_feed_file(const std::optional<std::filesystem::path>& path) {
    if (!path) return;
    std::error_code ignored;
    std::filesystem::remove(*path, ignored);
}

}  // namespace velmora::import
