/*
 * Finds the marketplace and account a job works with, in three layers. The first reads the stored
 * row, the second resolves its credentials for the profile of `link`, and the third first turns a
 * missing, inactive or key-refused account into a waiting job with a reason. The account choice is
 * repeated in two queries whose ordering has to stay in step.
 */
#include "core/jobs/marketplace_lookup.hpp"

#include <fmt/format.h>

#include "core/database/row_queries.hpp"
#include "core/jobs/job_handlers.hpp"
#include "core/marketplaces/credential_reference.hpp"
#include "records/record.hpp"

namespace velmora::jobs {

namespace {

// The account a job of the marketplace would use, active or not, with its key's refusal.
struct SendingAccountState {
    std::string marketplace_name;
    // Empty is taken to mean that the marketplace has no account row at all.
    std::optional<std::string> account_name;
    std::int64_t is_active = 0;
    std::optional<std::string> key_refused_at;
    std::optional<std::string> key_refused_road;
};
VELMORA_RECORD(SendingAccountState, marketplace_name, account_name, is_active, key_refused_at,
               key_refused_road)

}  // namespace

marketplace::MarketplaceAccountCredentialsRow load_marketplace_account_row(db::Connection& connection,
                                                                           std::int64_t marketplace_id) {
    // `is_active = 1` belongs to the join, not the WHERE: a marketplace without an active account
    // still gives its row, with an empty `account_id`, instead of a no-rows error.
    return db::query_one_row<marketplace::MarketplaceAccountCredentialsRow>(connection,
                                                                            R"sql(
        SELECT m.id AS marketplace_id, m.code, ma.id AS account_id, ma.credentials_encrypted, ma.settings
        FROM marketplaces m LEFT JOIN marketplace_accounts ma ON ma.marketplace_id = m.id AND ma.is_active = 1
        WHERE m.id = ? ORDER BY ma.updated_at DESC, ma.id DESC LIMIT 1
    )sql",
                                                                            marketplace_id);
}

marketplace::MarketplaceAccountCredentialsRow load_marketplace_with_account(const ActiveCatalogLink& link,
                                                                            std::int64_t marketplace_id) {
    marketplace::MarketplaceAccountCredentialsRow account;
    {
        // The block ends the connection's use before the credentials are resolved.
        db::Connection connection = link.pool.acquire();
        account = load_marketplace_account_row(connection, marketplace_id);
    }
    // No active account is a normal answer here; callers tell it by the empty `account_id`.
    // Returning now also keeps the dereference below valid.
    if (!account.account_id) {
        account.credentials_encrypted.reset();
        return account;
    }
    account.credentials_encrypted = marketplace::resolve_marketplace_credentials(
        account.credentials_encrypted, link.profile_code, *account.account_id);
    return account;
}

marketplace::MarketplaceAccountCredentialsRow load_sending_account(const ActiveCatalogLink& link,
                                                                   std::int64_t marketplace_id,
                                                                   std::string_view work) {
    std::optional<SendingAccountState> state;
    {
        db::Connection connection = link.pool.acquire();
        // Inactive accounts are read too, so the reason can name them, but an active one sorts
        // first: an active account updated on Monday wins over an inactive one updated on Tuesday.
        // Among active accounts the order matches `load_marketplace_account_row`, so the refusal
        // checked is that of the account loaded afterwards.
        state = db::query_first_row<SendingAccountState>(connection, R"sql(
            SELECT m.name AS marketplace_name, ma.name AS account_name, COALESCE(ma.is_active, 0) AS is_active,
                   ma.key_refused_at, ma.key_refused_road
            FROM marketplaces m LEFT JOIN marketplace_accounts ma ON ma.marketplace_id = m.id
            WHERE m.id = ? ORDER BY ma.is_active DESC, ma.updated_at DESC, ma.id DESC LIMIT 1
        )sql",
                                                         marketplace_id);
    }
    // An unknown marketplace leaves `state` empty, passes all three checks and fails in the final
    // load. This check comes first because the next two dereference `account_name`.
    if (state && !state->account_name) {
        throw JobMustWait(fmt::format(
            "{} için kayıtlı pazaryeri hesabı yok; {} bekliyor. Pazaryeri Hesapları'nda hesabı ekleyip API "
            "bilgilerini doğrulayın; iş ardından kendiliğinden çalışır.",
            state->marketplace_name, work));
    }
    if (state && state->is_active != 1) {
        throw JobMustWait(fmt::format(
            "{} hesabı \"{}\" pasif; {} bekliyor. Hesabı Pazaryeri Hesapları'nda doğrulayıp etkinleştirin; "
            "iş ardından kendiliğinden çalışır.",
            state->marketplace_name, *state->account_name, work));
    }
    // Checked before the load, so a refused key is not even resolved.
    if (state && state->key_refused_at) {
        throw JobMustWait(fmt::format(
            "{} hesabı \"{}\" için API anahtarı pazaryerince reddedildi ({}, {}); {} bekliyor. API "
            "bilgilerini Pazaryeri Hesapları'nda yenileyip doğrulayın; iş ardından kendiliğinden çalışır.",
            state->marketplace_name, *state->account_name, state->key_refused_road.value_or("-"),
            *state->key_refused_at, work));
    }
    return load_marketplace_with_account(link, marketplace_id);
}

}  // namespace velmora::jobs
