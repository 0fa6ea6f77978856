/*
 * Lists and saves invoice provider accounts, keeping credentials in the credential store and only
 * a reference in the database row. A save trims and validates the request, applies the provider's
 * rules, then takes one of two paths. An update stores new credentials before writing the row; an
 * insert creates the row first, because the entry name is built from its id, and adds the
 * reference afterwards. Both paths end by reading the whole list again through the query that
 * masks the reference.
 */
#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "commands/invoice_providers.hpp"
#include "commands/optional_json_text.hpp"
#include "core/database/row_queries.hpp"
#include "core/invoices/invoice_providers.hpp"
#include "core/marketplaces/credential_reference.hpp"
#include "core/text_utils.hpp"
#include "platform/clock.hpp"
#include "platform/credential_store.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"
#include "records/command_args.hpp"

namespace velmora {

namespace {

using Json = nlohmann::json;

constexpr std::string_view kCredentialsLabel = "Credential JSON";
constexpr std::string_view kSettingsLabel = "Ayar JSON";

// The JSON object of a text that already passed validate_optional_json.
Json require_object(const std::string& text, std::string_view label) {
    // With exceptions turned off, unparsable text yields a discarded value, which is not an object
    // and so ends in the same error as an array or a number.
    Json value = Json::parse(text, nullptr, false);
    if (!value.is_object()) throw Error(fmt::format("{} nesne olmalı.", label));
    return value;
}

void require_text(const Json& object, std::string_view label, const char* key) {
    const auto found = object.find(key);
    // The order of the tests matters: the key must exist before it is read, and it must be a
    // string before get_ref, which throws on another type. A missing key, the number 5 and " " all
    // end in the same error.
    if (found == object.end() || !found->is_string() ||
        text::trim(found->get_ref<const std::string&>()).empty())
        throw Error(fmt::format("{}.{} bos olamaz.", label, key));
}

// What the provider code asks of the credentials and settings.
void apply_provider_rules(const std::string& code, const std::optional<std::string>& credentials,
                          const std::optional<std::string>& settings, bool has_stored_credentials) {
    // The mock provider needs neither credentials nor settings, so it leaves before any of the
    // checks below.
    if (code == invoices::kMockProvider) return;
    if (code != invoices::kLogo && code != invoices::kEfinans)
        throw Error(fmt::format("Fatura sağlayıcı desteklenmiyor: {}", code));
    // New credentials are checked in full even when others are stored. Stored ones count only when
    // the request brings none, and their content is not examined here.
    if (credentials) {
        const Json object = require_object(*credentials, kCredentialsLabel);
        require_text(object, kCredentialsLabel, "api_key");
        require_text(object, kCredentialsLabel, "api_secret");
    } else if (!has_stored_credentials) {
        throw Error("Credential JSON bos olamaz.");
    }
    // Settings have no such fallback: an update must send them again, even if the row already has
    // some.
    if (!settings) throw Error(fmt::format("{} bos olamaz.", kSettingsLabel));
    const Json object = require_object(*settings, kSettingsLabel);
    require_text(object, kSettingsLabel, "mode");
    if (code == invoices::kEfinans) {
        // These four keys are required for this provider on top of "mode", which both non-mock
        // providers need.
        for (const char* key : {"base_url", "company_tax_number", "company_title", "invoice_series"})
            require_text(object, kSettingsLabel, key);
    }
}

// Writes (or, for none, clears) the account's entry and answers its reference.
std::optional<std::string> store_credentials(std::string_view profile_code, std::int64_t account_id,
                                             const std::optional<std::string>& credentials) {
    return store_invoice_provider_credentials(
        marketplace::invoice_provider_account_entry(profile_code, account_id), credentials);
}

// Receives the single column read before an update; an empty optional stands for SQL NULL.
struct StoredRow {
    std::optional<std::string> credentials_encrypted;
};
VELMORA_RECORD(StoredRow, credentials_encrypted)

std::vector<InvoiceProviderAccount> query_accounts(const db::Pool& pool) {
    db::Connection connection = pool.acquire();
    // The stored reference never leaves through this query: a NULL or blank column becomes NULL
    // and anything else becomes the fixed word 'keychain'. The id settles the order of accounts
    // updated at the same time.
    return db::query_rows<InvoiceProviderAccount>(connection, R"sql(
        SELECT id, provider_code, name,
               CASE WHEN credentials_encrypted IS NULL OR TRIM(credentials_encrypted) = '' THEN NULL
                    ELSE 'keychain' END AS credentials_encrypted,
               settings, is_active, created_at, updated_at
        FROM invoice_provider_accounts ORDER BY updated_at DESC, id DESC
    )sql");
}

}  // namespace

std::vector<InvoiceProviderAccount> list_invoice_provider_accounts(const AppState& state) {
    return query_accounts(state.active_pool());
}

std::vector<InvoiceProviderAccount> save_invoice_provider_account(
    const AppState& state, const SaveInvoiceProviderAccountRequest& request) {
    const std::string code(text::trim(request.provider_code));
    if (code.empty()) throw Error("Saglayici kodu bos olamaz.");
    const std::string name(text::trim(request.name));
    if (name.empty()) throw Error("Hesap adi bos olamaz.");
    // Both texts must pass here before the provider rules parse them. The mock provider skips
    // those rules, so for it this is the only check of the JSON.
    validate_optional_json(request.credentials, kCredentialsLabel);
    validate_optional_json(request.settings, kSettingsLabel);
    // Taken once, so a new row gets the same created_at and updated_at.
    const std::string now = clock::now_rfc3339();
    // Blank text becomes no value, so sending only spaces counts as sending no credentials.
    const std::optional<std::string> credentials = non_empty_trimmed_text(request.credentials);
    const std::optional<std::string> settings = non_empty_trimmed_text(request.settings);
    // Pool and profile code come from one link, so the database row and the credential entry
    // belong to the same profile.
    const ActiveCatalogLink active = state.active_catalog_link();
    const db::Pool& pool = active.pool;

    if (request.id) {
        const std::int64_t id = *request.id;
        std::optional<std::string> stored;
        {
            db::Connection connection = pool.acquire();
            stored = db::query_one_row<StoredRow>(connection, R"sql(
                SELECT credentials_encrypted FROM invoice_provider_accounts WHERE id = ?
            )sql",
                                                  id)
                         .credentials_encrypted;
        }
        // The rules run before the credential store is touched, so a refused update leaves the
        // stored entry as it was. A blank stored reference counts as none.
        apply_provider_rules(code, credentials, settings, non_empty_trimmed_text(stored).has_value());
        // Without new credentials the stored reference stays as it is.
        if (credentials) stored = store_credentials(active.profile_code, id, credentials);
        pool.execute(R"sql(
            UPDATE invoice_provider_accounts
            SET provider_code = ?, name = ?, credentials_encrypted = ?, settings = ?, is_active = ?, updated_at = ?
            WHERE id = ?
        )sql",
                     code, name, stored, settings, request.is_active, now, id);
    } else {
        apply_provider_rules(code, credentials, settings, false);
        std::int64_t id = 0;
        {
            db::Connection connection = pool.acquire();
            // The reference starts as NULL because the entry name needs the id that this insert
            // produces.
            connection.execute(R"sql(
                INSERT INTO invoice_provider_accounts
                    (provider_code, name, credentials_encrypted, settings, is_active, created_at, updated_at)
                VALUES (?, ?, NULL, ?, ?, ?, ?)
            )sql",
                               code, name, settings, request.is_active, now, now);
            // Must be read on the connection that did the insert, since SQLite keeps the last
            // rowid per connection.
            id = connection.last_insert_rowid();
        }
        std::optional<std::string> reference;
        try {
            // Called even when no credentials were sent, which clears any entry already held under
            // this id.
            reference = store_credentials(active.profile_code, id, credentials);
        } catch (const Error&) {
            // If storing fails, the new row is deleted so that no account remains without the
            // credentials it was sent with. A failure of the delete itself is swallowed, so the
            // throw below passes on the original error.
            try {
                pool.execute(R"sql(DELETE FROM invoice_provider_accounts WHERE id = ?)sql", id);
            } catch (...) {
            }
            throw;
        }
        // Without a reference the column simply keeps the NULL from the insert.
        if (reference) {
            pool.execute(
                R"sql(UPDATE invoice_provider_accounts SET credentials_encrypted = ? WHERE id = ?)sql",
                reference, id);
        }
    }
    return query_accounts(pool);
}

}  // namespace velmora
