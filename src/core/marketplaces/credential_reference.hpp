#pragma once
// The form of a stored marketplace credentials text: plain JSON kept in the row, or a
// reference "keyring:v1:<entry>" to the credential store.

#include <optional>
#include <string>
#include <string_view>

namespace velmora::marketplace {

inline constexpr std::string_view kCredentialReferencePrefix = "keyring:v1:";
inline constexpr std::string_view kMarketplaceAccountEntryPrefix = "marketplace-account:";

//! Checks only the form of a stored credentials text and reads no secret: a reference to
//! any entry other than a `marketplace-account:` entry is refused with the text that asks
//! for the API details again. Absent, blank and plain texts pass.
void check_marketplace_credentials_form(const std::optional<std::string>& stored);

}  // namespace velmora::marketplace
