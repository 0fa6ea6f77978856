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

// Credentials that would replace usable ones are tested with the saved settings first.
void verify_replacement(db::Connection& connection, const SaveMarketplaceAccountRequest& request,
                        const TargetRow& target, std::string_view profile_code,
                        const std::string& credentials, const std::optional<std::string>& settings) {
    const StoredCredentials stored =
        marketplace::classify_marketplace_credentials(target.credentials_encrypted, profile_code, target.id);
    if (stored != StoredCredentials::Plain && stored != StoredCredentials::Reference) return;
    auto marketplace = products::query_first_row<MarketplaceRow>(connection, R"sql(
        SELECT id, code, name, is_active FROM marketplaces WHERE id = ?
    )sql",
                                                                 request.marketplace_id);
    // An unknown marketplace fails on the row's foreign key below.
    if (!marketplace) return;
    account_verification::verify_marketplace_account({.account_id = target.id,
                                                      .code = marketplace->code,
                                                      .credentials_encrypted = credentials,
                                                      .settings = settings,
                                                      .marketplace_id = marketplace->id},
                                                     marketplace->name);
}

// Writes the secret of the account's entry; the caller's transaction rolls the row back
// when the store refuses.
std::string store_account_secret(std::string_view profile_code, std::int64_t account_id,
                                 const std::string& secret) {
    const auto reference =
        store_app_secret(marketplace::marketplace_account_entry(profile_code, account_id), secret);
    // The secret is never blank here, so the store always answers a reference.
    return reference.value_or(marketplace::marketplace_account_reference(profile_code, account_id));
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

    std::optional<TargetRow> target;
    {
        db::Connection connection = active.pool.acquire();
        known_ids::require(connection, known_ids::Kind::Marketplace, request.marketplace_id);
        target = find_target(connection, request);
        if (target && credentials)
            verify_replacement(connection, request, *target, code, *credentials, settings);
    }

    db::Transaction tx = active.pool.begin_write();
    std::int64_t id = 0;
    // The secret to write after the row: new credentials, or a value kept in the row
    // until now, which this save moves into the store.
    std::optional<std::string> secret = credentials;
    if (target) {
        id = target->id;
        std::optional<std::string> stored = target->credentials_encrypted;
        if (!secret &&
            marketplace::classify_marketplace_credentials(stored, code, id) == StoredCredentials::Plain)
            secret = std::string(text::trim(*stored));
        if (secret) stored = marketplace::marketplace_account_reference(code, id);
        std::int64_t changed = 0;
        if (request.id) {
            changed = tx.execute(R"sql(
                UPDATE marketplace_accounts
                SET marketplace_id = ?, name = ?, credentials_encrypted = ?, settings = ?, is_active = ?,
                    updated_at = ?
                WHERE id = ?
            )sql",
                                 request.marketplace_id, name, stored, settings, request.is_active, now, id);
        } else {
            changed = tx.execute(R"sql(
                UPDATE marketplace_accounts
                SET name = ?, credentials_encrypted = ?, settings = ?, is_active = ?, updated_at = ?
                WHERE id = ?
            )sql",
                                 name, stored, settings, request.is_active, now, id);
        }
        if (changed != 1) throw Error("Pazaryeri hesabı bulunamadı.");
    } else {
        tx.execute(R"sql(
            INSERT INTO marketplace_accounts
                (marketplace_id, name, credentials_encrypted, settings, is_active, created_at, updated_at)
            VALUES (?, ?, NULL, ?, ?, ?, ?)
        )sql",
                   request.marketplace_id, name, settings, request.is_active, now, now);
        id = tx.connection().last_insert_rowid();
        if (secret) {
            tx.execute(R"sql(
                UPDATE marketplace_accounts SET credentials_encrypted = ? WHERE id = ?
            )sql",
                       marketplace::marketplace_account_reference(code, id), id);
        }
    }
    if (secret) store_account_secret(code, id, *secret);
    if (request.is_active) {
        tx.execute(R"sql(
            UPDATE marketplace_accounts SET is_active = 0, updated_at = ? WHERE marketplace_id = ? AND id != ?
        )sql",
                   now, request.marketplace_id, id);
    }
    tx.commit();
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
