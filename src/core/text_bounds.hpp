#pragma once
// The length bounds of the texts a user types into saves (names, mapping texts), so that
// a pasted page or a runaway script is refused with a clear text instead of stored.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::text_bounds {

//! A name (account, product): one line a person reads.
inline constexpr std::size_t kName = 250;
//! A mapping's source text (a brand, a category path) or typed marketplace target.
inline constexpr std::size_t kMappingText = 1000;
//! A code (a supplier's), a file path or a path inside a feed (a node, a field).
inline constexpr std::size_t kCode = 1000;
inline constexpr std::size_t kPath = 1000;
//! An address (a feed's, a web site's).
inline constexpr std::size_t kUrl = 2048;
//! A settings or credentials JSON text of an account.
inline constexpr std::size_t kSettingsText = 20000;

//! A product's description.
inline constexpr std::size_t kDescription = 30000;
//! A search text typed into a search box.
inline constexpr std::size_t kSearchText = 1000;

//! Throws velmora::Error "{label} en fazla {max} karakter olabilir." when `text` has
//! more than `max` code points.
void require_at_most(std::string_view text, std::string_view label, std::size_t max);

//! The same for a text that may be absent.
void require_at_most_when_set(const std::optional<std::string>& text, std::string_view label,
                              std::size_t max);

//! Throws velmora::Error "Arama metni en fazla 1000 karakter olabilir." for a longer
//! search text, which no name matches and the database refuses as a pattern.
void require_search_text(std::string_view query);

}  // namespace velmora::text_bounds

namespace velmora {

//! The bounds of a product's texts in a manual save: name and brand as names, the
//! category path as a mapping text, the description.
void require_product_text_bounds(std::string_view name, const std::optional<std::string>& brand,
                                 const std::optional<std::string>& category_path,
                                 const std::optional<std::string>& description);

}  // namespace velmora
