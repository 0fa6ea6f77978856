/*
 * Sorts the text stored in an account row into none, plain, reference or foreign by comparing it
 * with the one reference that the row's profile and id would produce. The other functions that
 * take a stored text start from that classification, so they agree on what belongs to the row.
 * Building names, classifying and checking the form read no secret; the presentation asks only
 * whether an entry is there, and resolving is the step that reads one.
 */
#include "core/marketplaces/credential_reference.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <random>

#include "platform/credential_store.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"

namespace velmora::marketplace {

namespace {

// Shared by the form check and the resolver so both refuse with the same text. Being noreturn, it
// can end a switch case without a break.
[[noreturn]] void refuse_foreign_reference() {
    // clang-format off
    throw Error("API bilgileri eski Keychain kaydiyla saklanmis. Local veritabanina kaydetmek icin API bilgilerini tekrar girip dogrulayin.");
    // clang-format on
}

}  // namespace

std::string marketplace_account_entry(std::string_view profile_code, std::int64_t account_id) {
    return profile_secret_entry(profile_code, kMarketplaceAccountEntryKind, account_id);
}

std::string marketplace_account_reference(std::string_view profile_code, std::int64_t account_id) {
    return std::string(kCredentialReferencePrefix) + marketplace_account_entry(profile_code, account_id);
}

// The revision is padded to eight lowercase hex digits, so 0x2a becomes ":0000002a". The
// classifier accepts just 0-9 and a-f after the colon; another format here would make the row's
// own reference read as foreign.
std::string new_marketplace_account_entry(std::string_view profile_code, std::int64_t account_id) {
    std::random_device random;
    return fmt::format("{}:{:08x}", marketplace_account_entry(profile_code, account_id),
                       static_cast<std::uint32_t>(random()));
}

std::optional<std::string> marketplace_account_entry_of(const std::optional<std::string>& stored,
                                                        std::string_view profile_code,
                                                        std::int64_t account_id) {
    // A Reference result proves that the text is present and, once trimmed, starts with the
    // prefix, which makes the dereference and the substr below valid. A revision suffix stays in
    // the returned entry.
    if (classify_marketplace_credentials(stored, profile_code, account_id) != StoredCredentials::Reference)
        return std::nullopt;
    return std::string(text::trim(*stored).substr(kCredentialReferencePrefix.size()));
}

std::string invoice_provider_account_entry(std::string_view profile_code, std::int64_t account_id) {
    return profile_secret_entry(profile_code, kInvoiceProviderAccountEntryKind, account_id);
}

StoredCredentials classify_marketplace_credentials(const std::optional<std::string>& stored,
                                                   std::string_view profile_code, std::int64_t account_id) {
    if (!stored) return StoredCredentials::None;
    const std::string_view trimmed = text::trim(*stored);
    if (trimmed.empty()) return StoredCredentials::None;
    // Without the prefix the text counts as plain whatever it holds; it is not parsed as JSON
    // here.
    if (!trimmed.starts_with(kCredentialReferencePrefix)) return StoredCredentials::Plain;
    // The expected reference is rebuilt from the caller's profile and id, so a reference copied
    // from another row or profile does not match.
    const std::string own = marketplace_account_reference(profile_code, account_id);
    if (trimmed == own) return StoredCredentials::Reference;
    // A revision of the row's entry: ":" and hex digits after it.
    if (!trimmed.starts_with(own) || trimmed.size() <= own.size() + 1 || trimmed[own.size()] != ':')
        return StoredCredentials::Foreign;
    // For account 7, a reference ending in ":7:0000002a" leaves "0000002a" and is accepted, while
    // one ending in ":71" was already turned away because '1' stands where the colon must be. The
    // size test above also matters: a bare trailing colon would leave an empty revision, and
    // all_of is true for an empty range.
    const std::string_view revision = trimmed.substr(own.size() + 1);
    return std::all_of(revision.begin(), revision.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); })
               ? StoredCredentials::Reference
               : StoredCredentials::Foreign;
}

std::optional<std::string> marketplace_credentials_presentation(const std::optional<std::string>& stored,
                                                                std::string_view profile_code,
                                                                std::int64_t account_id) {
    switch (classify_marketplace_credentials(stored, profile_code, account_id)) {
        case StoredCredentials::None:
            return std::nullopt;
        case StoredCredentials::Foreign:
            return std::string(kCredentialsToReenter);
        case StoredCredentials::Plain:
            break;
        case StoredCredentials::Reference:
            // Only a reference needs the store to be asked. A found entry leaves both switches and
            // gets the same value as plain text kept in the row.
            switch (app_secret_presence(stored)) {
                case SecretPresence::Missing:
                    return std::string(kCredentialsNotFound);
                case SecretPresence::AwaitingCopy:
                    return std::string(kCredentialsAwaitingCopy);
                case SecretPresence::Found:
                    break;
            }
            break;
    }
    return std::string(kCredentialsInStore);
}

void check_marketplace_credentials_form(const std::optional<std::string>& stored,
                                        std::string_view profile_code, std::int64_t account_id) {
    if (classify_marketplace_credentials(stored, profile_code, account_id) == StoredCredentials::Foreign)
        refuse_foreign_reference();
}

std::optional<std::string> resolve_marketplace_credentials(const std::optional<std::string>& stored,
                                                           std::string_view profile_code,
                                                           std::int64_t account_id) {
    switch (classify_marketplace_credentials(stored, profile_code, account_id)) {
        case StoredCredentials::None:
            return std::nullopt;
        case StoredCredentials::Plain:
            return std::string(text::trim(*stored));
        case StoredCredentials::Foreign:
            // No break is needed: the call throws, so control cannot run on into the Reference
            // case.
            refuse_foreign_reference();
        case StoredCredentials::Reference:
            break;
    }
    return read_app_secret(stored);
}

// Copies the reason up to the found value, writes only its kind, then goes on from ", expected ".
// A reason without either marker, or without an expected part after it, is copied unchanged.
std::string without_found_values(std::string_view reason) {
    std::string out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t type = reason.find("invalid type: ", at);
        const std::size_t value = reason.find("invalid value: ", at);
        // npos is the largest size_t, so the minimum picks whichever marker exists, or the earlier
        // of two, and is npos only when both are absent.
        const std::size_t start = std::min(type, value);
        if (start == std::string_view::npos) break;
        // 14 and 15 are the lengths of the two markers with their trailing space, so found points
        // at the first character of the value.
        const std::size_t found = start + (start == type ? 14 : 15);
        // Searching from the end matters when the value itself contains ", expected ": stopping at
        // the first one would leave the rest of the value in the text.
        const std::size_t end = reason.rfind(", expected ");
        if (end == std::string_view::npos || end < found) break;
        std::string_view what = reason.substr(found, end - found);
        // Keep the kind ("integer", "floating point", "string", ...), drop the value.
        for (std::string_view kind : {"integer", "floating point", "string", "boolean"}) {
            if (what.starts_with(kind)) {
                what = kind;
                break;
            }
        }
        out.append(reason.substr(at, found - at));
        out.append(what);
        // Resuming at the expected part keeps that text for the next append and moves the search
        // past the value just dropped.
        at = end;
    }
    out.append(reason.substr(at));
    return out;
}

}  // namespace velmora::marketplace
