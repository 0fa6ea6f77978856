#include "core/jobs/marketplace_lookup.hpp"

#include "core/database/row_queries.hpp"
#include "core/marketplaces/credential_reference.hpp"

namespace velmora::jobs {

marketplace::MarketplaceAccountCredentialsRow load_marketplace_account_row(db::Connection& connection,
                                                                           std::int64_t marketplace_id) {
    return db::query_one_row<marketplace::MarketplaceAccountCredentialsRow>(connection,
                                                                            R"sql(
        SELECT m.id AS marketplace_id, m.code, ma.id AS account_id, ma.credentials_encrypted, ma.settings
        FROM marketplaces m LEFT JOIN marketplace_accounts ma ON ma.marketplace_id = m.id AND ma.is_active = 1
        WHERE m.id = ? ORDER BY ma.updated_at DESC, ma.id DESC LIMIT 1
    )sql",
                                                                            marketplace_id);
}

marketplace::MarketplaceAccountCredentialsRow load_marketplace_with_account(const ActiveCatalogLink& link,
                                                                            std::int64_t marketplace_id) {
    marketplace::MarketplaceAccountCredentialsRow account;
    {
        db::Connection connection = link.pool.acquire();
        account = load_marketplace_account_row(connection, marketplace_id);
    }
    if (!account.account_id) {
        account.credentials_encrypted.reset();
        return account;
    }
    account.credentials_encrypted = marketplace::resolve_marketplace_credentials(
        account.credentials_encrypted, link.profile_code, *account.account_id);
    return account;
}

}  // namespace velmora::jobs
