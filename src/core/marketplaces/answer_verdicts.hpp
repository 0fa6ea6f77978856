#pragma once
// What a marketplace's answer says of each variant it was sent: the batch answer of a
// marketplace that is asked later, or the send's own answer where batches cannot be
// asked for. One rule for every marketplace: an item names its variant by barcode, else
// by stock code; a named variant is taken or refused as its item says; a variant the
// answer leaves out, while it names others, is unconfirmed; an answer that names no
// variant at all gives every variant its own verdict.

#include <string>
#include <string_view>

#include "core/marketplaces/answer_readers.hpp"
#include "core/marketplaces/marketplace_records.hpp"

namespace velmora::marketplace {

enum class VariantVerdict { Accepted, Refused, Unconfirmed };

struct VariantJudgement {
    VariantVerdict verdict = VariantVerdict::Accepted;
    //! The marketplace's reasons for a refusal (the answer's message when the item gives none).
    std::string reason;
};

//! The answer's item for a variant sent with `barcode` and `sku` (compared trimmed): the
//! first item with that barcode, else the first with that stock code; null when none.
const MarketplaceBatchItemResult* batch_item_for(const MarketplaceBatchResult& answer,
                                                 std::string_view barcode, std::string_view sku);

//! How the variant came out of a completed answer (see the file's comment).
VariantJudgement judge_variant(const MarketplaceBatchResult& answer, std::string_view barcode,
                               std::string_view sku);

//! The verdict of a send's own 2xx answer, for a marketplace whose batches cannot be
//! asked for: its items as a batch answer's, and items that name their variants decide it
//! whatever an overall word says; with no status and no such item, a `success` member that
//! is false refuses it and anything else accepts it; a status still open ("PROCESSING")
//! without such items leaves it neither: `is_completed` false.
MarketplaceBatchResult judge_send_answer(std::string marketplace_code, const Json& answer);

}  // namespace velmora::marketplace
