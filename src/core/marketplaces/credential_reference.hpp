#pragma once
// The credentials of a marketplace account row: absent, a credentials JSON text kept in
// the row (an older form, moved into the credential store by the account's next save),
// or a reference "keyring:v1:marketplace-account:<profile code>:<account id>[:<revision>]"
// to an entry of exactly this row of this profile (a key saved over another one goes to a
// new revision, so the entry in use is never written). Any other reference is refused.
//
//   std::optional<std::string> json = resolve_marketplace_credentials(row.credentials_encrypted,
//                                                                     profile_code, row.id);

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::marketplace {

inline constexpr std::string_view kMarketplaceAccountEntryKind = "marketplace-account";

//! How the account list shows a stored credentials text.
inline constexpr std::string_view kCredentialsInStore = "local-db";
inline constexpr std::string_view kCredentialsToReenter = "legacy-keychain";
//! A reference of this row whose entry this data folder cannot find.
inline constexpr std::string_view kCredentialsNotFound = "missing-key";
//! A reference of this row whose entry waits for the copy of the keys of the data folder
//! this one was copied from (the keyring could not be opened yet).
inline constexpr std::string_view kCredentialsAwaitingCopy = "awaiting-copy";

//! The credential-store entry of one account of one profile.
std::string marketplace_account_entry(std::string_view profile_code, std::int64_t account_id);

//! The reference a row of this account holds once its credentials are in the store.
std::string marketplace_account_reference(std::string_view profile_code, std::int64_t account_id);

//! A new revision of the account's entry, "<entry>:<8 hex digits>", for a key saved over
//! the one in use.
std::string new_marketplace_account_entry(std::string_view profile_code, std::int64_t account_id);

//! The entry a reference of this row names; none for any other text.
std::optional<std::string> marketplace_account_entry_of(const std::optional<std::string>& stored,
                                                        std::string_view profile_code,
                                                        std::int64_t account_id);

inline constexpr std::string_view kInvoiceProviderAccountEntryKind = "invoice-provider-account";

//! The credential-store entry of one invoice provider account of one profile
//! ("invoice-provider-account:<profile code>:<account id>", in the invoice-provider service).
std::string invoice_provider_account_entry(std::string_view profile_code, std::int64_t account_id);

//! What a stored text is.
enum class StoredCredentials {
    None,       // absent or blank
    Plain,      // credentials JSON kept in the row
    Reference,  // the reference of this row in this profile
    Foreign,    // any other reference: the API details must be entered again
};

StoredCredentials classify_marketplace_credentials(const std::optional<std::string>& stored,
                                                   std::string_view profile_code, std::int64_t account_id);

//! The presentation value of the account list: none, "local-db", "legacy-keychain",
//! "missing-key" or "awaiting-copy" (asks the credential store whether a reference's entry is there).
std::optional<std::string> marketplace_credentials_presentation(const std::optional<std::string>& stored,
                                                                std::string_view profile_code,
                                                                std::int64_t account_id);

//! Checks only the form of a stored text and reads no secret: a foreign reference throws
//! the text that asks for the API details again.
void check_marketplace_credentials_form(const std::optional<std::string>& stored,
                                        std::string_view profile_code, std::int64_t account_id);

//! The credentials JSON text of the row: none for an absent or blank text, the trimmed
//! text kept in the row, or the secret of the row's own entry. Throws velmora::Error: the
//! re-enter text for a foreign reference, "Credential keychain entry olusturulamadi: {}" or
//! `secret_read_failure_text` when the store fails.
std::optional<std::string> resolve_marketplace_credentials(const std::optional<std::string>& stored,
                                                           std::string_view profile_code,
                                                           std::int64_t account_id);

//! A reason of the record reader with the values it found left out ("invalid type:
//! integer `123`, expected ..." becomes "invalid type: integer, expected ..."), for texts
//! about credentials.
std::string without_found_values(std::string_view reason);

}  // namespace velmora::marketplace
