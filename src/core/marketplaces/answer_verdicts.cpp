#include "core/marketplaces/answer_verdicts.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "core/collection_rules.hpp"
#include "core/marketplaces/answer_body.hpp"
#include "core/marketplaces/answer_signals.hpp"
#include "core/marketplaces/batch_evaluation.hpp"
#include "core/marketplaces/marketplace_http_client.hpp"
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

bool is_code_byte(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
}

// Whether a text item carries `code` as a whole token ("8690001: stok reddedildi").
bool carries_code(const std::optional<std::string>& said, std::string_view code) {
    code = text::trim(code);
    if (!said || code.empty()) return false;
    for (std::size_t at = said->find(code); at != std::string::npos; at = said->find(code, at + 1)) {
        const std::size_t end = at + code.size();
        if ((at == 0 || !is_code_byte((*said)[at - 1])) &&
            (end == said->size() || !is_code_byte((*said)[end])))
            return true;
    }
    return false;
}

struct NamingItems {
    std::vector<const MarketplaceBatchItemResult*> items;
    bool by_barcode = false;
};

// The items that name the variant: by its barcode (a field or a text that carries it),
// else those without a barcode by its stock code.
NamingItems items_for(const MarketplaceBatchResult& answer, const SentVariantCodes& variant) {
    NamingItems found{.by_barcode = true};
    for (const auto& item : answer.items)
        if (same_code(item.barcode, variant.barcode) || carries_code(item.text, variant.barcode))
            found.items.push_back(&item);
    if (!found.items.empty()) return found;
    found.by_barcode = false;
    for (const auto& item : answer.items)
        if (!has_barcode(item) && (same_code(item.sku, variant.sku) || carries_code(item.text, variant.sku)))
            found.items.push_back(&item);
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
    const NamingItems naming = items_for(answer, variant);
    const std::vector<const MarketplaceBatchItemResult*>& items = naming.items;
    if (!items.empty()) {
        const bool by_barcode = naming.by_barcode;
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

namespace {

MarketplaceBatchResult not_understood(std::string marketplace_code, std::string_view body,
                                      std::vector<MarketplaceBatchItemResult> items = {}) {
    return {.marketplace_code = std::move(marketplace_code),
            .status = "unknown",
            .message = fmt::format(fmt::runtime(kUnreadAnswerText), first_words(body)),
            .is_completed = false,
            .is_success = false,
            .items = std::move(items)};
}

}  // namespace

MarketplaceBatchResult judge_send_answer(std::string marketplace_code, const Json& answer,
                                         const std::optional<std::string>& message_path, long http_status) {
    // A 202 only queued the send: what no word of it decides stays open.
    const AnswerSignal transport = http_status == 202 ? AnswerSignal::pending : AnswerSignal::none;
    MarketplaceBatchResult verdict =
        evaluate_answer(marketplace_code, {}, answer, std::nullopt, std::nullopt, transport);
    // The answer's own word against the send: a refusal of the whole answer (a false flag,
    // an error, a 4xx code, a refusal word), or in the message its settings point at.
    const LevelSignals level = read_answer(answer).answer;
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
            item.unconfirmed = false;
            item.reason = verdict.message;
        }
        return verdict;
    }
    // A send's answer is final: items that name their variants decide it, whatever an
    // overall word ("PARTIAL") says; items none of which says how it came out decide nothing.
    if (!verdict.items.empty()) {
        const auto said = [](const MarketplaceBatchItemResult& item) {
            return item.failed || !item.unconfirmed;
        };
        if (std::none_of(verdict.items.begin(), verdict.items.end(), said))
            return level.signal == AnswerSignal::pending || transport == AnswerSignal::pending
                       ? verdict
                       : not_understood(std::move(marketplace_code), first_words_of(answer),
                                        std::move(verdict.items));
        verdict.is_completed = true;
        verdict.is_success = std::none_of(
            verdict.items.begin(), verdict.items.end(),
            [](const MarketplaceBatchItemResult& item) { return item.failed || item.unconfirmed; });
        return verdict;
    }
    if (level.signal == AnswerSignal::accepted) {
        verdict.is_completed = true;
        verdict.is_success = true;
        return verdict;
    }
    // Waiting, queued or silent: never a success.
    verdict.is_completed = false;
    verdict.is_success = false;
    if (level.signal == AnswerSignal::pending || transport == AnswerSignal::pending) return verdict;
    return not_understood(std::move(marketplace_code), first_words_of(answer));
}

std::string answer_reason(std::string_view body, std::string_view content_type) {
    const AnswerBody read = read_answer_body(body, content_type);
    if (read.form == BodyForm::empty) return {};
    if (read.form == BodyForm::text) return truncate_error_body(read.said);
    if (read.form == BodyForm::html) return first_words(body);
    const ReadAnswer answer = read_answer(read.value);
    std::string reason = answer.answer.reason();
    std::vector<std::string> items;
    for (const AnswerItem& item : answer.items)
        if (item.own.signal == AnswerSignal::refused && items.size() < 3) {
            const std::string own = item.own.reason();
            push_unique_text({own.empty() ? item.name : fmt::format("{}: {}", item.name, own)}, items);
        }
    if (!items.empty())
        reason = reason.empty() ? fmt::format("{}", fmt::join(items, " | "))
                                : fmt::format("{} | {}", reason, fmt::join(items, " | "));
    return reason.empty() ? first_words(body) : truncate_error_body(reason);
}

MarketplaceBatchResult judge_send_body(std::string marketplace_code, std::string_view body,
                                       std::string_view content_type,
                                       const std::optional<std::string>& message_path, long http_status) {
    AnswerBody read = read_answer_body(body, content_type);
    switch (read.form) {
        case BodyForm::empty:
            // Nothing to say but the status: a 2xx took the send, a 202 only queued it.
            return {.marketplace_code = std::move(marketplace_code),
                    .status = http_status == 202 ? "PENDING" : "SUCCESS",
                    .is_completed = http_status != 202,
                    .is_success = http_status != 202};
        case BodyForm::json:
            return judge_send_answer(std::move(marketplace_code), read.value, message_path, http_status);
        case BodyForm::xml:
            return judge_send_answer(std::move(marketplace_code), read.value, std::nullopt, http_status);
        case BodyForm::text:
            switch (text_signal(read.said)) {
                case AnswerSignal::refused:
                    return {.marketplace_code = std::move(marketplace_code),
                            .status = "FAILED",
                            .message = truncate_error_body(read.said),
                            .is_completed = true};
                case AnswerSignal::accepted:
                    return {.marketplace_code = std::move(marketplace_code),
                            .status = "SUCCESS",
                            .is_completed = true,
                            .is_success = true};
                default:
                    break;
            }
            break;
        case BodyForm::html:
            break;
    }
    return not_understood(std::move(marketplace_code), body);
}

}  // namespace velmora::marketplace
