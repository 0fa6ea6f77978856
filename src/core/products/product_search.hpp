#pragma once
// The product list's search over its two trigram indexes (the products' folded columns,
// the variants' folded SKUs and barcodes): which rows each index is read for. The indexes
// only narrow the rows down; the folded LIKE test of the pattern decides.

#include <optional>
#include <string>

#include "core/database/connection.hpp"

namespace velmora {

//! How the search's two trigram indexes are read: not at all (every folded text is read
//! instead), or each with its MATCH expression, none where that index holds no row that
//! the pattern can match.
struct ProductSearchIndexes {
    bool used = false;
    std::optional<std::string> products;  // products_search
    std::optional<std::string> variants;  // variants_search
};

//! The trigram search expression that every row matching the text pattern also matches,
//! or none when the pattern has no run of three literal characters.
std::optional<std::string> product_search_trigrams(const std::string& text_pattern);

//! Both indexes read with the pattern's trigrams, as the pattern alone gives them.
ProductSearchIndexes product_search_indexes(const std::string& text_pattern);

//! Each index read with the pattern's trigrams that are rare in it, counted up to a small
//! cap (none when one of them is in no row), so that a code or a barcode made of common
//! trigrams does not intersect their long row lists. A pattern without a trigram is read
//! through the indexes' trigrams that begin with a pair of its characters that more of it
//! follows, when there are few of them.
ProductSearchIndexes narrowed_product_search(db::Connection& connection, const std::string& text_pattern);

}  // namespace velmora
