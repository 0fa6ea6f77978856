// The corpus of written numbers (prices, VAT rates, stock) read by the one number reader,
// each line again in forms that keep its meaning: thousands marked by a no-break or thin
// space, the currency or percent sign on the other side, another name of the lira, the
// words a rate or a count carries, trailing zeros, another letter case. Every form must read
// as its line says, with the same guess or refusal.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/import/feed_numbers.hpp"
#include "core/import/feed_rates.hpp"
#include "core/import/feed_values.hpp"
#include "platform/text.hpp"

namespace velmora::import {
namespace {

struct Written {
    std::string kind;  // price, rate, stock
    std::string text;
    std::optional<double> value;
    std::string note;  // "-", "guess", "foreign", "refused"
};

std::vector<Written> corpus() {
    std::ifstream in(std::string(VELMORA_FIXTURES_DIR) + "/numbers/written_numbers.tsv");
    std::vector<Written> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.front() == '#') continue;
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        if (fields.size() != 4) {
            ADD_FAILURE() << "not four fields: " << line;
            continue;
        }
        lines.push_back({fields[0], fields[1],
                         fields[2] == "none" ? std::nullopt : std::optional<double>(std::stod(fields[2])),
                         fields[3]});
    }
    return lines;
}

// What the reader of the kind makes of a text: its value and its note.
std::pair<std::optional<double>, std::string> read(const std::string& kind, const std::string& text) {
    if (kind == "price") {
        const auto number = read_feed_number(text, NumberKind::price);
        if (!number) return {std::nullopt, "refused"};
        return {number->value, number->guessed_thousands ? "guess" : "-"};
    }
    if (kind == "rate") {
        const FeedRate rate = read_feed_rate(text);
        if (!rate.rate) return {std::nullopt, "refused"};
        const std::string warning = rate.warning.value_or("");
        return {rate.rate, warning.find("kesir") != std::string::npos       ? "guess"
                           : warning.find("uygulanan") != std::string::npos ? "foreign"
                                                                            : "-"};
    }
    const auto stock = read_feed_stock(text, std::nullopt);
    if (!stock) return {std::nullopt, "refused"};
    const bool guessed = stock->guessed_thousands || stock->form == FeedStockForm::decimal;
    return {static_cast<double>(stock->quantity), guessed ? "guess" : "-"};
}

using Rewrite = std::function<std::optional<std::string>(const Written&)>;

// The figure inside the text: from its first digit to its last.
struct Figure {
    std::size_t begin = 0;
    std::size_t end = 0;
};
std::optional<Figure> figure_of(const std::string& text) {
    const std::size_t begin = text.find_first_of("0123456789");
    if (begin == std::string::npos) return std::nullopt;
    return Figure{begin, text.find_last_of("0123456789") + 1};
}

// Thousands marked by `mark` where the text's grouping is certain (both separators, or one
// standing more than once).
Rewrite thousands_by(std::string mark) {
    return [mark](const Written& w) -> std::optional<std::string> {
        const auto figure = figure_of(w.text);
        if (!figure) return std::nullopt;
        const std::string digits = w.text.substr(figure->begin, figure->end - figure->begin);
        const std::size_t dots = std::count(digits.begin(), digits.end(), '.');
        const std::size_t commas = std::count(digits.begin(), digits.end(), ',');
        char grouping = 0;
        if (dots > 0 && commas > 0)
            grouping = digits[digits.find_first_of(".,")];
        else if (dots > 1)
            grouping = '.';
        else if (commas > 1)
            grouping = ',';
        if (grouping == 0) return std::nullopt;
        std::string marked;
        for (const char c : digits) c == grouping ? marked += mark : marked += c;
        return w.text.substr(0, figure->begin) + marked + w.text.substr(figure->end);
    };
}

// A sign or currency word moved to the other side of the figure.
std::optional<std::string> other_side(const Written& w) {
    for (const std::string token : {"%", "\u20BA", "TRY", "TL"}) {
        if (w.text.starts_with(token))
            return std::string(text::trim(w.text.substr(token.size()))) + (token == "%" ? "" : " ") + token;
        if (w.text.ends_with(token))
            return token + (token == "%" ? "" : " ") +
                   std::string(text::trim(w.text.substr(0, w.text.size() - token.size())));
    }
    return std::nullopt;
}

// Another name of the lira in place of the one written.
Rewrite lira_as(std::string name) {
    return [name](const Written& w) -> std::optional<std::string> {
        for (const std::string token : {"\u20BA", "TRY", "TL"}) {
            const std::size_t at = w.text.find(token);
            if (at == std::string::npos || token == name) continue;
            std::string text = w.text;
            text.replace(at, token.size(), name);
            return text;
        }
        return std::nullopt;
    };
}

// The words a rate or a count is written with.
std::optional<std::string> with_words(const Written& w) {
    if (w.kind == "rate") return "KDV Oranı: " + w.text;
    if (w.kind == "stock" && figure_of(w.text) && w.text.find("adet") == std::string::npos)
        return w.text + " Adet";
    return std::nullopt;
}

// Trailing zeros after the decimal mark, where they cannot turn it into a thousands mark.
std::optional<std::string> trailing_zeros(const Written& w) {
    const auto figure = figure_of(w.text);
    if (!figure) return std::nullopt;
    const std::string digits = w.text.substr(figure->begin, figure->end - figure->begin);
    const std::size_t last = digits.find_last_of(".,");
    const bool both = digits.find('.') != std::string::npos && digits.find(',') != std::string::npos;
    const bool lone = last != std::string::npos && digits.find_first_of(".,") == last;
    std::string longer;
    if (last == std::string::npos) {
        longer = digits + ",00";
    } else if (both || (lone && digits.size() - last - 1 <= 1)) {
        longer = digits + "0";
    } else if (!lone) {
        longer = digits + (digits[last] == '.' ? ",00" : ".00");
    } else {
        return std::nullopt;
    }
    return w.text.substr(0, figure->begin) + longer + w.text.substr(figure->end);
}

std::optional<std::string> upper_case(const Written& w) { return text::to_upper(w.text); }
std::optional<std::string> lower_case(const Written& w) { return text::to_lower(w.text); }

TEST(WrittenNumbers, EachLineAndEachRewriteOfItReadsTheSame) {
    const std::vector<std::pair<std::string, Rewrite>> rewrites = {
        {"as written", [](const Written& w) { return std::optional<std::string>(w.text); }},
        {"no-break space thousands", thousands_by("\u00A0")},
        {"thin space thousands", thousands_by("\u2009")},
        {"narrow no-break space thousands", thousands_by("\u202F")},
        {"sign on the other side", other_side},
        {"lira as ₺", lira_as("\u20BA")},
        {"lira as TL", lira_as("TL")},
        {"lira as TRY", lira_as("TRY")},
        {"with its words", with_words},
        {"trailing zeros", trailing_zeros},
        {"upper case", upper_case},
        {"lower case", lower_case},
    };
    const std::vector<Written> lines = corpus();
    ASSERT_GT(lines.size(), 30u);
    std::size_t forms = 0;
    for (const Written& line : lines) {
        for (const auto& [name, rewrite] : rewrites) {
            const auto text = rewrite(line);
            if (!text) continue;
            ++forms;
            SCOPED_TRACE(line.kind + " \"" + line.text + "\" " + name + ": \"" + *text + "\"");
            const auto [value, note] = read(line.kind, *text);
            ASSERT_EQ(value.has_value(), line.value.has_value());
            if (value) {
                EXPECT_NEAR(*value, *line.value, 1e-9);
            }
            EXPECT_EQ(note, line.note);
        }
    }
    EXPECT_GT(forms, 2 * lines.size());
}

TEST(ReadFeedRate, NamesTheTextItCouldNotTakeAndTheGuessItMade) {
    EXPECT_EQ(read_feed_rate(" 0,18 ").warning,
              "KDV oranı \"0,18\" kesir olarak yazılmış sayıldı; %18 alındı.");
    EXPECT_EQ(read_feed_rate("%200").warning, "KDV oranı okunamadı: \"%200\"; oran kaydedilmedi.");
    // A currency is no rate; nor is a word that only begins like one.
    EXPECT_FALSE(read_feed_rate("18 TL").rate);
    EXPECT_FALSE(read_feed_rate("kdvli 18").rate);
    EXPECT_EQ(read_feed_rate("%1").rate, 1);
    EXPECT_FALSE(read_feed_rate("%1").warning);
}

}  // namespace
}  // namespace velmora::import
