// Sending invoice links to the marketplaces: live to loopback fakes, local previews, and
// the refusals, one by one and in batches.

#include "core/invoices/invoice_submission.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "commands/orders_invoices/invoice_session.hpp"
#include "core/database/interrupted_runs.hpp"
#include "fakes/dropping_server.hpp"
#include "fakes/pazarama_fake.hpp"
#include "fakes/trendyol_fake.hpp"

namespace velmora::testing {
namespace {

using Json = nlohmann::json;

constexpr const char* kInvoiceLinkPath = "/orders/invoice-link";

class InvoiceSubmission : public InvoiceSession {
protected:
    //! An issued invoice of a new opencart order; answers the invoice id.
    std::int64_t issued(const std::string& key, std::optional<std::string> number = "INV-1",
                        std::optional<std::string> url = "https://fatura.example/1",
                        std::optional<std::string> submission = "not_submitted") {
        return orders().issued_invoice(orders().ready_order({.marketplace_order_id = key}), number, url,
                                       submission);
    }
    void accept_links() { fake_.on("POST", kInvoiceLinkPath, FakeAnswer(R"({"message":"ok"})")); }
    std::size_t link_calls() const {
        std::size_t n = 0;
        for (const RecordedRequest& r : fake_.requests()) n += r.path == kInvoiceLinkPath ? 1 : 0;
        return n;
    }
};

TEST_F(InvoiceSubmission, ALiveSendMarksTheInvoiceAndTheOrderSubmitted) {
    accept_links();
    fake_.start();
    orders().account(3, live_settings(), R"({"api_key":"k","api_secret":"s"})");
    const std::int64_t id = issued(" M-1 ", " INV-1 ");
    EXPECT_EQ(ok("submit_invoice_to_marketplace", {{"invoiceId", id}}),
              Json::parse(R"({"invoice_id":1,"order_id":1,"status":"submitted",
                              "message":"opencart: Canlı fatura link gönderim HTTP isteği başarılı."})"));
    ASSERT_EQ(link_calls(), 1u);
    // The texts go as stored, blanks and all.
    EXPECT_EQ(Json::parse(fake_.last().body),
              Json::parse(R"({"invoice_id":1,"order_id":1,"marketplace_order_id":" M-1 ",
                              "invoice_number":" INV-1 ","document_url":"https://fatura.example/1"})"));
    EXPECT_EQ(orders().invoice("marketplace_submission_status || ' ' || updated_at", id),
              std::string("submitted ") + kInvoiceClock);
    EXPECT_EQ(orders().order_status(1), "submitted");
    EXPECT_EQ(error("submit_invoice_to_marketplace", {{"invoiceId", id}}),
              "Fatura pazaryerine zaten gönderilmiş.");
    EXPECT_EQ(link_calls(), 1u);
}

TEST_F(InvoiceSubmission, TrendyolTakesTheLinkAtItsInvoiceLinkEndpoint) {
    script_trendyol_invoice_links(fake_, "77");
    fake_.start();
    // A stored setting that names the retired order-service path goes to today's one.
    orders().account(
        1,
        live_settings(
            R"(,"supplier_id":"77","invoice_submission_path":"/integration/order/sellers/invoice-links")"),
        R"({"api_key":"k","api_secret":"s"})");
    const std::int64_t id = orders().issued_invoice(orders().ready_order(
        {.marketplace_id = 1, .marketplace_code = "trendyol", .marketplace_order_id = "3300192"}));
    const Json sent = ok("submit_invoice_to_marketplace", {{"invoiceId", id}});
    EXPECT_EQ(sent["status"], "submitted") << sent;
    EXPECT_EQ(fake_.last().path, "/integration/sellers/77/seller-invoice-links");
    EXPECT_EQ(Json::parse(fake_.last().body),
              Json::parse(R"({"invoiceLink":"https://fatura.example/1","shipmentPackageId":3300192})"));
    EXPECT_EQ(orders().order_status(1), "submitted");
}

TEST_F(InvoiceSubmission, ATrendyolAccountSendsLinksLiveAsItReadsOrdersAndOnlyHttpsLinks) {
    script_trendyol_invoice_links(fake_, "77");
    fake_.start();
    // Saved as the account form saves it: the invoice mode left local, the orders read live.
    orders().account(1,
                     R"({"base_url":")" + fake_.base() +
                         R"(","supplier_id":"77","auth_type":"basic","invoice_submission_mode":"stub"})",
                     R"({"api_key":"k","api_secret":"s"})");
    const auto trendyol_invoice = [&](const std::string& package, const std::string& url) {
        return orders().issued_invoice(
            orders().ready_order(
                {.marketplace_id = 1, .marketplace_code = "trendyol", .marketplace_order_id = package}),
            "INV-1", url);
    };
    const std::int64_t first = trendyol_invoice("3300192", "https://fatura.example/1");
    EXPECT_EQ(ok("submit_invoice_to_marketplace", {{"invoiceId", first}})["status"], "submitted");
    EXPECT_EQ(fake_.last().path, "/integration/sellers/77/seller-invoice-links");
    EXPECT_EQ(Json::parse(fake_.last().body),
              Json::parse(R"({"invoiceLink":"https://fatura.example/1","shipmentPackageId":3300192})"));

    // A plain http link never leaves this computer.
    const std::size_t calls = fake_.count();
    const std::int64_t plain = trendyol_invoice("3300193", "http://fatura.example/2");
    EXPECT_EQ(error("submit_invoice_to_marketplace", {{"invoiceId", plain}}),
              "Fatura belge linki gönderilemez: http://fatura.example/2 https adresi değil; pazaryeri yalnız "
              "https adresi kabul ediyor.");
    EXPECT_EQ(fake_.count(), calls);
    EXPECT_EQ(orders().invoice("marketplace_submission_status", plain), "not_submitted");

    // Trendyol's refusal (a link already given to another package) is no submission.
    const std::int64_t again = trendyol_invoice("3300194", "https://fatura.example/1");
    EXPECT_NE(error("submit_invoice_to_marketplace", {{"invoiceId", again}}).find("409"), std::string::npos);
    EXPECT_EQ(orders().invoice("marketplace_submission_status", again), "failed");
}

TEST_F(InvoiceSubmission, ABatchStoppedByARefusalStillNamesTheInvoicesItPassedOver) {
    script_trendyol_invoice_links(fake_, "77");
    fake_.start();
    orders().account(1, live_settings(R"(,"supplier_id":"77")"), R"({"api_key":"k","api_secret":"s"})");
    const auto trendyol_invoice = [&](const std::string& package, const std::string& url) {
        return orders().issued_invoice(
            orders().ready_order(
                {.marketplace_id = 1, .marketplace_code = "trendyol", .marketplace_order_id = package}),
            "INV-" + package, url);
    };
    // Sent once alone, so the batch's send of the same link is refused (HTTP 409).
    EXPECT_EQ(ok("submit_invoice_to_marketplace",
                 {{"invoiceId", trendyol_invoice("3300190", "https://fatura.example/1")}})["status"],
              "submitted");
    const std::int64_t plain = trendyol_invoice("3300191", "http://fatura.example/2");
    const std::int64_t refused = trendyol_invoice("3300192", "https://fatura.example/1");

    const std::string text = error("submit_issued_invoices_to_marketplace", {{"limit", 10}});
    EXPECT_TRUE(text.starts_with(
        fmt::format("Fatura #{} pazaryerine gönderilemedi; toplu gönderim durdu: ", refused)))
        << text;
    EXPECT_NE(text.find("409"), std::string::npos) << text;
    EXPECT_NE(text.find(fmt::format("Atlanan 1 fatura: fatura #{} (sipariş 3300191): Fatura belge linki "
                                    "gönderilemez: http://fatura.example/2 https adresi değil",
                                    plain)),
              std::string::npos)
        << text;
}

// The seller gives the e-invoice portal's link on the invoice row: it is what the send
// carries, trimmed as checked; the built-in provider's local link never goes, and a batch
// names each invoice it passed over with its reason.
TEST_F(InvoiceSubmission, TheSellersDocumentLinkIsCheckedKeptAndSent) {
    script_trendyol_invoice_links(fake_, "77");
    fake_.start();
    orders().account(1, live_settings(R"(,"supplier_id":"77")"), R"({"api_key":"k","api_secret":"s"})");
    const auto trendyol_invoice = [&](const std::string& package) {
        return orders().issued_invoice(
            orders().ready_order(
                {.marketplace_id = 1, .marketplace_code = "trendyol", .marketplace_order_id = package}),
            "QN-" + package, "quorrin://invoices/" + package);
    };
    const std::int64_t given = trendyol_invoice("3300201");
    const std::int64_t bad = trendyol_invoice("3300202");
    const std::int64_t local = trendyol_invoice("3300203");
    const auto save = [&](std::int64_t id, const std::string& url) {
        return ok("set_invoice_document_link", {{"invoiceId", id}, {"url", url}});
    };

    // Refused as it is typed, naming why; nothing is kept.
    EXPECT_EQ(error("set_invoice_document_link",
                    {{"invoiceId", bad}, {"url", "https://user:p4ssw0rd@portal.example.com/1"}}),
              "Fatura belge linki kaydedilmedi: linkte kullanıcı adı veya parola var.");
    EXPECT_EQ(error("set_invoice_document_link", {{"invoiceId", bad}, {"url", "https://[::1]/f"}}),
              "Fatura belge linki kaydedilmedi: adres bu bilgisayarı ya da yerel ağı gösteriyor (yerel IPv6 "
              "adresi); alıcı açamaz.");
    EXPECT_EQ(orders().invoice("COALESCE(seller_document_url, '-')", bad), "-");
    EXPECT_EQ(save(given, "  HTTPS://earsiv.example.com.tr/belge/3300201 \n")["seller_document_url"],
              "https://earsiv.example.com.tr/belge/3300201");
    // The scheme is written as Trendyol reads it. A link stored some other way is checked
    // again when it goes.
    active_.execute("UPDATE invoices SET seller_document_url = 'https://127.0.0.1/f' WHERE id = ?", bad);

    const Json batch = ok("submit_issued_invoices_to_marketplace", {{"limit", 10}});
    EXPECT_EQ(batch["submitted_count"], 1) << batch;
    ASSERT_EQ(batch["skipped_invoices"].size(), 2u) << batch;
    EXPECT_EQ(batch["skipped_invoices"][0]["invoice_id"], bad);
    EXPECT_EQ(batch["skipped_invoices"][0]["reason"],
              "Fatura belge linki gönderilemez: adres bu bilgisayarı ya da yerel ağı gösteriyor (yerel IP "
              "adresi); alıcı açamaz.");
    EXPECT_EQ(batch["skipped_invoices"][1]["invoice_id"], local);
    EXPECT_TRUE(batch["skipped_invoices"][1]["reason"].get<std::string>().starts_with(
        "Fatura belge linki gönderilemez: quorrin://invoices/3300203 bir web adresi değil"));
    const std::string message = batch["message"];
    EXPECT_TRUE(message.starts_with("1 fatura pazaryerine gönderildi. Atlanan 2 fatura: fatura #"))
        << message;
    EXPECT_NE(message.find("(sipariş 3300203)"), std::string::npos) << message;
    // Only the given link went, as it was checked.
    std::vector<Json> sent;
    for (const RecordedRequest& r : fake_.requests())
        if (r.path == "/integration/sellers/77/seller-invoice-links") sent.push_back(Json::parse(r.body));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Json::parse(R"({"invoiceLink":"https://earsiv.example.com.tr/belge/3300201",
                                        "shipmentPackageId":3300201})"));
    // A sent invoice keeps its link; a blank one clears a link not sent yet.
    EXPECT_EQ(error("set_invoice_document_link",
                    {{"invoiceId", given}, {"url", "https://earsiv.example.com.tr/2"}}),
              "Fatura linki pazaryerine gönderildi ya da gönderiliyor; belge linki değiştirilemez.");
    EXPECT_EQ(save(bad, " ")["seller_document_url"], nullptr);
    EXPECT_EQ(orders().invoice("COALESCE(seller_document_url, '-')", bad), "-");
}

TEST_F(InvoiceSubmission, ALocalSendIsAPreviewUntilTheAccountGoesLive) {
    accept_links();
    fake_.start();
    // No account at all: the adapter answers locally.
    const std::int64_t id = issued("M-1");
    const Json preview = ok("submit_invoice_to_marketplace", {{"invoiceId", id}});
    EXPECT_EQ(preview["status"], "local_preview");
    EXPECT_TRUE(preview["message"].get<std::string>().starts_with(
        "generic: Generic fatura link payload'u hazırlandı: "))
        << preview;
    EXPECT_EQ(orders().invoice("marketplace_submission_status", id), "local_preview");
    EXPECT_EQ(orders().order_status(1), "issued");

    // Batches leave it alone while the account is local.
    const std::int64_t account = orders().account(3, R"({"invoice_submission_mode":"stub"})");
    EXPECT_EQ(ok("submit_issued_invoices_to_marketplace", {{"limit", 10}}),
              Json::parse(R"({"submitted_count":0,"skipped_count":0,
                              "message":"0 fatura pazaryerine gönderildi.","invoices":[],
                              "local_preview_count":0,"skipped_invoices":[]})"));

    active_.execute("UPDATE marketplace_accounts SET settings = ? WHERE id = ?", live_settings(), account);
    const Json batch = ok("submit_issued_invoices_to_marketplace", {{"limit", 10}});
    EXPECT_EQ(batch["submitted_count"], 1);
    EXPECT_EQ(batch["invoices"][0]["status"], "submitted");
    EXPECT_EQ(link_calls(), 1u);
    EXPECT_EQ(orders().order_status(1), "submitted");
}

TEST_F(InvoiceSubmission, ABatchNamesTheLocalPreviewsItMade) {
    issued("A");
    issued("B");
    const Json batch = ok("submit_issued_invoices_to_marketplace", {{"limit", 10}});
    EXPECT_EQ(batch["submitted_count"], 0);
    EXPECT_EQ(batch["local_preview_count"], 2);
    EXPECT_EQ(batch["invoices"].size(), 2u);
    EXPECT_EQ(batch["invoices"][0]["status"], "local_preview");
    EXPECT_EQ(batch["message"],
              "0 fatura pazaryerine gönderildi. 2 fatura için yalnızca yerel önizleme hazırlandı; pazaryeri "
              "hesabının fatura link gönderimi canlı değil.");
}

TEST_F(InvoiceSubmission, A2xxAnswerThatSaysNeitherIsNeverMarkedSentAndNeverSentAgainByItself) {
    fake_.on("POST", kInvoiceLinkPath,
             FakeAnswer("<html><body><h1>Oturum sona erdi</h1></body></html>", 200, "text/html"));
    fake_.start();
    orders().account(3, live_settings());
    const std::int64_t single = issued("A");
    issued("B");
    const std::string unknown = error("submit_invoice_to_marketplace", {{"invoiceId", single}});
    EXPECT_TRUE(unknown.starts_with("Fatura linki gönderildi sayılmadı. Pazaryeri cevabı okunamadı: "))
        << unknown;
    EXPECT_NE(unknown.find("Cevabın başı: “Oturum sona erdi”"), std::string::npos) << unknown;
    EXPECT_EQ(orders().invoice("marketplace_submission_status", single), "unknown");
    EXPECT_EQ(orders().order_status(1), "issued");

    // No send of its own goes again without the user's word.
    EXPECT_TRUE(error("submit_invoice_to_marketplace", {{"invoiceId", single}})
                    .starts_with("Fatura linkinin önceki gönderiminin sonucu bilinmiyor"));
    EXPECT_EQ(link_calls(), 1u);
    EXPECT_EQ(active_.query_int64(
                  "SELECT COUNT(*) FROM invoices WHERE marketplace_submission_status = 'submitted'"),
              0);
}

TEST_F(InvoiceSubmission, ASendCutOffAfterItWentOutWaitsForTheUsersConfirmation) {
    accept_links();
    fake_.start();
    DroppingServer dropping;
    const std::int64_t account =
        orders().account(3, R"({"base_url":")" + dropping.base() + R"(","invoice_submission_mode":"live"})");
    const std::int64_t id = issued("A");

    const std::string unknown = error("submit_invoice_to_marketplace", {{"invoiceId", id}});
    EXPECT_TRUE(unknown.starts_with("Pazaryeri fatura link gönderim isteğinin sonucu bilinmiyor: "))
        << unknown;
    EXPECT_EQ(dropping.count(), 1u);
    EXPECT_EQ(orders().invoice("marketplace_submission_status", id), "unknown");
    EXPECT_EQ(orders().invoice("marketplace_submission_message", id), unknown);
    EXPECT_EQ(orders().order_status(1), "issued");

    // The marketplace answers again: no batch sends the link by itself, nor a send unconfirmed.
    active_.execute("UPDATE marketplace_accounts SET settings = ? WHERE id = ?", live_settings(), account);
    EXPECT_EQ(ok("submit_issued_invoices_to_marketplace", {{"limit", 10}})["submitted_count"], 0);
    EXPECT_EQ(error("submit_invoice_to_marketplace", {{"invoiceId", id}}),
              "Fatura linkinin önceki gönderiminin sonucu bilinmiyor; link pazaryerine ulaşmış olabilir. "
              "Pazaryerinde kontrol edin ve yeniden göndermek için onay verin.");
    EXPECT_EQ(error("submit_invoice_to_marketplace", {{"invoiceId", id}, {"confirmResend", false}}),
              error("submit_invoice_to_marketplace", {{"invoiceId", id}}));
    EXPECT_EQ(link_calls(), 0u);

    // Confirmed, it goes once more.
    EXPECT_EQ(ok("submit_invoice_to_marketplace", {{"invoiceId", id}, {"confirmResend", true}})["status"],
              "submitted");
    EXPECT_EQ(link_calls(), 1u);
    EXPECT_EQ(orders().order_status(1), "submitted");
    EXPECT_EQ(dropping.count(), 1u);
}

TEST_F(InvoiceSubmission, ASendLeftUnderWayByAKilledProcessIsNeverResentByAJob) {
    accept_links();
    fake_.start();
    orders().account(3, live_settings());
    const std::int64_t id = issued("A");
    // What a process killed while the marketplace was being called leaves behind.
    active_.execute("UPDATE invoices SET marketplace_submission_status = 'sending' WHERE id = ?", id);
    EXPECT_EQ(db::mend_interrupted_invoice_claims(active_), 1);
    EXPECT_EQ(orders().invoice("marketplace_submission_status || ': ' || marketplace_submission_message", id),
              "unknown: " + std::string(db::kInterruptedInvoiceSendMessage));

    active_.execute(R"sql(
        INSERT INTO jobs (job_type, status, priority, payload, next_run_at, created_at, updated_at)
        VALUES ('submit_invoice_links', 'pending', 83, '{"limit":5}', ?, ?, ?)
    )sql",
                    kInvoiceClock, kInvoiceClock, kInvoiceClock);
    EXPECT_EQ(ok("run_due_jobs", Json::object())["runs"][0]["message"],
              "Fatura link gönderim job tamamlandı: limit=5, 0 gönderildi, 0 atlandı. 0 fatura pazaryerine "
              "gönderildi.");
    EXPECT_EQ(link_calls(), 0u);
    EXPECT_EQ(
        ok("orders_invoices_overview", Json::object())["recent_invoices"][0]["marketplace_submission_status"],
        "unknown");
}

TEST_F(InvoiceSubmission, AFailedSendIsRecordedAndSentAgainLater) {
    fake_.on("POST", kInvoiceLinkPath, FakeAnswer(R"({"errors":["kapalı"]})", 503));
    fake_.start();
    orders().account(3, live_settings());
    const std::int64_t id = issued("M-1");
    const std::string failure = error("submit_invoice_to_marketplace", {{"invoiceId", id}});
    EXPECT_TRUE(
        failure.starts_with("Pazaryeri fatura link gönderim isteği karşılanmadı: pazaryeri şu an cevap "
                            "veremiyor (HTTP 503)."))
        << failure;
    EXPECT_EQ(orders().invoice("marketplace_submission_status", id), "failed");
    EXPECT_EQ(orders().invoice("marketplace_submission_message", id), failure);
    EXPECT_EQ(orders().order_status(1), "issued");
    // An adapter error ends a batch with its text.
    EXPECT_EQ(
        error("submit_issued_invoices_to_marketplace", {{"limit", 5}}),
        fmt::format("Fatura #{} pazaryerine gönderilemedi; toplu gönderim durdu: {} 0 fatura pazaryerine "
                    "gönderildi.",
                    id, failure));

    accept_links();
    EXPECT_EQ(ok("submit_invoice_to_marketplace", {{"invoiceId", id}})["status"], "submitted");
    EXPECT_EQ(orders().order_status(1), "submitted");
}

TEST_F(InvoiceSubmission, ALinkRefusedInA200IsAFailureWithTheMarketplacesReason) {
    fake_.start();
    orders().account(3, live_settings());
    const std::vector<std::pair<std::string, std::string>> refusals = {
        {R"({"success":false,"message":"Fatura linki reddedildi: sipariş bulunamadı"})",
         "Fatura linki reddedildi: sipariş bulunamadı"},
        {R"({"isSuccess":false,"errorMessage":"Fatura numarası daha önce kullanıldı"})",
         "Fatura numarası daha önce kullanıldı"},
        {R"({"result":{"ok":"0","errors":[{"field":"url","message":"Link açılamadı"}]}})", "Link açılamadı"},
        // Bodies that are no JSON, and words no list named.
        {"HATA: fatura bulunamadı", "HATA: fatura bulunamadı"},
        {"<Result><Success>false</Success><Message>Fatura numarası geçersiz</Message></Result>",
         "Fatura numarası geçersiz"},
        {R"({"basarili":"hayır","mesaj":"Sipariş iptal edilmiş"})", "Sipariş iptal edilmiş"},
    };
    for (std::size_t i = 0; i < refusals.size(); ++i) {
        const auto& [answer, reason] = refusals[i];
        fake_.on("POST", kInvoiceLinkPath, FakeAnswer(answer));
        const std::int64_t id = issued("R-" + std::to_string(i));
        const std::string failure = error("submit_invoice_to_marketplace", {{"invoiceId", id}});
        EXPECT_EQ(failure, "Pazaryeri fatura linkini reddetti: " + reason) << answer;
        EXPECT_EQ(orders().invoice("marketplace_submission_status", id), "failed") << answer;
        EXPECT_EQ(orders().invoice("marketplace_submission_message", id), failure);
    }
}

TEST_F(InvoiceSubmission, PazaramaRefusesAChosenLinkInA200WithItsOwnReason) {
    const auto pazarama = std::make_shared<PazaramaSends>();
    pazarama->refused_links = {{"PZ-2", "Fatura linki kaydedilemedi: sipariş bulunamadı"}};
    script_pazarama_invoice_links(fake_, pazarama);
    fake_.start();
    orders().account(2, live_settings());
    const auto issued_on_pazarama = [&](const std::string& key) {
        return orders().issued_invoice(
            orders().ready_order(
                {.marketplace_id = 2, .marketplace_code = "pazarama", .marketplace_order_id = key}),
            "INV-1", "https://fatura.example/1", "not_submitted");
    };
    const std::int64_t taken = issued_on_pazarama("PZ-1");
    EXPECT_EQ(ok("submit_invoice_to_marketplace", {{"invoiceId", taken}})["status"], "submitted");
    const std::int64_t refused = issued_on_pazarama("PZ-2");
    const std::string failure = error("submit_invoice_to_marketplace", {{"invoiceId", refused}});
    EXPECT_EQ(failure, "Pazaryeri fatura linkini reddetti: Fatura linki kaydedilemedi: sipariş bulunamadı");
    EXPECT_EQ(orders().invoice("marketplace_submission_status", refused), "failed");
    EXPECT_EQ(orders().invoice("marketplace_submission_message", refused), failure);
    EXPECT_EQ(orders().invoice("marketplace_submission_status", taken), "submitted");
    EXPECT_EQ(pazarama->bodies.size(), 2u);
}

TEST_F(InvoiceSubmission, RefusalsChangeNothingAndSendNothing) {
    accept_links();
    fake_.start();
    orders().account(3, live_settings());
    const std::int64_t draft_order = orders().ready_order({.marketplace_order_id = "D"});
    const std::int64_t draft = ok("create_invoice_draft_for_order", {{"orderId", draft_order}})["invoice_id"];
    const std::int64_t blanks = issued("B", std::nullopt, "   ");
    const std::int64_t spaces = issued("S", "  ");
    const std::int64_t capital = issued("I");
    active_.execute("UPDATE invoices SET status = 'Issued' WHERE id = ?", capital);
    // An order whose stored code is not its marketplace's: its credentials stay with their marketplace.
    const std::int64_t foreign = issued("F");
    active_.execute(
        "UPDATE marketplace_orders SET marketplace_code = 'trendyol' WHERE marketplace_order_id = 'F'");

    const std::string not_issued = "Issued olmayan fatura pazaryerine gönderilemez.";
    EXPECT_EQ(error("submit_invoice_to_marketplace", {{"invoiceId", draft}}), not_issued);
    EXPECT_EQ(error("submit_invoice_to_marketplace", {{"invoiceId", capital}}), not_issued);
    EXPECT_EQ(
        error("submit_invoice_to_marketplace", {{"invoiceId", blanks}}),
        "Fatura linki pazaryerine gönderilemez. Eksik/hatalı alanlar: fatura numarası, fatura belge linki");
    EXPECT_EQ(error("submit_invoice_to_marketplace", {{"invoiceId", spaces}}),
              "Fatura linki pazaryerine gönderilemez. Eksik/hatalı alanlar: fatura numarası");
    EXPECT_EQ(
        error("submit_invoice_to_marketplace", {{"invoiceId", foreign}}),
        "Siparişin pazaryeri kodu (trendyol) pazaryeri kaydının koduyla (opencart) uyuşmuyor; fatura linki "
        "gönderilemez.");
    EXPECT_EQ(error("submit_invoice_to_marketplace", {{"invoiceId", 99}}), "Fatura bulunamadı.");
    EXPECT_EQ(active_.query_int64(
                  "SELECT COUNT(*) FROM invoices WHERE COALESCE(marketplace_submission_status, '') NOT IN "
                  "('not_submitted')"),
              0);
    // None of them takes a batch's place; the one with a blank number is named with its reason.
    const Json batch = ok("submit_issued_invoices_to_marketplace", {{"limit", 1}});
    EXPECT_EQ(batch["skipped_count"], 1);
    EXPECT_EQ(batch["skipped_invoices"][0]["invoice_id"], spaces);
    EXPECT_EQ(batch["skipped_invoices"][0]["reason"],
              "Fatura linki pazaryerine gönderilemez. Eksik/hatalı alanlar: fatura numarası");
    EXPECT_EQ(link_calls(), 0u);
}

TEST_F(InvoiceSubmission, TheBatchClampsItsLimitAndTakesTheOldestFirst) {
    accept_links();
    fake_.start();
    orders().account(3, live_settings());
    const std::int64_t newer = issued("A");
    const std::int64_t older =
        issued("B", "INV-2", "https://f.example/2", std::nullopt);  // NULL reads as not sent
    active_.execute("UPDATE invoices SET updated_at = '2026-02-01T00:00:00+00:00' WHERE id = ?", older);
    const Json first = ok("submit_issued_invoices_to_marketplace", {{"limit", -5}});
    EXPECT_EQ(first["submitted_count"], 1);
    EXPECT_EQ(first["invoices"][0]["invoice_id"], older);
    EXPECT_EQ(first["message"], "1 fatura pazaryerine gönderildi.");
    EXPECT_EQ(ok("submit_issued_invoices_to_marketplace", {{"limit", 500}})["invoices"][0]["invoice_id"],
              newer);
}

TEST_F(InvoiceSubmission, FourOverlappingSendsOfOneInvoiceCallTheMarketplaceOnce) {
    FakeAnswer slow(R"({"message":"ok"})");
    slow.delay_before_head = std::chrono::milliseconds(300);
    fake_.on("POST", kInvoiceLinkPath, slow);
    fake_.start();
    orders().account(3, live_settings());
    const std::int64_t id = issued("M-1");
    const invoices::SubmissionScope scope{active_, state_->active_profile_code()};
    std::vector<std::future<std::string>> sends;
    for (int i = 0; i < 4; ++i) {
        sends.push_back(std::async(std::launch::async, [&] {
            try {
                return invoices::submit_invoice(scope, id).status;
            } catch (const Error& e) {
                return std::string(e.what());
            }
        }));
    }
    int submitted = 0;
    for (auto& send : sends) {
        const std::string outcome = send.get();
        if (outcome == "submitted") {
            ++submitted;
        } else {
            EXPECT_TRUE(outcome == "Fatura şu anda pazaryerine gönderiliyor; ikinci kez gönderilemez." ||
                        outcome == "Fatura pazaryerine zaten gönderilmiş.")
                << outcome;
        }
    }
    EXPECT_EQ(submitted, 1);
    EXPECT_EQ(link_calls(), 1u);
    EXPECT_EQ(orders().invoice("marketplace_submission_status", id), "submitted");
}

}  // namespace
}  // namespace velmora::testing
