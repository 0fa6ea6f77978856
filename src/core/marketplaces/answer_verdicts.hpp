#pragma once
// What a marketplace's answer says of each variant it was sent: the batch answer of a
// marketplace that is asked later, or the send's own answer. One rule for every
// marketplace: an item names its variant by barcode, else (an item without a barcode) by
// stock code; a named variant is taken or refused as its items say, and a variant named
// twice with opposite verdicts is refused; a stock code two variants of the send share
// names neither; a variant the answer leaves out, while it names others, is unconfirmed;
// an answer that names no variant at all gives every variant its own verdict.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/marketplaces/answer_readers.hpp"
#include "core/marketplaces/listing_codes.hpp"
#include "core/marketplaces/marketplace_records.hpp"

namespace velmora::marketplace {

enum class VariantVerdict { Accepted, Refused, Unconfirmed };

struct VariantJudgement {
    VariantVerdict verdict = VariantVerdict::Accepted;
    //! The marketplace's reasons for a refusal (the answer's message when the items give
    //! none), or why an unconfirmed variant could not be told apart.
    std::string reason;
};

//! Said of a variant the answer named only by a stock code another variant shares.
inline constexpr std::string_view kSharedStockCodeText =
    "Pazaryeri cevabı bu varyantı yalnız başka bir varyantla ortak stok koduyla ({}) andı; hangi "
    "varyantın sonucu olduğu ayırt edilemediği için doğrulanamadı.";

//! How each variant of `sent` came out of a completed answer, in the order of `sent`.
std::vector<VariantJudgement> judge_variants(const MarketplaceBatchResult& answer,
                                             const std::vector<SentVariantCodes>& sent);

//! The verdict of a send's own 2xx answer: its items as a batch answer's, and items that
//! name their variants decide it whatever an overall status word says. A success flag
//! (`success`, `ok`, …) that is false, a message at `message_path` with a refusal word, or
//! reasons under a top-level `error`/`errors` refuse it (every item with it); with no
//! status, no such item and no refusal it is accepted. A status still open
//! ("PROCESSING") without such items leaves it neither: `is_completed` false.
MarketplaceBatchResult judge_send_answer(std::string marketplace_code, const Json& answer,
                                         const std::optional<std::string>& message_path = std::nullopt);

}  // namespace velmora::marketplace
