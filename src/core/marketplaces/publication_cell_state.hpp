#pragma once
// The state of one cell of the publication matrix against its product, as the matrix's
// filters and figures read it: linked or not, managed, differing figures or content, on
// sale, awaiting approval, closed, refused. The figures are counted over every product
// here, so that a filter's count is the same whatever page the interface shows.

#include <string_view>

#include "records/rows/publication_rows.hpp"

namespace velmora::marketplace {

struct PublicationCellState {
    bool linked = false;
    bool managed = true;
    //! The marketplace's price lies outside the product's prices, its stock is another, or
    //! the last price/stock update was refused in whole or in part.
    bool differs = false;
    bool on_sale = false;
    //! Linked, neither listed on sale nor with marketplace stock, not awaiting approval nor rejected.
    bool closed = false;
    //! Taken by a marketplace that approves what it takes, and neither approved nor rejected yet.
    bool awaiting_approval = false;
    bool rejected = false;
    bool content_differs = false;
    //! The last publish was refused in whole or in part, or the product was rejected after it.
    bool publish_failed = false;
};

//! Whether a listing state counts as on sale (ours and Trendyol's words, any letter case).
bool is_on_sale_listing(std::string_view listing_status);

PublicationCellState publication_cell_state(const MarketplacePublicationCell& cell,
                                            const ProductSearchRow& product);

//! Whether the status filter `key` (`all`, `not_sent`, `linked`, `diff`, `content`,
//! `failed`, `managed_off`, `on_sale`, `awaiting`, `closed`) keeps the cell; an unknown key
//! keeps none.
bool publication_cell_passes(const PublicationCellState& state, std::string_view key);

//! Whether `key` is one of the status filter's keys.
bool is_publication_status_filter(std::string_view key);

//! Adds the cell to the figures (not to their product count).
void count_publication_cell(PublicationMatrixCounts& counts, const PublicationCellState& state);

}  // namespace velmora::marketplace
