// What each marketplace's answer makes of a publish, by one rule for all: refused items
// are refusals (the send's own answer where batches cannot be asked for), a variant the
// answer leaves out is unconfirmed, an empty 2xx confirms nothing, and only an active
// account sends at all.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/jobs/publish_sync.hpp"
#include "core/marketplaces/answer_verdicts.hpp"
#include "fakes/generic_fake.hpp"
#include "fakes/pazarama_fake.hpp"
#include "support/publish_fixture.hpp"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Tests one publish at a time from the marketplace's answer to the stored verdicts. A test scripts
// a fake marketplace, adds an account and queues a publish; run() then works the job and returns
// its message, after which last_job, publish_side() and variants() show what was recorded for the
// job, the product and its variants. The answer has to be scripted before run(), because that is
// when it is read. The product has two variants, barcodes 8690001 and 8690009, so that a send can
// be taken for one and refused for the other. Tables persist between the cases of a loop, so the
// loops clear the rows that would carry over.
class SendVerdicts : public PublishJobs {
protected:
    SendVerdicts() {
        // With a single variant a partial outcome could not arise. SKU-M is also the stock code by
        // which the batch test names this variant when an item carries no barcode.
        pool.execute(R"sql(
            INSERT INTO product_variants (product_id, sku, barcode, sale_price, stock_quantity, status, created_at,
            updated_at) VALUES (?, 'SKU-M', '8690009', 149.9, 2, 'active', 't', 't')
        )sql",
                     product);
    }

    //! barcode:status:message of each variant's row, in variant order.
    std::string variants() {
        // The inner coalesce matters because joining text to a NULL message gives NULL, and
        // group_concat skips NULLs, so a variant without a message would vanish from the result.
        // The outer one turns an empty table into "-". A typical result is "8690001:success:-,
        // 8690009:failed:Barkod zaten kayıtlı".
        return text(R"sql(
            SELECT coalesce(group_concat(barcode || ':' || status || ':' || coalesce(message, '-'), ', '), '-')
            FROM (SELECT * FROM product_marketplace_sync_variants ORDER BY variant_id)
        )sql");
    }
    std::string status_and_batch() {
        return text(R"sql(
            SELECT last_publish_status || '|' || coalesce(last_publish_batch_id, '-') || '|' ||
            coalesce(last_publish_batch_status, '-') FROM product_marketplace_syncs
        )sql");
    }
    // Leaves the product and its variants alone, and the fakes keep their script. The account goes
    // too, so a case that sends after a reset has to call add_account again.
    void reset() {
        pool.execute("DELETE FROM jobs");
        pool.execute("DELETE FROM product_marketplace_sync_variants");
        pool.execute("DELETE FROM product_marketplace_syncs");
        pool.execute("DELETE FROM marketplace_listing_codes");
        pool.execute("DELETE FROM marketplace_accounts");
    }
};

// Publishes twice per case: first with one of the two variants refused, which must give partial,
// then with both refused, which must give failed. The verdict is expected straight from the send's
// answer, with no later check.
TEST_F(SendVerdicts, ARefusedItemIsARefusalOnMarketplacesWithoutBatchQueries) {
    const auto pazarama = script_pazarama_results(fake);
    const auto generic = script_generic_results(fake);
    struct Case {
        std::int64_t marketplace;
        std::string code;
        GenericShape shape;  // generic only
        std::string batch;   // what the send's answer names, "-" for none
    };
    // The braces fill GenericShape by position: container, the numeric flag, verdict key, accepted
    // word, refused word. What a case leaves out keeps its default, so {"data", false} varies the
    // container alone.
    const std::vector<Case> cases = {
        {kPazarama, "pazarama", {}, "-"},  // Pazarama's batch id sits under "data"
        {kOpencart, "opencart", {"data", false}, "-"},
        {kOpencart, "opencart", {"result", true}, "-"},
        // A bare array of items, verdicts under "state", Turkish words.
        {kOpencart, "opencart", {"array", false, "state", "Başarılı", "REDDEDİLDİ"}, "-"},
        {kOpencart, "opencart", {"data", true, "result", "basarili", "başarısız"}, "-"},
    };
    for (const Case& c : cases) {
        const std::string label = c.code + "/" + c.shape.container;
        reset();
        // Assigned for Pazarama as well, whose {} puts the generic fake back to its defaults. Both
        // fakes are scripted alike and the case's marketplace decides which one is asked.
        generic->shape = c.shape;
        // One variant refused, the other taken: partial, the refusal's reason kept.
        pazarama->rejected = generic->rejected = {{"8690009", "Barkod zaten kayıtlı"}};
        add_account(c.marketplace);
        enqueue_publish(c.marketplace);
        const std::string message = run();
        EXPECT_TRUE(
            message.starts_with(fmt::format("Ürün #{} {} tarafından kısmen kabul edildi. Hatalı kalemler "
                                            "(1): ",
                                            product, c.code)))
            << label << ": " << message;
        EXPECT_EQ(last_job.status, "success") << label;
        EXPECT_TRUE(publish_side().starts_with("partial|Hatalı kalemler (1): "))
            << label << ": " << publish_side();
        EXPECT_EQ(variants(), "8690001:success:-, 8690009:failed:Barkod zaten kayıtlı") << label;
        EXPECT_EQ(pending_checks(), "-") << label;  // nothing to ask later, and nothing pending

        // Every variant refused: failed.
        pool.execute("DELETE FROM product_marketplace_syncs");
        pazarama->rejected =
            generic->rejected = {{"8690001", "Kategori geçersiz"}, {"8690009", "Barkod zaten kayıtlı"}};
        // The account from the first publish is still there, so only a new job is needed.
        enqueue_publish(c.marketplace);
        EXPECT_TRUE(run().starts_with(fmt::format("Ürün #{} {} tarafından reddedildi.", product, c.code)))
            << label;
        EXPECT_TRUE(publish_side().starts_with("failed|Hatalı kalemler (2): "))
            << label << ": " << publish_side();
        // 8690001 was success after the first publish and must now read failed, so a verdict left
        // over from that send would show here.
        EXPECT_EQ(variants(), "8690001:failed:Kategori geçersiz, 8690009:failed:Barkod zaten kayıtlı")
            << label;
    }
}

// The same item, 8690009, is refused in each case; only the form of the answer changes. Forms that
// name the item leave 8690001 as success, while forms that refuse the send as a whole give both
// variants the same reason.
TEST_F(SendVerdicts, PazaramaRefusesChosenItemsInEachOfItsFormsAndItsReasonIsKept) {
    const auto pazarama = script_pazarama_results(fake);
    struct Case {
        PazaramaForm form;
        std::string expected;  // the variants' rows
    };
    const std::vector<Case> cases = {
        {PazaramaForm::send_items, "8690001:success:-, 8690009:failed:Beden özelliği zorunludur"},
        {PazaramaForm::batch_result, "8690001:success:-, 8690009:failed:Beden özelliği zorunludur"},
        {PazaramaForm::item_flags, "8690001:success:-, 8690009:failed:Beden özelliği zorunludur"},
        // The whole send refused for one item: every variant, with Pazarama's text for the seller.
        {PazaramaForm::envelope,
         "8690001:failed:Beden özelliği zorunludur, 8690009:failed:Beden özelliği zorunludur"},
        // Its gateway's bad days: the refusal in plain text, and the envelope as XML.
        {PazaramaForm::plain_text,
         "8690001:failed:HATA: Beden özelliği zorunludur, 8690009:failed:HATA: Beden özelliği zorunludur"},
        {PazaramaForm::xml_envelope,
         "8690001:failed:Beden özelliği zorunludur, 8690009:failed:Beden özelliği zorunludur"},
    };
    for (const Case& c : cases) {
        reset();
        pazarama->form = c.form;
        pazarama->rejected = {{"8690009", "Beden özelliği zorunludur"}};
        add_account(kPazarama);
        enqueue_publish(kPazarama);
        const std::string message = run();
        // The enum is printed as its number, so a failure label has to be read against the order
        // of PazaramaForm.
        const std::string label = fmt::format("form {}", static_cast<int>(c.form));
        EXPECT_EQ(variants(), c.expected) << label << ": " << message;
        // The forms end in either partial or failed, so the check rules out success instead of
        // naming one status.
        EXPECT_FALSE(publish_side().starts_with("success|")) << label << ": " << publish_side();
    }
}

// These answers are written out in full instead of being built from a shape and a list of refused
// barcodes, to pin down where a verdict may sit and how it may be worded.
TEST_F(SendVerdicts, RefusalsInShapesNoEarlierAnswerUsedAreRefusals) {
    const auto pazarama = script_pazarama_results(fake);
    const auto generic = script_generic_results(fake);
    struct Case {
        std::int64_t marketplace;
        std::string answer;
        std::string expected;  // the variants' rows
    };
    // An item's own verdict outweighs a success flag above it, and codes sent as strings still
    // count: "400" refuses and "201" accepts. An answer with hasError and no items applies to both
    // variants. The reason may come from failureReasons, errorMessage or note.
    const std::vector<Case> cases = {
        // Pazarama's batch result: success true at the top, the item refused under data.batchResult.
        {kPazarama,
         R"({"data":{"status":3,"batchResult":[{"barcode":"8690001","status":"Başarısız","failureReasons":["Kategori özelliği 'Beden' zorunludur"]},{"barcode":"8690009","status":"Başarılı"}]},"success":true})",
         "8690001:failed:Kategori özelliği 'Beden' zorunludur, 8690009:success:-"},
        {kOpencart,
         R"({"results":[{"barcode":"8690001","statusCode":"400","errorMessage":"Barkod geçersiz"},{"barcode":"8690009","statusCode":"201"}]})",
         "8690001:failed:Barkod geçersiz, 8690009:success:-"},
        {kOpencart, R"({"hasError":true,"errorMessage":"Ürün reddedildi: marka yetkisi yok"})",
         "8690001:failed:Ürün reddedildi: marka yetkisi yok, 8690009:failed:Ürün reddedildi: marka yetkisi "
         "yok"},
        {kOpencart,
         R"({"data":[{"barcode":"8690001","status":"Onaylanmadı","note":"Görsel eksik"},{"barcode":"8690009","status":"Onaylandı"}]})",
         "8690001:failed:Görsel eksik, 8690009:success:-"},
        // A barcode holding "429" and a price "1429,90": a refusal, not a rate limit.
        {kOpencart,
         R"({"items":[{"barcode":"8690001","status":"FAILED","failureReasons":["Barkod 8690429001234 ile çakışıyor, fiyat 1429,90"]},{"barcode":"8690009","status":"SUCCESS"}]})",
         "8690001:failed:Barkod 8690429001234 ile çakışıyor, fiyat 1429,90, 8690009:success:-"},
    };
    for (const Case& c : cases) {
        reset();
        // Both fakes get the whole body, so the loop need not know which marketplace the case
        // uses.
        pazarama->answer = generic->answer = FakeAnswer(c.answer);
        add_account(c.marketplace);
        enqueue_publish(c.marketplace);
        const std::string message = run();
        EXPECT_EQ(variants(), c.expected) << c.answer << "\n" << message;
        EXPECT_FALSE(publish_side().starts_with("success|")) << c.answer << ": " << publish_side();
    }
}

// Each case breaks one setting of an otherwise live account and expects the job's message to name
// the fault, so the seller can correct it.
TEST_F(SendVerdicts, ASettingsFaultFailsAtOnceWithItsReason) {
    script_generic_results(fake);
    struct Case {
        nlohmann::json settings;
        std::string reason;
    };
    // A path of two spaces is reported as empty, just as the base_url of no characters is. The
    // last case expects the placeholder itself, {storeId}, in the reason.
    const std::vector<Case> cases = {
        {{{"submit_mode", "live"}, {"submit_path", "  "}}, "path bos olamaz."},
        {{{"submit_mode", "live"}, {"base_url", ""}}, "base_url bos olamaz."},
        {{{"submit_mode", "live"}, {"auth_type", "oauth9"}}, "Desteklenmeyen auth_type: oauth9"},
        // A placeholder nothing fills would be sent as it stands.
        {{{"submit_mode", "live"}, {"submit_path", "/stores/{storeId}/products"}},
         "doldurulamayan bir yer tutucu var: {storeId}"},
    };
    for (const Case& c : cases) {
        reset();
        add_account(kOpencart, c.settings);
        enqueue_publish(kOpencart);
        const std::string message = run();
        // No retry mends a setting: the job fails on its first attempt, nothing was sent.
        EXPECT_EQ(last_job.status, "failed") << c.settings.dump() << ": " << message;
        // Together with the failed status, a count of 1 shows that the job gave up on its first
        // attempt instead of using up its retries.
        EXPECT_EQ(last_job.attempt_count, 1) << c.settings.dump();
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
}

// The HTTP status decides whether a job ends or is tried again. The first loop covers answers that
// a repeat would not change, the second those that may pass with time.
TEST_F(SendVerdicts, ARefusalThatWouldNotChangeEndsTheJobAtOnceWithItsReason) {
    const auto generic = script_generic_results(fake);
    struct Case {
        FakeAnswer answer;
        std::string reason;
    };
    // The reason is taken from a JSON message, from an entry in an errors list or from a plain
    // text body. For the 410 and the 302 the test asks only that the message give the status, as
    // in "(HTTP 410)".
    const std::vector<Case> cases = {
        {FakeAnswer(R"({"message":"Barkod zaten kayıtlı"})", 409), "Barkod zaten kayıtlı"},
        {FakeAnswer(R"({"errors":[{"field":"salePrice","message":"Fiyat 0 olamaz"}]})", 422),
         "Fiyat 0 olamaz"},
        {FakeAnswer("Kategori kapalı", 400, "text/plain"), "Kategori kapalı"},
        {FakeAnswer(R"({"error":"gone"})", 410), "(HTTP 410)"},
        {FakeAnswer("<html>Giriş</html>", 302, "text/html"), "(HTTP 302)"},
    };
    for (const Case& c : cases) {
        reset();
        generic->answer = c.answer;
        add_account(kOpencart);
        enqueue_publish(kOpencart);
        const std::string message = run();
        EXPECT_EQ(last_job.status, "failed") << c.reason << ": " << message;
        EXPECT_EQ(last_job.attempt_count, 1) << c.reason;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_TRUE(publish_side().starts_with("failed|")) << publish_side();
    }
    // A wait the marketplace asks for, and its own failures, are still retried.
    for (const int status : {408, 425, 429, 500, 503}) {
        // Removing the account also removes any hold on its requests. Without this, the hold left
        // by the 429 could keep the 500 case from being sent at all.
        reset();
        generic->answer = FakeAnswer(R"({"message":"Tekrar deneyin"})", status);
        add_account(kOpencart);
        enqueue_publish(kOpencart);
        run();
        // The body has the same form as the 409 above, a lone message, yet the job stays pending
        // after one run. So 408, 425 and 429 are retried although they are 4xx codes.
        EXPECT_EQ(last_job.status, "pending") << status;
    }
}

// Runs one partly refused send through three styles of answer: Pascal-case keys, upper-case keys
// in XML, and snake-case keys with Turkish words. The expected rows are identical, so neither key
// style nor format may affect a verdict.
TEST_F(SendVerdicts, PartlyRefusedAnswersInAnyKeyFormKeepEachVariantsOwnVerdict) {
    const auto generic = script_generic_results(fake);
    for (const GenericShape& shape :
         {GenericShape{.numeric_codes = true, .partial = "partially_failed", .keys = KeyStyle::pascal},
          GenericShape{.container = "result", .keys = KeyStyle::upper, .xml = true},
          GenericShape{.numeric_codes = true,
          .verdict_key = "durum",
          .accepted = "Onaylandı",
          .refused = "Onaylanmadı",
          .partial = "kısmen",
          .keys = KeyStyle::snake}}) {
        reset();
        generic->shape = shape;
        generic->rejected = {{"8690009", "Beden özelliği zorunludur"}};
        add_account(kOpencart);
        enqueue_publish(kOpencart);
        const std::string message = run();
        EXPECT_EQ(variants(), "8690001:success:-, 8690009:failed:Beden özelliği zorunludur") << message;
    }
}

// A 202 that says the request was queued tells nothing about the items yet, so the product must be
// neither success nor failed.
TEST_F(SendVerdicts, AQueuedAnswerIsUnconfirmedWithANote) {
    const auto generic = script_generic_results(fake);
    generic->answer = FakeAnswer(R"({"status":"queued","message":"İstek kuyruğa alındı"})", 202);
    add_account(kOpencart);
    enqueue_publish(kOpencart);
    const std::string message = run();
    EXPECT_TRUE(publish_side().starts_with("unconfirmed|")) << publish_side();
    EXPECT_NE(publish_side().find("sıraya aldı (HTTP 202)"), std::string::npos) << publish_side();
    // The marketplace's text is a notice, not a fault, so it must not be recorded behind the
    // "hata=" label.
    EXPECT_EQ(publish_side().find("hata="), std::string::npos) << publish_side();
}

// Covers two ways an answer can be ambiguous: an item that could mean either variant, and two
// items that mean the same variant but disagree.
TEST_F(SendVerdicts, OneItemNamesOneVariantAndTheRowsAgreeWithTheProduct) {
    const auto generic = script_generic_results(fake);
    add_account(kOpencart);
    // Items named by a stock code both variants share confirm neither.
    pool.execute("UPDATE product_variants SET sku = 'GOMLEK'");
    enqueue_publish(kOpencart);
    run();
    // fmt::runtime is needed because the text is passed as an ordinary value, not as a format
    // string checked at compile time. Building the expectation from the shared constant keeps the
    // test in step with its wording.
    const std::string shared = fmt::format(fmt::runtime(marketplace::kSharedStockCodeText), "GOMLEK");
    EXPECT_TRUE(publish_side().starts_with("unconfirmed|")) << publish_side();
    EXPECT_EQ(variants(), "8690001:unconfirmed:" + shared + ", 8690009:unconfirmed:" + shared);

    // A variant named twice with opposite verdicts is refused, and the product is partial.
    reset();
    add_account(kOpencart);
    // reset() does not restore the stock codes, so both variants still carry GOMLEK and the
    // barcodes alone tell them apart. The line break inside the raw string is plain JSON
    // whitespace.
    generic->answer = FakeAnswer(R"({"items":[{"barcode":"8690001","status":"SUCCESS"},
        {"barcode":"8690001","status":"FAILED","errors":["Fiyat geçersiz"]},{"barcode":"8690009","status":"SUCCESS"}]})");
    enqueue_publish(kOpencart);
    run();
    EXPECT_TRUE(publish_side().starts_with("partial|")) << publish_side();
    // The refusal wins over the earlier SUCCESS for 8690001 and brings its reason. With 8690009
    // taken, one failed and one success make the product partial.
    EXPECT_EQ(variants(), "8690001:failed:Fiyat geçersiz, 8690009:success:-");
}

// Publishes the same product twice on one account, first accepted and then refused, so the second
// result must replace the success already recorded.
TEST_F(SendVerdicts, APazaramaSuccessIsRecordedAsSuccessWithItsMessageOnce) {
    const auto pazarama = script_pazarama_results(fake);
    add_account(kPazarama);
    enqueue_publish(kPazarama);
    run();
    const std::string side = publish_side();
    EXPECT_TRUE(side.starts_with("success|Canlı ürün gönderim HTTP isteği başarılı. API mesajı: ")) << side;
    EXPECT_EQ(side.find("hata="), std::string::npos) << side;
    const std::size_t first = side.find("Ürün kuyruğa alındı");
    // This has to stop the test when the text is missing: npos + 1 wraps to 0, and the search
    // below would start over from the beginning and pass.
    ASSERT_NE(first, std::string::npos) << side;
    EXPECT_EQ(side.find("Ürün kuyruğa alındı", first + 1), std::string::npos) << side;
    EXPECT_EQ(variants(), "8690001:success:-, 8690009:success:-");

    // A 2xx that says success is false refuses the send, with Pazarama's reason.
    pazarama->answer = FakeAnswer(R"({"success":false,"message":"Kategori bulunamadı"})");
    enqueue_publish(kPazarama);
    run();
    EXPECT_TRUE(publish_side().starts_with("failed|")) << publish_side();
    EXPECT_NE(publish_side().find("Kategori bulunamadı"), std::string::npos) << publish_side();
}

// Runs a check without a publish before it. The row is written by hand, already pending with batch
// b-1 and a refusal in its message.
TEST_F(SendVerdicts, ACheckOfABatchThatCannotBeQueriedKeepsTheSendsReasons) {
    // A check queued by an earlier version of the send, for a row it left pending.
    add_account(kPazarama);
    pool.execute(R"sql(
        INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, last_publish_status,
        last_publish_message, last_publish_batch_id, last_publish_batch_status, created_at, updated_at)
        VALUES (?, 2, 'pazarama', 'pending', 'Kalem sonucu: barkod=8690001, durum=FAILED, hata=Barkod zaten kayıtlı',
        'b-1', 'submitted', 't', 't')
    )sql",
                 product);
    enqueue_check(kPazarama, 1);
    EXPECT_EQ(run(), "Batch b-1 sorgulanamadı: Bu pazaryeri için batch sonuç sorgulama desteklenmiyor.");
    // The status moves from pending to unconfirmed and the batch status from submitted to
    // unsupported, while the message stays word for word. Overwriting it would lose the seller's
    // only record of why the item failed.
    EXPECT_EQ(
        text("SELECT last_publish_status || '|' || last_publish_message || '|' || last_publish_batch_status "
             "FROM product_marketplace_syncs"),
        "unconfirmed|Kalem sonucu: barkod=8690001, durum=FAILED, hata=Barkod zaten kayıtlı|unsupported");
    // The job must find out that the batch cannot be queried without sending a request.
    EXPECT_EQ(fake.count(), 0u);
}

// Here the verdicts come from a batch that is asked for later, so each case needs two runs: the
// send and the check.
TEST_F(SendVerdicts, AVariantTheBatchLeavesOutIsUnconfirmedAndItemsMatchByStockCode) {
    add_account(kTrendyol);
    fake.on("POST", "/integration/product/sellers/77/v2/products", FakeAnswer(R"({"batchRequestId":"b-1"})"));
    // The barcode lies under requestItem.product, whereas the refused item below puts stockCode
    // directly under requestItem, so both depths have to be searched.
    const json taken = {{"requestItem", {{"product", {{"barcode", "8690001"}}}}}, {"status", "SUCCESS"}};
    struct Case {
        json items;
        std::string side_start;
        std::string variants;
    };
    const std::vector<Case> cases = {
        {json::array({taken}), "unconfirmed|",
         "8690001:success:-, 8690009:unconfirmed:Pazaryeri cevabı bu varyanttan söz etmedi; sonucu "
         "doğrulanamadı."},
        // The refused item names its variant by stock code only.
        {json::array({taken,
                      {{"requestItem", {{"stockCode", "SKU-M"}}},
                       {"status", "FAILED"},
                       {"failureReasons", {"Beden geçersiz"}}}}),
         "partial|", "8690001:success:-, 8690009:failed:Beden geçersiz"},
    };
    for (const Case& c : cases) {
        // The account is added once before the loop, so the tables are cleared one by one; reset()
        // would delete it.
        pool.execute("DELETE FROM jobs");
        pool.execute("DELETE FROM product_marketplace_sync_variants");
        pool.execute("DELETE FROM product_marketplace_syncs");
        // The batch is COMPLETED in both cases. That alone must not settle a variant that has no
        // item of its own.
        script_batch(json{{"batchRequestId", "b-1"}, {"status", "COMPLETED"}, {"items", c.items}}.dump());
        enqueue_publish(kTrendyol);
        run();
        // The first run sends the product and leaves a check for later. Moving the clock on 30
        // seconds makes that check due, and the next run reads the batch.
        advance(30s);
        run();
        EXPECT_TRUE(publish_side().starts_with(c.side_start)) << publish_side();
        EXPECT_EQ(variants(), c.variants);
    }
}

// The batch id is read by the words of its key: a recased or enveloped id is followed like
// the usual one, never left unconfirmed.
TEST_F(SendVerdicts, ABatchIdIsFollowedHoweverItsKeyIsWritten) {
    add_account(kTrendyol);
    // The spellings differ in case, in underscores and in whether the id sits inside "data" or
    // "Result", yet each must yield the same b-1.
    for (const char* answer :
         {R"({"BatchRequestId":"b-1"})", R"({"batch_request_id":"b-1"})", R"({"BATCHREQUESTID":"b-1"})",
          R"({"data":{"batchRequestId":"b-1"}})", R"({"Result":{"BATCH_REQUEST_ID":"b-1"}})"}) {
        // Clears a check that the previous answer may have queued, so that run() works on the new
        // publish.
        pool.execute("DELETE FROM jobs");
        pool.execute("DELETE FROM product_marketplace_syncs");
        fake.on("POST", "/integration/product/sellers/77/v2/products", FakeAnswer(answer));
        enqueue_publish(kTrendyol);
        run();
        const std::string side = publish_side();
        EXPECT_TRUE(side.starts_with("pending|")) << answer << ": " << side;
        // The batch id and its status stand next to each other in publish_side(), so this one
        // search shows that the id was read and that the batch awaits its check.
        EXPECT_NE(side.find("|b-1|submitted"), std::string::npos) << answer << ": " << side;
    }
}

// Separates a 2xx with no body, which counts as taken, from one whose body holds no readable
// verdict, which is held as unconfirmed. Even "{}" and "[]" belong to the second group.
TEST_F(SendVerdicts, AnEmpty2xxIsTakenAndOneThatSaysNothingConfirmsNothing) {
    const auto generic = script_generic_results(fake);
    add_account(kOpencart);
    // The second value is the text the card must quote, and an empty one marks the case that is
    // taken. HTML is quoted without its tags. In the last case "data" comes before "id" because
    // nlohmann::json keeps object keys sorted, whatever order they arrived in.
    const std::vector<std::pair<FakeAnswer, std::string>> cases = {
        {FakeAnswer(""), ""},
        {FakeAnswer("{}"), "{}"},
        {FakeAnswer("[]"), "[]"},
        {FakeAnswer("<html><body><h1>Oturum sona erdi</h1></body></html>", 200, "text/html"),
         "Oturum sona erdi"},
        {FakeAnswer(R"({"id":"ext-1","data":{"count":2}})"), R"({"data":{"count":2},"id":"ext-1"})"},
    };
    for (const auto& [answer, quoted] : cases) {
        pool.execute("DELETE FROM product_marketplace_syncs");
        generic->answer = answer;
        enqueue_publish(kOpencart);
        run();
        const std::string side = publish_side();
        if (quoted.empty()) {
            // Nothing but the status: the send is taken.
            EXPECT_TRUE(side.starts_with("success|Canlı ürün gönderim HTTP isteği başarılı.")) << side;
            continue;
        }
        // Held: the card says the answer could not be read and quotes it.
        EXPECT_TRUE(side.starts_with("unconfirmed|" +
                                     fmt::format(fmt::runtime(marketplace::kUnreadAnswerText), quoted)))
            << side;
        EXPECT_NE(side.find(jobs::kUnconfirmedAdvice), std::string::npos) << side;
        // The advice names the unread answer as the reason, whatever the answer held.
        EXPECT_NE(side.find("sonucu doğrulanamadı: pazaryeri cevabı okunamadığı için"), std::string::npos)
            << side;
    }
}

// The first publish creates the listing and stores the id from the answer; the second must find
// that id and send a PUT to it. The loop does this for a text id and a numeric one.
TEST_F(SendVerdicts, AGenericListingWithAnIdIsUpdatedNeverCreatedAgain) {
    const auto generic = script_generic_results(fake);
    for (const bool numeric : {false, true}) {
        reset();
        generic->shape = {"data", numeric};
        // submit_response_id_path names where in the answer the listing's id is read. The second
        // publish needs that stored id to address its PUT.
        add_account(kOpencart, {{"submit_mode", "live"}, {"submit_response_id_path", "id"}});
        enqueue_publish(kOpencart);
        run();
        enqueue_publish(kOpencart);
        run();
        // The list of requests is guarded by the fake's mutex. The lock lasts to the end of the
        // iteration, so a run() added below it could block against the fake.
        std::lock_guard lock(generic->mutex);
        // Has to come before the index below, since size() is unsigned and size() - 2 would wrap
        // with fewer than two entries. The list also keeps the previous round's requests, so the
        // last two are the ones to read.
        ASSERT_GE(generic->requests.size(), 2u);
        const RecordedRequest& created = generic->requests[generic->requests.size() - 2];
        const RecordedRequest& updated = generic->requests.back();
        const std::string id = numeric ? "9001" : "ext-9001";
        EXPECT_EQ(created.method + " " + created.path, "POST /products");
        EXPECT_EQ(updated.method + " " + updated.path, "PUT /products/" + id);
        EXPECT_EQ(text("SELECT external_product_id FROM product_marketplace_syncs"), id);
    }
}

// No account is added here. The job must stay queued with a reason the seller can act on, ready to
// run once an account exists.
TEST_F(SendVerdicts, WithoutAnActiveAccountAPublishWaitsAndSendsNothing) {
    enqueue_publish(kPazarama);
    const std::string reason = run();
    EXPECT_EQ(reason,
              "Pazarama için kayıtlı pazaryeri hesabı yok; ürün gönderimi bekliyor. Pazaryeri Hesapları'nda "
              "hesabı ekleyip API bilgilerini doğrulayın; iş ardından kendiliğinden çalışır.");
    EXPECT_EQ(last_job.status, "pending");
    EXPECT_EQ(last_job.error_message, reason);
    // Waiting for an account does not use up an attempt, unlike a refused send, which counts as 1.
    EXPECT_EQ(last_job.attempt_count, 0);
    EXPECT_EQ(fake.count(), 0u);
}

TEST_F(SendVerdicts, ARetryWaitsAsLongAsTheMarketplaceAsks) {
    add_account(kOpencart);
    // Dates are built from the fixture's clock, not the real one, so that the wait worked out from
    // the header can be compared exactly.
    const auto at = [&](std::chrono::seconds offset) {
        // IMF-fixdate of now + offset.
        const std::time_t t = std::chrono::system_clock::to_time_t(
            std::chrono::time_point_cast<std::chrono::system_clock::duration>(now + offset));
        char out[64];
        std::tm tm{};
        // The text ends in GMT, so the time has to be broken down as UTC; local time would shift
        // the wait by the zone's offset.
        gmtime_r(&t, &tm);
        std::strftime(out, sizeof out, "%a, %d %b %Y %H:%M:%S GMT", &tm);
        return std::string(out);
    };
    struct Case {
        std::optional<std::string> retry_after;
        std::chrono::seconds wait;
    };
    // A number is taken as seconds and a date as the time left until it. 7200 is cut to 1800, and
    // "soon", which is neither, gets the same 300 as a missing header.
    const std::vector<Case> cases = {
        {"5", 5s}, {at(120s), 120s}, {"7200", 1800s}, {"soon", 300s}, {std::nullopt, 300s},
    };
    for (const Case& c : cases) {
        pool.execute("DELETE FROM jobs");
        // Each case starts with the account no earlier case held.
        pool.execute("UPDATE marketplace_accounts SET requests_held_until = NULL");
        FakeAnswer limited(R"({"errors":["Çok fazla istek"]})", 429);
        if (c.retry_after) limited.headers.push_back({"Retry-After", *c.retry_after});
        // Registers the path again in each round, so the test relies on the newest answer being
        // the one served.
        fake.on("POST", "/products", limited);
        enqueue_publish(kOpencart);
        run();
        EXPECT_EQ(last_job.status, "pending");
        // The clock is not advanced in the loop, so the next run must be exactly now plus the
        // wait, such as 120 seconds for the dated header.
        EXPECT_EQ(last_job.next_run_at, stamp(c.wait)) << c.retry_after.value_or("-");
    }
}

}  // namespace
}  // namespace velmora::testing
