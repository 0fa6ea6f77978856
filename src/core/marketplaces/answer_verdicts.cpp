#include "core/marketplaces/answer_verdicts.hpp"

#include <algorithm>

#include "core/marketplaces/batch_evaluation.hpp"
#include "platform/text.hpp"

namespace velmora::marketplace {

namespace {

bool same_code(const std::optional<std::string>& item_code, std::string_view sent) {
    const std::string_view wanted = text::trim(sent);
    return item_code && !wanted.empty() && text::trim(*item_code) == wanted;
}

}  // namespace

const MarketplaceBatchItemResult* batch_item_for(const MarketplaceBatchResult& answer,
                                                 std::string_view barcode, std::string_view sku) {
    for (const auto codes : {&MarketplaceBatchItemResult::barcode, &MarketplaceBatchItemResult::sku}) {
        const std::string_view sent = codes == &MarketplaceBatchItemResult::barcode ? barcode : sku;
        const auto found = std::find_if(answer.items.begin(), answer.items.end(),
                                        [&](const auto& item) { return same_code(item.*codes, sent); });
        if (found != answer.items.end()) return &*found;
    }
    return nullptr;
}

VariantJudgement judge_variant(const MarketplaceBatchResult& answer, std::string_view barcode,
                               std::string_view sku) {
    if (const MarketplaceBatchItemResult* item = batch_item_for(answer, barcode, sku)) {
        if (!item->failed) return {VariantVerdict::Accepted, {}};
        return {VariantVerdict::Refused, item->reason.empty() ? answer.message : item->reason};
    }
    // Silence about one variant, while others are named, is no word of success.
    if (!answer.items.empty()) return {VariantVerdict::Unconfirmed, {}};
    if (answer.is_success) return {VariantVerdict::Accepted, {}};
    return {VariantVerdict::Refused, answer.message};
}

MarketplaceBatchResult judge_send_answer(std::string marketplace_code, const Json& answer) {
    MarketplaceBatchResult verdict =
        evaluate_batch_result(std::move(marketplace_code), {}, answer, std::nullopt, std::nullopt);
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
    // No status anywhere: the answer's own success flag decides, and a 2xx is acceptance.
    const std::optional<bool> success = json_first_boolean(answer, {"success", "isSuccess", "succeeded"});
    const bool refused = success && !*success;
    verdict.is_completed = true;
    verdict.is_success = !refused;
    if (refused) verdict.status = "FAILED";
    return verdict;
}

}  // namespace velmora::marketplace
