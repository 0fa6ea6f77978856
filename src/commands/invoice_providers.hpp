#pragma once
// Bodies of the invoice provider account commands. The credentials of an account live in
// the credential store's invoice-provider service under the entry of this profile's row
// (invoice_provider_account_entry); the row keeps only the reference. Each body takes the
// active profile's pool and code once, at its start. Failures are thrown as
// velmora::Error with the text the user sees.

#include <vector>

#include "core/app_state.hpp"
#include "records/requests/marketplace_requests.hpp"
#include "records/rows/job_rows.hpp"

namespace velmora {

//! `list_invoice_provider_accounts`: every account, newest update first; the credentials
//! column only says "keychain" or null.
std::vector<InvoiceProviderAccount> list_invoice_provider_accounts(const AppState& state);

//! `save_invoice_provider_account`: inserts or updates one account after the checks of
//! its provider code; an update without credentials keeps the stored ones. Answers the
//! whole list.
std::vector<InvoiceProviderAccount> save_invoice_provider_account(
    const AppState& state, const SaveInvoiceProviderAccountRequest& request);

}  // namespace velmora
