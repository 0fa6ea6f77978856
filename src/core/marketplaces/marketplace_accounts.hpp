#pragma once
// Marketplace accounts as the marketplace operations load them: one account by id, the
// newest active account of a marketplace, and the adapter's account record with the
// credentials resolved for the profile whose database holds the row.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/database/connection.hpp"
#include "core/marketplaces/marketplace_records.hpp"
#include "records/rows/shared_rows.hpp"

namespace velmora::marketplace {

//! The account `account_id` with its marketplace, active or not. Throws "Pazaryeri
//! hesabı bulunamadı." when there is no such account (or its marketplace row is gone).
MarketplaceAccountContext load_marketplace_account(db::Connection& connection, std::int64_t account_id);

//! The account a marketplace's operations use: its active account updated last (the
//! higher id on equal stamps), or none.
struct ActiveMarketplaceAccount {
    std::int64_t id = 0;
    std::optional<std::string> credentials_encrypted;
    std::optional<std::string> settings;
};
VELMORA_RECORD(ActiveMarketplaceAccount, id, credentials_encrypted, settings)

std::optional<ActiveMarketplaceAccount> load_active_marketplace_account(db::Connection& connection,
                                                                        std::int64_t marketplace_id);

//! The adapter's account record of a loaded account, its stored credentials resolved
//! (resolve_marketplace_credentials) for `profile_code`; the settings as stored.
MarketplaceAccountCredentialsRow adapter_account(const MarketplaceAccountContext& account,
                                                 std::string_view profile_code);

}  // namespace velmora::marketplace
