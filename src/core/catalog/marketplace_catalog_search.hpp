#pragma once
// Finding entries of the marketplace catalogue cache by what the user typed: the
// look-ups behind the catalogue lists' `query` and behind the mapping saves, which store
// the marketplace's own id of a synced entry. Texts are compared Turkish-folded
// ("şahin", "ŞAHİN" and "Şahin" are one text), through the folded search columns that
// the catalogue writers keep.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/connection.hpp"
#include "records/rows/catalog_rows.hpp"

namespace velmora::catalog_search {

//! A query in the folded form of the search columns: trimmed, Turkish-folded; empty
//! when nothing is left. Throws for a text past the search bound.
std::string folded_query(std::string_view query);

//! Active brands of the marketplace whose folded name starts with `folded`, then those
//! that hold it elsewhere, each group by folded name and id; at most `limit`.
std::vector<MarketplaceBrandRow> search_brands(db::Connection& connection, std::int64_t marketplace_id,
                                               const std::string& folded, std::size_t limit);

//! The same over the marketplace's categories by their folded path (or name).
std::vector<MarketplaceCategoryRow> search_categories(db::Connection& connection, std::int64_t marketplace_id,
                                                      const std::string& folded, std::size_t limit);

//! What a typed mapping target resolved to.
struct Resolved {
    //! The marketplace's own id of the synced entry; none when no entry matches.
    std::optional<std::string> id;
    //! True when the cache holds no entry of this kind to compare with.
    bool cache_empty = false;
    //! True when the typed name fits several entries with different ids.
    bool ambiguous = false;
};

//! A typed brand: an active synced brand's id as it stands, else the id of the brand of
//! exactly that name, else of the one brand whose folded name equals the folded text.
Resolved resolve_brand(db::Connection& connection, std::int64_t marketplace_id, const std::string& typed);

//! A typed category: a synced category's id, else the category of exactly that path or
//! name, else the one whose folded path or name equals the folded text.
Resolved resolve_category(db::Connection& connection, std::int64_t marketplace_id, const std::string& typed);

//! A typed attribute of one synced category: its id, else the attribute of exactly that
//! name, else the one whose folded name equals the folded text. The cache counts as empty
//! when the category has no synced attributes.
Resolved resolve_attribute(db::Connection& connection, std::int64_t marketplace_id,
                           const std::string& category_id, const std::string& typed);

}  // namespace velmora::catalog_search
