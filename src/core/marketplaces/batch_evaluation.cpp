#include "core/marketplaces/batch_evaluation.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "core/collection_rules.hpp"
#include "core/marketplaces/answer_body.hpp"
#include "core/marketplaces/answer_keys.hpp"
#include "core/marketplaces/answer_signals.hpp"
#include "core/marketplaces/marketplace_http_client.hpp"
#include "core/marketplaces/verdict_words.hpp"
#include "platform/text.hpp"

namespace velmora::marketplace {

namespace {

// One summary line with the marketplace's own texts it shows; only those take part in
// the failure test of the message.
struct Line {
    std::string text;
    std::vector<std::string> sources;
};

bool has_role(const Json& object, KeyRole role) {
    if (!object.is_object()) return false;
    return std::any_of(object.items().begin(), object.items().end(),
                       [role](const auto& member) { return key_role(member.key()) == role; });
}

void collect_status_texts(const Json& value, std::vector<std::string>& texts, int depth) {
    if (depth > 4 || texts.size() >= 20) return;
    if (value.is_array()) {
        std::size_t n = 0;
        for (const Json& element : value) {
            if (n++ >= 20) break;
            collect_status_texts(element, texts, depth + 1);
        }
    } else if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            const KeyRole role = key_role(key);
            // A status written as a number ("2", 3) is no word: only the answer's own rules read it.
            if (role == KeyRole::status_word && member.is_string() && !json_integer_value(member)) {
                texts.push_back(member.get<std::string>());
            } else if (member.is_structured() && role != KeyRole::echo && role != KeyRole::said_text &&
                       role != KeyRole::user_text && role != KeyRole::warning) {
                collect_status_texts(member, texts, depth + 1);
            }
        }
    }
}

// "Kalem sonucu: barkod=…, durum=…, hata=…" of one item, by the one answer table.
std::optional<Line> item_line(const Json& value) {
    const auto status = text_of_role(value, KeyRole::status_word);
    const bool is_item = status || has_role(value, KeyRole::failure) || has_role(value, KeyRole::barcode) ||
                         has_role(value, KeyRole::sku) || has_role(value, KeyRole::other_code);
    if (!is_item) return std::nullopt;
    // Only a refused item's texts are reasons ("hata="); another's are news ("mesaj=").
    const LevelSignals own = read_level_signals(value, true);
    const bool refused = own.signal == AnswerSignal::refused;
    // An item's words are its own verdict, read apart: none of them decides the batch.
    std::vector<std::string> parts;
    const auto add = [&](std::string_view label, const std::optional<std::string>& part) {
        if (part) parts.push_back(fmt::format("{}={}", label, *part));
    };
    const auto barcode = text_of_role(value, KeyRole::barcode);
    const auto sku = text_of_role(value, KeyRole::sku);
    const auto code = text_of_role(value, KeyRole::other_code);
    add("barkod", barcode);
    add("sku", sku);
    if (code != barcode && code != sku) add("kod", code);
    add("durum", status);
    std::vector<std::string> texts = refused ? own.error_texts : std::vector<std::string>{};
    if (texts.empty()) texts = !own.user_texts.empty() ? own.user_texts : own.said_texts;
    if (!texts.empty()) {
        parts.push_back((refused ? "hata=" : "mesaj=") + fmt::format("{}", fmt::join(texts, " | ")));
    }
    if (parts.empty()) return std::nullopt;
    return Line{"Kalem sonucu: " + fmt::format("{}", fmt::join(parts, ", ")), {}};
}

void parse_batch_result_items(const Json& value, std::vector<Line>& lines, int depth) {
    if (depth > 5 || lines.size() > 7) return;
    if (value.is_array()) {
        int success = 0, failed = 0, pending = 0;
        std::size_t n = 0;
        for (const Json& element : value) {
            if (n++ >= 20) break;
            if (!text_of_role(element, KeyRole::status_word)) continue;
            switch (read_level_signals(element, true).signal) {
                case AnswerSignal::accepted:
                    ++success;
                    break;
                case AnswerSignal::refused:
                    ++failed;
                    break;
                case AnswerSignal::pending:
                case AnswerSignal::none:
                    ++pending;
                    break;
            }
        }
        if (success + failed + pending > 0) {
            lines.push_back(
                {fmt::format("Kalem özeti: {} başarılı, {} hatalı, {} bekliyor", success, failed, pending),
                 {}});
        }
        n = 0;
        for (const Json& element : value) {
            if (n++ >= 5 || lines.size() >= 8) break;
            parse_batch_result_items(element, lines, depth + 1);
        }
        return;
    }
    if (!value.is_object()) return;
    if (depth > 0) {
        if (auto line = item_line(value)) {
            lines.push_back(std::move(*line));
            return;
        }
    }
    for (const auto& [key, member] : value.items()) {
        if (lines.size() > 7) break;
        const KeyRole role = key_role(key);
        if ((role == KeyRole::none || role == KeyRole::status_word) &&
            (member.is_array() || member.is_object()))
            parse_batch_result_items(member, lines, depth + 1);
    }
}

// The answer's own reasons, by the one answer table: its failure texts, the texts it
// means for the seller, its other texts.
void collect_error_texts(const Json& answer, std::vector<Line>& lines) {
    const LevelSignals level = read_level_signals(answer, false);
    for (const auto* texts : {&level.error_texts, &level.user_texts, &level.said_texts})
        for (const std::string& text : *texts)
            if (lines.size() <= 7) lines.push_back({text, {text}});
}

// The distinct summary lines, first occurrence kept, at most 8.
std::vector<Line> summary_lines(const Json& answer) {
    std::vector<Line> lines;
    if (auto id = batch_request_id_of(answer)) lines.push_back({"batchRequestId=" + *id, {*id}});
    if (auto status = json_text_at_path(answer, "status")) lines.push_back({"status=" + *status, {*status}});
    if (!has_role(answer, KeyRole::barcode) && !has_role(answer, KeyRole::sku)) {
        parse_batch_result_items(answer, lines, 0);
    } else if (auto line = item_line(answer)) {
        lines.push_back(std::move(*line));
    }
    collect_error_texts(answer, lines);
    std::vector<Line> unique;
    for (Line& line : lines) {
        const bool seen =
            std::any_of(unique.begin(), unique.end(), [&line](const Line& u) { return u.text == line.text; });
        if (!seen) unique.push_back(std::move(line));
    }
    if (unique.size() > 8) unique.resize(8);
    return unique;
}

std::optional<std::string> join_lines(const std::vector<Line>& lines) {
    if (lines.empty()) return std::nullopt;
    std::string out;
    for (const Line& line : lines) {
        if (!out.empty()) out += "; ";
        out += line.text;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

// The items of a batch: every item of the answer counts (the summary's walks stop early).
struct ScannedItems {
    std::size_t failed_count = 0;
    std::vector<std::string> failed_names;          // distinct, the first kNamedFailures
    std::vector<MarketplaceBatchItemResult> items;  // those with a barcode or stock code
    LevelSignals answer;                            // the answer's own level
};

constexpr std::size_t kNamedFailures = 20;
constexpr std::size_t kKeptItems = 1000;

ScannedItems scan_items(const Json& answer, AnswerSignal transport) {
    ReadAnswer read = read_answer(answer);
    ScannedItems scanned{.answer = std::move(read.answer)};
    for (const AnswerItem& found : read.items) {
        const AnswerSignal signal = item_signal(found, scanned.answer, transport);
        MarketplaceBatchItemResult item{
            .barcode = found.barcode,
            .sku = found.sku,
            .failed = signal == AnswerSignal::refused,
            .reason = found.own.reason(),
            .unconfirmed = signal == AnswerSignal::pending || signal == AnswerSignal::none,
            .code = found.code,
            .text = found.text};
        if (item.failed && item.reason.empty()) item.reason = scanned.answer.reason();
        if (item.failed) {
            ++scanned.failed_count;
            if (scanned.failed_names.size() < kNamedFailures &&
                std::find(scanned.failed_names.begin(), scanned.failed_names.end(), found.name) ==
                    scanned.failed_names.end())
                scanned.failed_names.push_back(found.name);
        }
        // Every item that names something counts: one that names no variant sent still says
        // the answer speaks of items, so a variant it leaves out is not taken.
        if ((item.barcode || item.sku || item.code || item.text) && scanned.items.size() < kKeptItems)
            scanned.items.push_back(std::move(item));
    }
    return scanned;
}

std::string failed_items_text(const ScannedItems& scanned) {
    std::string text =
        fmt::format("Hatalı kalemler ({}): {}", scanned.failed_count, fmt::join(scanned.failed_names, ", "));
    if (scanned.failed_count > scanned.failed_names.size())
        text += fmt::format(" ve {} kalem daha", scanned.failed_count - scanned.failed_names.size());
    return text;
}

}  // namespace

BatchStatusClass classify_batch_status(std::string_view status, std::string_view message) {
    const VerdictWord said = verdict_of_words(status);
    if (said == VerdictWord::refused || has_refusal_word(message)) return BatchStatusClass::Failed;
    if (said == VerdictWord::accepted) return BatchStatusClass::Success;
    return BatchStatusClass::Pending;
}

std::optional<std::string> summarize_batch_answer(const Json& answer) {
    return join_lines(summary_lines(answer));
}

MarketplaceBatchResult evaluate_batch_result(std::string marketplace_code, std::string batch_request_id,
                                             const Json& answer,
                                             const std::optional<std::string>& status_path,
                                             const std::optional<std::string>& message_path) {
    return evaluate_answer(std::move(marketplace_code), std::move(batch_request_id), answer, status_path,
                           message_path, AnswerSignal::none);
}

MarketplaceBatchResult evaluate_answer(std::string marketplace_code, std::string batch_request_id,
                                       const Json& answer, const std::optional<std::string>& status_path,
                                       const std::optional<std::string>& message_path,
                                       AnswerSignal transport) {
    std::optional<std::string> status;
    if (status_path) status = json_text_at_path(answer, *status_path);
    if (!status) status = json_text_at_path(answer, "status");
    if (!status) {
        std::vector<std::string> found;
        collect_status_texts(answer, found, 0);
        const auto is = [](BatchStatusClass wanted) {
            return [wanted](const std::string& s) { return classify_batch_status(s, "") == wanted; };
        };
        if (std::any_of(found.begin(), found.end(), is(BatchStatusClass::Failed))) {
            status = "FAILED";
        } else if (!found.empty() && std::all_of(found.begin(), found.end(), is(BatchStatusClass::Success))) {
            status = "SUCCESS";
        } else if (!found.empty()) {
            status = "PENDING";
        } else {
            status = "unknown";
        }
    }

    // The message shown, and the marketplace's own texts in it.
    std::optional<std::string> message;
    std::string marketplace_texts;
    if (message_path) message = json_text_at_path(answer, *message_path);
    if (message) {
        marketplace_texts = *message;
    } else {
        const std::vector<Line> lines = summary_lines(answer);
        message = join_lines(lines);
        for (const Line& line : lines) {
            for (const std::string& source : line.sources) {
                marketplace_texts += source;
                marketplace_texts += '\n';
            }
        }
        // Nothing the marketplace said could be read: its own first words, never a word of ours.
        if (!message)
            message = fmt::format("Pazaryeri cevabı sonucu bildirmedi: “{}”", first_words_of(answer));
    }

    BatchStatusClass verdict = classify_batch_status(*status, marketplace_texts);
    // A completed batch with one rejected item is no success, whatever its own status says,
    // and a batch whose own level refuses (a false flag, an error, a 4xx code) is refused.
    ScannedItems scanned = scan_items(answer, transport);
    if (scanned.answer.signal == AnswerSignal::refused) verdict = BatchStatusClass::Failed;
    // A status no word reads ("3"), or none, beside items that have each said how they came
    // out: the items decide.
    const bool status_unread = verdict_of_words(*status) == VerdictWord::none;
    const bool items_decided =
        !scanned.items.empty() &&
        std::none_of(scanned.items.begin(), scanned.items.end(),
                     [](const MarketplaceBatchItemResult& item) { return item.unconfirmed; });
    if (verdict == BatchStatusClass::Pending && status_unread && items_decided)
        verdict = scanned.failed_count > 0 ? BatchStatusClass::Failed : BatchStatusClass::Success;
    if (scanned.failed_count > 0) {
        if (verdict == BatchStatusClass::Success) verdict = BatchStatusClass::Failed;
        message = failed_items_text(scanned) + "; " + *message;
    }
    return {.marketplace_code = std::move(marketplace_code),
            .batch_request_id = std::move(batch_request_id),
            .status = std::move(*status),
            .message = std::move(*message),
            .is_completed = verdict != BatchStatusClass::Pending,
            .is_success = verdict == BatchStatusClass::Success,
            .items = std::move(scanned.items)};
}

std::string append_api_message(std::string message, const std::optional<std::string>& api_message) {
    if (!api_message) return message;
    return message + " API mesajı: " + *api_message;
}

std::optional<std::string> batch_request_id_of(const Json& answer) {
    const auto id_in = [](const Json& object) -> std::optional<std::string> {
        const Json* id = FoldedMembers(object).find({"batchRequestId"});
        if (!id) return std::nullopt;
        auto text = json_text_value(*id);
        if (!text || text::trim(*text).empty()) return std::nullopt;
        return text;
    };
    if (auto id = id_in(answer)) return id;
    const FoldedMembers members(answer);
    for (const std::string_view envelope : {"data", "result"})
        if (const Json* inner = members.find({envelope}); inner && inner->is_object())
            if (auto id = id_in(*inner)) return id;
    return std::nullopt;
}

}  // namespace velmora::marketplace
