#pragma once
// Turns a marketplace's batch answer into a short summary and a batch verdict. The walks
// are bounded (depth, elements per array, lines), so an answer with thousands of items
// costs little; nothing here fails.

#include <optional>
#include <string>
#include <string_view>

#include "core/marketplaces/answer_readers.hpp"
#include "core/marketplaces/answer_signals.hpp"

namespace velmora::marketplace {

enum class BatchStatusClass { Pending, Success, Failed };

//! Failed when a word of the status or of the message is a refusal word; success when a
//! word of the status is a word of success; otherwise pending (verdict_words.hpp).
BatchStatusClass classify_batch_status(std::string_view status, std::string_view message);

//! At most 8 distinct lines joined by "; ": the batch id, the status, item counts and
//! item lines, then error texts. None when nothing was found.
std::optional<std::string> summarize_batch_answer(const Json& answer);

//! The verdict of a batch answer. The status comes from `status_path`, the top-level
//! `status` or the statuses found in the answer; the message from `message_path` or the
//! summary. Only texts that came from the marketplace take part in the message test: the
//! words the summary writes itself ("… 0 hatalı …", "hata=") never make a batch failed.
//! Every item of the answer counts: one whose status classifies failed or that carries
//! failure reasons makes a batch failed, and the message then starts with "Hatalı
//! kalemler (n): …" naming them by barcode (else stock code, code or position).
MarketplaceBatchResult evaluate_batch_result(std::string marketplace_code, std::string batch_request_id,
                                             const Json& answer,
                                             const std::optional<std::string>& status_path,
                                             const std::optional<std::string>& message_path);

//! The same, with `transport` the signal of the answer's HTTP status for items no word
//! of the answer decides (a send's 2xx accepts them; a batch query's says nothing).
MarketplaceBatchResult evaluate_answer(std::string marketplace_code, std::string batch_request_id,
                                       const Json& answer, const std::optional<std::string>& status_path,
                                       const std::optional<std::string>& message_path,
                                       AnswerSignal transport);

//! The batch id an answer gives, read by the words of its key (`batchRequestId`,
//! `batch_request_id`, `BATCHREQUESTID`), at the top or under one `data` or `result`
//! envelope; none when no such key holds a text or a whole number.
std::optional<std::string> batch_request_id_of(const Json& answer);

//! "{message} API mesajı: {api_message}", or the message alone without one.
std::string append_api_message(std::string message, const std::optional<std::string>& api_message);

}  // namespace velmora::marketplace
