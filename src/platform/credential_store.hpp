#pragma once
// Named secrets kept outside the databases: the platform's credential store (the Secret
// Service through libsecret here) behind one small interface, with an in-memory store
// for tests. A database holds only a reference "keyring:v1:<entry>" to such a secret.
//
//   auto reference = store_app_secret("bunny-storage-access-key", request.access_key);
//   std::optional<std::string> key = read_app_secret(row.secret_reference);
//
// No secret ever enters an error text, a log line or an answer.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace velmora {

//! Service of the application-wide secrets (the image-storage access key).
inline constexpr std::string_view kAppSecretsService = "com.velmora.desktop.secrets";
//! Service of the invoice-provider credentials.
inline constexpr std::string_view kInvoiceProviderSecretsService = "com.velmora.desktop.invoice-providers";
//! Prefix of a database text that names a credential-store entry.
inline constexpr std::string_view kCredentialReferencePrefix = "keyring:v1:";

//! A failure of the store itself; `what()` is the store's own description, never the secret.
class CredentialStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

//! What each step of a credential-store call failed at.
enum class CredentialStep { Entry, Write, Read };

//! A refusal of one step; `what()` is the store's description.
class CredentialStepError : public CredentialStoreError {
public:
    CredentialStepError(CredentialStep step, const std::string& text)
        : CredentialStoreError(text), step_(step) {}
    CredentialStep step() const { return step_; }

private:
    CredentialStep step_;
};

//! Refuses an entry name no store accepts (empty, or with control characters) with a
//! CredentialStepError of the entry step.
void check_credential_entry_name(std::string_view entry);

//! The identity of the data folder whose secrets the process keeps: every entry the
//! stores write carries it, and they read, list and remove only entries that carry it.
//! An entry without one (written before folders had identities) is read by any folder,
//! which then keeps a copy of its own and leaves the entry for the others (a folder and
//! its copy, both older than identities), until the folder removes its own copy: the
//! entry of no folder then goes too. Empty until start-up sets it: entries then carry none.
void set_credential_folder_identity(std::string identity);
std::string credential_folder_identity();

//! One credential store: secrets by service and entry name, each entry owned by the data
//! folder of `credential_folder_identity()`.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    //! Writes (or replaces) this folder's secret. Throws CredentialStepError.
    virtual void write(std::string_view service, std::string_view entry, std::string_view secret) = 0;
    //! This folder's secret; else an entry of no folder's, which this folder then copies
    //! into an entry of its own (the unmarked one stays); else none. Throws
    //! CredentialStepError.
    virtual std::optional<std::string> read(std::string_view service, std::string_view entry) = 0;
    //! Removes this folder's entry; an entry that does not exist is no error, and an entry
    //! of another folder is left. An entry of no folder of the same name goes with this
    //! folder's own (the folder took its copy from it, or saved over it, so the account
    //! or profile it belongs to is this folder's): no readable copy of a removed key is
    //! left. A folder that never read it leaves it. Throws CredentialStepError.
    virtual void remove(std::string_view service, std::string_view entry) = 0;
    //! Names of this folder's entries of the service, in no particular order. Throws
    //! CredentialStepError.
    virtual std::vector<std::string> entries(std::string_view service) = 0;
};

//! Secrets held in memory only, for tests, owned by folders as in the platform's store.
class MemoryCredentialStore : public CredentialStore {
public:
    void write(std::string_view service, std::string_view entry, std::string_view secret) override;
    std::optional<std::string> read(std::string_view service, std::string_view entry) override;
    void remove(std::string_view service, std::string_view entry) override;
    std::vector<std::string> entries(std::string_view service) override;
    //! Writes an entry of the given folder (empty: of none, as older builds wrote them).
    void write_for_folder(std::string_view folder, std::string_view service, std::string_view entry,
                          std::string_view secret);
    //! Whether the given folder (empty: none) holds the entry.
    bool holds(std::string_view folder, std::string_view service, std::string_view entry);

private:
    using Key = std::tuple<std::string, std::string, std::string>;  // folder, service, entry
    std::mutex mutex_;
    std::map<Key, std::string> secrets_;
};

//! The platform's store: the Secret Service of the session's D-Bus (libsecret).
std::unique_ptr<CredentialStore> make_secret_service_store();

//! The store every command uses: the platform's, unless a test replaced it.
CredentialStore& credential_store();

//! Replaces the process's store for the lifetime of the object (tests).
class ScopedCredentialStore {
public:
    explicit ScopedCredentialStore(CredentialStore& store);
    ~ScopedCredentialStore();
    ScopedCredentialStore(const ScopedCredentialStore&) = delete;
    ScopedCredentialStore& operator=(const ScopedCredentialStore&) = delete;

private:
    CredentialStore* previous_;
};

//! The entry name of a secret that belongs to one row of a profile database,
//! "<kind>:<profile code>:<row id>": the profile code is part of it, so two profiles never
//! share or overwrite an entry.
std::string profile_secret_entry(std::string_view profile_code, std::string_view kind, std::int64_t row_id);

//! True when `entry` is a name `profile_secret_entry` made for `profile_code`, or one of
//! its revisions "<name>:<hex>".
bool is_profile_secret_entry(std::string_view entry, std::string_view profile_code);

//! Removes every entry of this folder in both services that belongs to the profile's
//! rows; answers how many were removed. Throws CredentialStepError when the store cannot list or remove.
std::size_t remove_profile_secrets(std::string_view profile_code);

//! Writes every entry of the folder `from` in both services as an entry of the folder
//! `to` too (a copied data folder's start), except those `to` already holds (saved since
//! by the copy itself). False when the store could not be reached, listed or read (a
//! locked keyring, no session bus): the copy is then to be tried again.
bool copy_folder_secrets(const std::string& from, const std::string& to) noexcept;

//! Whether this folder's copy of the keys of the folder it came from is still to be made:
//! a key it cannot find then is waiting, not missing. Set at start-up.
void set_credential_keys_awaiting_copy(bool awaiting);
bool credential_keys_awaiting_copy();

//! What `write_credential_entry` did.
enum class CredentialEntryWrite { Written, Cleared };

//! The common step of every secret save: writes the trimmed `value` as the secret of
//! (`service`, `entry`), or, for an absent or blank value, removes the entry (ignoring any
//! failure of the removal). Throws velmora::Error "Credential keychain entry
//! olusturulamadi: {}" or "Credential keychain'e yazilamadi: {}".
CredentialEntryWrite write_credential_entry(std::string_view service, std::string_view entry,
                                            const std::optional<std::string>& value);

//! Stores invoice-provider credentials under `entry` of the invoice-provider service and
//! answers the reference "keyring:v1:<entry>", or none when the value was blank and the
//! entry cleared. Throws as `write_credential_entry`.
std::optional<std::string> store_invoice_provider_credentials(std::string_view entry,
                                                              const std::optional<std::string>& value);

//! The seller's sentence for a secret that could not be read back from the store, with
//! the store's own words (`cause`) and the way out.
std::string secret_read_failure_text(std::string_view cause);

//! Stores the trimmed `secret` under `entry` of the application-wide service and answers
//! its reference "keyring:v1:<entry>"; an absent or blank secret removes the entry
//! (ignoring a failure) and answers none. Throws velmora::Error "Credential keychain
//! entry olusturulamadi: {}" or "Credential keychain'e yazilamadi: {}".
std::optional<std::string> store_app_secret(std::string_view entry, const std::optional<std::string>& secret);

//! The secret a stored text stands for: none for an absent or blank text, the secret of
//! the named entry for a reference, else the trimmed text itself. Throws velmora::Error
//! "Credential keychain entry olusturulamadi: {}" or `secret_read_failure_text` (also
//! when the entry does not exist).
std::optional<std::string> read_app_secret(const std::optional<std::string>& stored);

//! False when a stored reference names an entry this folder cannot find (its keys were
//! saved by another data folder, or the folder's identity was lost); true for any other
//! text, and when the store cannot be asked (the call that needs the secret then says why).
//! Reads a secret only for an entry not yet this folder's own.
bool app_secret_found(const std::optional<std::string>& stored);

//! What `app_secret_found` tells, with a third answer: an entry not found while this
//! folder's copy of its keys still waits (credential_keys_awaiting_copy).
enum class SecretPresence { Found, Missing, AwaitingCopy };
SecretPresence app_secret_presence(const std::optional<std::string>& stored);

//! True for a text that is a credential reference.
bool is_credential_reference(std::string_view stored);

}  // namespace velmora
