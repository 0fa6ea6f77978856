#include "commands/marketplace_payloads.hpp"

#include "core/marketplaces/credential_reference.hpp"
#include "core/marketplaces/marketplace_records.hpp"
#include "core/marketplaces/product_payload_builder.hpp"
#include "core/marketplaces/trendyol_items.hpp"
#include "platform/error.hpp"
#include "records/row_mapper.hpp"

namespace velmora {

MarketplacePayloadPreview preview_product_marketplace_payload(AppState& state, std::int64_t product_id,
                                                              std::int64_t marketplace_id) {
    marketplace::MarketplaceAccountCredentialsRow account;
    const ActiveCatalogLink active = state.active_catalog_link();
    {
        const db::Pool& pool = active.pool;
        db::Connection connection = pool.acquire();
        db::Statement statement = connection.prepare(
            R"sql(
                SELECT m.id AS marketplace_id, m.code, ma.id AS account_id, ma.credentials_encrypted,
                ma.settings FROM marketplaces m LEFT JOIN marketplace_accounts ma ON ma.marketplace_id = m.id
                AND ma.is_active = 1 WHERE m.id = ? ORDER BY ma.updated_at DESC, ma.id DESC LIMIT 1
            )sql");
        statement.bind_all(marketplace_id);
        if (!statement.step())
            throw Error("no rows returned by a query that expected to return at least one row");
        account = read_row<marketplace::MarketplaceAccountCredentialsRow>(statement.raw());
    }
    // The preview sends nothing: the credentials' form is checked, no secret is read.
    if (account.account_id)
        marketplace::check_marketplace_credentials_form(account.credentials_encrypted, active.profile_code,
                                                        *account.account_id);
    if (account.code != "trendyol") throw Error("Önizleme şu an yalnızca Trendyol için destekleniyor.");

    const marketplace::MarketplaceProductPayload payload =
        marketplace::build_marketplace_product_payload(state, product_id, marketplace_id);
    return {.product_id = product_id,
            .marketplace_id = marketplace_id,
            .marketplace_code = account.code,
            .request_body = marketplace::build_trendyol_product_body(payload)};
}

}  // namespace velmora
