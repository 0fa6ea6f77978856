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

namespace velmora::import {

//! Distinct texts with their occurrence counts, ordered by text in byte order.
using TextCounts = std::map<std::string, std::uint64_t, std::less<>>;

//! Turkish-aware lower case with ı ğ ü ş ö ç reduced to i g u s o c; "İ" and "I" become a
//! plain "i" (no combining dot). Nothing else changes.
std::string fold_turkish(std::string_view text);

//! The comparison key of brands, categories, option names and values: folded, a few
//! category word forms unified, "&" read as "ve", "-", "_", "/" and ">" read as spaces,
//! white space collapsed to single spaces without leading or trailing ones.
std::string normalize_category_words(std::string_view text);

//! The entries by count descending; equal counts keep text order (byte order).
std::vector<std::pair<std::string, std::uint64_t>> sort_texts_by_count(TextCounts counts);

}  // namespace velmora::import
