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

//! Said of a variant the answer named only by a barcode another variant of the send shares.
inline constexpr std::string_view kSharedBarcodeText =
    "Pazaryeri cevabı bu varyantı başka bir varyantla ortak barkoduyla ({}) andı; hangi varyantın "
    "sonucu olduğu ayırt edilemediği için doğrulanamadı.";

//! How each variant of `sent` came out of a completed answer, in the order of `sent`.
std::vector<VariantJudgement> judge_variants(const MarketplaceBatchResult& answer,
                                             const std::vector<SentVariantCodes>& sent);

//! The verdict of a send's own 2xx answer, read by the one answer reader
//! (answer_signals.hpp): a refusal at the answer's own level (a false flag, an error flag
//! or text, a 4xx code, a refusal word) or a refusal word in the message at
//! `message_path` refuses the send and every item with it; else items that name their
//! variants decide it whatever an overall status word says, and an item no word decides
//! takes the HTTP status's word. With no status, no item and no refusal a 2xx is
//! acceptance, except a 202, which only queued the send: it is left unconfirmed
//! (`is_completed` false), as is a status still open ("PROCESSING") without items.
MarketplaceBatchResult judge_send_answer(std::string marketplace_code, const Json& answer,
                                         const std::optional<std::string>& message_path = std::nullopt,
                                         long http_status = 200);

}  // namespace velmora::marketplace
