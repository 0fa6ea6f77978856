/*
 * Binds one marketplace listing to a local product, and optionally to a chosen variant, at the
 * user's request. The request is checked against the local tables first, then an external id is
 * picked from the listing's fields, and last the link row and the product's sync row are written
 * in one transaction on the same connection. Each failed check throws before the link is written.
 * Saving the same external id again on a marketplace rewrites its link instead of adding a second
 * one.
 */
#include "commands/marketplace_accounts.hpp"
#include "core/marketplaces/listing_codes.hpp"
#include "core/marketplaces/marketplace_accounts.hpp"
#include "core/marketplaces/published_catalog.hpp"
#include "core/marketplaces/variant_links.hpp"
#include "platform/clock.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"

namespace velmora {

namespace {

constexpr std::string_view kManualMatchMessage = "Yayındaki ürün manuel olarak local ürün havuzuna bağlandı.";

// Absent and whitespace-only values both become nullopt, so a blank field counts as missing: it is
// passed over as an external id, and in the upsert its NULL leaves the stored value alone. For
// example " AB1 " gives "AB1" and "  " gives nullopt.
std::optional<std::string> non_empty_trimmed(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    const std::string_view trimmed = text::trim(*value);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

// Binds the arguments to the placeholders in order and reads the first column of the first row;
// nullopt means that no row matched, which callers use as an existence test.
std::optional<std::int64_t> first_id(db::Connection& connection, std::string_view sql, const auto&... args) {
    db::Statement stmt = connection.prepare(sql);
    stmt.bind_all(args...);
    if (!stmt.step()) return std::nullopt;
    return stmt.column_int64(0);
}

}  // namespace

PublishedProductManualMatchResult save_published_product_manual_match(
    const AppState& state, const SavePublishedProductManualMatchRequest& request) {
    if (request.account_id < 1) throw Error("Manuel eşleştirme için pazaryeri hesabı seçilmeli.");
    if (request.local_product_id < 1) throw Error("Manuel eşleştirme için local ürün seçilmeli.");
    const db::Pool pool = state.active_pool();
    db::Connection connection = pool.acquire();
    const MarketplaceAccountContext account =
        marketplace::load_marketplace_account(connection, request.account_id);
    if (!first_id(connection, R"sql(SELECT id FROM products WHERE id = ? LIMIT 1)sql",
                  request.local_product_id))
        throw Error("Seçilen local ürün bulunamadı.");

    std::optional<std::int64_t> variant_id;
    if (request.local_variant_id) {
        // The product id is part of the condition, so a variant that exists under another product
        // is refused just like an unknown one.
        variant_id = first_id(connection, R"sql(
            SELECT id FROM product_variants WHERE id = ? AND product_id = ? LIMIT 1
        )sql",
                              *request.local_variant_id, request.local_product_id);
        if (!variant_id) throw Error("Seçilen varyant bu ürüne ait değil.");
    } else {
        // Without a choice the product's lowest variant id is taken. A product with no variants
        // leaves this empty, and the link is then saved with no variant. Listing codes are
        // recorded further down only for an explicitly chosen variant, not for this default.
        variant_id = first_id(connection, R"sql(
            SELECT id FROM product_variants WHERE product_id = ? ORDER BY id ASC LIMIT 1
        )sql",
                              request.local_product_id);
    }

    std::optional<std::string> external_id;
    // The order is the priority, and the first non-blank field wins: with a blank
    // marketplace_product_id and product_main_id " M7 ", the id is "M7" even if a barcode is
    // given. The id is half of the link's conflict key, so changing the order could make a
    // repeated match add a new row.
    for (const std::optional<std::string>* candidate :
         {&request.marketplace_product_id, &request.product_main_id, &request.barcode, &request.sku}) {
        if ((external_id = non_empty_trimmed(*candidate))) break;
    }
    if (!external_id)
        throw Error("Pazaryeri ürün kimliği bulunamadı. Barkod, SKU veya Trendyol ürün id bilgisi gerekli.");

    marketplace::ensure_variant_links_table(connection);
    // One timestamp serves the link, the listing codes and the sync row, so they carry the same
    // time.
    const std::string now = clock::now_rfc3339();
    // This holds the local variant id as text, not an id taken from the listing.
    const std::optional<std::string> external_variant_id =
        variant_id ? std::optional<std::string>(std::to_string(*variant_id)) : std::nullopt;
    // The link and the sync row stand or fall together.
    db::Transaction tx(connection, db::TransactionMode::Immediate);
    // On conflict the link moves to the new product and variant and becomes manual and active,
    // while created_at keeps its first value. COALESCE keeps the stored name, barcode and sku
    // where the request left them blank.
    connection.execute(R"sql(
        INSERT INTO marketplace_variant_links (marketplace_id, marketplace_code, marketplace_account_id, product_id,
        variant_id, external_product_id, external_variant_id, marketplace_product_name, barcode, sku, match_source,
        status, last_synced_at, created_at, updated_at)
        VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'manual', 'active', ?, ?, ?)
        ON CONFLICT (marketplace_id, external_product_id) DO UPDATE SET
        marketplace_code = excluded.marketplace_code, marketplace_account_id = excluded.marketplace_account_id,
        product_id = excluded.product_id, variant_id = excluded.variant_id,
        external_variant_id = excluded.external_variant_id,
        marketplace_product_name = COALESCE(excluded.marketplace_product_name, marketplace_product_name),
        barcode = COALESCE(excluded.barcode, barcode), sku = COALESCE(excluded.sku, sku), match_source = 'manual',
        status = 'active', last_synced_at = excluded.last_synced_at, updated_at = excluded.updated_at
    )sql",
                       account.marketplace_id, account.marketplace_code, account.account_id,
                       request.local_product_id, variant_id, *external_id, external_variant_id,
                       non_empty_trimmed(request.marketplace_product_name),
                       non_empty_trimmed(request.barcode), non_empty_trimmed(request.sku), now, now, now);
    // A listing matched to a chosen variant is that variant's on the marketplace.
    if (request.local_variant_id)
        marketplace::record_matched_listing_codes(connection, account.marketplace_id,
                                                  request.local_product_id, *variant_id, request.barcode,
                                                  request.sku, now);
    marketplace::upsert_published_product_sync(connection, {.product_id = request.local_product_id,
                                                            .marketplace_id = account.marketplace_id,
                                                            .marketplace_code = account.marketplace_code,
                                                            .external_product_id = external_id,
                                                            .product = nullptr,
                                                            .status = "manual_matched",
                                                            .message = kManualMatchMessage,
                                                            .now = now});
    tx.commit();
    return {.product_id = request.local_product_id,
            .variant_id = variant_id,
            .external_product_id = *external_id,
            .message = std::string(kManualMatchMessage)};
}

}  // namespace velmora
