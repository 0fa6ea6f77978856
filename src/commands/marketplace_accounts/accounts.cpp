#include <fmt/format.h>

#include "commands/marketplace_accounts.hpp"
#include "commands/marketplace_accounts/account_verification.hpp"
#include "core/database/known_ids.hpp"
#include "core/marketplaces/credential_reference.hpp"
#include "core/products/row_queries.hpp"
#include "core/text_bounds.hpp"
#include "core/text_utils.hpp"
#include "platform/clock.hpp"
#include "platform/credential_store.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"
#include "records/json_cursor.hpp"

namespace velmora {

namespace {

using marketplace::StoredCredentials;

// Passes an absent or blank text; otherwise the trimmed text must be one JSON value.
// The reason names no value found in the text: it may hold credentials.
void validate_optional_json(const std::optional<std::string>& value, std::string_view label) {
    if (!value) return;
    const std::string_view trimmed = text::trim(*value);
    if (trimmed.empty()) return;
    try {
        detail::validate_json(trimmed);
    } catch (const JsonReadError& e) {
        throw Error(fmt::format("{} gecersiz: {}", label, marketplace::without_found_values(e.what())));
    }
}

// The row a save writes, as it was before the save.
struct TargetRow {
    std::int64_t id = 0;
    std::optional<std::string> credentials_encrypted;
};
VELMORA_RECORD(TargetRow, id, credentials_encrypted)

std::optional<TargetRow> find_target(db::Connection& connection,
                                     const SaveMarketplaceAccountRequest& request) {
    if (request.id) {
        auto row = products::query_first_row<TargetRow>(connection, R"sql(
            SELECT id, credentials_encrypted FROM marketplace_accounts WHERE id = ?
        )sql",
                                                        *request.id);
        if (!row) throw Error("Pazaryeri hesabı bulunamadı.");
        return row;
    }
    return products::query_first_row<TargetRow>(connection, R"sql(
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
// may wait for the marketplace.
void verify_replacement(const std::optional<MarketplaceRow>& marketplace, const TargetRow& target,
                        const std::string& credentials, const std::optional<std::string>& settings) {
    // An unknown marketplace fails on the row's foreign key when written.
    if (!marketplace) return;
    // A local catalogue gives nothing to test against: the new credentials are taken as they are.
    (void)account_verification::verify_marketplace_account({.account_id = target.id,
                                                            .code = marketplace->code,
                                                            .credentials_encrypted = credentials,
                                                            .settings = settings,
                                                            .marketplace_id = marketplace->id},
                                                           marketplace->name);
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

// Writes the secret of the account's entry.
void store_account_secret(std::string_view profile_code, std::int64_t account_id, const std::string& secret) {
    store_app_secret(marketplace::marketplace_account_entry(profile_code, account_id), secret);
}

bool same_target(const std::optional<TargetRow>& a, const std::optional<TargetRow>& b) {
    if (!a || !b) return !a && !b;
    return a->id == b->id && a->credentials_encrypted == b->credentials_encrypted;
}

}  // namespace

std::vector<MarketplaceAccountRow> save_marketplace_account(const AppState& state,
                                                            const SaveMarketplaceAccountRequest& request) {
    const std::string name(text::trim(request.name));
    if (name.empty()) throw Error("Hesap adi bos olamaz.");
    text_bounds::require_at_most(name, "Hesap adı", text_bounds::kName);
    if (request.credentials)
        text_bounds::require_at_most(*request.credentials, "Credential JSON", text_bounds::kSettingsText);
    if (request.settings)
        text_bounds::require_at_most(*request.settings, "Ayar JSON", text_bounds::kSettingsText);
    validate_optional_json(request.credentials, "Credential JSON");
    validate_optional_json(request.settings, "Ayar JSON");

    const std::string now = clock::now_rfc3339();
    const std::optional<std::string> credentials = non_empty_trimmed_text(request.credentials);
    const std::optional<std::string> settings = non_empty_trimmed_text(request.settings);
    const ActiveCatalogLink active = state.active_catalog_link();
    const std::string& code = active.profile_code;

    // Credentials that would replace usable ones are tested first, holding no connection.
    // The write below chooses its row again inside its transaction, so two saves never
    // both insert; when the row it finds is not the one tested, the test runs again.
    std::optional<TargetRow> tested;
    bool checked = false;
    WrittenSave written;
    std::optional<std::string> secret;
    for (int attempt = 0;; ++attempt) {
        if (!checked) {
            std::optional<MarketplaceRow> marketplace;
            {
                db::Connection connection = active.pool.acquire();
                known_ids::require(connection, known_ids::Kind::Marketplace, request.marketplace_id);
                tested = find_target(connection, request);
                if (replaces_usable_credentials(tested, code, credentials)) {
                    marketplace = products::query_first_row<MarketplaceRow>(connection, R"sql(
                        SELECT id, code, name, is_active FROM marketplaces WHERE id = ?
                    )sql",
                                                                            request.marketplace_id);
                }
            }
            if (replaces_usable_credentials(tested, code, credentials))
                verify_replacement(marketplace, *tested, *credentials, settings);
            checked = true;
        }

        db::Transaction tx = active.pool.begin_write();
        const std::optional<TargetRow> target = find_target(tx.connection(), request);
        if (replaces_usable_credentials(target, code, credentials) && !same_target(target, tested)) {
            // Another save changed the row in between: test against what is there now.
            if (attempt >= 3)
                throw Error("Pazaryeri hesabı aynı anda başka bir kayıtla değişti. Lütfen yeniden kaydedin.");
            checked = false;
            continue;
        }

        written = WrittenSave{};
        // The secret to write after the row: new credentials, or a value kept in the row
        // until now, which this save moves into the store.
        secret = credentials;
        if (target) {
            written.id = target->id;
            if (auto before = products::query_first_row<AccountSnapshot>(tx.connection(), R"sql(
                    SELECT id, marketplace_id, name, credentials_encrypted, settings, is_active, updated_at
                    FROM marketplace_accounts WHERE id = ?
                )sql",
                                                                         written.id))
                written.before.push_back(std::move(*before));
            std::optional<std::string> stored = target->credentials_encrypted;
            if (!secret && marketplace::classify_marketplace_credentials(stored, code, written.id) ==
                               StoredCredentials::Plain)
                secret = std::string(text::trim(*stored));
            if (secret) stored = marketplace::marketplace_account_reference(code, written.id);
            std::int64_t changed = 0;
            if (request.id) {
                changed = tx.execute(R"sql(
                    UPDATE marketplace_accounts
                    SET marketplace_id = ?, name = ?, credentials_encrypted = ?, settings = ?, is_active = ?,
                        updated_at = ?
                    WHERE id = ?
                )sql",
                                     request.marketplace_id, name, stored, settings, request.is_active, now,
                                     written.id);
            } else {
                changed = tx.execute(R"sql(
                    UPDATE marketplace_accounts
                    SET name = ?, credentials_encrypted = ?, settings = ?, is_active = ?, updated_at = ?
                    WHERE id = ?
                )sql",
                                     name, stored, settings, request.is_active, now, written.id);
            }
            if (changed != 1) throw Error("Pazaryeri hesabı bulunamadı.");
        } else {
            tx.execute(R"sql(
                INSERT INTO marketplace_accounts
                    (marketplace_id, name, credentials_encrypted, settings, is_active, created_at, updated_at)
                VALUES (?, ?, NULL, ?, ?, ?, ?)
            )sql",
                       request.marketplace_id, name, settings, request.is_active, now, now);
            written.id = tx.connection().last_insert_rowid();
            written.inserted = true;
            if (secret) {
                tx.execute(R"sql(
                    UPDATE marketplace_accounts SET credentials_encrypted = ? WHERE id = ?
                )sql",
                           marketplace::marketplace_account_reference(code, written.id), written.id);
            }
        }
        if (request.is_active) {
            std::vector<AccountSnapshot> siblings =
                products::query_rows<AccountSnapshot>(tx.connection(), R"sql(
                SELECT id, marketplace_id, name, credentials_encrypted, settings, is_active, updated_at
                FROM marketplace_accounts WHERE marketplace_id = ? AND id != ?
            )sql",
                                                      request.marketplace_id, written.id);
            written.before.insert(written.before.end(), std::make_move_iterator(siblings.begin()),
                                  std::make_move_iterator(siblings.end()));
            tx.execute(R"sql(
                UPDATE marketplace_accounts SET is_active = 0, updated_at = ? WHERE marketplace_id = ? AND id != ?
            )sql",
                       now, request.marketplace_id, written.id);
        }
        tx.commit();
        break;
    }

    // The row first, then the secret: the credential store may be slow (it can ask the
    // user to unlock it), so it is never called while the write transaction holds the
    // database. A refusal undoes the row.
    if (secret) {
        try {
            store_account_secret(code, written.id, *secret);
        } catch (...) {
            try {
                undo_save(active.pool, written, now);
            } catch (...) {
                // The store's refusal is what the user must see.
            }
            throw;
        }
    }
    return list_marketplace_accounts(state);
}

std::vector<MarketplaceAccountRow> list_marketplace_accounts(const AppState& state) {
    const ActiveCatalogLink active = state.active_catalog_link();
    std::vector<MarketplaceAccountRow> rows;
    {
        db::Connection connection = active.pool.acquire();
        rows = products::query_rows<MarketplaceAccountRow>(connection, R"sql(
            SELECT ma.id, ma.marketplace_id, m.name AS marketplace_name, m.code AS marketplace_code, ma.name,
                   ma.credentials_encrypted, ma.settings, ma.is_active, ma.created_at, ma.updated_at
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
