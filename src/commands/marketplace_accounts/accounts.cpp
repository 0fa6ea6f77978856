#include <fmt/format.h>

#include <cstdio>

#include "commands/marketplace_accounts.hpp"
#include "commands/marketplace_accounts/account_verification.hpp"
#include "commands/optional_json_text.hpp"
#include "core/database/known_ids.hpp"
#include "core/database/row_queries.hpp"
#include "core/jobs/job_table.hpp"
#include "core/marketplaces/credential_reference.hpp"
#include "core/text_bounds.hpp"
#include "core/text_utils.hpp"
#include "platform/clock.hpp"
#include "platform/credential_store.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"
#include "records/command_args.hpp"

namespace velmora {

namespace {

using marketplace::StoredCredentials;

// The row a save writes, as it was before the save.
struct TargetRow {
    std::int64_t id = 0;
    std::optional<std::string> credentials_encrypted;
};
VELMORA_RECORD(TargetRow, id, credentials_encrypted)

std::optional<TargetRow> find_target(db::Connection& connection,
                                     const SaveMarketplaceAccountRequest& request) {
    if (request.id) {
        auto row = db::query_first_row<TargetRow>(connection, R"sql(
            SELECT id, credentials_encrypted FROM marketplace_accounts WHERE id = ?
        )sql",
                                                  *request.id);
        if (!row) throw Error("Pazaryeri hesabı bulunamadı.");
        return row;
    }
    return db::query_first_row<TargetRow>(connection, R"sql(
        SELECT id, credentials_encrypted FROM marketplace_accounts WHERE marketplace_id = ?
        ORDER BY is_active DESC, updated_at DESC, id DESC LIMIT 1
    )sql",
                                          request.marketplace_id);
}

// True when new credentials would replace usable ones, which must pass the account test
// first.
bool replaces_usable_credentials(const std::optional<TargetRow>& target, std::string_view profile_code,
                                 const std::optional<std::string>& credentials) {
    if (!target || !credentials) return false;
    const StoredCredentials stored = marketplace::classify_marketplace_credentials(
        target->credentials_encrypted, profile_code, target->id);
    return stored == StoredCredentials::Plain || stored == StoredCredentials::Reference;
}

// Tests the new credentials with the saved settings. Runs without a connection: the test
// may wait for the marketplace. A failed test keeps nothing, and says so.
void verify_credentials(const std::optional<MarketplaceRow>& marketplace, std::int64_t account_id,
                        const std::string& credentials, const std::optional<std::string>& settings) {
    // An unknown marketplace fails on the row's foreign key when written.
    if (!marketplace) return;
    try {
        // A local catalogue gives nothing to test against: the new credentials are taken as they are.
        (void)account_verification::verify_marketplace_account({.account_id = account_id,
                                                                .code = marketplace->code,
                                                                .credentials_encrypted = credentials,
                                                                .settings = settings,
                                                                .marketplace_id = marketplace->id},
                                                               marketplace->name);
    } catch (const std::exception& e) {
        throw Error(fmt::format("API bilgileri kaydedilmedi: {}", e.what()));
    }
}

// An account row as it was before a save, for undoing the save.
struct AccountSnapshot {
    std::int64_t id = 0;
    std::int64_t marketplace_id = 0;
    std::string name;
    std::optional<std::string> credentials_encrypted;
    std::optional<std::string> settings;
    std::int64_t is_active = 0;
    std::string updated_at;
};
VELMORA_RECORD(AccountSnapshot, id, marketplace_id, name, credentials_encrypted, settings, is_active,
               updated_at)

// What one save wrote, so that a credential store that refuses the secret undoes it.
struct WrittenSave {
    std::int64_t id = 0;
    bool inserted = false;
    //! The target (when updated) and every sibling the save switched off, as they were.
    std::vector<AccountSnapshot> before;
};

// Puts back the rows a save wrote, each only while it still holds that save's time stamp.
void undo_save(const db::Pool& pool, const WrittenSave& written, const std::string& now) {
    db::Transaction tx = pool.begin_write();
    if (written.inserted) {
        tx.execute(R"sql(DELETE FROM marketplace_accounts WHERE id = ? AND updated_at = ?)sql", written.id,
                   now);
    }
    for (const AccountSnapshot& row : written.before) {
        tx.execute(R"sql(
            UPDATE marketplace_accounts
            SET marketplace_id = ?, name = ?, credentials_encrypted = ?, settings = ?, is_active = ?,
                updated_at = ?
            WHERE id = ? AND updated_at = ?
        )sql",
                   row.marketplace_id, row.name, row.credentials_encrypted, row.settings, row.is_active,
                   row.updated_at, row.id, now);
    }
    tx.commit();
}

// Whether the row found is the one the save chose: the same row, and where new credentials
// were tested against its stored ones, with those stored ones still.
bool same_target(const std::optional<TargetRow>& a, const std::optional<TargetRow>& b, bool verified) {
    if (!a || !b) return !a && !b;
    return a->id == b->id && (!verified || a->credentials_encrypted == b->credentials_encrypted);
}

// Times a save starts again from the row another save changed in between.
constexpr int kSaveAttempts = 16;

// The checked texts of one save and its time stamp.
struct AccountSave {
    std::string name;
    std::optional<std::string> credentials;
    std::optional<std::string> settings;
    std::string now;
};

AccountSave read_account_save(const SaveMarketplaceAccountRequest& request) {
    std::string name(text::trim(request.name));
    if (name.empty()) throw Error("Hesap adi bos olamaz.");
    text_bounds::require_at_most(name, "Hesap adı", text_bounds::kName);
    if (request.credentials)
        text_bounds::require_at_most(*request.credentials, "Credential JSON", text_bounds::kSettingsText);
    if (request.settings)
        text_bounds::require_at_most(*request.settings, "Ayar JSON", text_bounds::kSettingsText);
    validate_optional_json(request.credentials, "Credential JSON");
    validate_optional_json(request.settings, "Ayar JSON");
    return {std::move(name), non_empty_trimmed_text(request.credentials),
            non_empty_trimmed_text(request.settings), clock::now_rfc3339()};
}

// The row the save will write, with new credentials tested first where they would replace
// usable ones, or where the save asks for it. The test holds no connection: it may wait
// for the marketplace.
std::optional<TargetRow> find_and_test_target(const ActiveCatalogLink& active,
                                              const SaveMarketplaceAccountRequest& request,
                                              const AccountSave& save, int& tests, bool& verified) {
    verified = false;
    std::optional<TargetRow> target;
    std::optional<MarketplaceRow> marketplace;
    bool asked = false;
    {
        db::Connection connection = active.pool.acquire();
        known_ids::require(connection, known_ids::Kind::Marketplace, request.marketplace_id);
        target = find_target(connection, request);
        asked = request.verify.value_or(false) && save.credentials;
        if (!asked && !replaces_usable_credentials(target, active.profile_code, save.credentials))
            return target;
        marketplace = db::query_first_row<MarketplaceRow>(connection, R"sql(
            SELECT id, code, name, is_active FROM marketplaces WHERE id = ?
        )sql",
                                                          request.marketplace_id);
    }
    // A saved key this data folder cannot find is no usable key: the new one is taken as a
    // first one is, unless the save asks for the test.
    if (!asked && !app_secret_found(target->credentials_encrypted)) return target;
    ++tests;
    verified = true;
    verify_credentials(marketplace, target ? target->id : 0, *save.credentials, save.settings);
    return target;
}

// The secret the save keeps in the store: the new credentials, or a value the row kept
// until now, which this save moves into the store.
std::optional<std::string> secret_of(const std::optional<TargetRow>& target, std::string_view profile_code,
                                     const std::optional<std::string>& credentials) {
    if (credentials || !target) return credentials;
    if (marketplace::classify_marketplace_credentials(target->credentials_encrypted, profile_code,
                                                      target->id) != StoredCredentials::Plain)
        return std::nullopt;
    return std::string(text::trim(*target->credentials_encrypted));
}

// Removes an entry a save wrote and no row points at; a store that fails leaves it.
void remove_entry_quietly(const std::string& entry) noexcept {
    try {
        credential_store().remove(kAppSecretsService, entry);
    } catch (const std::exception&) {
    }
}

// Writes the secret under an entry of its own and reads it back before any row points at
// it: a store that refuses, loses or garbles it (a keyring daemon that ends mid-write)
// never changes the key in use. A new row's first key takes the row's own entry, a key
// saved over another one a new revision. Answers the entry.
std::string write_new_entry(std::string_view profile_code, std::int64_t account_id, const std::string& secret,
                            bool new_row) {
    const std::string entry = new_row ? marketplace::marketplace_account_entry(profile_code, account_id)
                                      : marketplace::new_marketplace_account_entry(profile_code, account_id);
    try {
        store_app_secret(entry, secret);
    } catch (...) {
        // A refused write may still have been kept (a daemon that ended before it answered).
        remove_entry_quietly(entry);
        throw;
    }
    std::optional<std::string> back;
    try {
        back = credential_store().read(kAppSecretsService, entry);
    } catch (const CredentialStepError& e) {
        remove_entry_quietly(entry);
        throw Error(fmt::format("Credential keychain'e yazilamadi: {}", e.what()));
    }
    if (back != text::trim(secret)) {
        remove_entry_quietly(entry);
        throw Error("Credential keychain'e yazilamadi: yazılan kayıt geri okunamadı");
    }
    return entry;
}

// An undo that failed leaves a row or an entry the user did not save: the log says which.
// The log line names the account only; the failure's text comes from the database or the
// store, never from the secret.
void log_failed_undo(const db::Pool& pool, std::int64_t account_id, std::string_view what,
                     const std::exception& failure) noexcept {
    const std::string message =
        fmt::format("Pazaryeri hesabı #{} kaydı geri alınamadı ({})", account_id, what);
    try {
        jobs::write_app_log(pool, "error", "marketplace_accounts", message, failure.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmora: %s: %s (log yazılamadı: %s)\n", message.c_str(), failure.what(),
                     e.what());
    }
}

// Removes an entry of the account that no row points at any more; one that cannot be
// removed is logged (the secret of a save the seller was told failed, or of a replaced
// key, stays in the keyring).
void drop_entry(const db::Pool& pool, std::int64_t account_id, const std::string& entry) noexcept {
    try {
        credential_store().remove(kAppSecretsService, entry);
    } catch (const std::exception& e) {
        log_failed_undo(pool, account_id, "kimlik bilgisi kaydı", e);
    }
}

// Writes the rows of the save in one transaction: the target updated or a new row
// inserted, and its siblings switched off when it is the active one. Answers none, and
// writes nothing, when the row is no longer the `tested` one.
std::optional<WrittenSave> write_account_rows(const db::Pool& pool,
                                              const SaveMarketplaceAccountRequest& request,
                                              const AccountSave& save, const std::optional<TargetRow>& tested,
                                              bool verified,
                                              const std::optional<std::string>& new_reference) {
    db::Transaction tx = pool.begin_write();
    const std::optional<TargetRow> target = find_target(tx.connection(), request);
    if (!same_target(target, tested, verified)) return std::nullopt;

    WrittenSave written;
    if (target) {
        written.id = target->id;
        if (auto before = db::query_first_row<AccountSnapshot>(tx.connection(), R"sql(
                SELECT id, marketplace_id, name, credentials_encrypted, settings, is_active, updated_at
                FROM marketplace_accounts WHERE id = ?
            )sql",
                                                               written.id))
            written.before.push_back(std::move(*before));
        const std::optional<std::string> stored =
            new_reference ? new_reference : target->credentials_encrypted;
        std::int64_t changed = 0;
        if (request.id) {
            changed = tx.execute(R"sql(
                UPDATE marketplace_accounts
                SET marketplace_id = ?, name = ?, credentials_encrypted = ?, settings = ?, is_active = ?,
                    updated_at = ?
                WHERE id = ?
            )sql",
                                 request.marketplace_id, save.name, stored, save.settings, request.is_active,
                                 save.now, written.id);
        } else {
            changed = tx.execute(R"sql(
                UPDATE marketplace_accounts
                SET name = ?, credentials_encrypted = ?, settings = ?, is_active = ?, updated_at = ?
                WHERE id = ?
            )sql",
                                 save.name, stored, save.settings, request.is_active, save.now, written.id);
        }
        if (changed != 1) throw Error("Pazaryeri hesabı bulunamadı.");
        // A refusal was of the key it replaces (a replacing key is tested before it is kept).
        if (save.credentials) {
            tx.execute(R"sql(
                UPDATE marketplace_accounts SET key_refused_at = NULL, key_refused_road = NULL WHERE id = ?
            )sql",
                       written.id);
        }
    } else {
        tx.execute(R"sql(
            INSERT INTO marketplace_accounts
                (marketplace_id, name, credentials_encrypted, settings, is_active, created_at, updated_at)
            VALUES (?, ?, NULL, ?, ?, ?, ?)
        )sql",
                   request.marketplace_id, save.name, save.settings, request.is_active, save.now, save.now);
        written.id = tx.connection().last_insert_rowid();
        written.inserted = true;
    }
    if (request.is_active) {
        std::vector<AccountSnapshot> siblings =
            db::query_rows<AccountSnapshot>(tx.connection(), R"sql(
            SELECT id, marketplace_id, name, credentials_encrypted, settings, is_active, updated_at
            FROM marketplace_accounts WHERE marketplace_id = ? AND id != ?
        )sql",
                                            request.marketplace_id, written.id);
        written.before.insert(written.before.end(), std::make_move_iterator(siblings.begin()),
                              std::make_move_iterator(siblings.end()));
        tx.execute(R"sql(
            UPDATE marketplace_accounts SET is_active = 0, updated_at = ? WHERE marketplace_id = ? AND id != ?
        )sql",
                   save.now, request.marketplace_id, written.id);
    }
    tx.commit();
    return written;
}

}  // namespace

std::vector<MarketplaceAccountRow> save_marketplace_account(const AppState& state,
                                                            const SaveMarketplaceAccountRequest& request) {
    const AccountSave save = read_account_save(request);
    const ActiveCatalogLink active = state.active_catalog_link();
    const std::string& code = active.profile_code;

    // The credential store may be slow (it can ask the user to unlock it), so it is never
    // called while the write transaction holds the database. The write chooses its row
    // again inside its transaction, so two saves never both insert; when the row it finds
    // is not the one tested, the save starts again from that row.
    int tests = 0;
    bool verified = false;
    std::optional<TargetRow> tested = find_and_test_target(active, request, save, tests, verified);
    for (int attempt = 0;; ++attempt) {
        const std::optional<std::string> secret = secret_of(tested, code, save.credentials);
        // An existing row's secret is written (and read back) before the row that points at
        // it: a crash or a refusal between the two leaves the row and its key as they were.
        std::optional<std::string> new_entry;
        if (tested && secret) new_entry = write_new_entry(code, tested->id, *secret, false);
        const std::optional<std::string> new_reference =
            new_entry ? std::optional(std::string(kCredentialReferencePrefix) + *new_entry) : std::nullopt;
        std::optional<WrittenSave> written;
        try {
            written = write_account_rows(active.pool, request, save, tested, verified, new_reference);
        } catch (...) {
            if (new_entry) drop_entry(active.pool, tested->id, *new_entry);
            throw;
        }
        if (!written && new_entry) drop_entry(active.pool, tested->id, *new_entry);
        // The key it replaced (as the row held it when the save wrote it) is no row's any more.
        if (written && new_entry && !written->before.empty() && written->before.front().id == written->id) {
            const auto old_entry = marketplace::marketplace_account_entry_of(
                written->before.front().credentials_encrypted, code, written->id);
            if (old_entry && *old_entry != *new_entry) drop_entry(active.pool, written->id, *old_entry);
        }
        if (!written) {
            // Another save changed the row in between: start again from what is there now,
            // testing new credentials against it at most three times more.
            tested = find_and_test_target(active, request, save, tests, verified);
            if (tests > 4 || attempt >= kSaveAttempts)
                throw Error("Pazaryeri hesabı aynı anda başka bir kayıtla değişti. Lütfen yeniden kaydedin.");
            continue;
        }
        // A new row's id is known once it is written: its secret follows, and a refusal
        // undoes the row.
        if (written->inserted && secret) {
            std::optional<std::string> entry;
            try {
                entry = write_new_entry(code, written->id, *secret, true);
                active.pool.execute(
                    R"sql(UPDATE marketplace_accounts SET credentials_encrypted = ? WHERE id = ?)sql",
                    std::string(kCredentialReferencePrefix) + *entry, written->id);
            } catch (...) {
                if (entry) drop_entry(active.pool, written->id, *entry);
                try {
                    undo_save(active.pool, *written, save.now);
                } catch (const std::exception& e) {
                    log_failed_undo(active.pool, written->id, "hesap satırı", e);
                }
                throw;
            }
        }
        break;
    }
    return list_marketplace_accounts(state);
}

std::vector<MarketplaceAccountRow> list_marketplace_accounts(const AppState& state) {
    const ActiveCatalogLink active = state.active_catalog_link();
    std::vector<MarketplaceAccountRow> rows;
    {
        db::Connection connection = active.pool.acquire();
        rows = db::query_rows<MarketplaceAccountRow>(connection, R"sql(
            SELECT ma.id, ma.marketplace_id, m.name AS marketplace_name, m.code AS marketplace_code, ma.name,
                   ma.credentials_encrypted, ma.settings, ma.is_active, ma.created_at, ma.updated_at,
                   ma.key_refused_at, ma.key_refused_road
            FROM marketplace_accounts ma JOIN marketplaces m ON m.id = ma.marketplace_id
            ORDER BY ma.updated_at DESC, ma.id DESC
        )sql");
    }
    // Only where the credentials are kept leaves this function.
    for (MarketplaceAccountRow& row : rows) {
        row.credentials_encrypted = marketplace::marketplace_credentials_presentation(
            row.credentials_encrypted, active.profile_code, row.id);
    }
    return rows;
}

}  // namespace velmora
