// Prices, stock texts, optional texts, row readers and change kinds of feed values.

#include "core/import/feed_values.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "core/import/feed_numbers.hpp"

namespace velmora::import {
namespace {

// Feeds literal supplier texts to the readers of prices, measures and stock, then checks the
// change classifier, the row readers and the small text and file helpers. The price and stock
// readers return details beside the figure, such as a guess flag, a currency or a form, while the
// parse functions return the bare value. Input that no rule covers gives an empty optional rather
// than zero or an exception.
TEST(ReadFeedNumber, PriceFormsByOneTableOfRules) {
    // The last two fields have defaults, so a row names a guess or a currency just where it
    // expects one.
    struct Case {
        std::string input;
        std::optional<double> expected;
        bool guessed = false;
        std::optional<std::string_view> currency = std::nullopt;
    };
    // "1.249" reads as 1249 with the guess flag, since a lone separator before three digits could
    // also be a decimal mark. "0,500" and "1234.567" stay decimals because a lead of 0 or of four
    // digits cannot be a thousands group. "1.234.56" is refused because its last group has two
    // digits, and 1 followed by 400 zeros because it lies beyond the range of a double.
    const Case cases[] = {
        {"1.299,90 TL", 1299.9, false, "TRY"},
        {"TRY 100", 100, false, "TRY"},
        {"100TL", 100, false, "TRY"},
        {"tl 100", 100, false, "TRY"},
        {"100\u20BA", 100, false, "TRY"},
        {"\u20BA1.249,90", 1249.9, false, "TRY"},
        {"100TRL", 100, false, "TRY"},
        {"$12.99", 12.99, false, "USD"},
        {"12,50 EUR", 12.5, false, "EUR"},
        {"  49,90 \t", 49.9},
        {"12,50", 12.5},
        // Both separators: the last is the decimal mark, the other groups thousands.
        {"1,249.90", 1249.9},
        {"1.249,90", 1249.9},
        {"1,234,567.89", 1234567.89},
        {"1 234,5", 1234.5},
        {"1\u00A0249,90", 1249.9},
        // One kind more than once groups thousands.
        {"1.234.567", 1234567},
        {"1,234,567", 1234567},
        // A lone separator before exactly three digits: thousands, flagged as a guess.
        {"1.249", 1249, true},
        {"1,249", 1249, true},
        {"0,500", 0.5},          // no lead to group
        {"1234.567", 1234.567},  // a lead of four digits groups nothing
        {"12.5", 12.5},
        {"\uFF11.\uFF12\uFF14\uFF19", 1249, true},
        {"-5", -5},
        {"+5", 5},
        {"- 5", -5},
        {"-\u20BA5", -5, false, "TRY"},
        // No rule reads these.
        {"1.234.56", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1,23,456", std::nullopt},
        {"1.234,567,8", std::nullopt},
        {"1e3", std::nullopt},
        {"+-5", std::nullopt},
        {"TL", std::nullopt},
        {"abc", std::nullopt},
        {"12 TL 5", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"1" + std::string(400, '0'), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const auto got = read_feed_number(c.input, NumberKind::price);
        // A mismatch stops the test here, so the lines below can read both optionals. Rows that
        // are meant to be refused leave through the continue.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got) continue;
        EXPECT_DOUBLE_EQ(got->value, *c.expected);
        EXPECT_EQ(got->guessed_thousands, c.guessed);
        EXPECT_EQ(got->currency, c.currency);
        // The price parser must agree with the reader on the value; it drops the guess flag and
        // the currency.
        EXPECT_EQ(parse_xml_price(std::optional<std::string>(c.input)), got->value);
    }
    EXPECT_EQ(parse_xml_price(std::optional<std::string>()), std::nullopt);
}

TEST(ReadFeedNumber, AMeasureTakesALoneSeparatorForTheDecimalMark) {
    // The same shape means something else for a measure: "1.250" is 1.25 here, while the price
    // reader takes "1.249" as 1249. With both separators present the last is the decimal mark
    // again, so "1.250,5" gives 1250.5.
    EXPECT_EQ(parse_xml_measure("1.250"), 1.25);
    EXPECT_EQ(parse_xml_measure("1,250"), 1.25);
    EXPECT_EQ(parse_xml_measure("1.250,5"), 1250.5);
    EXPECT_EQ(parse_xml_measure("20"), 20);
    EXPECT_EQ(parse_xml_measure("yirmi"), std::nullopt);
}

TEST(ParseXmlPrice, NonFiniteWordsAreNotPrices) {
    // The C library's strtod accepts these words as infinity or NaN, so a reader that relied on it
    // alone would let them through as prices.
    for (const char* word : {"inf", "INF", "-inf", "+Infinity", "infinity", "nan", "NaN", "-nan", "nan(1)"}) {
        EXPECT_FALSE(parse_xml_price(std::optional<std::string>(word))) << word;
    }
}

TEST(ParseStockText, ReadsStockTexts) {
    struct Case {
        std::optional<std::string> input;
        std::optional<std::int64_t> expected;
    };
    // Large counts are cut to kMaxVariantStock: the biggest signed 64-bit value and the one just
    // past it both give that limit. This function has no quantity for in-stock words, so "Var"
    // gives nothing, while "Tükendi" is a definite 0.
    const Case cases[] = {
        {" 7 ", 7},
        {"+5", 5},
        {"-2", -2},
        {"9223372036854775807", kMaxVariantStock},
        {"9223372036854775808", kMaxVariantStock},
        {"3.0", 3},
        {"10 adet", 10},
        {"1.000", 1000},
        {"-", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        // A word with no quantity to stand for it is no figure; a sold-out word is 0.
        {"in stock", std::nullopt},
        {"Var", std::nullopt},
        {"Tükendi", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.value_or("<none>"));
        EXPECT_EQ(parse_stock_text(c.input), c.expected);
    }
}

TEST(ReadFeedStock, FiguresAndWordsAsSuppliersWriteThem) {
    using Form = FeedStockForm;
    struct Case {
        std::string input;
        std::optional<std::pair<std::int64_t, Form>> expected;
    };
    // An open figure counts as its lower bound: ">10", "10-20" and "15+" give 10, 10 and 15. A
    // range that runs downwards, such as "20-10", is refused. A fraction drops to whole units and
    // is marked decimal, so "2.50" gives 2, but "3.0" stays a plain number because nothing is
    // lost.
    const Case cases[] = {
        {"12", {{12, Form::number}}},
        {"-3", {{-3, Form::number}}},
        {">10", {{10, Form::figure}}},
        {"> 10", {{10, Form::figure}}},
        {">=4", {{4, Form::figure}}},
        {"15+", {{15, Form::figure}}},
        {"10-20", {{10, Form::figure}}},
        {"10 - 20", {{10, Form::figure}}},
        {"Var", {{25, Form::in_stock}}},
        {"var", {{25, Form::in_stock}}},
        {"Stokta", {{25, Form::in_stock}}},
        {"STOKTA VAR", {{25, Form::in_stock}}},
        {"in stock", {{25, Form::in_stock}}},
        {"in_stock", {{25, Form::in_stock}}},
        {"In Stock", {{25, Form::in_stock}}},
        {"available", {{25, Form::in_stock}}},
        {"Yok", {{0, Form::sold_out}}},
        {"Tükendi", {{0, Form::sold_out}}},
        {"TÜKENDİ", {{0, Form::sold_out}}},
        {"out of stock", {{0, Form::sold_out}}},
        {"out_of_stock", {{0, Form::sold_out}}},
        // Past 64 bits: the largest, for the caller to bound.
        {"99999999999999999999", {{INT64_MAX, Form::number}}},
        {"20-10", std::nullopt},
        {"-5+", std::nullopt},
        {">", std::nullopt},
        {"10>", std::nullopt},
        {"Varmı", std::nullopt},
        {"preorder", std::nullopt},
        // Thousands in groups of three behind one kind of separator.
        {"1.000", {{1000, Form::number}}},
        {"1,000", {{1000, Form::number}}},
        {"12.500", {{12500, Form::number}}},
        {"1.234.567", {{1234567, Form::number}}},
        {"-1.000", {{-1000, Form::number}}},
        {">1.000", {{1000, Form::figure}}},
        {"1.000+", {{1000, Form::figure}}},
        // A unit word after the count.
        {"7 adet", {{7, Form::number}}},
        {"12 Adet", {{12, Form::number}}},
        {"12 ADET", {{12, Form::number}}},
        {"5 pcs", {{5, Form::number}}},
        {"3 ad.", {{3, Form::number}}},
        {"4adet", {{4, Form::number}}},
        {"1.000 adet", {{1000, Form::number}}},
        {"15+ adet", {{15, Form::figure}}},
        // Digits of other scripts.
        {"\uFF11\uFF12", {{12, Form::number}}},
        {"\u0663\u0660", {{30, Form::number}}},
        {"\u06F5 adet", {{5, Form::number}}},
        {"\uFF11.\uFF10\uFF10\uFF10", {{1000, Form::number}}},
        // A decimal mark: the whole units, named as a guess.
        {"1,5", {{1, Form::decimal}}},
        {"2.50", {{2, Form::decimal}}},
        // A fraction of zeros is the whole count, no decimal to name.
        {"3.0", {{3, Form::number}}},
        {"1.000,00", {{1000, Form::number}}},
        {"1,000.5", {{1000, Form::decimal}}},
        {"1234.567", {{1234, Form::decimal}}},
        {"-1,5", {{-1, Form::decimal}}},
        // Still no count.
        {"1.2.3", std::nullopt},
        {"1.000.5", std::nullopt},
        {"1,23,456", std::nullopt},
        {"adet", std::nullopt},
        {"7 kutu", std::nullopt},
        {"7 adet 3", std::nullopt},
        {"madet", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // The 25 is the quantity for words that say in stock without a count, which is why the
        // in_stock rows expect it. Without such a quantity these words have no reading.
        const auto read = read_feed_stock(c.input, 25);
        // A lone separator before three digits is a guess the import names.
        const bool guess = c.input == "1.000" || c.input == "1,000" || c.input == "12.500" ||
                           c.input == "-1.000" || c.input == ">1.000" || c.input == "1.000+" ||
                           c.input == "1.000 adet" || c.input == "\uFF11.\uFF10\uFF10\uFF10";
        // Rows such as "1.234.567" and "1.000,00" must not carry the flag: a repeated separator,
        // or two kinds together, settles the grouping.
        if (read) {
            EXPECT_EQ(read->guessed_thousands, guess);
        }
        ASSERT_EQ(read.has_value(), c.expected.has_value());
        if (!read) continue;
        EXPECT_EQ(read->quantity, c.expected->first);
        EXPECT_EQ(read->form, c.expected->second);
    }
}

TEST(ClassifyPriceStockChange, NamesTheKindOfChange) {
    // Prices are compared with a tolerance: a difference of 0.00005 is no change, while 0.0002 in
    // the next check is one.
    EXPECT_EQ(classify_price_stock_change(100.0, 5, "TRY", 100.00005, 5, "TRY"), std::nullopt);
    EXPECT_EQ(classify_price_stock_change(100.0, 5, "TRY", 100.0002, 5, "TRY"), "price");
    // A price that appears or disappears counts as a price change, and together with a new stock
    // it gives the combined kind. Two missing prices are equal.
    EXPECT_EQ(classify_price_stock_change(std::nullopt, 5, "TRY", 10.0, 6, "TRY"), "price_stock");
    EXPECT_EQ(classify_price_stock_change(10.0, 5, "TRY", std::nullopt, 5, "TRY"), "price");
    EXPECT_EQ(classify_price_stock_change(std::nullopt, 5, "TRY", std::nullopt, 5, "TRY"), std::nullopt);
    // The currency is part of the price, so the same figure in USD is a price change.
    EXPECT_EQ(classify_price_stock_change(10.0, 5, "TRY", 10.0, 5, "USD"), "price");
    // Spaces around the currency are ignored, leaving the stock as the one difference. Letter case
    // is not ignored, as the next check shows.
    EXPECT_EQ(classify_price_stock_change(10.0, 5, " TRY", 10.0, 6, "TRY"), "stock");
    EXPECT_EQ(classify_price_stock_change(10.0, 5, "try", 10.0, 5, "TRY"), "price");
}

TEST(RowReaders, TrimAndDefaultOptionNames) {
    // The default name applies just when the row has a value for the option. Without a value there
    // is no option to name, and an empty default gives nothing even when the value is there.
    const MappedRow colour_only{{"option_1_value", "Kırmızı"}};
    EXPECT_EQ(row_value_or(colour_only, "option_1_name", "option_1_value", "Renk"), "Renk");
    EXPECT_EQ(row_value_or(colour_only, "option_1_name", "option_1_value", ""), std::nullopt);
    EXPECT_EQ(row_value_or(MappedRow{}, "option_1_name", "option_1_value", "Renk"), std::nullopt);
    // A name made of spaces counts as missing, so the default takes its place.
    const MappedRow blank_name{{"option_1_name", "   "}, {"option_1_value", "M"}};
    EXPECT_EQ(row_value_or(blank_name, "option_1_name", "option_1_value", "Renk"), "Renk");
    const MappedRow named{{"option_1_name", " Beden "}, {"option_1_value", "M"}};
    EXPECT_EQ(row_value_or(named, "option_1_name", "option_1_value", "Renk"), "Beden");

    // Trimming covers the no-break space as well as ASCII blanks. A blank field and an absent one
    // both read as empty, so callers cannot tell them apart.
    const MappedRow row{{"sku", "\u00A0AB-1\n"}, {"name", " \t "}};
    EXPECT_EQ(row_value(row, "sku"), "AB-1");
    EXPECT_EQ(row_value(row, "name"), std::nullopt);
    EXPECT_EQ(row_value(row, "barcode"), std::nullopt);
}

TEST(CleanOptionalText, TrimsAndDropsBlank) {
    // The ideographic space U+3000 is trimmed like an ordinary one.
    EXPECT_EQ(clean_optional_text(std::string("  abc \u3000")), "abc");
    EXPECT_EQ(clean_optional_text(std::string("abc")), "abc");
    EXPECT_EQ(clean_optional_text(std::string(" \t\n ")), std::nullopt);
    EXPECT_EQ(clean_optional_text(std::nullopt), std::nullopt);
}

TEST(AnyNonBlankText, FindsOneNonBlank) {
    // A no-break space alone is still blank, and absent texts are skipped, so one argument with
    // visible content decides the result.
    EXPECT_FALSE(any_non_blank_text(std::nullopt, std::string("  "), std::string("\u00A0")));
    EXPECT_TRUE(any_non_blank_text(std::nullopt, std::nullopt, std::string(" x ")));
}

TEST(RemoveTempFeedFile, DeletesAndIgnoresFailures) {
    const auto path = std::filesystem::temp_directory_path() / "xmlextract-remove-test.xml";
    std::ofstream(path) << "<a/>";
    ASSERT_TRUE(std::filesystem::exists(path));
    remove_temp_feed_file(std::optional<std::string>(path.string()));  // as the feed file holds it
    EXPECT_FALSE(std::filesystem::exists(path));
    // Removing a file twice or passing no path must not throw, so cleanup can run without first
    // checking what is left.
    remove_temp_feed_file(path);  // already gone
    remove_temp_feed_file(std::nullopt);
}

}  // namespace
}  // namespace velmora::import
