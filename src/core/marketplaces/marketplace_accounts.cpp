/*
 * Looks up marketplace accounts in the database and turns a loaded one into the record the
 * adapters take. Both lookups return the credentials as stored; they are resolved only in the
 * conversion, which takes the account id from the loaded row, so the load by id comes first.
 */
#include "core/marketplaces/marketplace_accounts.hpp"

#include "core/database/row_queries.hpp"
#include "core/marketplaces/credential_reference.hpp"
#include "platform/error.hpp"

namespace velmora::marketplace {

MarketplaceAccountContext load_marketplace_account(db::Connection& connection, std::int64_t account_id) {
    auto account = db::query_first_row<MarketplaceAccountContext>(connection, R"sql(
        SELECT ma.id AS account_id, ma.marketplace_id, m.code AS marketplace_code, m.name AS marketplace_name,
               ma.credentials_encrypted, ma.settings
        FROM marketplace_accounts ma JOIN marketplaces m ON m.id = ma.marketplace_id
        WHERE ma.id = ? LIMIT 1
    )sql",
                                                                  account_id);
    if (!account) throw Error("Pazaryeri hesabı bulunamadı.");
    // The move takes the record out of the optional; returning *account alone would copy its
    // strings.
    return std::move(*account);
}

std::optional<ActiveMarketplaceAccount> load_active_marketplace_account(db::Connection& connection,
                                                                        std::int64_t marketplace_id) {
    // The caller decides what no active account means; nothing is thrown for it.
    return db::query_first_row<ActiveMarketplaceAccount>(connection, R"sql(
        SELECT id, credentials_encrypted, settings FROM marketplace_accounts
        WHERE marketplace_id = ? AND is_active = 1
        ORDER BY updated_at DESC, id DESC LIMIT 1
    )sql",
                                                         marketplace_id);
}

MarketplaceAccountCredentialsRow adapter_account(const MarketplaceAccountContext& account,
                                                 std::string_view profile_code) {
    // The settings go through unparsed, so a malformed text surfaces only when an adapter reads
    // it.
    return {.account_id = account.account_id,
            .code = account.marketplace_code,
            .credentials_encrypted = resolve_marketplace_credentials(account.credentials_encrypted,
                                                                     profile_code, account.account_id),
            .settings = account.settings,
            .marketplace_id = account.marketplace_id};
}

}  // namespace velmora::marketplace
