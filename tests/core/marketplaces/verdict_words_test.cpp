// The verdict words every marketplace's answers are read by, and the answer shapes they
// come in: one table for all marketplaces.

#include "core/marketplaces/verdict_words.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/marketplaces/answer_verdicts.hpp"

namespace velmora::marketplace {
namespace {

using nlohmann::json;

// Free text is turned into a verdict by verdict_of_words, and whole JSON answers into one
// judgement per variant. An answer passes through judge_send_answer, which gives a batch result,
// and then through judge_variants, which matches its items to the variants sent by barcode or
// stock code. The helper judged flattens that into one line, so each answer shape can be compared
// as text. Throughout, doubt must not end as acceptance: a refusal outweighs a success, and a
// variant that cannot be matched stays unconfirmed.
TEST(VerdictWords, WholeWordsFoldedForCaseAndTurkishLetters) {
    // Underscores separate words, so UNSUCCESSFULLY_QUEUED is read as two words; only QUEUED
    // counts, since the SUCCESS inside the longer word is not a whole word. A zero negates like
    // "no": "0 failed items" is accepted, while "0 başarılı, 2 hatalı" is refused. A single letter
    // can decide: "Hata bulunmadı" says no error was found, but "bulunamadı" in "Ürün bulunamadı:
    // hata" does not cancel the error word.
    const std::vector<std::pair<std::string, VerdictWord>> cases = {
        {"FAILED", VerdictWord::refused},
        {"REJECTED", VerdictWord::refused},
        {"ERROR", VerdictWord::refused},
        {"hata", VerdictWord::refused},
        {"HATALI", VerdictWord::refused},
        {"başarısız", VerdictWord::refused},
        {"BAŞARISIZ", VerdictWord::refused},
        {"basarisiz", VerdictWord::refused},
        {"Reddedildi", VerdictWord::refused},
        {"REDDEDİLDİ", VerdictWord::refused},
        {"PARTIALLY_FAILED", VerdictWord::refused},
        {"Kayıt başarılı, 1 kalem reddedildi", VerdictWord::refused},  // a refusal wins
        {"SUCCESS", VerdictWord::accepted},
        {"ACCEPTED", VerdictWord::accepted},
        {"başarılı", VerdictWord::accepted},
        {"BAŞARILI", VerdictWord::accepted},
        {"basarili", VerdictWord::accepted},
        {"İşlem başarılı", VerdictWord::accepted},
        {"COMPLETED", VerdictWord::accepted},
        // A verdict word inside a longer word says nothing.
        {"Hatasız işlendi", VerdictWord::none},
        {"Errorless", VerdictWord::none},
        // A word that the work still waits.
        {"UNSUCCESSFULLY_QUEUED", VerdictWord::pending},
        {"PROCESSING", VerdictWord::pending},
        {"IN_PROGRESS", VerdictWord::pending},
        {"Sırada bekliyor", VerdictWord::pending},
        {"", VerdictWord::none},
        // Under a negation a refusal word says none was met, and a word of success is a refusal.
        {"No error", VerdictWord::accepted},
        {"Hata yok", VerdictWord::accepted},
        {"Hata bulunmadı", VerdictWord::accepted},
        {"Error count: 0", VerdictWord::accepted},
        {"Hata sayısı 0", VerdictWord::accepted},
        {"completed with 0 failed items", VerdictWord::accepted},
        {"without errors", VerdictWord::accepted},
        {"Not successful", VerdictWord::refused},
        {"Başarılı değil", VerdictWord::refused},
        {"0 başarılı, 2 hatalı", VerdictWord::refused},
        {"Ürün bulunamadı: hata", VerdictWord::refused},
        {"Onaylanmadı", VerdictWord::refused},
        {"Onaylandı", VerdictWord::accepted},
    };
    // The text is printed on failure, since the verdict alone would not tell which row broke.
    for (const auto& [text, expected] : cases) EXPECT_EQ(verdict_of_words(text), expected) << text;
}

// barcode:verdict[:reason] of each variant sent, in order.
std::string judged(const json& answer, const std::vector<SentVariantCodes>& sent) {
    const MarketplaceBatchResult verdict = judge_send_answer("generic", answer);
    // Judgements come back in the order of the variants sent and not of the answer's items, which
    // is what lets the loop pair them by index.
    const std::vector<VariantJudgement> judgements = judge_variants(verdict, sent);
    std::string out;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (!out.empty()) out += ", ";
        const VariantJudgement& j = judgements[i];
        // Whatever is neither accepted nor refused prints as unconfirmed.
        out += sent[i].barcode + ":" +
               (j.verdict == VariantVerdict::Accepted  ? "accepted"
                : j.verdict == VariantVerdict::Refused ? "refused"
                                                       : "unconfirmed");
        // Only a refusal prints its reason. The reason of an unconfirmed variant does not show in
        // this text, so a test that cares about it must look at the judgement itself.
        if (j.verdict == VariantVerdict::Refused) out += ":" + j.reason;
    }
    return out;
}

TEST(VerdictWords, EveryAnswerShapeDecidesPerItem) {
    // Each entry holds a number, the barcode and the stock code, so an answer can name the first
    // variant as 8690001 or as S1.
    const std::vector<SentVariantCodes> two = {{1, "8690001", "S1"}, {2, "8690002", "S2"}};
    struct Case {
        std::string label;
        json answer;
        std::string expected;
    };
    // Barcodes match whether the answer gives them as numbers or as text, and the reason may come
    // from message, description or an errors list. A failure at the top with no items refuses both
    // variants. When items are present, the top failure still overrides the SUCCESS of 8690001,
    // but 8690002, which no item names, is only unconfirmed.
    const std::vector<Case> cases = {
        {"bare array, state",
         json::parse(R"([{"barcode":"8690001","state":"REJECTED","message":"Kategori kapalı"},
                                             {"barcode":"8690002","state":"ACCEPTED"}])"),
         "8690001:refused:Kategori kapalı, 8690002:accepted"},
        {"data.items, numeric ids, Turkish",
         json::parse(
             R"({"data":{"items":[{"barcode":8690001,"status":"başarısız","errors":["Fiyat geçersiz"]},
                                          {"barcode":8690002,"status":"Başarılı"}]}})"),
         "8690001:refused:Fiyat geçersiz, 8690002:accepted"},
        {"result.list by stock code, verdict under result",
         json::parse(R"({"result":{"list":[{"stockCode":"S1","result":"REDDEDİLDİ","message":"Marka kapalı"},
                                           {"stockCode":"S2","result":"basarili"}]}})"),
         "8690001:refused:Marka kapalı, 8690002:accepted"},
        {"items, ids as text",
         json::parse(R"({"items":[{"barcode":"8690001","status":"ERROR","description":"Stok yok"},
                                                       {"barcode":"8690002","status":"SUCCESS"}]})"),
         "8690001:refused:Stok yok, 8690002:accepted"},
        {"an item with a flag",
         json::parse(R"({"items":[{"barcode":"8690001","success":false,"message":"Askıda"},
                                                        {"barcode":"8690002","success":true}]})"),
         "8690001:refused:Askıda, 8690002:accepted"},
        {"a word inside a longer word",
         json::parse(
             R"({"status":"SUCCESS","message":"Hatasız işlendi","items":[{"barcode":"8690001","status":"SUCCESS"},
                                                                                {"barcode":"8690002","status":"SUCCESS"}]})"),
         "8690001:accepted, 8690002:accepted"},
        {"200 success:false",
         json::parse(R"({"success":false,"message":"Ürün kaydedilemedi: kategori bulunamadı"})"),
         "8690001:refused:Ürün kaydedilemedi: kategori bulunamadı, 8690002:refused:Ürün kaydedilemedi: "
         "kategori "
         "bulunamadı"},
        {"200 ok:false over items that say yes",
         json::parse(
             R"({"ok":false,"message":"Hesap askıda","items":[{"barcode":"8690001","status":"SUCCESS"}]})"),
         "8690001:refused:Hesap askıda, 8690002:unconfirmed"},
        {"200 errors at the top", json::parse(R"({"errors":[{"message":"Yetkisiz işlem"}]})"),
         "8690001:refused:Yetkisiz işlem, 8690002:refused:Yetkisiz işlem"},
    };
    // The same two variants are judged against each shape, so the rows differ only in how the
    // answer is written.
    for (const Case& c : cases) EXPECT_EQ(judged(c.answer, two), c.expected) << c.label;
}

TEST(VerdictWords, OneItemNamesOneVariant) {
    // A stock code two variants share names neither; a barcode still tells them apart.
    const std::vector<SentVariantCodes> shared = {{1, "8690001", "GOMLEK"}, {2, "8690002", "GOMLEK"}};
    // The one item says SUCCESS but gives only the shared code. Accepting both variants, or just
    // the first, would claim more than the answer says.
    const MarketplaceBatchResult by_code = judge_send_answer(
        "trendyol", json::parse(R"({"items":[{"stockCode":"GOMLEK","status":"SUCCESS"}]})"));
    for (const VariantJudgement& j : judge_variants(by_code, shared)) {
        EXPECT_EQ(j.verdict, VariantVerdict::Unconfirmed);
        // The expected text is built from the same constant the judgement uses, so a change of
        // wording there does not break the test. fmt::runtime leaves the check of the pattern to
        // run time.
        EXPECT_EQ(j.reason, fmt::format(fmt::runtime(kSharedStockCodeText), "GOMLEK"));
    }
    // Here each item also carries a barcode, which settles the match despite the shared stock
    // code. The refusal's reason comes from failureReasons.
    EXPECT_EQ(judged(json::parse(R"({"items":[{"barcode":"8690001","stockCode":"GOMLEK","status":"SUCCESS"},
                                              {"barcode":"8690002","stockCode":"GOMLEK","status":"FAILED",
                                               "failureReasons":["Beden geçersiz"]}]})"),
                     shared),
              "8690001:accepted, 8690002:refused:Beden geçersiz");
    // Named twice with opposite verdicts: the refusal wins, in either order.
    const std::vector<SentVariantCodes> two = {{1, "8690001", "S1"}, {2, "8690002", "S2"}};
    // Both orders are needed. Keeping the last item seen would pass the first text, and keeping
    // the first would pass the second; only a rule that lets the refusal win passes both. The item
    // for 8690002 shows that the conflict does not spread to the other variant.
    for (
        const char* answer :
        {R"({"items":[{"barcode":"8690001","status":"SUCCESS"},{"barcode":"8690001","status":"FAILED","errors":["Fiyat geçersiz"]},{"barcode":"8690002","status":"SUCCESS"}]})",
         R"({"items":[{"barcode":"8690001","status":"FAILED","errors":["Fiyat geçersiz"]},{"barcode":"8690001","status":"SUCCESS"},{"barcode":"8690002","status":"SUCCESS"}]})"})
        EXPECT_EQ(judged(json::parse(answer), two), "8690001:refused:Fiyat geçersiz, 8690002:accepted")
            << answer;
}

}  // namespace
}  // namespace velmora::marketplace
