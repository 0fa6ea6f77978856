#pragma once
// The check behind the account test, shared with the save that replaces working
// credentials: the Trendyol seller read or the adapter's catalogue.

#include <optional>
#include <string_view>

#include "core/marketplaces/marketplace_records.hpp"
#include "records/results/marketplace_results.hpp"

namespace velmora::account_verification {

//! Tests `account` (credentials resolved) of the marketplace `marketplace_name`; throws
//! the failure's text, never answers a failed result. None when nothing was asked: the
//! account's catalogue is local, so there is no marketplace to test against.
std::optional<MarketplaceAccountTestResult> verify_marketplace_account(
    const marketplace::MarketplaceAccountCredentialsRow& account, std::string_view marketplace_name);

}  // namespace velmora::account_verification
