#include "core/marketplaces/answer_verdicts.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "core/collection_rules.hpp"
#include "core/marketplaces/answer_signals.hpp"
#include "core/marketplaces/batch_evaluation.hpp"
#include "core/marketplaces/verdict_words.hpp"
#include "platform/text.hpp"

namespace velmora::marketplace {

namespace {

bool same_code(const std::optional<std::string>& item_code, std::string_view sent) {
    const std::string_view wanted = text::trim(sent);
    return item_code && !wanted.empty() && text::trim(*item_code) == wanted;
}

bool has_barcode(const MarketplaceBatchItemResult& item) {
    return item.barcode && !text::trim(*item.barcode).empty();
}

// The items that name the variant: by its barcode, else those without a barcode by its stock code.
std::vector<const MarketplaceBatchItemResult*> items_for(const MarketplaceBatchResult& answer,
                                                         const SentVariantCodes& variant) {
    std::vector<const MarketplaceBatchItemResult*> found;
    for (const auto& item : answer.items)
        if (same_code(item.barcode, variant.barcode)) found.push_back(&item);
    if (!found.empty()) return found;
    for (const auto& item : answer.items)
        if (!has_barcode(item) && same_code(item.sku, variant.sku)) found.push_back(&item);
    return found;
}

// Whether another variant of the send carries the same code.
bool code_shared(const SentVariantCodes& variant, const std::vector<SentVariantCodes>& sent,
                 std::string SentVariantCodes::*code) {
    const std::string_view own = text::trim(variant.*code);
    return !own.empty() && std::any_of(sent.begin(), sent.end(), [&](const SentVariantCodes& other) {
        return other.variant_id != variant.variant_id && text::trim(other.*code) == own;
    });
}

VariantJudgement judge_one(const MarketplaceBatchResult& answer, const SentVariantCodes& variant,
                           const std::vector<SentVariantCodes>& sent) {
    const std::vector<const MarketplaceBatchItemResult*> items = items_for(answer, variant);
    if (!items.empty()) {
        const bool by_barcode = same_code(items.front()->barcode, variant.barcode);
        // A code several variants share names none of them.
        if (by_barcode && code_shared(variant, sent, &SentVariantCodes::barcode))
            return {VariantVerdict::Unconfirmed,
                    fmt::format(fmt::runtime(kSharedBarcodeText), text::trim(variant.barcode))};
        if (!by_barcode && code_shared(variant, sent, &SentVariantCodes::sku))
            return {VariantVerdict::Unconfirmed,
                    fmt::format(fmt::runtime(kSharedStockCodeText), text::trim(variant.sku))};
        // Named twice with opposite verdicts: the refusal wins.
        std::vector<std::string> reasons;
        bool refused = false;
        for (const MarketplaceBatchItemResult* item : items) {
            if (!item->failed) continue;
            refused = true;
            if (!item->reason.empty()) push_unique_text({item->reason}, reasons);
        }
        const bool waits =
            std::any_of(items.begin(), items.end(),
                        [](const MarketplaceBatchItemResult* item) { return item->unconfirmed; });
        if (!refused) return {waits ? VariantVerdict::Unconfirmed : VariantVerdict::Accepted, {}};
        return {VariantVerdict::Refused,
                reasons.empty() ? answer.message : fmt::format("{}", fmt::join(reasons, " | "))};
    }
    // Silence about one variant, while others are named, is no word of success.
    if (!answer.items.empty()) return {VariantVerdict::Unconfirmed, {}};
    if (answer.is_success) return {VariantVerdict::Accepted, {}};
    return {VariantVerdict::Refused, answer.message};
}

}  // namespace

std::vector<VariantJudgement> judge_variants(const MarketplaceBatchResult& answer,
                                             const std::vector<SentVariantCodes>& sent) {
    std::vector<VariantJudgement> judged;
    judged.reserve(sent.size());
    for (const SentVariantCodes& variant : sent) judged.push_back(judge_one(answer, variant, sent));
    return judged;
}

MarketplaceBatchResult judge_send_answer(std::string marketplace_code, const Json& answer,
                                         const std::optional<std::string>& message_path, long http_status) {
    // A 202 only queued the send: what no word of it decides stays open.
    const AnswerSignal transport = http_status == 202 ? AnswerSignal::pending : AnswerSignal::accepted;
    MarketplaceBatchResult verdict =
        evaluate_answer(std::move(marketplace_code), {}, answer, std::nullopt, std::nullopt, transport);
    // The answer's own word against the send: its own level's signals (a false flag, an
    // error flag or text, a 4xx code, a refusal word), or the message its settings point at.
    const LevelSignals level = read_level_signals(answer, false);
    std::optional<std::string> refusal;
    if (level.signal == AnswerSignal::refused) {
        refusal = level.reason();
        if (refusal->empty()) refusal = verdict.message;
        refusal = std::string(text::trim(*refusal));
    }
    if (!refusal && message_path)
        if (auto said = json_text_at_path(answer, *message_path); said && has_refusal_word(*said))
            refusal = std::move(*said);
    if (refusal) {
        verdict.is_completed = true;
        verdict.is_success = false;
        verdict.status = "FAILED";
        verdict.message = *refusal;
        // A send refused as a whole took none of its items, whatever they say.
        for (MarketplaceBatchItemResult& item : verdict.items) {
            if (item.failed) continue;
            item.failed = true;
            item.reason = verdict.message;
        }
        return verdict;
    }
    if (verdict.is_completed) return verdict;
    // A send's answer is final: items that name their variants decide it, whatever an
    // overall word ("PARTIAL") says.
    if (!verdict.items.empty()) {
        verdict.is_completed = true;
        verdict.is_success = std::none_of(
            verdict.items.begin(), verdict.items.end(),
            [](const MarketplaceBatchItemResult& item) { return item.failed || item.unconfirmed; });
        return verdict;
    }
    if (verdict.status != "unknown" || transport == AnswerSignal::pending) return verdict;
    // No status anywhere and no refusal: a 2xx is acceptance.
    verdict.is_completed = true;
    verdict.is_success = true;
    return verdict;
}

}  // namespace velmora::marketplace
