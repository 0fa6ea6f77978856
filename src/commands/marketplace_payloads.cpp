/*
 * Shows the request body that a product would have on Trendyol, without sending it. The
 * marketplace's account row is loaded and checked first, then the payload is built from the local
 * product and turned into the body.
 */
#include "commands/marketplace_payloads.hpp"

#include "core/jobs/marketplace_lookup.hpp"
#include "core/marketplaces/credential_reference.hpp"
#include "core/marketplaces/marketplace_records.hpp"
#include "core/marketplaces/product_payload_builder.hpp"
#include "core/marketplaces/trendyol/items.hpp"
#include "platform/error.hpp"

namespace velmora {

MarketplacePayloadPreview preview_product_marketplace_payload(AppState& state, std::int64_t product_id,
                                                              std::int64_t marketplace_id) {
    const ActiveCatalogLink active = state.active_catalog_link();
    marketplace::MarketplaceAccountCredentialsRow account;
    {
        // The inner scope gives the connection back before the payload is built, so it isn't held
        // during that work.
        db::Connection connection = active.pool.acquire();
        account = jobs::load_marketplace_account_row(connection, marketplace_id);
    }
    // The preview sends nothing: the credentials' form is checked, no secret is read.
    if (account.account_id)
        marketplace::check_marketplace_credentials_form(account.credentials_encrypted, active.profile_code,
                                                        *account.account_id);
    // The body builder below is Trendyol's own, so other marketplace codes stop here, before any
    // payload is built.
    if (account.code != "trendyol") throw Error("Önizleme şu an yalnızca Trendyol için destekleniyor.");

    const marketplace::MarketplaceProductPayload payload =
        marketplace::build_marketplace_product_payload(state, active, product_id, marketplace_id);
    return {.product_id = product_id,
            .marketplace_id = marketplace_id,
            .marketplace_code = account.code,
            .request_body = marketplace::build_trendyol_product_body(payload)};
}

}  // namespace velmora
