/*
 * Keeps the table that links marketplace listings to local products and variants, and reads it
 * back with the local names and codes joined in. The table must exist before links are loaded, so
 * ensure_variant_links_table has to have run on the database first. A small helper picks the first
 * usable text from several optional ones.
 */
#include "core/marketplaces/variant_links.hpp"

#include <array>
#include <string_view>

#include "core/database/row_queries.hpp"
#include "platform/text.hpp"

namespace velmora::marketplace {

// Can be run repeatedly, as each statement does nothing when its object exists. For the same
// reason, a column added to this text does not reach a table that was created earlier.
void ensure_variant_links_table(db::Connection& connection) {
    // The table comes first because the indexes refer to it. Its UNIQUE rule leaves the account
    // out: one external product id has a single link per marketplace, even where two accounts list
    // it.
    constexpr std::array<std::string_view, 5> kStatements = {
        R"sql(
            CREATE TABLE IF NOT EXISTS marketplace_variant_links (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                marketplace_id INTEGER NOT NULL REFERENCES marketplaces(id),
                marketplace_code TEXT NOT NULL,
                marketplace_account_id INTEGER REFERENCES marketplace_accounts(id),
                product_id INTEGER NOT NULL REFERENCES products(id),
                variant_id INTEGER REFERENCES product_variants(id),
                external_product_id TEXT NOT NULL,
                external_variant_id TEXT,
                marketplace_product_name TEXT,
                barcode TEXT,
                sku TEXT,
                match_source TEXT NOT NULL DEFAULT 'manual',
                status TEXT NOT NULL DEFAULT 'active',
                last_synced_at TEXT,
                created_at TEXT NOT NULL,
                updated_at TEXT NOT NULL,
                UNIQUE (marketplace_id, external_product_id)
            )
        )sql",
        R"sql(CREATE INDEX IF NOT EXISTS idx_marketplace_variant_links_marketplace
              ON marketplace_variant_links(marketplace_id, status))sql",
        R"sql(CREATE INDEX IF NOT EXISTS idx_marketplace_variant_links_product
              ON marketplace_variant_links(product_id, variant_id))sql",
        R"sql(CREATE INDEX IF NOT EXISTS idx_marketplace_variant_links_barcode
              ON marketplace_variant_links(marketplace_id, barcode))sql",
        R"sql(CREATE INDEX IF NOT EXISTS idx_marketplace_variant_links_sku
              ON marketplace_variant_links(marketplace_id, sku))sql",
    };
    for (std::string_view sql : kStatements) connection.execute(sql);
}

// Links without an account are returned for any account of the marketplace. A link whose variant
// is null or gone still appears, with empty variant columns, whereas one whose product is gone
// does not. At most the 500 most recently updated come back, with the higher id first on equal
// times.
std::vector<MarketplaceVariantLinkRow> load_marketplace_variant_links(db::Connection& connection,
                                                                      std::int64_t marketplace_id,
                                                                      std::int64_t account_id) {
    return db::query_rows<MarketplaceVariantLinkRow>(connection, R"sql(
        SELECT mvl.id, mvl.marketplace_id, mvl.marketplace_code, mvl.marketplace_account_id, mvl.product_id,
               mvl.variant_id, mvl.external_product_id, mvl.marketplace_product_name, mvl.barcode, mvl.sku,
               mvl.match_source, mvl.status, p.name AS local_product_name, pv.sku AS local_variant_sku,
               pv.barcode AS local_variant_barcode, pv.external_variant_code AS local_variant_code,
               mvl.updated_at
        FROM marketplace_variant_links mvl
        JOIN products p ON p.id = mvl.product_id
        LEFT JOIN product_variants pv ON pv.id = mvl.variant_id
        WHERE mvl.marketplace_id = ? AND (mvl.marketplace_account_id = ? OR mvl.marketplace_account_id IS NULL)
        ORDER BY mvl.updated_at DESC, mvl.id DESC
        LIMIT 500
    )sql",
                                                     marketplace_id, account_id);
}

// Blank text counts as missing, and the result is trimmed: an empty optional, "  " and " A1 " give
// "A1". Order sets the priority, so callers list the preferred source first. The result is an
// owned copy, because the trimmed view points into the list's entries.
std::optional<std::string> first_non_empty_in_list(
    std::initializer_list<std::optional<std::string>> entries) {
    for (const std::optional<std::string>& entry : entries) {
        if (!entry) continue;
        const std::string_view trimmed = text::trim(*entry);
        if (!trimmed.empty()) return std::string(trimmed);
    }
    return std::nullopt;
}

}  // namespace velmora::marketplace
