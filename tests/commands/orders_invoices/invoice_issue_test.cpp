// Issuing draft invoices through their providers, one by one and in batches.

#include "core/invoices/invoice_issue.hpp"

#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "commands/orders_invoices/invoice_session.hpp"
#include "core/database/interrupted_runs.hpp"

namespace velmora::testing {
namespace {

using Json = nlohmann::json;

class InvoiceIssue : public InvoiceSession {
protected:
    //! A draft of a new ready order; answers the invoice id.
    std::int64_t draft(const std::string& key, std::optional<std::string> provider = std::nullopt) {
        const std::int64_t order = orders().ready_order({.marketplace_order_id = key});
        const std::int64_t id = ok("create_invoice_draft_for_order", {{"orderId", order}})["invoice_id"];
        if (provider) active_.execute("UPDATE invoices SET provider_code = ? WHERE id = ?", *provider, id);
        return id;
    }
    void provider_account(const char* code) {
        active_.execute(R"sql(
            INSERT INTO invoice_provider_accounts (provider_code, name, is_active, created_at, updated_at)
            VALUES (?, 'H', 1, '2026-03-01T10:00:00+00:00', '2026-03-01T10:00:00+00:00')
        )sql",
                        code);
    }
};

TEST_F(InvoiceIssue, TheBuiltInProviderIssuesADraftOnce) {
    const std::int64_t id = draft("M-1");
    EXPECT_EQ(ok("issue_invoice", {{"invoiceId", id}}),
              Json::parse(R"({"invoice_id":1,"order_id":1,"invoice_number":"QN-20260302-1",
                              "document_url":"quorrin://invoices/1","status":"issued",
                              "message":"Fatura belgeye çevrildi: #1"})"));
    EXPECT_EQ(orders().invoice("provider_code || ' ' || status || ' ' || issued_at || ' ' || updated_at", id),
              std::string("mock_provider issued ") + kInvoiceClock + " " + kInvoiceClock);
    EXPECT_EQ(orders().invoice("marketplace_submission_status", id), "not_submitted");
    EXPECT_EQ(orders().order_status(1), "issued");

    EXPECT_EQ(error("issue_invoice", {{"invoiceId", id}}), "Taslak olmayan fatura belgeye çevrilemez.");
    EXPECT_EQ(error("issue_invoice", {{"invoiceId", 99}}), "Fatura bulunamadı.");
    active_.execute("UPDATE invoices SET status = 'Draft' WHERE id = ?", id);
    EXPECT_EQ(error("issue_invoice", {{"invoiceId", id}}), "Taslak olmayan fatura belgeye çevrilemez.");
}

TEST_F(InvoiceIssue, EachDraftIsIssuedByItsOwnProvider) {
    // A draft takes the newest active account's code; its provider refuses after its checks.
    provider_account("efinans");
    const std::int64_t efinans = draft("B");
    EXPECT_EQ(orders().invoice("provider_code", efinans), "efinans");
    provider_account("logo");
    const std::int64_t logo = draft("C");
    EXPECT_EQ(orders().invoice("provider_code", logo), "logo");
    const std::int64_t unsupported = draft("A", "Logo");

    // Whatever account is newest now, each draft goes to the provider it was made for.
    for (const char* newest : {"efinans", "mock_provider"}) {
        provider_account(newest);
        EXPECT_EQ(error("issue_invoice", {{"invoiceId", efinans}}),
                  "efinans fatura sağlayıcı adapter'ı henüz uygulanmadı.");
        EXPECT_EQ(error("issue_invoice", {{"invoiceId", logo}}),
                  "logo fatura sağlayıcı adapter'ı henüz uygulanmadı.");
        EXPECT_EQ(error("issue_invoice", {{"invoiceId", unsupported}}),
                  "Fatura sağlayıcı desteklenmiyor: Logo");
    }
    EXPECT_EQ(
        active_.query_int64("SELECT COUNT(*) FROM invoices WHERE status = 'draft' AND invoice_number IS NULL "
                            "AND document_url IS NULL"),
        3);
    EXPECT_EQ(orders().invoice("provider_code", efinans), "efinans");
    EXPECT_EQ(orders().order_status(1), "draft_created");

    // A draft made while the built-in provider is the newest is issued by it.
    const std::int64_t mock = draft("D");
    EXPECT_EQ(ok("issue_invoice", {{"invoiceId", mock}})["document_url"],
              "quorrin://invoices/" + std::to_string(mock));
    EXPECT_EQ(orders().invoice("provider_code", mock), "mock_provider");
}

TEST_F(InvoiceIssue, TheBatchIssuesOldestDraftsAndStopsAtARefusal) {
    std::vector<std::int64_t> ids;
    for (const char* key : {"A", "B", "C", "D", "E"}) ids.push_back(draft(key));
    active_.execute("UPDATE invoices SET provider_code = 'logo' WHERE id = ?", ids[2]);
    provider_account("logo");
    EXPECT_EQ(error("issue_draft_invoices", {{"limit", 5}}),
              "logo fatura sağlayıcı adapter'ı henüz uygulanmadı.");
    EXPECT_EQ(orders().invoice("status", ids[0]) + orders().invoice("status", ids[1]), "issuedissued");
    EXPECT_EQ(orders().invoice("status", ids[3]) + orders().invoice("status", ids[4]), "draftdraft");

    active_.execute("UPDATE invoices SET provider_code = NULL WHERE id = ?", ids[2]);
    const Json batch = ok("issue_draft_invoices", {{"limit", 0}});
    EXPECT_EQ(batch["issued_count"], 1);
    EXPECT_EQ(batch["message"], "1 fatura belgeye çevrildi.");
    EXPECT_EQ(batch["invoices"][0]["invoice_id"], ids[2]);
    EXPECT_EQ(ok("issue_draft_invoices", {{"limit", 250}})["issued_count"], 2);
    EXPECT_EQ(ok("issue_draft_invoices", {{"limit", 9}}),
              Json::parse(R"({"issued_count":0,"skipped_count":0,"message":"0 fatura belgeye çevrildi.",
                              "invoices":[],"skipped_orders":[]})"));
}

TEST_F(InvoiceIssue, OverlappingIssuesOfOneDraftIssueItOnce) {
    const std::int64_t id = draft("A");
    std::vector<std::future<std::string>> runs;
    for (int i = 0; i < 4; ++i) {
        runs.push_back(std::async(std::launch::async, [&] {
            try {
                return invoices::issue_draft_invoice(active_, id).status;
            } catch (const Error& e) {
                return std::string(e.what());
            }
        }));
    }
    int issued = 0;
    for (auto& run : runs) {
        const std::string outcome = run.get();
        if (outcome == "issued") {
            ++issued;
        } else {
            EXPECT_EQ(outcome, "Taslak olmayan fatura belgeye çevrilemez.");
        }
    }
    EXPECT_EQ(issued, 1);
}

TEST_F(InvoiceIssue, ClaimsLeftByAnEndedProcessAreReleasedWhenTheProfileOpens) {
    const std::int64_t issuing = draft("A");
    const std::int64_t sending = orders().issued_invoice(orders().ready_order({.marketplace_order_id = "B"}));
    active_.execute("UPDATE invoices SET status = 'issuing' WHERE id = ?", issuing);
    active_.execute("UPDATE invoices SET marketplace_submission_status = 'sending' WHERE id = ?", sending);
    EXPECT_EQ(db::mend_interrupted_invoice_claims(active_), 2);
    EXPECT_EQ(orders().invoice("status", issuing), "draft");
    EXPECT_EQ(
        orders().invoice("marketplace_submission_status || ': ' || marketplace_submission_message", sending),
        "unknown: " + std::string(db::kInterruptedInvoiceSendMessage));
    EXPECT_EQ(ok("issue_invoice", {{"invoiceId", issuing}})["status"], "issued");
}

}  // namespace
}  // namespace velmora::testing
