#include "core/marketplaces/answer_verdicts.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "core/collection_rules.hpp"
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

bool stock_code_shared(const SentVariantCodes& variant, const std::vector<SentVariantCodes>& sent) {
    const std::string_view sku = text::trim(variant.sku);
    return !sku.empty() && std::any_of(sent.begin(), sent.end(), [&](const SentVariantCodes& other) {
        return other.variant_id != variant.variant_id && text::trim(other.sku) == sku;
    });
}

VariantJudgement judge_one(const MarketplaceBatchResult& answer, const SentVariantCodes& variant,
                           const std::vector<SentVariantCodes>& sent) {
    const std::vector<const MarketplaceBatchItemResult*> items = items_for(answer, variant);
    if (!items.empty()) {
        const bool by_barcode = same_code(items.front()->barcode, variant.barcode);
        if (!by_barcode && stock_code_shared(variant, sent))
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
        if (!refused) return {VariantVerdict::Accepted, {}};
        return {VariantVerdict::Refused,
                reasons.empty() ? answer.message : fmt::format("{}", fmt::join(reasons, " | "))};
    }
    // Silence about one variant, while others are named, is no word of success.
    if (!answer.items.empty()) return {VariantVerdict::Unconfirmed, {}};
    if (answer.is_success) return {VariantVerdict::Accepted, {}};
    return {VariantVerdict::Refused, answer.message};
}

const Keys kReasonTextKeys = {"message", "errorMessage", "description", "detail", "error"};

// The texts of an error value: itself, its elements, or the reason text of each object.
std::vector<std::string> error_texts(const Json& value) {
    std::vector<std::string> texts;
    const auto take = [&texts](const Json& one) {
        // `false`, 0 and counts are what answers send for "no error": only texts are reasons.
        std::optional<std::string> said = one.is_object()   ? json_first_text(one, kReasonTextKeys)
                                          : one.is_string() ? std::optional(one.get<std::string>())
                                                            : std::nullopt;
        if (said && !text::trim(*said).empty()) push_unique_text({std::string(text::trim(*said))}, texts);
    };
    if (value.is_array()) {
        for (const Json& element : value) take(element);
    } else {
        take(value);
    }
    return texts;
}

// Reasons under a top-level error key: a refusal however the answer's status reads.
std::optional<std::string> top_level_errors(const Json& answer) {
    for (const char* key : {"error", "errors"}) {
        const Json* member = json_member(answer, key);
        if (!member) continue;
        const std::vector<std::string> texts = error_texts(*member);
        if (!texts.empty()) return fmt::format("{}", fmt::join(texts, " | "));
    }
    return std::nullopt;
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
                                         const std::optional<std::string>& message_path) {
    MarketplaceBatchResult verdict =
        evaluate_batch_result(std::move(marketplace_code), {}, answer, std::nullopt, std::nullopt);
    // The answer's own word against the send: its flag, the message its settings point at,
    // or errors at its top.
    const std::optional<bool> success =
        json_first_boolean(answer, {"success", "isSuccess", "succeeded", "ok"});
    std::optional<std::string> refusal;
    if (success && !*success) {
        // The answer's own reason, else the summary of what it holds.
        refusal = json_first_text(answer, kReasonTextKeys);
        if (const auto errors = top_level_errors(answer); !refusal && errors) refusal = errors;
        if (!refusal) refusal = verdict.message;
        refusal = std::string(text::trim(*refusal));
    }
    if (!refusal && message_path)
        if (auto said = json_text_at_path(answer, *message_path); said && has_refusal_word(*said))
            refusal = std::move(*said);
    if (!refusal) refusal = top_level_errors(answer);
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
        verdict.is_success = std::none_of(verdict.items.begin(), verdict.items.end(),
                                          [](const MarketplaceBatchItemResult& item) { return item.failed; });
        return verdict;
    }
    if (verdict.status != "unknown") return verdict;
    // No status anywhere and no refusal: a 2xx is acceptance.
    verdict.is_completed = true;
    verdict.is_success = true;
    return verdict;
}

}  // namespace velmora::marketplace
