// A price/stock update is judged by what each marketplace's answer says, in every shape it
// answers in: a refused update is never recorded as the marketplace's figures, its job is
// no success and its changes fail; only the variants the marketplace took are sent.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "fakes/generic_fake.hpp"
#include "fakes/pazarama_fake.hpp"
#include "fakes/trendyol_fake.hpp"
#include "support/publish_fixture.hpp"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Settings of a live account. A publish goes by submit_mode and a price/stock update by
// price_stock_mode, and both are live because one test below publishes before it updates prices.
// Cases work on a copy, so a key one case adds is gone in the next.
const json kLive = {{"submit_mode", "live"}, {"price_stock_mode", "live"}};

// The usual order in a test is account, listed(), queue_change(), enqueue_price_stock(), run().
// The figures listed() writes, 120 and 4, differ on purpose from the local variant's 149.9 and 3.
// A look at the sync row therefore tells whether the update was recorded or the old figures were
// kept.
class PriceStockVerdicts : public PublishJobs {
protected:
    //! A listing the marketplace took earlier, at 120 with 4 in stock.
    void listed(std::int64_t marketplace) {
        // Written straight into the table, so no publish job runs first and no per-variant
        // outcomes exist. Without this row the product counts as not on sale there, and a
        // price/stock job has nothing to carry, as ChangesASendCannotCarryEndWithTheReason shows.
        pool.execute(R"sql(
            INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, last_publish_status,
            last_price_stock_status, marketplace_sale_price, marketplace_stock_quantity, marketplace_listing_status,
            created_at, updated_at) VALUES (?, ?, 'x', 'success', 'success', 120, 4, 'on_sale', 't', 't')
        )sql",
                     product, marketplace);
    }
    // The SELECT yields one change per variant of the product, already in status queued. A test
    // with two variants therefore gets two changes, whose outcomes can differ. Variants must be
    // inserted before this call to get a change.
    void queue_change() {
        pool.execute(R"sql(
            INSERT INTO product_changes (product_id, variant_id, change_type, old_value, detected_at, status)
            SELECT product_id, id, 'price', '{"sale_price":120}', 't', 'queued' FROM product_variants
            WHERE product_id = ?
        )sql",
                     product);
    }
    std::int64_t enqueue_price_stock(std::int64_t marketplace) {
        return enqueue("sync_price_stock", {{"product_id", product}, {"marketplace_id", marketplace}});
    }
    //! status|price|stock of the price/stock side.
    std::string figures(std::int64_t marketplace) {
        // In SQL a NULL operand makes the whole concatenation NULL, hence the coalesce on the two
        // figures. The price reads back with a decimal: the 120 inserted by listed() comes out as
        // 120.0, so a held row reads like failed|120.0|4.
        return text(fmt::format(R"sql(
            SELECT last_price_stock_status || '|' || coalesce(marketplace_sale_price, '-') || '|' ||
            coalesce(marketplace_stock_quantity, '-') FROM product_marketplace_syncs WHERE marketplace_id = {}
        )sql",
                                marketplace));
    }
    std::string message(std::int64_t marketplace) {
        return text(fmt::format(
            "SELECT last_price_stock_message FROM product_marketplace_syncs WHERE marketplace_id = {}",
            marketplace));
    }
    void reset() {
        // Products and product_variants are not in the list: variants a test added or altered
        // outlive a reset. The fakes keep their state as well, so recorded requests go on counting
        // across it.
        for (const char* table :
             {"product_change_price_stock_history", "jobs", "product_changes", "product_marketplace_syncs",
              "product_marketplace_sync_variants", "marketplace_accounts"})
            pool.execute(std::string("DELETE FROM ") + table);
    }
};

// The three fakes are scripted once, and the cases then change the shared objects those fakes
// answer from. Whatever the shape of the refusal, the same outcome is expected: job failed at
// attempt one, old figures kept, the marketplace's reason stored, the change failed.
TEST_F(PriceStockVerdicts, ARefusedUpdateIsNeverTheMarketplacesFigures) {
    const auto pazarama = script_pazarama_results(fake);
    const auto generic = script_generic_results(fake);
    const auto inventory = script_trendyol_inventory(fake, "77");
    struct Case {
        std::string label;
        std::int64_t marketplace;
        // Runs after the fakes are put back to neutral and before the account is added, so it can
        // set both the fake's answer and the account's settings.
        std::function<void(json& settings)> script;
        // Looked for inside the stored message, which may carry more text around it.
        std::string reason;
        bool batch = false;  // refused in the batch asked for later
    };
    const std::vector<Case> cases = {
        {"pazarama 200 success:false", kPazarama,
         [&](json&) {
             pazarama->answer =
                 FakeAnswer(R"({"success":false,"message":"Ürün kaydedilemedi: kategori bulunamadı"})");
         },
         "Ürün kaydedilemedi: kategori bulunamadı"},
        {"pazarama item FAILED", kPazarama,
         [&](json&) {
             // Keyed by barcode, with the reason as the value. 8690001 is the barcode of the
             // fixture's own variant, the one these cases send.
             pazarama->rejected = {{"8690001", "Fiyat aralık dışında"}};
         },
         "Fiyat aralık dışında"},
        {"generic ok:false", kOpencart,
         [&](json&) { generic->answer = FakeAnswer(R"({"ok":false,"error":"Stok güncellenemedi"})"); },
         "Stok güncellenemedi"},
        {"generic data.items, state, Turkish", kOpencart,
         [&](json&) {
             // The verdict sits under state instead of status and is a Turkish word, so both the
             // key and the value have to be recognised.
             generic->shape = {.container = "data", .verdict_key = "state", .refused = "başarısız"};
             generic->rejected = {{"8690001", "Fiyat geçersiz"}};
         },
         "Fiyat geçersiz"},
        {"generic result.list, numbers", kOpencart,
         [&](json&) {
             generic->shape = {.container = "result", .numeric_codes = true, .refused = "REJECTED"};
             generic->rejected = {{"8690001", "Stok negatif olamaz"}};
         },
         "Stok negatif olamaz"},
        {"generic bare array", kOpencart,
         [&](json&) {
             // A bare array has no envelope, so there is no overall flag to go by: the verdict can
             // come from the items alone.
             generic->shape = {.container = "array", .verdict_key = "state", .refused = "Reddedildi"};
             generic->rejected = {{"8690001", "Kategori kapalı"}};
         },
         "Kategori kapalı"},
        {"generic message at the settings' path", kOpencart,
         [&](json& settings) {
             // The body has no success flag, no status and no error key. The text at the path
             // named in the settings is all that tells of a refusal, which is why this case needs
             // the account's settings and not just an answer.
             settings["price_stock_response_message_path"] = "result.message";
             generic->answer = FakeAnswer(R"({"result":{"message":"Hata: fiyat alt sınırın altında"}})");
         },
         "Hata: fiyat alt sınırın altında"},
        {"generic success:0 with errorMessage", kOpencart,
         [&](json&) {
             // The flag is the number 0 rather than false, and the reason stands under
             // errorMessage.
             generic->answer = FakeAnswer(R"({"success":0,"errorMessage":"Stok güncellenemedi"})");
         },
         "Stok güncellenemedi"},
        {"generic result.ok false, nested", kOpencart,
         [&](json&) {
             generic->answer =
                 FakeAnswer(R"({"result":{"ok":false,"error":"Fiyat izin verilen aralıkta değil"}})");
         },
         "Fiyat izin verilen aralıkta değil"},
        {"generic hasError at the top", kOpencart,
         [&](json&) {
             // This flag has the opposite sense: true means refused. Reading it like success or ok
             // would turn the refusal into an accepted update.
             generic->answer =
                 FakeAnswer(R"({"hasError":true,"errorMessage":"Ürün pasif, stok güncellenemez"})");
         },
         "Ürün pasif, stok güncellenemez"},
        {"pazarama data.batchResult under success:true", kPazarama,
         [&](json&) {
             // The envelope says success:true while its item says Başarısız. The item's verdict
             // has to win, or the new figures would be recorded for a variant that was refused.
             pazarama->answer = FakeAnswer(
                 R"({"data":{"status":3,"batchResult":[{"barcode":"8690001","status":"Başarısız","failureReasons":["Stok miktarı geçersiz"]}]},"success":true})");
         },
         "Stok miktarı geçersiz"},
        {"pazarama batch result form, item refused", kPazarama,
         [&](json&) {
             pazarama->form = PazaramaForm::batch_result;
             pazarama->rejected = {{"8690001", "Satış fiyatı liste fiyatından büyük olamaz"}};
         },
         "Satış fiyatı liste fiyatından büyük olamaz"},
        {"pazarama item isSuccess:false, reason under userMessage", kPazarama,
         [&](json&) {
             pazarama->form = PazaramaForm::item_flags;
             pazarama->rejected = {{"8690001", "Stok adedi negatif olamaz"}};
         },
         "Stok adedi negatif olamaz"},
        {"pazarama envelope success:false with messageCode", kPazarama,
         [&](json&) {
             pazarama->form = PazaramaForm::envelope;
             pazarama->rejected = {{"8690001", "Ürün satışa kapalı, fiyat güncellenemez"}};
         },
         "Ürün satışa kapalı, fiyat güncellenemez"},
        // Bad days: refusals in text, XML and keys and words beyond any list.
        {"pazarama plain text refusal", kPazarama,
         [&](json&) {
             // The reason expected is longer than the one scripted here: the HATA: in front of it
             // has to reach the stored message too.
             pazarama->form = PazaramaForm::plain_text;
             pazarama->rejected = {{"8690001", "stok negatif"}};
         },
         "HATA: stok negatif"},
        {"pazarama envelope as XML", kPazarama,
         [&](json&) {
             pazarama->form = PazaramaForm::xml_envelope;
             pazarama->rejected = {{"8690001", "Kategori zorunlu alan"}};
         },
         "Kategori zorunlu alan"},
        {"generic PascalCase items, partially_failed", kOpencart,
         [&](json&) {
             // The one variant sent is refused, yet the overall word speaks of a partial failure.
             // The job still has to end failed, with keys written in PascalCase.
             generic->shape = {
                 .numeric_codes = true, .partial = "partially_failed", .keys = KeyStyle::pascal};
             generic->rejected = {{"8690001", "Stok yetersiz"}};
         },
         "Stok yetersiz"},
        {"generic UPPER_CASE keys as XML", kOpencart,
         [&](json&) {
             generic->shape = {.container = "result", .keys = KeyStyle::upper, .xml = true};
             generic->rejected = {{"8690001", "Fiyat 0 olamaz"}};
         },
         "Fiyat 0 olamaz"},
        {"generic success:\"başarısız\"", kOpencart,
         [&](json&) { generic->answer = FakeAnswer(R"({"success":"başarısız","mesaj":"Fiyat geçersiz"})"); },
         "Fiyat geçersiz"},
        {"generic basarili:hayır", kOpencart,
         [&](json&) { generic->answer = FakeAnswer(R"({"basarili":"hayır","hata":"Stok kodu yok"})"); },
         "Stok kodu yok"},
        {"generic result NOK", kOpencart,
         [&](json&) { generic->answer = FakeAnswer(R"({"result":"NOK","reason":"Stok kilitli"})"); },
         "Stok kilitli"},
        {"generic refusal under warnings", kOpencart,
         [&](json&) {
             // Both success:true and the empty errors list speak for acceptance. The refusal shows
             // in the wording of the warning alone.
             generic->answer = FakeAnswer(
                 R"({"success":true,"errors":[],"warnings":[{"message":"Fiyat reddedildi: alt sınırın altında"}]})");
         },
         "Fiyat reddedildi: alt sınırın altında"},
        {"generic refusal seven objects deep", kOpencart,
         [&](json&) {
             // The verdict lies below seven nested objects, a to g. A search that stopped at a
             // smaller depth would find neither the flag nor the reason.
             generic->answer = FakeAnswer(
                 R"({"a":{"b":{"c":{"d":{"e":{"f":{"g":{"success":false,"validationErrors":[{"field":"price","message":"Fiyat 0 olamaz"}]}}}}}}}})");
         },
         "Fiyat 0 olamaz"},
        {"generic duplicate keys", kOpencart,
         [&](json&) {
             // A JSON object holds one value per key, so a parse that lets the later success
             // overwrite the earlier one would see true and lose the refusal. The false has to
             // count although true comes last.
             generic->answer =
                 FakeAnswer(R"({"success":false,"message":"Fiyat onaylanmadı","success":true})");
         },
         "Fiyat onaylanmadı"},
        {"generic failed count under success", kOpencart,
         [&](json&) {
             // A failed count above zero outweighs success:true. With the single variant sent, 1
             // means that nothing was taken.
             generic->answer =
                 FakeAnswer(R"({"success":true,"failedItemCount":1,"message":"1 kalem işlenemedi"})");
         },
         "1 kalem işlenemedi"},
        {"generic error object with a code", kOpencart,
         [&](json&) { generic->answer = FakeAnswer(R"({"error":{"code":400,"message":"Fiyat 0 olamaz"}})"); },
         "Fiyat 0 olamaz"},
        {"generic 409, never retried", kOpencart,
         [&](json&) { generic->answer = FakeAnswer(R"({"message":"Barkod zaten kayıtlı"})", 409); },
         "Barkod zaten kayıtlı"},
        {"generic 422, never retried", kOpencart,
         [&](json&) { generic->answer = FakeAnswer(R"({"errors":[{"message":"Fiyat 0 olamaz"}]})", 422); },
         "Fiyat 0 olamaz"},
        {"generic redirect to a login page, never retried", kOpencart,
         [&](json&) {
             // The empty body gives no words to quote, so this case expects the HTTP status in the
             // message instead of a reason.
             generic->answer = FakeAnswer("", 302);
             generic->answer->headers = {{"Location", "/login"}};
         },
         "(HTTP 302)"},
        {"trendyol 200 success:false", kTrendyol,
         [&](json&) {
             inventory->update_answer = FakeAnswer(R"({"success":false,"message":"Satıcı askıda"})");
         },
         "Satıcı askıda"},
        {"trendyol batch FAILED", kTrendyol, [&](json&) {}, "Ürün bulunamadı.", true},
    };
    for (const Case& c : cases) {
        reset();
        // Everything an earlier case may have set is put back before the next script runs. An
        // answer left in place would decide the following cases as well, and they could pass or
        // fail for the wrong reason.
        generic->shape = {};
        generic->rejected.clear();
        generic->answer.reset();
        pazarama->form = PazaramaForm::send_items;
        pazarama->rejected.clear();
        pazarama->answer.reset();
        inventory->update_answer.reset();
        json settings = kLive;
        c.script(settings);
        add_account(c.marketplace, settings);
        listed(c.marketplace);
        queue_change();
        enqueue_price_stock(c.marketplace);
        run();
        // The batch case scripts nothing. inventory->known stays empty, unlike in the test of a
        // taken update, and the batch then reports the barcode as not found. Its verdict needs a
        // second run, once the check planned 30 seconds ahead is due.
        if (c.batch) {
            // Until the batch answers, the marketplace's figures are the ones it took before.
            EXPECT_EQ(figures(c.marketplace), "pending|120.0|4") << c.label;
            advance(30s);
            run();
        }
        // Failed for good at the first attempt: a resend would be refused the same.
        EXPECT_EQ(last_job.status, "failed") << c.label;
        EXPECT_EQ(last_job.attempt_count, 1) << c.label;
        // The new local figures would read 149.9|3, so 120.0|4 proves that the refused update was
        // not written over what the marketplace held.
        EXPECT_EQ(figures(c.marketplace), "failed|120.0|4") << c.label;
        EXPECT_NE(message(c.marketplace).find(c.reason), std::string::npos)
            << c.label << ": " << message(c.marketplace);
        // The marketplace's own words, never ours standing in for them.
        for (const char* ours : {"status=unknown", "kod=400", "neden bildirmedi"})
            EXPECT_EQ(message(c.marketplace).find(ours), std::string::npos)
                << c.label << ": " << message(c.marketplace);
        // group_concat joins the statuses of all rows, so the exact text failed also shows that
        // there is one change. Two would read failed,failed.
        EXPECT_EQ(text("SELECT group_concat(status) FROM product_changes"), "failed") << c.label;
    }
}

// An unreadable answer is neither acceptance nor refusal, so the outcome differs from the test
// above in two ways: the row becomes unconfirmed instead of failed, and the change stays queued
// instead of ending.
TEST_F(PriceStockVerdicts, AnAnswerThatCannotBeReadKeepsTheFiguresTheMarketplaceTookBefore) {
    const auto generic = script_generic_results(fake);
    const auto pazarama = script_pazarama_results(fake);
    struct Case {
        std::int64_t marketplace;
        FakeAnswer answer;
        // The start of the answer as the seller sees it, not the raw body. The HTML page is quoted
        // as its text without tags, and the JSON comes back with its keys sorted: id was sent
        // first, yet data is quoted first.
        std::string quoted;
    };
    const std::vector<Case> cases = {
        {kOpencart, FakeAnswer("<html><body><h1>Oturum sona erdi</h1></body></html>", 200, "text/html"),
         "Oturum sona erdi"},
        {kOpencart, FakeAnswer(R"({"id":"ext-1","data":{"count":1}})"),
         R"({"data":{"count":1},"id":"ext-1"})"},
        {kPazarama, FakeAnswer("İstek alındı", 200, "text/plain"), "İstek alındı"},
    };
    for (const Case& c : cases) {
        reset();
        // Both fakes get the answer, but reset() has removed the earlier accounts, so the fake
        // that matters is the one whose account is added next.
        generic->answer = c.answer;
        pazarama->answer = c.answer;
        add_account(c.marketplace, kLive);
        listed(c.marketplace);
        queue_change();
        enqueue_price_stock(c.marketplace);
        run();
        // Held: the figures stay those the marketplace took before, the change stays queued,
        // and the seller reads that the answer could not be read, and what it began with.
        EXPECT_EQ(figures(c.marketplace), "unconfirmed|120.0|4") << c.quoted;
        EXPECT_NE(message(c.marketplace).find("Pazaryeri cevabı okunamadı"), std::string::npos)
            << message(c.marketplace);
        EXPECT_NE(message(c.marketplace).find("Cevabın başı: “" + c.quoted + "”"), std::string::npos)
            << message(c.marketplace);
        EXPECT_EQ(text("SELECT group_concat(status) FROM product_changes"), "queued") << c.quoted;
    }
}

TEST_F(PriceStockVerdicts, ATakenUpdateBecomesTheMarketplacesFiguresOnceItsBatchSaysSo) {
    const auto inventory = script_trendyol_inventory(fake, "77");
    // Barcodes listed here are the ones the fake's batch accepts. Without this entry the batch
    // would refuse the update, as in the batch case of the refusal test.
    inventory->known = {"8690001"};
    add_account(kTrendyol, kLive);
    listed(kTrendyol);
    enqueue_price_stock(kTrendyol);
    run();
    // Accepting the request is not accepting the figures: until the batch answers, the row keeps
    // 120 and 4, and the local 149.9 and 3 replace them after the check.
    EXPECT_EQ(figures(kTrendyol), "pending|120.0|4");
    advance(30s);
    run();
    EXPECT_EQ(last_job.status, "success");
    EXPECT_EQ(figures(kTrendyol), "success|149.9|3");
}

TEST_F(PriceStockVerdicts, OnlyTheVariantsTheMarketplaceTookAreSent) {
    const auto pazarama = script_pazarama_results(fake);
    // Stocks 5 and 7 make a wrong total visible. With the first variant's 3, all three variants
    // would add up to 15, while the listed one alone gives 3.
    for (const auto& [sku, barcode, stock] :
         {std::tuple{"SKU-2", "8690002", 5}, std::tuple{"SKU-3", "8690003", 7}}) {
        pool.execute(R"sql(
            INSERT INTO product_variants (product_id, sku, barcode, sale_price, stock_quantity, status, created_at,
            updated_at) VALUES (?, ?, ?, 99.9, ?, 'active', 't', 't')
        )sql",
                     product, sku, barcode, stock);
    }
    // The create: the first taken, the second refused, the third left unmentioned.
    add_account(kPazarama, kLive);
    pazarama->rejected = {{"8690002", "Beden geçersiz"}};
    pazarama->unmentioned = {"8690003"};
    // listed() is not used here: the create itself has to write the sync row and the per-variant
    // outcomes that the later price/stock job selects by.
    enqueue_publish(kPazarama);
    run();
    // The inner ORDER BY fixes the order before group_concat joins the rows, as the aggregate is
    // given no order of its own. An unmentioned variant ends unconfirmed, neither taken nor
    // failed.
    EXPECT_EQ(text("SELECT group_concat(barcode || ':' || status, ' ') FROM (SELECT * FROM "
                   "product_marketplace_sync_variants ORDER BY variant_id)"),
              "8690001:success 8690002:failed 8690003:unconfirmed");

    // The fake would now accept all three barcodes. That the next request carries just one can
    // therefore come from the stored outcomes alone.
    pazarama->rejected.clear();
    pazarama->unmentioned.clear();
    enqueue_price_stock(kPazarama);
    run();
    std::lock_guard lock(pazarama->mutex);
    // The create was recorded in the same list, so the last body is the price/stock request.
    const json& sent = pazarama->bodies.back();
    ASSERT_EQ(sent["variants"].size(), 1u) << sent.dump();
    EXPECT_EQ(sent["variants"][0]["barcode"], "8690001");
    // The marketplace's stock counts the listed variant only.
    EXPECT_EQ(figures(kPazarama), "success|149.9|3");
}

// An automatic send with nothing to carry (the marketplace never took the product) ends its
// changes with the reason: none stays queued beside a finished job.
TEST_F(PriceStockVerdicts, ChangesASendCannotCarryEndWithTheReason) {
    // No listed() here, so there is no sync row and no sign that Trendyol ever took the product.
    add_account(kTrendyol, kLive);
    queue_change();
    enqueue_price_stock(kTrendyol);
    const std::string said = run();
    // The job itself succeeds because it had nothing to send, while its change ends failed. The
    // two statuses answer different questions and must not be derived from one another.
    EXPECT_EQ(last_job.status, "success");
    EXPECT_NE(said.find("Ürün bu pazaryerinde yayında değil"), std::string::npos) << said;
    EXPECT_EQ(text("SELECT group_concat(status) FROM product_changes"), "failed");
    EXPECT_NE(text("SELECT group_concat(queued_job_message) FROM product_changes").find("yayında değil"),
              std::string::npos);
    EXPECT_EQ(text("SELECT group_concat(event_type) FROM product_change_price_stock_history"), "failed");
}

TEST_F(PriceStockVerdicts, AVariantOfUnknownStockSendsNoFigure) {
    const auto inventory = script_trendyol_inventory(fake, "77");
    // The stored quantity is 0 and stock_unknown is 1. The flag has to outweigh the number:
    // sending the 0 would tell the marketplace that the variant is sold out.
    pool.execute(R"sql(
        INSERT INTO product_variants (product_id, sku, barcode, sale_price, stock_quantity, stock_unknown, status,
        created_at, updated_at) VALUES (?, 'SKU-2', '8690002', 149.9, 0, 1, 'active', 't', 't')
    )sql",
                 product);
    add_account(kTrendyol, kLive);
    listed(kTrendyol);
    queue_change();
    enqueue_price_stock(kTrendyol);
    const std::string sent_message = run();
    {
        std::lock_guard lock(inventory->mutex);
        // One request with one item: the variant of known stock goes out with its 3, and SKU-2 is
        // left out of the request instead of holding it back.
        ASSERT_EQ(inventory->updates.size(), 1u);
        const json& items = inventory->updates.back()["items"];
        ASSERT_EQ(items.size(), 1u) << items.dump();
        EXPECT_EQ(items[0]["barcode"], "8690001");
        EXPECT_EQ(items[0]["quantity"], 3);
    }
    EXPECT_NE(sent_message.find("SKU-2 varyantının stoğu bilinmiyor"), std::string::npos) << sent_message;
    // queue_change() made a change for both variants. The one of SKU-2 could not be carried, so it
    // ends failed rather than waiting behind a finished job.
    EXPECT_EQ(text("SELECT status FROM product_changes WHERE variant_id = (SELECT id FROM product_variants "
                   "WHERE sku = 'SKU-2')"),
              "failed");

    // With no variant of known stock the send is held, the card saying why.
    reset();
    // SKU-2 is still there, because reset() leaves variants alone. The update has no WHERE and
    // makes both unknown, so no item is left that could be sent.
    pool.execute(R"sql(UPDATE product_variants SET stock_unknown = 1, stock_quantity = 0)sql");
    add_account(kTrendyol, kLive);
    listed(kTrendyol);
    queue_change();
    enqueue_price_stock(kTrendyol);
    run();
    {
        std::lock_guard lock(inventory->mutex);
        // The fake's list is not cleared by reset(), so a count still at 1 means that the held job
        // sent nothing.
        EXPECT_EQ(inventory->updates.size(), 1u);
    }
    EXPECT_EQ(text("SELECT status FROM jobs ORDER BY id DESC LIMIT 1"), "failed");
    EXPECT_NE(message(kTrendyol).find(
                  "Fiyat/stok gönderimi bekletildi. SKU-1, SKU-2 varyantlarının stoğu bilinmiyor"),
              std::string::npos)
        << message(kTrendyol);

    // A drop to 0 still goes out for every variant.
    reset();
    add_account(kTrendyol, kLive);
    listed(kTrendyol);
    // Both variants are still of unknown stock. A forced zero does not depend on the real
    // quantity, so the flag lifts the hold: the request count goes from 1 to 2, and both items
    // carry quantity 0.
    enqueue("sync_price_stock",
            {{"product_id", product}, {"marketplace_id", kTrendyol}, {"force_stock_zero", true}});
    run();
    std::lock_guard lock(inventory->mutex);
    ASSERT_EQ(inventory->updates.size(), 2u);
    EXPECT_EQ(inventory->updates.back()["items"].size(), 2u);
    for (const json& item : inventory->updates.back()["items"]) EXPECT_EQ(item["quantity"], 0);
}

}  // namespace
}  // namespace velmora::testing
