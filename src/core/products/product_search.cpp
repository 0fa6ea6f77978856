#include "core/products/product_search.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text.hpp"

namespace velmora {

namespace {

// The distinct trigrams of the literal runs between LIKE's wildcards, as code points; at
// most a dozen spread over a long query (they only narrow the rows down: every row is
// tested by the LIKE pattern afterwards). None for a text that no index holds.
std::vector<std::string> pattern_trigrams(const std::string& text_pattern) {
    if (!text::is_valid_utf8(text_pattern) || text_pattern.find('\0') != std::string::npos) return {};
    std::vector<std::vector<std::string>> runs(1);
    for (std::size_t pos = 0; pos < text_pattern.size();) {
        const std::size_t start = pos;
        const char32_t c = text::next_code_point(text_pattern, pos);
        if (c == U'%' || c == U'_') {
            runs.emplace_back();
        } else {
            runs.back().push_back(text_pattern.substr(start, pos - start));
        }
    }
    std::vector<std::string> trigrams;
    for (const auto& run : runs) {
        for (std::size_t i = 0; i + 3 <= run.size(); ++i) {
            std::string trigram = run[i] + run[i + 1] + run[i + 2];
            if (std::find(trigrams.begin(), trigrams.end(), trigram) == trigrams.end())
                trigrams.push_back(std::move(trigram));
        }
    }
    constexpr std::size_t kMostTrigrams = 12;
    if (trigrams.size() > kMostTrigrams) {
        std::vector<std::string> spread;
        for (std::size_t i = 0; i < kMostTrigrams; ++i)
            spread.push_back(trigrams[i * (trigrams.size() - 1) / (kMostTrigrams - 1)]);
        trigrams = std::move(spread);
    }
    return trigrams;
}

// The trigrams as an FTS5 expression that every one of them must match.
std::string trigram_expression(const std::vector<std::string>& trigrams) {
    std::string query;
    for (const std::string& trigram : trigrams) {
        if (!query.empty()) query += " AND ";
        query += '"';
        for (char ch : trigram) {
            if (ch == '"') query += '"';
            query += ch;
        }
        query += '"';
    }
    return query;
}

// The expression of the trigrams that are rare in one index (in fewer rows than a cap),
// cheap to intersect and about as narrow as all of them; all of them when none is rare or
// when they are too few to pay for counting them (a count reads about what the
// intersection reads); none when one of them is in no row of the index.
std::optional<std::string> rarest_trigrams(db::Connection& connection, std::string_view index,
                                           const std::vector<std::string>& trigrams,
                                           std::int64_t rare_below) {
    constexpr std::size_t kFewTrigrams = 4;
    if (trigrams.size() <= kFewTrigrams) return trigram_expression(trigrams);
    const std::string index_name(index);
    const std::string count_sql =
        "SELECT COUNT(*) FROM (SELECT 1 FROM " + index_name + " WHERE " + index_name + " MATCH ?1 LIMIT ?2)";
    std::vector<std::pair<std::int64_t, std::string>> rare;
    for (const std::string& trigram : trigrams) {
        db::Statement stmt = connection.prepare(count_sql);
        stmt.bind(1, trigram_expression({trigram})).bind(2, rare_below);
        const std::int64_t rows = stmt.step() ? stmt.column_int64(0) : 0;
        if (rows == 0) return std::nullopt;
        if (rows < rare_below) rare.emplace_back(rows, trigram);
    }
    if (rare.empty()) return trigram_expression(trigrams);
    std::sort(rare.begin(), rare.end());
    std::vector<std::string> chosen;
    for (auto& [rows, trigram] : rare) chosen.push_back(std::move(trigram));
    return trigram_expression(chosen);
}

// A run of two literal ASCII characters that more of the pattern follows (so a matching
// text holds a trigram that begins with them), or none.
std::optional<std::string> leading_pair(const std::string& text_pattern) {
    std::string run;
    for (std::size_t i = 0; i < text_pattern.size(); ++i) {
        const char c = text_pattern[i];
        if (c == '%' || c == '_') {
            if (run.size() == 2 && text_pattern.find_first_not_of('%', i) != std::string::npos) return run;
            run.clear();
        } else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
            return std::nullopt;
        } else {
            run += c;
        }
    }
    return std::nullopt;
}

// The index's trigrams that begin with `pair` as an expression that any of them matches;
// none when there is no such trigram; an empty text when there are too many to be worth it.
std::optional<std::string> trigrams_beginning(db::Connection& connection, std::string_view terms,
                                              const std::string& pair) {
    constexpr std::int64_t kMostTerms = 24;
    db::Statement stmt = connection.prepare("SELECT term FROM " + std::string(terms) +
                                            " WHERE term >= ?1 AND term < ?2 LIMIT ?3");
    std::string end = pair;
    end.back() = static_cast<char>(end.back() + 1);
    stmt.bind_all(pair, end, kMostTerms + 1);
    std::vector<std::string> found;
    while (stmt.step()) found.push_back(stmt.column_text(0));
    if (found.empty()) return std::nullopt;
    if (found.size() > kMostTerms) return std::string();
    std::string expression = trigram_expression(found);
    for (std::size_t at = expression.find(" AND "); at != std::string::npos;
         at = expression.find(" AND ", at))
        expression.replace(at, 5, " OR ");
    return expression;
}

// For a pattern without a trigram: each index read by the trigrams that begin with a pair
// of its characters, when both hold few of them (the rows are tested by the pattern after).
ProductSearchIndexes search_by_leading_pair(db::Connection& connection, const std::string& text_pattern) {
    const std::optional<std::string> pair = leading_pair(text_pattern);
    if (!pair) return {};
    auto products = trigrams_beginning(connection, "products_search_terms", *pair);
    auto variants = trigrams_beginning(connection, "variants_search_terms", *pair);
    if ((products && products->empty()) || (variants && variants->empty())) return {};
    return {true, std::move(products), std::move(variants)};
}

}  // namespace

std::optional<std::string> product_search_trigrams(const std::string& text_pattern) {
    const std::vector<std::string> trigrams = pattern_trigrams(text_pattern);
    if (trigrams.empty()) return std::nullopt;
    return trigram_expression(trigrams);
}

ProductSearchIndexes product_search_indexes(const std::string& text_pattern) {
    const std::optional<std::string> trigrams = product_search_trigrams(text_pattern);
    return {trigrams.has_value(), trigrams, trigrams};
}

ProductSearchIndexes narrowed_product_search(db::Connection& connection, const std::string& text_pattern) {
    const std::vector<std::string> trigrams = pattern_trigrams(text_pattern);
    if (trigrams.empty()) return search_by_leading_pair(connection, text_pattern);
    // Rare: in fewer than one product in thirty (a few rare lists are intersected at once).
    const std::int64_t products = connection.query_int64(
        R"sql(SELECT COALESCE(SUM(product_count), 0) FROM xml_source_product_counts)sql");
    const std::int64_t rare_below = std::clamp<std::int64_t>(products / 30, 1000, 10000);
    return {true, rarest_trigrams(connection, "products_search", trigrams, rare_below),
            rarest_trigrams(connection, "variants_search", trigrams, rare_below)};
}

}  // namespace velmora
