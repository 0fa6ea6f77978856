/*
 * Sends the document link of an issued invoice to the order's marketplace, singly or in a batch,
 * and stores how the send ended. submit_invoice checks the row, resolves the account, claims the
 * invoice by setting its submission status to `sending`, calls the adapter once that claim is
 * committed, and then writes the outcome. The status column is the state these steps share:
 * updates after the claim apply only while it still reads `sending`, so a claim ended elsewhere is
 * not overwritten. The batch picks candidates and puts them one by one through submit_invoice,
 * which checks them afresh.
 */
#include "core/invoices/invoice_submission.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <map>
#include <vector>

#include "core/database/interrupted_runs.hpp"
#include "core/database/live_rows.hpp"
#include "core/database/row_queries.hpp"
#include "core/invoices/invoice_drafts.hpp"
#include "core/invoices/invoice_links.hpp"
#include "core/invoices/invoice_status.hpp"
#include "core/marketplaces/account_key_state.hpp"
#include "core/marketplaces/credential_reference.hpp"
#include "core/marketplaces/live_operations.hpp"
#include "core/marketplaces/marketplace_adapter.hpp"
#include "core/orders/order_status.hpp"
#include "platform/clock.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"

namespace velmora::invoices {

namespace {

using marketplace::Account;

bool blank(const std::optional<std::string>& value) { return !value || text::trim(*value).empty(); }

// Read before the claim and again inside it, so both checks see the same columns. The seller's
// link wins unless blank: '  ' is trimmed to '', turned into NULL and gives way to the provider's
// document_url. Being an inner join, it finds no row for an invoice whose order is gone, which is
// then reported as not found.
constexpr std::string_view kSubmissionRowSelect = R"sql(
    SELECT i.id AS invoice_id, i.order_id, o.marketplace_id, o.marketplace_code, o.marketplace_order_id,
           i.invoice_number, i.status, COALESCE(NULLIF(TRIM(i.seller_document_url), ''), i.document_url)
           AS document_url, i.marketplace_submission_status
    FROM invoices i JOIN marketplace_orders o ON o.id = i.order_id WHERE i.id = ? LIMIT 1
)sql";

// The order's marketplace with its newest active account (all account fields absent
// when it has none); the driver's no-row text when the marketplace row is gone.
Account load_account(const db::Pool& pool, std::int64_t marketplace_id) {
    db::Connection connection = pool.acquire();
    // is_active stands in the join condition and not in WHERE, where it would drop the marketplace
    // row and make a missing account look like a missing marketplace. The id breaks ties between
    // accounts updated at the same time.
    return db::query_one_row<Account>(connection, R"sql(
        SELECT m.id AS marketplace_id, m.code, a.id AS account_id, a.credentials_encrypted, a.settings
        FROM marketplaces m LEFT JOIN marketplace_accounts a ON a.marketplace_id = m.id AND a.is_active = 1
        WHERE m.id = ? ORDER BY a.updated_at DESC, a.id DESC LIMIT 1
    )sql",
                                      marketplace_id);
}

// The refusals every send checks, before the claim and again inside it.
void refuse_unsendable(const InvoiceSubmissionRow& row, bool confirm_resend) {
    // NULL, not_submitted, failed and local_preview pass; an empty optional equals none of the
    // words tested here. The confirmation opens `unknown` alone: `submitted` and `sending` are
    // refused even with it.
    if (row.status != kInvoiceIssued) throw Error("Issued olmayan fatura pazaryerine gönderilemez.");
    if (row.marketplace_submission_status == kSubmitted) throw Error("Fatura pazaryerine zaten gönderilmiş.");
    if (row.marketplace_submission_status == kSending)
        throw Error("Fatura şu anda pazaryerine gönderiliyor; ikinci kez gönderilemez.");
    if (row.marketplace_submission_status == kOutcomeUnknown && !confirm_resend)
        throw Error(
            "Fatura linkinin önceki gönderiminin sonucu bilinmiyor; link pazaryerine ulaşmış olabilir. "
            "Pazaryerinde "
            "kontrol edin ve yeniden göndermek için onay verin.");
}

// A link is not sent for an order the marketplace reports cancelled or returned since
// its invoice was made; the text holds "gönderilemez", so a batch passes over it.
void refuse_closed_order(db::Connection& connection, std::int64_t order_id) {
    db::Statement order =
        connection.prepare(R"sql(SELECT status, order_state FROM marketplace_orders WHERE id = ?)sql");
    order.bind_all(order_id);
    if (!order.step()) return;
    const std::string status = order.column_text(0);
    const std::string state = order.column_text(1);
    if (orders::stored_order_state(status, state) != orders::OrderState::Closed) return;
    throw Error(fmt::format(
        "Fatura linki pazaryerine gönderilemez: {}. İade faturası veya iptal belgesi gerekebilir.",
        *orders::stored_order_reason(status, state)));
}

// Claims the invoice for one send in a write transaction; answers the submission status
// it held before, which a failed record puts back.
std::optional<std::string> claim_send(const db::Pool& pool, std::int64_t invoice_id, bool confirm_resend) {
    db::Transaction tx = pool.begin_write();
    // Read again because the row may have changed since sendable_row looked. Check and mark share
    // one write transaction, so of two senders the later one finds `sending` and is refused;
    // without that both could pass the check and send the link twice.
    auto row = db::query_first_row<InvoiceSubmissionRow>(tx.connection(), kSubmissionRowSelect, invoice_id);
    if (!row) throw Error("Fatura bulunamadı.");
    refuse_unsendable(*row, confirm_resend);
    refuse_closed_order(tx.connection(), row->order_id);
    tx.execute(R"sql(UPDATE invoices SET marketplace_submission_status = 'sending' WHERE id = ?)sql",
               invoice_id);
    // Committed before the marketplace is called, so other connections see the claim during the
    // send and this transaction does not stay open across it.
    tx.commit();
    return row->marketplace_submission_status;
}

// Called while another exception is being handled, so it swallows its own failure and lets the
// first error reach the caller. An absent `before` writes NULL back, and the condition on
// `sending` leaves a claim alone that has already ended.
void restore_claim(const db::Pool& pool, std::int64_t invoice_id,
                   const std::optional<std::string>& before) noexcept {
    try {
        pool.execute(R"sql(
            UPDATE invoices SET marketplace_submission_status = ? WHERE id = ? AND marketplace_submission_status = 'sending'
        )sql",
                     before, invoice_id);
    } catch (...) {
    }
}

// The accounts whose link sends are live, by marketplace, looked up once per batch.
class LiveAccounts {
public:
    explicit LiveAccounts(const db::Pool& pool) : pool_(pool) {}
    bool live(std::int64_t marketplace_id) {
        // A hundred previews of one marketplace cost one load_account. The answer serves the
        // picking alone; submit_invoice reads the account again before it sends.
        auto found = live_.find(marketplace_id);
        if (found == live_.end())
            found = live_
                        .emplace(marketplace_id,
                                 marketplace::sends_invoice_links_live(load_account(pool_, marketplace_id)))
                        .first;
        return found->second;
    }

private:
    const db::Pool& pool_;
    std::map<std::int64_t, bool> live_;
};

// The skipped invoice with its order, as the batch lists it.
SkippedInvoiceOrder skipped_invoice(const db::Pool& pool, std::int64_t invoice_id, std::string reason) {
    db::Connection connection = pool.acquire();
    db::Statement stmt = connection.prepare(R"sql(
        SELECT i.order_id, o.marketplace_order_id FROM invoices i JOIN marketplace_orders o ON o.id = i.order_id
        WHERE i.id = ?
    )sql");
    stmt.bind_all(invoice_id);
    // Starts with an order id of 0 and an empty order text, so an invoice whose row is no longer
    // found is still listed with its reason.
    SkippedInvoiceOrder out{
        .order_id = 0, .invoice_id = invoice_id, .marketplace_order_id = {}, .reason = std::move(reason)};
    if (stmt.step()) {
        out.order_id = stmt.column_int64(0);
        out.marketplace_order_id = stmt.column_text(1);
    }
    return out;
}

}  // namespace

void validate_invoice_link(const InvoiceSubmissionRow& row) {
    // Collects the gaps before throwing, so the user can fill them in one go: a blank number and a
    // blank link give "fatura numarası, fatura belge linki". Blankness is the whole test here; the
    // form of the address is judged by checked_invoice_link for live sends.
    std::vector<std::string_view> missing;
    if (text::trim(row.marketplace_order_id).empty()) missing.push_back("pazaryeri sipariş id");
    if (blank(row.invoice_number)) missing.push_back("fatura numarası");
    if (blank(row.document_url)) missing.push_back("fatura belge linki");
    if (!missing.empty())
        throw Error(fmt::format("Fatura linki pazaryerine gönderilemez. Eksik/hatalı alanlar: {}",
                                fmt::join(missing, ", ")));
}

namespace {

// The invoice's row once every refusal a send checks has passed.
InvoiceSubmissionRow sendable_row(const db::Pool& pool, std::int64_t invoice_id, bool confirm_resend) {
    std::optional<InvoiceSubmissionRow> found;
    {
        db::Connection connection = pool.acquire();
        found = db::query_first_row<InvoiceSubmissionRow>(connection, kSubmissionRowSelect, invoice_id);
    }
    if (!found) throw Error("Fatura bulunamadı.");
    refuse_unsendable(*found, confirm_resend);
    validate_invoice_link(*found);
    {
        db::Connection connection = pool.acquire();
        refuse_closed_order(connection, found->order_id);
    }
    return std::move(*found);
}

// The account the order's link goes with, its credentials resolved for the profile.
Account sending_account(const SubmissionScope& scope, const InvoiceSubmissionRow& row) {
    Account account = load_account(scope.pool, row.marketplace_id);
    // One marketplace's credentials never go to another marketplace's adapter.
    if (account.code != row.marketplace_code)
        throw Error(
            fmt::format("Siparişin pazaryeri kodu ({}) pazaryeri kaydının koduyla ({}) uyuşmuyor; fatura "
                        "linki gönderilemez.",
                        row.marketplace_code, account.code));
    // From here credentials_encrypted holds what resolve_marketplace_credentials answered, not the
    // stored text. Without an active account it is emptied and the account is still returned;
    // whether its sends count as live is for sends_invoice_links_live to say.
    if (account.account_id) {
        account.credentials_encrypted = marketplace::resolve_marketplace_credentials(
            account.credentials_encrypted, scope.profile_code, *account.account_id);
    } else {
        account.credentials_encrypted.reset();
    }
    return account;
}

// Sends the claimed link; a failed send ends the claim in `failed`, or in `unknown` for a
// send that may have arrived, and anything else puts the claim back.
marketplace::MarketplaceInvoiceLinkResult send_claimed_link(const db::Pool& pool, const Account& account,
                                                            const InvoiceSubmissionRow& row,
                                                            const std::string& link,
                                                            const std::optional<std::string>& before) {
    const std::int64_t invoice_id = row.invoice_id;
    const auto record_outcome = [&](std::string_view status, std::string_view message) {
        try {
            pool.execute(R"sql(
                UPDATE invoices SET marketplace_submission_status = ?, marketplace_submission_message = ?,
                                    updated_at = ?
                WHERE id = ? AND marketplace_submission_status = 'sending'
            )sql",
                         status, message, clock::now_rfc3339(), invoice_id);
        } catch (...) {
            restore_claim(pool, invoice_id, before);
            throw;
        }
    };
    const marketplace::MarketplaceAdapter& adapter = marketplace::adapter_for_code(row.marketplace_code);
    try {
        return marketplace::watch_account_key(
            pool, account.account_id, marketplace::kKeyRoadInvoiceLink, [&] {
                // The number has a value because validate_invoice_link passed before the claim.
                // The address is `link`, which for a live send is the normalised form and may
                // differ from row.document_url.
                return adapter.send_invoice_link(account, {.invoice_id = row.invoice_id,
                                                           .order_id = row.order_id,
                                                           .marketplace_order_id = row.marketplace_order_id,
                                                           .invoice_number = *row.invoice_number,
                                                           .document_url = link});
            });
    } catch (const marketplace::SendOutcomeUnknown& e) {
        // Handlers are tried in order, so this one stands before Error. Recorded as `failed`, a
        // link that may have arrived could be picked by the next batch and go out twice; `unknown`
        // is left out there and waits for the user's confirmation.
        record_outcome(kOutcomeUnknown, e.what());
        throw;
    } catch (const Error& e) {
        record_outcome(kSubmissionFailed, e.what());
        throw;
    } catch (...) {
        restore_claim(pool, invoice_id, before);
        throw;
    }
}

// Ends the claim in `outcome`; only a link that reached the marketplace moves the order.
void record_sent_link(const db::Pool& pool, const InvoiceSubmissionRow& row, std::string_view outcome,
                      const std::string& message, const std::string& sent_at,
                      const std::optional<std::string>& before) {
    try {
        // Both updates share a transaction, so the invoice is not committed as `submitted` while
        // its order is left behind.
        db::Transaction tx = pool.begin_write();
        tx.execute(R"sql(
            UPDATE invoices SET marketplace_submission_status = ?, marketplace_submission_message = ?, updated_at = ?
            WHERE id = ? AND marketplace_submission_status = 'sending'
        )sql",
                   outcome, message, sent_at, row.invoice_id);
        if (outcome == kSubmitted) {
            tx.execute(
                R"sql(UPDATE marketplace_orders SET invoice_status = ?, updated_at = ? WHERE id = ?)sql",
                kOrderSubmitted, sent_at, row.order_id);
        }
        tx.commit();
    } catch (...) {
        restore_claim(pool, row.invoice_id, before);
        throw;
    }
}

}  // namespace

InvoiceStatusResult submit_invoice(const SubmissionScope& scope, std::int64_t invoice_id,
                                   bool confirm_resend) {
    const db::Pool& pool = scope.pool;
    // The order matters: refusals come first, then the credentials, then the claim, so an invoice
    // turned down by these early checks was not marked `sending` and needs nothing put back.
    const InvoiceSubmissionRow row = sendable_row(pool, invoice_id, confirm_resend);
    const Account account = sending_account(scope, row);
    const bool live = marketplace::sends_invoice_links_live(account);
    // A live send carries only an address the buyer can open, as checked (trimmed); the
    // built-in provider's local links never go.
    const std::string link = live ? checked_invoice_link(*row.document_url) : *row.document_url;

    // Held before the claim is taken, so a profile opened meanwhile never releases it.
    const db::LiveRow held(db::kInvoiceSendClaim, pool.path(), invoice_id);
    const std::optional<std::string> before = claim_send(pool, invoice_id, confirm_resend);
    // Taken before the call, so updated_at of the invoice and its order carries the moment the
    // send began.
    const std::string sent_at = clock::now_rfc3339();
    const marketplace::MarketplaceInvoiceLinkResult answer =
        send_claimed_link(pool, account, row, link, before);

    const std::string message = fmt::format("{}: {}", answer.marketplace_code, answer.message);
    // Reached when the adapter returned without throwing, so the outcome rests on `live` alone:
    // the same answer is `submitted` for a live account and `local_preview` for another.
    const std::string_view outcome = live ? kSubmitted : kLocalPreview;
    record_sent_link(pool, row, outcome, message, sent_at, before);
    return {.invoice_id = row.invoice_id,
            .order_id = row.order_id,
            .status = std::string(outcome),
            .message = message};
}

namespace {

// An issued invoice a batch may send, as the candidates' query reads it.
struct BatchCandidate {
    // batch_candidates fills this struct by position, so the fields must stay in the order of its
    // SELECT, with order_id last.
    std::int64_t id = 0;
    std::int64_t marketplace_id = 0;
    std::string marketplace_order_id;
    std::optional<std::string> invoice_number;
    std::optional<std::string> document_url;
    std::optional<std::string> marketplace_submission_status;
    std::int64_t order_id = 0;
};

// The issued invoices not yet sent, of orders still open, oldest first.
std::vector<BatchCandidate> batch_candidates(const db::Pool& pool) {
    std::vector<BatchCandidate> candidates;
    db::Connection connection = pool.acquire();
    // COALESCE on the status keeps invoices never sent: NULL NOT IN (...) is NULL and would drop
    // them. NULL numbers and links are left out silently, while blank ones pass and get a reason
    // in pick_sendable. The join on the code drops orders that sending_account would refuse for a
    // mismatch. Sorting by updated_at puts an invoice that has just failed behind older ones, so
    // it does not stop the next batch at its start.
    db::Statement stmt = connection.prepare(R"sql(
        SELECT i.id, o.marketplace_id, o.marketplace_order_id, i.invoice_number,
               COALESCE(NULLIF(TRIM(i.seller_document_url), ''), i.document_url),
               i.marketplace_submission_status, i.order_id
        FROM invoices i JOIN marketplace_orders o ON o.id = i.order_id
        JOIN marketplaces m ON m.id = o.marketplace_id AND m.code = o.marketplace_code
        WHERE i.status = 'issued' AND COALESCE(i.seller_document_url, i.document_url) IS NOT NULL
          AND i.invoice_number IS NOT NULL
          AND COALESCE(i.marketplace_submission_status, 'not_submitted')
              NOT IN ('submitted', 'sending', 'unknown')
          AND o.order_state <> 'closed'
        ORDER BY i.updated_at ASC, i.id ASC
    )sql");
    while (stmt.step()) {
        candidates.push_back({stmt.column_int64(0), stmt.column_int64(1), stmt.column_text(2),
                              stmt.column_optional_text(3), stmt.column_optional_text(4),
                              stmt.column_optional_text(5), stmt.column_int64(6)});
    }
    return candidates;
}

// The first `wanted` candidates that can go: one missing a field is skipped with its
// reason, a local preview waits until its account sends links for real.
std::vector<std::int64_t> pick_sendable(const db::Pool& pool, const std::vector<BatchCandidate>& candidates,
                                        std::size_t wanted, std::vector<SkippedInvoiceOrder>& skipped) {
    std::vector<std::int64_t> ids;
    LiveAccounts accounts(pool);
    for (const BatchCandidate& c : candidates) {
        // Skipped invoices do not count towards the limit, and candidates after it are not looked
        // at. With wanted = 2 and A fit, B without a number, C fit and D without a link, ids holds
        // A and C, skipped holds B, and D waits for a later batch.
        if (ids.size() == wanted) break;
        if (text::trim(c.marketplace_order_id).empty() || blank(c.invoice_number) || blank(c.document_url)) {
            try {
                // Called for its text, as the condition above tests the same three fields. The two
                // must stay in step: a field tested above but not there would throw nothing, and
                // the invoice would vanish without a reason.
                validate_invoice_link({.invoice_id = c.id,
                                       .marketplace_order_id = c.marketplace_order_id,
                                       .invoice_number = c.invoice_number,
                                       .document_url = c.document_url});
            } catch (const Error& e) {
                skipped.push_back({c.order_id, c.id, c.marketplace_order_id, e.what()});
            }
            continue;
        }
        // Passed over silently, neither listed as skipped nor counted. A never-sent invoice of an
        // account that is not live does go through, becomes a preview, and is then passed over
        // until the account is live.
        if (c.marketplace_submission_status == kLocalPreview && !accounts.live(c.marketplace_id)) continue;
        ids.push_back(c.id);
    }
    return ids;
}

// The batch's message: what went, what was passed over and why, what stayed a preview.
std::string batch_message(const InvoiceSubmitBatchResult& result) {
    std::string message = fmt::format("{} fatura pazaryerine gönderildi.", result.submitted_count);
    if (!result.skipped_invoices.empty()) {
        std::vector<std::string> named;
        for (const SkippedInvoiceOrder& s : result.skipped_invoices)
            named.push_back(fmt::format("fatura #{} (sipariş {}): {}", s.invoice_id.value_or(0),
                                        s.marketplace_order_id, s.reason));
        message += fmt::format(" Atlanan {} fatura: {}", named.size(), fmt::join(named, " "));
    }
    if (result.local_preview_count > 0)
        message += fmt::format(
            " {} fatura için yalnızca yerel önizleme hazırlandı; pazaryeri hesabının fatura link gönderimi "
            "canlı değil.",
            result.local_preview_count);
    return message;
}

}  // namespace

InvoiceSubmitBatchResult submit_invoice_links_batch(const SubmissionScope& scope, std::int64_t limit) {
    // Clamped before the cast, since a negative limit would become a huge std::size_t.
    const auto wanted = static_cast<std::size_t>(clamp_batch_limit(limit));
    InvoiceSubmitBatchResult result;
    const std::vector<std::int64_t> ids =
        pick_sendable(scope.pool, batch_candidates(scope.pool), wanted, result.skipped_invoices);
    for (std::int64_t id : ids) {
        try {
            InvoiceStatusResult sent = submit_invoice(scope, id);
            if (sent.status == kSubmitted) {
                ++result.submitted_count;
            } else {
                ++result.local_preview_count;
            }
            result.invoices.push_back(std::move(sent));
        } catch (const Error& e) {
            // A refusal of the marketplace stops the batch; its text still says what the
            // batch did before and which invoices it passed over, and why.
            if (std::string_view(e.what()).find("gönderilemez") == std::string_view::npos)
                throw Error(fmt::format("Fatura #{} pazaryerine gönderilemedi; toplu gönderim durdu: {} {}",
                                        id, e.what(), batch_message(result)));
            // Refusals made before the marketplace is called for a closed order, a mismatched
            // code, missing fields or a link that checked_invoice_link rejects hold the word
            // "gönderilemez". Rewording one of them without it would turn a skip into a stop of
            // the whole batch.
            result.skipped_invoices.push_back(skipped_invoice(scope.pool, id, e.what()));
        }
    }
    result.skipped_count = result.skipped_invoices.size();
    result.message = batch_message(result);
    return result;
}

}  // namespace velmora::invoices
