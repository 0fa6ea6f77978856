#pragma once
// The marketplace a job talks to, with the account its adapter operations take: the
// newest active account of the marketplace (the higher id on equal stamps), or none.

#include <cstdint>
#include <string_view>

#include "core/app_state.hpp"
#include "core/database/connection.hpp"
#include "core/marketplaces/marketplace_records.hpp"

namespace velmora::jobs {

//! The marketplace and its active account as stored: credentials not resolved, so a
//! caller that sends nothing reads no secret. The driver's no-rows text for an unknown
//! marketplace; the marketplace's own `is_active` is not looked at.
marketplace::MarketplaceAccountCredentialsRow load_marketplace_account_row(db::Connection& connection,
                                                                           std::int64_t marketplace_id);

//! `load_marketplace_account_row` on `link`'s profile with the credentials resolved for
//! that profile (resolve_marketplace_credentials): none, the trimmed stored text or the
//! secret of the row's own entry; a foreign reference throws the re-enter text.
marketplace::MarketplaceAccountCredentialsRow load_marketplace_with_account(const ActiveCatalogLink& link,
                                                                            std::int64_t marketplace_id);

//! `load_marketplace_with_account` for a job that talks to the marketplace for an account
//! (`work` names the job's work, "fiyat/stok gönderimi"). When the marketplace has no
//! active account, or its key was refused, the job waits (JobMustWait) with a reason that
//! names the account and the way out: nothing it does then may pass for a send.
marketplace::MarketplaceAccountCredentialsRow load_sending_account(const ActiveCatalogLink& link,
                                                                   std::int64_t marketplace_id,
                                                                   std::string_view work);

}  // namespace velmora::jobs
