/*
 * Reduces a marketplace cell and its product to a set of flags, which the filters and the counters
 * then read instead of the raw row, so both rest on the same rules. The flags are not exclusive: a
 * linked cell can be on sale and differ at once. Approval and rejection are settled first, because
 * on sale and closed both depend on them.
 */
#include "core/marketplaces/publication_cell_state.hpp"

#include <array>

#include "platform/text.hpp"

namespace velmora::marketplace {

namespace {

// A key added here also needs its branch in publication_cell_passes; otherwise it is accepted as a
// filter and keeps no cell.
constexpr std::array<std::string_view, 10> kStatusFilters = {
    "all", "not_sent", "linked", "diff", "content", "failed", "managed_off", "on_sale", "awaiting", "closed"};

// The marketplace's price outside the product's prices (a kuruş of tolerance each way).
bool price_differs(const MarketplacePublicationCell& cell, const ProductSearchRow& product) {
    // A price missing on either side is no difference. With product prices from 100 to 120, 99.50
    // differs and 120.005 does not.
    return cell.marketplace_sale_price && product.min_sale_price && product.max_sale_price &&
           (*cell.marketplace_sale_price < *product.min_sale_price - 0.01 ||
            *cell.marketplace_sale_price > *product.max_sale_price + 0.01);
}

}  // namespace

bool is_on_sale_listing(std::string_view listing_status) {
    const std::string key = text::to_lower(text::trim(listing_status));
    return key == "on_sale" || key == "sale" || key == "active" || key == "onsale";
}

PublicationCellState publication_cell_state(const MarketplacePublicationCell& cell,
                                            const ProductSearchRow& product) {
    PublicationCellState s;
    s.linked = cell.sync_id.has_value();
    s.managed = cell.is_managed == 1;
    const std::string publish = cell.last_publish_status.value_or("");
    const std::string price_stock = cell.last_price_stock_status.value_or("");
    const bool stock_differs =
        cell.marketplace_stock_quantity && *cell.marketplace_stock_quantity != product.total_stock;
    s.differs =
        price_differs(cell, product) || stock_differs || price_stock == "failed" || price_stock == "partial";
    // A partial publish counts as taken only if at least one variant was accepted.
    const bool taken = publish == "success" || (publish == "partial" && cell.accepted_variant_count > 0);
    s.rejected = s.linked && cell.rejection_reasons.has_value();
    // The marketplace's own word decides approval; a product never seen there since it was
    // taken waits for it as well.
    s.awaiting_approval =
        s.linked && taken && !s.rejected &&
        (cell.awaiting_approval == 1 || (!cell.marketplace_listing_status && !cell.marketplace_last_seen_at &&
                                         !cell.marketplace_stock_quantity));
    const bool listed_on_sale = !s.awaiting_approval && !s.rejected &&
                                is_on_sale_listing(cell.marketplace_listing_status.value_or(""));
    // Unknown stock counts as 0 here, though it made no difference above.
    const std::int64_t stock = cell.marketplace_stock_quantity.value_or(0);
    // Stock alone is enough: 5 pieces under a status not listed as on sale still count as on sale.
    // The flag ignores `linked`, so its readers test that themselves.
    s.on_sale = !s.awaiting_approval && !s.rejected && (listed_on_sale || stock > 0);
    s.closed = s.linked && !listed_on_sale && stock <= 0 && !s.awaiting_approval && !s.rejected;
    s.content_differs = s.linked && cell.content_differs == 1;
    s.publish_failed = publish == "failed" || publish == "partial" || s.rejected;
    return s;
}

bool publication_cell_passes(const PublicationCellState& s, std::string_view key) {
    if (key == "all") return true;
    if (key == "not_sent") return !s.linked;
    if (key == "linked") return s.linked;
    if (key == "diff") return s.linked && s.managed && s.differs;
    if (key == "content") return s.content_differs;
    if (key == "failed") return s.publish_failed;
    if (key == "managed_off") return s.linked && !s.managed;
    if (key == "on_sale") return s.linked && s.on_sale;
    if (key == "awaiting") return s.awaiting_approval;
    if (key == "closed") return s.closed;
    return false;
}

bool is_publication_status_filter(std::string_view key) {
    for (const std::string_view known : kStatusFilters)
        if (key == known) return true;
    return false;
}

// One cell can raise several figures, so they do not add up to `linked`.
void count_publication_cell(PublicationMatrixCounts& counts, const PublicationCellState& s) {
    if (!s.linked) {
        counts.not_sent += 1;
    } else {
        counts.linked += 1;
        if (!s.managed) counts.unmanaged += 1;
        if (s.on_sale) counts.on_sale += 1;
        if (s.awaiting_approval) counts.awaiting += 1;
        if (s.closed) counts.closed += 1;
        if (s.managed && s.differs) counts.difference += 1;
    }
    if (s.content_differs) counts.content += 1;
    // Outside the linked branch because a failed publish can leave a cell unlinked; it then counts
    // as both not sent and failed.
    if (s.publish_failed) counts.failed += 1;
}

}  // namespace velmora::marketplace
