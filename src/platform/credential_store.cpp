/*
 * Keeps secrets in a credential store and leaves only a prefixed reference to be saved in their
 * place. Entries belong to the current folder identity, which is process-wide, as are the store
 * override and the awaiting-copy flag. Writing goes through `write_credential_entry` and yields a
 * reference; `read_app_secret` resolves that reference later. Profile secrets are recognized by
 * the form of their entry names, which is how they are found for removal. The in-memory store
 * follows the same interface as the platform store.
 */
#include "platform/credential_store.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>

#include "platform/blocking_calls.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"

namespace velmora {

namespace {

// Not owned: the store installed here must outlive its use. Null selects the platform store.
std::atomic<CredentialStore*> g_override{nullptr};
std::mutex g_identity_mutex;
// Empty means that no folder is set; entries written then can be read as a fallback from other
// folders.
std::string g_identity;
std::atomic<bool> g_awaiting_copy{false};

// Turns a store error into the Error shown to the user. A failure at the Entry step has a fixed
// text of its own, so `step_text` is used only for the other steps.
[[noreturn]] void fail(const CredentialStepError& e, std::string_view step_text) {
    if (e.step() == CredentialStep::Entry) {
        throw Error(fmt::format("Credential keychain entry olusturulamadi: {}", e.what()));
    }
    throw Error(fmt::format("{}{}", step_text, e.what()));
}

}  // namespace

void check_credential_entry_name(std::string_view entry) {
    if (entry.empty()) throw CredentialStepError(CredentialStep::Entry, "kayıt adı boş");
    // The bytes are compared as unsigned so that those of UTF-8 letters, which are above 0x7f, do
    // not turn negative and get rejected as control characters.
    for (unsigned char c : entry) {
        if (c < 0x20 || c == 0x7f) throw CredentialStepError(CredentialStep::Entry, "kayıt adı geçersiz");
    }
}

void set_credential_folder_identity(std::string identity) {
    std::lock_guard lock(g_identity_mutex);
    g_identity = std::move(identity);
}

std::string credential_folder_identity() {
    // Returns a copy made under the lock, so the result stays valid when another thread changes
    // the identity.
    std::lock_guard lock(g_identity_mutex);
    return g_identity;
}

void MemoryCredentialStore::write(std::string_view service, std::string_view entry, std::string_view secret) {
    write_for_folder(credential_folder_identity(), service, entry, secret);
}

void MemoryCredentialStore::write_for_folder(std::string_view folder, std::string_view service,
                                             std::string_view entry, std::string_view secret) {
    // Runs before the mutex is taken and before anything changes, so a refused call leaves the
    // store as it was.
    blocking_calls::check("anahtarlık erişimi");
    check_credential_entry_name(entry);
    std::lock_guard lock(mutex_);
    // The folder is part of the key, so one entry name can hold different secrets in two folders.
    // An existing secret is overwritten.
    secrets_[{std::string(folder), std::string(service), std::string(entry)}] = std::string(secret);
}

// Looks in exactly the given folder, without the fallback that `read` has and without running the
// blocking check.
bool MemoryCredentialStore::holds(std::string_view folder, std::string_view service, std::string_view entry) {
    std::lock_guard lock(mutex_);
    return secrets_.contains({std::string(folder), std::string(service), std::string(entry)});
}

std::optional<std::string> MemoryCredentialStore::read(std::string_view service, std::string_view entry) {
    blocking_calls::check("anahtarlık erişimi");
    check_credential_entry_name(entry);
    const std::string folder = credential_folder_identity();
    std::lock_guard lock(mutex_);
    auto found = secrets_.find({folder, std::string(service), std::string(entry)});
    if (found != secrets_.end()) return found->second;
    // Falls back to the entry of no folder. If folder "A" asks for an entry stored only under the
    // empty identity, it gets that secret, and the copy below makes it A's own for later reads.
    auto unowned = secrets_.find({std::string(), std::string(service), std::string(entry)});
    if (unowned == secrets_.end()) return std::nullopt;
    // Copied, never taken: every folder copied from the one that wrote it may read it.
    std::string secret = unowned->second;
    // With no folder set, both lookups use the same key, so there is nothing to copy.
    if (!folder.empty()) secrets_[{folder, std::string(service), std::string(entry)}] = secret;
    return secret;
}

void MemoryCredentialStore::remove(std::string_view service, std::string_view entry) {
    blocking_calls::check("anahtarlık erişimi");
    check_credential_entry_name(entry);
    // Fetched before `mutex_` is locked, so the identity mutex is not taken while the store's own
    // is held. Removing an absent entry does nothing.
    const std::string folder = credential_folder_identity();
    std::lock_guard lock(mutex_);
    // The entry of no folder this folder's copy came from goes with it (see the interface).
    if (secrets_.erase({folder, std::string(service), std::string(entry)}) > 0 && !folder.empty())
        secrets_.erase({std::string(), std::string(service), std::string(entry)});
}

std::vector<std::string> MemoryCredentialStore::entries(std::string_view service) {
    const std::string folder = credential_folder_identity();
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& [key, secret] : secrets_) {
        // Lists the current folder's own entries. One that exists only under no folder does not
        // appear until `read` has copied it.
        if (std::get<0>(key) == folder && std::get<1>(key) == service) names.push_back(std::get<2>(key));
    }
    return names;
}

CredentialStore& credential_store() {
    // The override is checked on every call, so the platform store is built only at the first call
    // without one. The static's initialization runs once even when threads race.
    if (CredentialStore* store = g_override.load()) return *store;
    static const std::unique_ptr<CredentialStore> platform = make_secret_service_store();
    return *platform;
}

// The earlier override is remembered and put back by the destructor, so scopes can nest as long as
// they end in reverse order.
ScopedCredentialStore::ScopedCredentialStore(CredentialStore& store)
    : previous_(g_override.exchange(&store)) {}
ScopedCredentialStore::~ScopedCredentialStore() { g_override.store(previous_); }

std::string profile_secret_entry(std::string_view profile_code, std::string_view kind, std::int64_t row_id) {
    // The kind comes first in the name although the code is the first parameter: code "p1", kind
    // "api" and row 7 give "api:p1:7".
    return fmt::format("{}:{}:{}", kind, profile_code, row_id);
}

// Accepts exactly the names built for this profile, with an optional revision. For code "p1",
// "api:p1:12:a0f" passes: the kind and code are cut off, "a0f" is valid hex and "12" is all
// digits. "api:p10:12" fails, because '0' follows the code where ':' must stand.
bool is_profile_secret_entry(std::string_view entry, std::string_view profile_code) {
    // "<kind>:<code>:<digits>", where the kind holds no ':'.
    const std::size_t kind_end = entry.find(':');
    if (kind_end == std::string_view::npos || kind_end == 0) return false;
    std::string_view rest = entry.substr(kind_end + 1);
    // The remainder must be longer than the code plus its ':', which makes the `front` call below
    // valid and leaves at least one character for the row id.
    if (!rest.starts_with(profile_code) || rest.size() <= profile_code.size() + 1) return false;
    rest.remove_prefix(profile_code.size());
    if (rest.front() != ':') return false;
    rest.remove_prefix(1);
    // A revision ":<hex>" may follow the row id (a key saved over another one).
    if (const std::size_t colon = rest.find(':'); colon != std::string_view::npos) {
        const std::string_view revision = rest.substr(colon + 1);
        // Only lowercase hex counts, and a trailing ':' with nothing after it is rejected.
        if (revision.empty() || !std::all_of(revision.begin(), revision.end(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
            }))
            return false;
        rest = rest.substr(0, colon);
    }
    // A leading minus is allowed because row ids are signed; a lone "-" is not a number.
    const std::size_t digits = rest.starts_with('-') ? 1 : 0;
    if (rest.size() == digits) return false;
    for (std::size_t i = digits; i < rest.size(); ++i) {
        if (rest[i] < '0' || rest[i] > '9') return false;
    }
    return true;
}

std::size_t remove_profile_secrets(std::string_view profile_code) {
    CredentialStore& store = credential_store();
    std::size_t removed = 0;
    for (std::string_view service : {kAppSecretsService, kInvoiceProviderSecretsService}) {
        // `entries` returns a list of its own, so removing from the store does not disturb the
        // loop. An exception from the store ends the work there, and entries already removed stay
        // removed.
        for (const std::string& entry : store.entries(service)) {
            if (!is_profile_secret_entry(entry, profile_code)) continue;
            store.remove(service, entry);
            ++removed;
        }
    }
    return removed;
}

bool copy_folder_secrets(const std::string& from, const std::string& to) noexcept {
    // The store calls used here work on the current identity, so it is switched between the two
    // folders and must be put back at the end.
    const std::string previous = credential_folder_identity();
    bool copied = true;
    try {
        CredentialStore& store = credential_store();
        using Service = std::string_view;
        // All secrets are read before the first one is written, so a failed read leaves the target
        // folder without new entries from this call.
        std::vector<std::tuple<Service, std::string, std::string>> secrets;
        std::vector<std::pair<Service, std::string>> own;
        set_credential_folder_identity(to);
        for (Service service : {kAppSecretsService, kInvoiceProviderSecretsService})
            for (std::string& entry : store.entries(service)) own.emplace_back(service, std::move(entry));
        set_credential_folder_identity(from);
        for (Service service : {kAppSecretsService, kInvoiceProviderSecretsService}) {
            for (const std::string& entry : store.entries(service)) {
                // What the copy saved itself since is newer than the original's.
                if (std::find(own.begin(), own.end(), std::pair{service, entry}) != own.end()) continue;
                if (auto secret = store.read(service, entry)) secrets.emplace_back(service, entry, *secret);
            }
        }
        set_credential_folder_identity(to);
        // If a write fails, the earlier ones remain. A repeated call finds them among the target's
        // own entries and copies just the rest.
        for (const auto& [service, entry, secret] : secrets) store.write(service, entry, secret);
    } catch (...) {
        // A locked or unreachable store: the caller records the copy as still to be made.
        copied = false;
    }
    // Reached after success and after a caught failure alike, so the caller's identity is restored
    // either way.
    set_credential_folder_identity(previous);
    return copied;
}

void set_credential_keys_awaiting_copy(bool awaiting) { g_awaiting_copy.store(awaiting); }

bool credential_keys_awaiting_copy() { return g_awaiting_copy.load(); }

bool is_credential_reference(std::string_view stored) {
    // Surrounding whitespace is ignored, as it is when the reference is resolved.
    return text::trim(stored).starts_with(kCredentialReferencePrefix);
}

CredentialEntryWrite write_credential_entry(std::string_view service, std::string_view entry,
                                            const std::optional<std::string>& value) {
    CredentialStore& store = credential_store();
    // An absent, empty or blank value all mean "clear the entry". Otherwise the secret is stored
    // without its surrounding whitespace.
    const std::string_view trimmed = value ? text::trim(*value) : std::string_view();
    if (trimmed.empty()) {
        try {
            store.remove(service, entry);
        } catch (const CredentialStoreError&) {
            // A missing or unreachable entry leaves nothing to remove.
        }
        return CredentialEntryWrite::Cleared;
    }
    try {
        store.write(service, entry, trimmed);
    } catch (const CredentialStepError& e) {
        fail(e, "Credential keychain'e yazilamadi: ");
    }
    return CredentialEntryWrite::Written;
}

namespace {

std::optional<std::string> store_secret(std::string_view service, std::string_view entry,
                                        const std::optional<std::string>& value) {
    // The caller saves the returned reference in place of the secret; nullopt means the secret was
    // cleared and there is nothing to refer to.
    if (write_credential_entry(service, entry, value) == CredentialEntryWrite::Cleared) return std::nullopt;
    return std::string(kCredentialReferencePrefix) + std::string(entry);
}

}  // namespace

std::optional<std::string> store_app_secret(std::string_view entry,
                                            const std::optional<std::string>& secret) {
    return store_secret(kAppSecretsService, entry, secret);
}

std::optional<std::string> store_invoice_provider_credentials(std::string_view entry,
                                                              const std::optional<std::string>& value) {
    return store_secret(kInvoiceProviderSecretsService, entry, value);
}

std::string secret_read_failure_text(std::string_view cause) {
    return fmt::format(
        "API bilgileri bu bilgisayarın anahtarlığından okunamadı ({}). Anahtarlığın açık olduğundan emin "
        "olup yeniden deneyin; sürerse API bilgilerini yeniden girip kaydedin.",
        cause);
}

std::optional<std::string> read_app_secret(const std::optional<std::string>& stored) {
    if (!stored) return std::nullopt;
    const std::string_view trimmed = text::trim(*stored);
    // Nothing stored is a normal answer of no secret, unlike a reference that leads nowhere, which
    // throws below.
    if (trimmed.empty()) return std::nullopt;
    // A value without the prefix is the secret itself, so it is returned trimmed and the store is
    // not asked.
    if (!trimmed.starts_with(kCredentialReferencePrefix)) return std::string(trimmed);
    const std::string_view entry = trimmed.substr(kCredentialReferencePrefix.size());
    std::optional<std::string> secret;
    try {
        secret = credential_store().read(kAppSecretsService, entry);
    } catch (const CredentialStepError& e) {
        // The lead-in is empty because `fail` does not use it for the Entry step.
        if (e.step() == CredentialStep::Entry) fail(e, "");
        throw Error(secret_read_failure_text(e.what()));
    }
    if (!secret) throw Error(secret_read_failure_text("kayıt bulunamadı"));
    return secret;
}

SecretPresence app_secret_presence(const std::optional<std::string>& stored) {
    // Found here means that no keychain entry is needed: an absent value or one holding the secret
    // itself cannot be missing from the store.
    if (!stored || !is_credential_reference(*stored)) return SecretPresence::Found;
    const std::string_view entry = text::trim(*stored).substr(kCredentialReferencePrefix.size());
    try {
        CredentialStore& store = credential_store();
        // The name list is tried first, so a key the folder already owns is recognized without
        // reading its secret.
        for (const std::string& own : store.entries(kAppSecretsService))
            if (own == entry) return SecretPresence::Found;
        // While the keys of the folder this one was copied from wait, a key not here yet is
        // waiting: reading it would ask the locked store again for nothing.
        if (credential_keys_awaiting_copy()) return SecretPresence::AwaitingCopy;
        // The list covers the folder's own entries, while a read may still succeed through the
        // fallback to no folder, so only a failed read proves the key missing.
        return store.read(kAppSecretsService, entry).has_value() ? SecretPresence::Found
                                                                 : SecretPresence::Missing;
    } catch (const CredentialStoreError&) {
        // A store that cannot be reached does not prove the key is gone, so it is not reported as
        // Missing.
        return credential_keys_awaiting_copy() ? SecretPresence::AwaitingCopy : SecretPresence::Found;
    }
}

bool app_secret_found(const std::optional<std::string>& stored) {
    // A key still waiting to be copied counts as found.
    return app_secret_presence(stored) != SecretPresence::Missing;
}

}  // namespace velmora
