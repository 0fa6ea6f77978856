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

//! Said of an answer no rule could read: it says neither that the send was taken nor that
//! it was refused, so nothing of it is taken as the marketplace's. Quotes its first words.
inline constexpr std::string_view kUnreadAnswerText =
    "Pazaryeri cevabı okunamadı: cevap gönderimin kabul edildiğini ya da reddedildiğini söylemiyor, "
    "sonuç doğrulanamadı. Cevabın başı: “{}”";

//! The verdict of a send's own 2xx answer, read by the one answer reader
//! (answer_signals.hpp), in three outcomes. Refused: a refusal of the whole answer (a false
//! flag, a failure, a 4xx code, a refusal word) or a refusal word in the message at
//! `message_path` refuses the send and every item with it. Else items decide, each by its
//! own verdict, whatever an overall word says ("PARTIAL"). Accepted: a success signal and
//! no refusal. Everything else stays open (`is_completed` false): a 202 or a word that the
//! work waits, and an answer that says nothing, which is not understood (kUnreadAnswerText).
MarketplaceBatchResult judge_send_answer(std::string marketplace_code, const Json& answer,
                                         const std::optional<std::string>& message_path = std::nullopt,
                                         long http_status = 200);

//! The same for a body of any type (answer_body.hpp): JSON and XML by the reader; an empty
//! body is acceptance (a 202's is a queue); a text refuses with a refusal word and accepts
//! when it is one word of success; an HTML page and any other text are not understood.
MarketplaceBatchResult judge_send_body(std::string marketplace_code, std::string_view body,
                                       std::string_view content_type,
                                       const std::optional<std::string>& message_path = std::nullopt,
                                       long http_status = 200);

//! The marketplace's own reason in a body of any type: the texts of its refusal and of its
//! refused items, a text body itself, else the body's first words.
std::string answer_reason(std::string_view body, std::string_view content_type);

}  // namespace velmora::marketplace
