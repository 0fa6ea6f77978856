/*
 * Lists an account's variant links and removes single ones, answering in both cases with the links
 * read afresh for that account. The links table is ensured before it is queried, and a removal
 * clears the listing codes tied to the link before the link itself.
 */
#include "core/marketplaces/variant_links.hpp"

#include "commands/publication/publication.hpp"
#include "core/marketplaces/marketplace_accounts.hpp"
#include "platform/error.hpp"

namespace velmora {

namespace {

// The account is loaded first because the links are looked up by its marketplace as well as by its
// id.
std::vector<MarketplaceVariantLinkRow> links_of_account(db::Connection& connection, std::int64_t account_id) {
    const MarketplaceAccountContext account = marketplace::load_marketplace_account(connection, account_id);
    marketplace::ensure_variant_links_table(connection);
    return marketplace::load_marketplace_variant_links(connection, account.marketplace_id,
                                                       account.account_id);
}

}  // namespace

std::vector<MarketplaceVariantLinkRow> list_marketplace_variant_links(
    const AppState& state, const ListMarketplaceVariantLinksRequest& request) {
    if (request.account_id <= 0) throw Error("Eşleştirme listesi için pazaryeri hesabı seçilmeli.");
    db::Connection connection = state.active_pool().acquire();
    return links_of_account(connection, request.account_id);
}

std::vector<MarketplaceVariantLinkRow> delete_marketplace_variant_link(
    const AppState& state, const DeleteMarketplaceVariantLinkRequest& request) {
    if (request.id <= 0) throw Error("Silinecek eşleştirme seçilmeli.");
    db::Connection connection = state.active_pool().acquire();
    marketplace::ensure_variant_links_table(connection);
    // Read before the deletes, because the link's row is the only source here for the account
    // whose list is answered.
    std::optional<std::int64_t> account_id;
    {
        db::Statement stmt = connection.prepare(
            R"sql(SELECT marketplace_account_id FROM marketplace_variant_links WHERE id = ? LIMIT 1)sql");
        stmt.bind_all(request.id);
        // A missing link and one with no account both leave this empty and end in the same error,
        // so a link of no account is not removed here.
        if (stmt.step() && !stmt.is_null(0)) account_id = stmt.column_int64(0);
    }
    if (!account_id) throw Error("Eşleştirme kaydı bulunamadı veya hesap bilgisi eksik.");
    // The codes the link taught go with it: the variant is not that listing's.
    connection.execute(R"sql(
        DELETE FROM marketplace_listing_codes WHERE origin = 'matched' AND EXISTS (SELECT 1 FROM
        marketplace_variant_links l WHERE l.id = ? AND l.variant_id = marketplace_listing_codes.variant_id
        AND l.marketplace_id = marketplace_listing_codes.marketplace_id
        AND trim(l.barcode) = marketplace_listing_codes.barcode)
    )sql",
                       request.id);
    // Must come after the codes' delete, which finds its rows through this link; in the other
    // order its EXISTS would match nothing and the codes would stay.
    connection.execute(R"sql(DELETE FROM marketplace_variant_links WHERE id = ?)sql", request.id);
    return links_of_account(connection, *account_id);
}

}  // namespace velmora
