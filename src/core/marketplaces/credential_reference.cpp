#include "core/marketplaces/credential_reference.hpp"

#include "platform/error.hpp"
#include "platform/text.hpp"

namespace velmora::marketplace {

void check_marketplace_credentials_form(const std::optional<std::string>& stored) {
    if (!stored) return;
    const std::string_view trimmed = text::trim(*stored);
    if (!trimmed.starts_with(kCredentialReferencePrefix)) return;
    if (trimmed.substr(kCredentialReferencePrefix.size()).starts_with(kMarketplaceAccountEntryPrefix)) return;
    throw Error(
        "API bilgileri eski Keychain kaydiyla saklanmis. Local veritabanina kaydetmek icin API bilgilerini "
        "tekrar "
        "girip dogrulayin.");
}

}  // namespace velmora::marketplace
