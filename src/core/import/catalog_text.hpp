#pragma once
// The normal forms through which feed texts are compared with catalogue names, and the
// count order in which grouped feed values are shown.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text.hpp"

namespace velmora::import {

//! Distinct texts with their occurrence counts, ordered by text in byte order.
using TextCounts = std::map<std::string, std::uint64_t, std::less<>>;

//! Turkish folding of feed and catalogue texts (one rule for the whole system).
using text::fold_turkish;

//! The comparison key of brands, categories, option names and values: folded, a few
//! category word forms unified, "&" read as "ve", "-", "_", "/" and ">" read as spaces,
//! white space collapsed to single spaces without leading or trailing ones.
std::string normalize_category_words(std::string_view text);

//! The entries by count descending; equal counts keep text order (byte order).
std::vector<std::pair<std::string, std::uint64_t>> sort_texts_by_count(TextCounts counts);

}  // namespace velmora::import
