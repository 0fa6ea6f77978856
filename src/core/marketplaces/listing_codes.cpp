/*
 * Stores one row of codes per variant and marketplace, and reads them back by product. Both
 * writers are upserts on that pair, and the origin column decides who may overwrite: a match
 * replaces whatever is there, while a send can replace only codes that an earlier send published.
 */
#include "core/marketplaces/listing_codes.hpp"

#include "core/text_utils.hpp"

namespace velmora::marketplace {

// One matching row is enough, and the conditions are alternatives: a product whose last publish
// failed still counts as listed if its price and stock send succeeded or a content hash was
// accepted.
bool product_listed(db::Connection& connection, std::int64_t product_id, std::int64_t marketplace_id) {
    return connection.query_int64(R"sql(
        SELECT COUNT(*) FROM product_marketplace_syncs WHERE product_id = ? AND marketplace_id = ?
        AND (last_publish_status IN ('success', 'pending', 'unknown', 'unconfirmed', 'partial', 'matched',
        'manual_matched', 'imported')
        OR last_price_stock_status = 'success' OR accepted_content_hash IS NOT NULL)
    )sql",
                                  product_id, marketplace_id) > 0;
}

void record_sent_listing_codes(db::Connection& connection, std::int64_t marketplace_id,
                               std::int64_t product_id, const std::vector<SentVariantCodes>& variants,
                               bool replace_sent, const std::string& now) {
    for (const SentVariantCodes& variant : variants) {
        // A variant without a row is always inserted. On a conflict the WHERE guards the update:
        // with replace_sent false the existing row stays untouched, and with it true only a
        // 'published' row changes. Each variant is its own statement and no transaction is opened
        // here, so a caller that needs all or nothing must hold one.
        connection.execute(R"sql(
            INSERT INTO marketplace_listing_codes (marketplace_id, variant_id, product_id, barcode, sku, origin,
            created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, 'published', ?6, ?6)
            ON CONFLICT (variant_id, marketplace_id) DO UPDATE SET barcode = excluded.barcode,
            sku = excluded.sku, updated_at = excluded.updated_at WHERE ?7 AND origin = 'published'
        )sql",
                           marketplace_id, variant.variant_id, product_id, variant.barcode, variant.sku, now,
                           replace_sent);
    }
}

void record_matched_listing_codes(db::Connection& connection, std::int64_t marketplace_id,
                                  std::int64_t product_id, std::int64_t variant_id,
                                  const std::optional<std::string>& barcode,
                                  const std::optional<std::string>& sku, const std::string& now) {
    // Trimming comes first, so a barcode of spaces leaves the known codes as they were. A blank
    // sku does not stop the write; it is stored as absent and replaces an older one.
    const std::optional<std::string> listed = non_empty_trimmed_text(barcode);
    if (!listed) return;
    // Setting origin to 'matched' on conflict is what protects the row from later sends, whose
    // update requires 'published'.
    connection.execute(R"sql(
        INSERT INTO marketplace_listing_codes (marketplace_id, variant_id, product_id, barcode, sku, origin,
        created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, 'matched', ?6, ?6)
        ON CONFLICT (variant_id, marketplace_id) DO UPDATE SET product_id = excluded.product_id,
        barcode = excluded.barcode, sku = excluded.sku, origin = 'matched', updated_at = excluded.updated_at
    )sql",
                       marketplace_id, variant_id, product_id, *listed, non_empty_trimmed_text(sku), now);
}

std::unordered_map<std::int64_t, ListingCodes> load_listing_codes(db::Connection& connection,
                                                                  std::int64_t product_id,
                                                                  std::int64_t marketplace_id) {
    std::unordered_map<std::int64_t, ListingCodes> codes;
    db::Statement stmt = connection.prepare(R"sql(
        SELECT variant_id, barcode, sku FROM marketplace_listing_codes WHERE product_id = ? AND marketplace_id = ?
    )sql");
    stmt.bind_all(product_id, marketplace_id);
    // The upserts' conflict key allows one row per variant on a marketplace, so emplace meets no
    // duplicate id. Variants without a row are missing from the map.
    while (stmt.step())
        codes.emplace(stmt.column_int64(0), ListingCodes{stmt.column_text(1), stmt.column_optional_text(2)});
    return codes;
}

}  // namespace velmora::marketplace
