/*
 * Splits a text into runs of digits and the separators between them, then decides from the
 * separators, the group lengths and the kind of number which runs form the whole part and which
 * the fraction. The prefix reader does this for unsigned ASCII text; the full reader first turns
 * digits into ASCII, takes off one sign and one currency, calls the prefix reader and demands that
 * nothing is left over. The chosen runs are joined without separators and parsed, once as a
 * saturating integer and once as a double.
 */
#include "core/import/feed_numbers.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "platform/text.hpp"

namespace velmora::import {

namespace {

// Currency signs and words, matched without regard to ASCII case; a longer one before a
// shorter one it ends or begins with.
struct CurrencyToken {
    std::string_view token;
    // Points at a literal, so the code in a returned number outlives the text it was read from.
    std::string_view code;
};
// The order matters at the end of a text: with "$" ahead of "US$", "12 US$" would keep a stray
// "US".
constexpr CurrencyToken kCurrencyTokens[] = {
    {"\u20BA", "TRY"}, {"TRY", "TRY"}, {"TRL", "TRY"}, {"YTL", "TRY"},    {"TL", "TRY"},  {"US$", "USD"},
    {"USD", "USD"},    {"$", "USD"},   {"EUR", "EUR"}, {"\u20AC", "EUR"}, {"GBP", "GBP"}, {"\u00A3", "GBP"},
};

// Separators that only group thousands, besides the ASCII space and the apostrophe.
constexpr std::string_view kGroupSpaces[] = {"\u00A0", "\u202F", "\u2009"};

// One mark stands for the spaces and the apostrophe alike, so "1 234'567" counts as having one
// kind of separator.
constexpr char kGroupOnly = 'g';

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The separator at the start of `text` and its length in bytes; none for anything else.
std::optional<std::pair<char, std::size_t>> separator_at(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (text[0] == '.' || text[0] == ',') return std::pair{text[0], std::size_t{1}};
    if (text[0] == ' ' || text[0] == '\'') return std::pair{kGroupOnly, std::size_t{1}};
    for (const std::string_view space : kGroupSpaces)
        if (text.starts_with(space)) return std::pair{kGroupOnly, space.size()};
    return std::nullopt;
}

std::size_t digit_run(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && is_digit(text[n])) ++n;
    return n;
}

// A lead of one to three digits (no leading zero but "0" itself is no lead to group), then
// groups of exactly three.
bool groups_thousands(const std::vector<std::string_view>& runs, std::size_t count) {
    // "0.125" and "1234.567" fail here, so even as a price they are read with a decimal mark.
    if (runs[0].empty() || runs[0].size() > 3 || runs[0].front() == '0') return false;
    for (std::size_t i = 1; i < count; ++i)
        if (runs[i].size() != 3) return false;
    return true;
}

std::int64_t saturating_whole(const std::vector<std::string_view>& runs, std::size_t count) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        for (const char c : runs[i]) {
            const int digit = c - '0';
            // Compared before multiplying, so the product cannot overflow; once at kMax the value
            // stays there. At 922337203685477580 a digit 7 still fits and gives kMax exactly, an 8
            // saturates.
            value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
        }
    }
    return value;
}

// "1.249,90" comes as the runs 1, 249, 90 with whole_runs 2: whole is 1249 and the parsed text
// "1249.90". With fraction set, the last run holds the decimals.
FeedNumber number_of(const std::vector<std::string_view>& runs, std::size_t whole_runs, bool fraction) {
    FeedNumber number;
    number.whole = saturating_whole(runs, whole_runs);
    number.has_fraction = fraction;
    std::string digits;
    digits.reserve(32);
    for (std::size_t i = 0; i < whole_runs; ++i) digits.append(runs[i].data(), runs[i].size());
    // The lead may be empty, as in ",5", which becomes "0.5".
    if (digits.empty()) digits.push_back('0');
    if (fraction) {
        digits.push_back('.');
        digits.append(runs.back().data(), runs.back().size());
    }
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number.value);
    // from_chars leaves its target untouched in this case; the infinity makes read_feed_number
    // reject the number.
    if (ec == std::errc::result_out_of_range) number.value = std::numeric_limits<double>::infinity();
    return number;
}

// Strips a currency token at the start (or end) of `text`, with the blanks beside it.
std::optional<std::string_view> strip_currency(std::string_view& text, bool at_end) {
    for (const CurrencyToken& entry : kCurrencyTokens) {
        const std::string_view token = entry.token;
        if (text.size() < token.size()) continue;
        const std::string_view part =
            at_end ? text.substr(text.size() - token.size()) : text.substr(0, token.size());
        if (!text::equals_ascii_ci(part, token)) continue;
        text = at_end ? text::trim(text.substr(0, text.size() - token.size()))
                      : text::trim(text.substr(token.size()));
        return entry.code;
    }
    return std::nullopt;
}

}  // namespace

std::optional<FeedNumber> read_number_prefix(std::string_view& text, NumberKind kind) {
    std::vector<std::string_view> runs;
    std::vector<char> separators;
    std::string_view rest = text;
    std::size_t lead = digit_run(rest);
    runs.push_back(rest.substr(0, lead));
    rest.remove_prefix(lead);
    while (true) {
        const auto separator = separator_at(rest);
        // A separator belongs to the number only with a digit behind it, so "12,5 kg" stops before
        // " kg".
        if (!separator || rest.size() <= separator->second || !is_digit(rest[separator->second])) break;
        // A group-only separator never stands before the number's first digit.
        if (runs.back().empty() && separator->first == kGroupOnly) break;
        rest.remove_prefix(separator->second);
        const std::size_t n = digit_run(rest);
        separators.push_back(separator->first);
        runs.push_back(rest.substr(0, n));
        rest.remove_prefix(n);
    }
    if (runs.size() == 1 && runs[0].empty()) return std::nullopt;
    const std::size_t count = runs.size();
    std::optional<FeedNumber> number;
    if (separators.empty()) {
        number = number_of(runs, 1, false);
    } else {
        const char last = separators.back();
        bool one_kind = true;
        for (const char separator : separators) one_kind = one_kind && separator == last;
        if (!one_kind) {
            // The last is the decimal mark; the rest, all of one other kind, group thousands.
            const char grouping = separators.front();
            // "1.234.567,89" passes, with 1, 234 and 567 as the whole part; "1,234.567,89" fails,
            // as its first two separators differ.
            bool grouped = last != kGroupOnly;
            for (std::size_t i = 0; i + 1 < separators.size(); ++i)
                grouped = grouped && separators[i] == grouping;
            if (grouped && groups_thousands(runs, count - 1)) number = number_of(runs, count - 1, true);
        } else if (last == kGroupOnly || separators.size() > 1) {
            // "1.234.567" gives 1234567; "1.23.45" has short groups and stays absent.
            if (groups_thousands(runs, count)) number = number_of(runs, count, false);
        } else if (kind != NumberKind::measure && runs[1].size() == 3 && groups_thousands(runs, count)) {
            // "1.249" as a price becomes 1249 with the flag set; as a measure it takes the branch
            // below and is 1.249.
            number = number_of(runs, count, false);
            number->guessed_thousands = true;
        } else {
            number = number_of(runs, 1, true);
        }
    }
    if (number) text = rest;
    return number;
}

std::optional<FeedNumber> read_feed_number(std::string_view value, NumberKind kind) {
    const std::string digits = text::ascii_digits(text::trim(value));
    std::string_view text = digits;
    bool negative = false;
    const auto sign = [&] {
        if (text.empty() || (text.front() != '-' && text.front() != '+')) return false;
        negative = text.front() == '-';
        text = text::trim(text.substr(1));
        return true;
    };
    bool signed_already = sign();
    std::optional<std::string_view> currency = strip_currency(text, false);
    // The sign may stand on either side of the currency ("-₺5", "₺-5"), but only one is taken: a
    // second stays in the text and makes it unreadable.
    if (!signed_already) signed_already = sign();
    if (!currency) currency = strip_currency(text, true);
    if (text.empty()) return std::nullopt;
    auto number = read_number_prefix(text, kind);
    // Leftover text voids the whole reading: "12 kg" is absent, not 12.
    if (!number || !text.empty() || !std::isfinite(number->value)) return std::nullopt;
    if (negative) {
        number->value = -number->value;
        // Cannot overflow, since whole lies between 0 and kMax here.
        number->whole = -number->whole;
    }
    number->currency = currency;
    return number;
}

}  // namespace velmora::import
