// The order-to-invoice workflow as jobs: queued by one command, run by the job runner.

#include <gtest/gtest.h>

#include "commands/orders_invoices/invoice_session.hpp"

namespace velmora::testing {
namespace {

using Json = nlohmann::json;

// Puts rows into the jobs table, lets run_due_jobs pick them up, and compares the Turkish summary
// or error text of a run with the stored invoice and order state. Jobs arrive either through
// enqueue_orders_invoice_workflow, which queues the whole chain, or through a direct INSERT when a
// test wants one step or a payload the command would not write. Where links are sent, the fake's
// route is scripted before it starts and accounts are added afterwards. Expected ids such as #1
// rely on rows being created in a known order within a test.
class InvoiceWorkflow : public InvoiceSession {};

TEST_F(InvoiceWorkflow, FourJobsAreQueuedInStepOrderWithTheClampedLimit) {
    const Json jobs = ok("enqueue_orders_invoice_workflow", {{"limit", 250}});
    ASSERT_EQ(jobs.size(), 4u);
    // The array index doubles as the step number, so the types must stay in this order: priority
    // 80 + i gives 80 to the import and 83 to the link step.
    const char* types[] = {"import_orders", "create_invoice_drafts", "issue_draft_invoices",
                           "submit_invoice_links"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(jobs[i]["job_type"], types[i]);
        EXPECT_EQ(jobs[i]["priority"], 80 + i);
        // The payload is a string holding JSON, compared as text, so added spaces or keys would
        // fail here. The requested 250 has already become 100 in it.
        EXPECT_EQ(jobs[i]["payload"], R"({"limit":100})");
        EXPECT_EQ(jobs[i]["related_entity_type"], "orders_invoice_workflow");
        EXPECT_EQ(jobs[i]["related_entity_id"], nullptr);
        EXPECT_EQ(jobs[i]["status"], "pending");
        EXPECT_EQ(jobs[i]["next_run_at"], kInvoiceClock);
    }
    // The lower bound is 1: a negative limit is raised to it and not refused.
    EXPECT_EQ(ok("enqueue_orders_invoice_workflow", {{"limit", -3}})[0]["payload"], R"({"limit":1})");
    // Only a missing limit is an error. There is no default, and the message names both the
    // command and the field.
    EXPECT_EQ(error("enqueue_orders_invoice_workflow", Json::object()),
              "`enqueue_orders_invoice_workflow` komutunun bilgileri geçersiz: `limit` bilgisi eksik.");
}

TEST_F(InvoiceWorkflow, TheJobRunnerMovesAnOrderFromPendingToSubmitted) {
    fake_.on("POST", "/orders/invoice-link", FakeAnswer(R"({"message":"ok"})"));
    fake_.start();
    orders().account(3, live_settings());
    const std::int64_t order = orders().ready_order();
    // This limit goes into the payload and bounds the invoices a step handles; the limit given to
    // run_due_jobs below bounds the jobs run.
    ok("enqueue_orders_invoice_workflow", {{"limit", 10}});
    // No account reads orders here: the import step is left out so the later steps run.
    active_.execute("DELETE FROM jobs WHERE job_type = 'import_orders'");

    // Stopping after two jobs leaves the link step pending, so the document address can be
    // replaced first. Run in one go, that step would meet the built-in provider's local link and
    // skip the invoice.
    const Json run = ok("run_due_jobs", {{"limit", 2}});
    ASSERT_EQ(run["runs"].size(), 2u) << run;
    EXPECT_EQ(
        run["runs"][0]["message"],
        "Fatura taslak job tamamlandı: limit=10, 1 oluşturuldu, 0 atlandı. 1 fatura taslağı oluşturuldu. "
        "Taslaklar: #1/sipariş#1.");
    EXPECT_EQ(
        run["runs"][1]["message"],
        "Fatura belge job tamamlandı: limit=10, 1 belgeye çevrildi, 0 atlandı. 1 fatura belgeye çevrildi. "
        "Belgeler: #1/sipariş#1.");
    // The built-in provider's link names a document on this computer; an e-invoice
    // provider's is a web address.
    active_.execute("UPDATE invoices SET document_url = 'https://fatura.example/1'");
    // Only the link job is still pending, so it comes first in this run although up to ten jobs
    // are allowed.
    EXPECT_EQ(ok("run_due_jobs", {{"limit", 10}})["runs"][0]["message"],
              "Fatura link gönderim job tamamlandı: limit=10, 1 gönderildi, 0 atlandı. 1 fatura pazaryerine "
              "gönderildi. Gönderimler: #1/sipariş#1.");
    EXPECT_EQ(orders().order_status(order), "submitted");
    // A single request over the whole workflow: drafting and issuing contacted the fake zero
    // times, and the link was sent once.
    EXPECT_EQ(fake_.count(), 1u);
}

TEST_F(InvoiceWorkflow, TheLinkStepNamesPreviewsAndLocalLinksApartFromSends) {
    fake_.on("POST", "/orders/invoice-link", FakeAnswer(R"({"message":"ok"})"));
    fake_.start();
    // Trendyol sends links live; the opencart account only previews them.
    orders().account(1, live_settings());
    orders().account(3, R"({"invoice_submission_mode":"stub"})");
    const std::int64_t previewed = orders().ready_order({.marketplace_order_id = "OC"});
    const std::int64_t local = orders().ready_order({.marketplace_id = 1, .marketplace_code = "trendyol"});
    orders().issued_invoice(previewed, "QN-1", "quorrin://invoices/1");
    orders().issued_invoice(local, "QN-2", "quorrin://invoices/2");
    // Inserts the link step alone, due at the test clock, so the other three steps do not run and
    // change the two prepared invoices.
    const auto run = [&] {
        active_.execute(R"sql(
            INSERT INTO jobs (job_type, status, priority, payload, next_run_at, created_at, updated_at)
            VALUES ('submit_invoice_links', 'pending', 83, '{"limit":5}', ?, ?, ?)
        )sql",
                        kInvoiceClock, kInvoiceClock, kInvoiceClock);
        return ok("run_due_jobs", Json::object())["runs"][0]["message"].get<std::string>();
    };
    // A preview counts neither as sent nor as skipped: two invoices give 0 sent, 1 skipped and one
    // preview listed in a sentence of its own.
    EXPECT_EQ(
        run(),
        "Fatura link gönderim job tamamlandı: limit=5, 0 gönderildi, 1 atlandı. 0 fatura pazaryerine "
        "gönderildi. Atlanan 1 fatura: fatura #2 (sipariş M-1): Fatura belge linki gönderilemez: "
        "quorrin://invoices/2 bir web adresi değil; alıcı bu bilgisayarda üretilen bir belge linkini "
        "açamaz. Faturanın e-fatura portalındaki https linkini fatura satırına girin. 1 fatura için "
        "yalnızca yerel önizleme hazırlandı; pazaryeri hesabının fatura link gönderimi canlı değil. Yerel "
        "önizlemeler: #1/sipariş#1.");
    // The preview is recorded on its invoice, while the refused one keeps not_submitted. Neither
    // order moves past issued, since no link reached a marketplace.
    EXPECT_EQ(orders().invoice("marketplace_submission_status", 1), "local_preview");
    EXPECT_EQ(orders().invoice("marketplace_submission_status", 2), "not_submitted");
    EXPECT_EQ(orders().order_status(previewed), "issued");
    EXPECT_EQ(orders().order_status(local), "issued");
    EXPECT_EQ(fake_.count(), 0u);

    // A single send of the local link says why it stays here.
    EXPECT_EQ(
        error("submit_invoice_to_marketplace", {{"invoiceId", 2}}),
        "Fatura belge linki gönderilemez: quorrin://invoices/2 bir web adresi değil; alıcı bu bilgisayarda "
        "üretilen bir belge linkini açamaz. Faturanın e-fatura portalındaki https linkini fatura satırına "
        "girin.");
    EXPECT_EQ(fake_.count(), 0u);
}

TEST_F(InvoiceWorkflow, StepJobsWithoutPayloadFailWithTheirOwnText) {
    // The INSERT names no payload, and max_attempts of 1 allows no second try. All three jobs
    // share priority 81 and the same due time, so the errors are expected in insertion order.
    const auto insert = [&](const char* type) {
        active_.execute(R"sql(
            INSERT INTO jobs (job_type, status, priority, next_run_at, created_at, updated_at, max_attempts)
            VALUES (?, 'pending', 81, ?, ?, ?, 1)
        )sql",
                        type, kInvoiceClock, kInvoiceClock, kInvoiceClock);
    };
    insert("create_invoice_drafts");
    insert("issue_draft_invoices");
    insert("submit_invoice_links");
    const Json run = ok("run_due_jobs", {{"limit", 10}});
    std::vector<std::string> errors;
    // Failed jobs are listed in runs too, with their text under job.error_message and not in the
    // message a finished step returns.
    for (const Json& r : run["runs"]) errors.push_back(r["job"]["error_message"].get<std::string>());
    EXPECT_EQ(errors, (std::vector<std::string>{"Fatura taslak job payload bulunamadi.",
                                                "Fatura belge job payload bulunamadi.",
                                                "Fatura link gönderim job payload bulunamadi."}));
}

// Payloads inserted directly bypass the clamping of the enqueue command, so the step has to bound
// the limit itself. The summary still prints the number as stored.
TEST_F(InvoiceWorkflow, AStepSummaryNamesTheFirstFiveInvoicesAndTheStoredLimit) {
    for (int i = 0; i < 6; ++i) orders().ready_order({.marketplace_order_id = "M-" + std::to_string(i)});
    const auto queue = [&](const char* payload) {
        active_.execute(R"sql(
            INSERT INTO jobs (job_type, status, priority, payload, next_run_at, created_at, updated_at)
            VALUES ('create_invoice_drafts', 'pending', 81, ?, ?, ?, ?)
        )sql",
                        payload, kInvoiceClock, kInvoiceClock, kInvoiceClock);
    };
    // A stored 0 is worked as 1: the first job drafts one of the six orders and leaves five for
    // the second, which therefore starts at #2.
    queue(R"({"limit":0})");
    queue(R"({"limit":250})");
    const Json runs = ok("run_due_jobs", Json::object())["runs"];
    EXPECT_EQ(
        runs[0]["message"],
        "Fatura taslak job tamamlandı: limit=0, 1 oluşturuldu, 0 atlandı. 1 fatura taslağı oluşturuldu. "
        "Taslaklar: #1/sipariş#1.");
    EXPECT_EQ(
        runs[1]["message"],
        "Fatura taslak job tamamlandı: limit=250, 5 oluşturuldu, 0 atlandı. 5 fatura taslağı oluşturuldu. "
        "Taslaklar: #2/sipariş#2, #3/sipariş#3, #4/sipariş#4, #5/sipariş#5, #6/sipariş#6.");
}

TEST_F(InvoiceWorkflow, SixSentLinksAreSummarisedByTheFirstFive) {
    fake_.on("POST", "/orders/invoice-link", FakeAnswer(R"({"message":"ok"})"));
    fake_.start();
    orders().account(3, live_settings());
    // Each order gets its invoice before the next order is made, which keeps the two ids equal in
    // the expected pairs.
    for (int i = 0; i < 6; ++i)
        orders().issued_invoice(orders().ready_order({.marketplace_order_id = "M-" + std::to_string(i)}));
    active_.execute(R"sql(
        INSERT INTO jobs (job_type, status, priority, payload, next_run_at, created_at, updated_at)
        VALUES ('submit_invoice_links', 'pending', 83, '{"limit":6}', ?, ?, ?)
    )sql",
                    kInvoiceClock, kInvoiceClock, kInvoiceClock);
    // The count covers all six invoices but the list ends at #5, so a long run still gives a short
    // message.
    EXPECT_EQ(
        ok("run_due_jobs", Json::object())["runs"][0]["message"],
        "Fatura link gönderim job tamamlandı: limit=6, 6 gönderildi, 0 atlandı. 6 fatura pazaryerine "
        "gönderildi. Gönderimler: #1/sipariş#1, #2/sipariş#2, #3/sipariş#3, #4/sipariş#4, #5/sipariş#5.");
}

}  // namespace
}  // namespace velmora::testing
