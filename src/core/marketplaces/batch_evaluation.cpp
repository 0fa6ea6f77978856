#include "core/marketplaces/batch_evaluation.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "core/collection_rules.hpp"
#include "core/marketplaces/answer_signals.hpp"
#include "core/marketplaces/marketplace_http_client.hpp"
#include "core/marketplaces/verdict_words.hpp"
#include "platform/text.hpp"

namespace velmora::marketplace {

namespace {

using text::equals_ascii_ci;

// Where an item writes its verdict; a `result` that is an object is a container instead.
const Keys kItemStatusKeys = {"status", "state", "result", "requestStatus", "itemStatus"};
const Keys kFailureKeys = {"failureReasons", "failureReason", "failures",    "errors",        "error",
                           "messages",       "message",       "description", "rejectReasons", "rejectReason"};
const Keys kIdentityKeys = {"barcode",       "barCode",   "gtin",        "ean",         "stockCode",
                            "stock_code",    "sku",       "merchantSku", "productCode", "product_code",
                            "productMainId", "modelCode", "code",        "id",          "requestItemId"};
const Keys kBarcodeKeys = {"barcode", "barCode", "gtin", "ean"};
const Keys kSkuKeys = {"stockCode", "stock_code", "sku", "merchantSku"};
const Keys kCodeKeys = {"productCode", "product_code", "productMainId", "modelCode",
                        "code",        "id",           "requestItemId"};
const Keys kItemContainers = {"item",
                              "data",
                              "items",
                              "result",
                              "results",
                              "content",
                              "response",
                              "batchrequestresult",
                              "batchrequestresults",
                              "list"};
const Keys kErrorContainers = {"item", "data", "items", "result", "results", "response"};
const Keys kErrorTextKeys = {"error", "errors", "message", "messages", "description", "failureReasons"};
const Keys kStatusContainers = {"item", "data", "items", "result", "results", "response"};
// Failure keys that an answer also uses for plain news.
const Keys kPlainMessageKeys = {"message", "messages", "description"};

// One summary line with the marketplace's own texts it shows; only those take part in
// the failure test of the message.
struct Line {
    std::string text;
    std::vector<std::string> sources;
};

bool is_one_of_ci(std::string_view key, Keys keys) {
    return std::any_of(keys.begin(), keys.end(),
                       [key](std::string_view k) { return equals_ascii_ci(key, k); });
}

bool has_any_key_ignore_case(const Json& value, Keys keys) {
    if (!value.is_object()) return false;
    for (const auto& [key, member] : value.items()) {
        (void)member;
        if (is_one_of_ci(key, keys)) return true;
    }
    return false;
}

// A leaf under a failure or error key is read as a reason: `false`, a zero and a blank
// text are what an answer sends for "no failure", so they add nothing.
bool is_empty_reason(const Json& leaf) {
    return leaf.is_null() || (leaf.is_boolean() && !leaf.get<bool>()) || (leaf.is_number() && leaf == 0);
}

void add_leaf_text(const Json& leaf, std::vector<std::string>& texts) {
    if (is_empty_reason(leaf)) return;
    const std::string text = leaf.is_string() ? leaf.get<std::string>() : leaf.dump();
    const std::string_view trimmed = text::trim(text);
    if (!trimmed.empty()) texts.push_back(truncate_error_body(trimmed));
}

// The leaf texts of a value, elements and members in walk order, until 8 are held.
// Walks with an explicit stack, so a deeply nested answer cannot exhaust the stack.
void collect_value_texts(const Json& value, std::vector<std::string>& texts) {
    if (!value.is_array() && !value.is_object()) {
        add_leaf_text(value, texts);
        return;
    }
    std::vector<std::pair<Json::const_iterator, Json::const_iterator>> stack{{value.cbegin(), value.cend()}};
    while (!stack.empty()) {
        auto& [current, end] = stack.back();
        if (current == end) {
            stack.pop_back();
            if (texts.size() >= 8) return;
            continue;
        }
        const Json& element = *current;
        ++current;
        if (element.is_array() || element.is_object()) {
            stack.emplace_back(element.cbegin(), element.cend());
            continue;
        }
        add_leaf_text(element, texts);
        if (texts.size() >= 8) return;
    }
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
            if (equals_ascii_ci(key, "status") || equals_ascii_ci(key, "state") ||
                (equals_ascii_ci(key, "result") && member.is_string())) {
                if (member.is_string()) texts.push_back(member.get<std::string>());
            } else if (is_one_of_ci(key, kStatusContainers)) {
                collect_status_texts(member, texts, depth + 1);
            }
        }
    }
}

void parse_batch_result_items(const Json& value, std::vector<Line>& lines, int depth) {
    if (depth > 5 || lines.size() > 7) return;
    if (value.is_array()) {
        int success = 0, failed = 0, pending = 0;
        std::size_t n = 0;
        for (const Json& element : value) {
            if (n++ >= 20) break;
            if (!element.is_object() || !json_first_text(element, kItemStatusKeys)) continue;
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
    const auto status = json_first_text(value, kItemStatusKeys);
    const bool is_item = status || has_any_key_ignore_case(value, kFailureKeys) ||
                         has_any_key_ignore_case(value, kIdentityKeys);
    if (is_item) {
        // Only a refused item's texts are reasons ("hata="); another's are news ("mesaj=").
        const bool refused = read_level_signals(value, true).signal == AnswerSignal::refused;
        std::vector<std::string> messages;
        for (const auto& [key, member] : value.items()) {
            if (is_one_of_ci(key, kFailureKeys) && (refused || !is_one_of_ci(key, kPlainMessageKeys)))
                collect_value_texts(member, messages);
        }
        std::vector<std::string> parts;
        std::vector<std::string> sources;
        const auto add = [&](std::string_view label, const std::optional<std::string>& part) {
            if (!part) return;
            parts.push_back(fmt::format("{}={}", label, *part));
            sources.push_back(*part);
        };
        add("barkod", json_first_text(value, kBarcodeKeys));
        add("sku", json_first_text(value, kSkuKeys));
        add("kod", json_first_text(value, kCodeKeys));
        add("durum", status);
        std::vector<std::string> unique;
        push_unique_text(std::move(messages), unique);
        if (unique.size() > 3) unique.resize(3);
        if (!unique.empty()) {
            parts.push_back((refused ? "hata=" : "mesaj=") + fmt::format("{}", fmt::join(unique, " | ")));
            sources.insert(sources.end(), unique.begin(), unique.end());
        }
        if (!parts.empty()) {
            lines.push_back(
                {"Kalem sonucu: " + fmt::format("{}", fmt::join(parts, ", ")), std::move(sources)});
            return;
        }
    }
    for (const auto& [key, member] : value.items()) {
        if (lines.size() > 7) break;
        if (is_one_of_ci(key, kItemContainers)) parse_batch_result_items(member, lines, depth + 1);
    }
}

void collect_error_texts(const Json& value, std::vector<Line>& lines, int depth) {
    if (depth > 4 || lines.size() > 7) return;
    if (value.is_array()) {
        std::size_t n = 0;
        for (const Json& element : value) {
            if (n++ >= 5 || lines.size() > 7) break;
            collect_error_texts(element, lines, depth + 1);
        }
        return;
    }
    if (!value.is_object()) return;
    for (const auto& [key, member] : value.items()) {
        if (is_one_of_ci(key, kErrorContainers)) {
            collect_error_texts(member, lines, depth + 1);
        } else if (is_one_of_ci(key, kErrorTextKeys)) {
            // The texts land on the same list as the lines, so its bound counts them too.
            std::vector<std::string> texts;
            texts.reserve(lines.size());
            for (const Line& line : lines) texts.push_back(line.text);
            const std::size_t before = texts.size();
            collect_value_texts(member, texts);
            for (std::size_t i = before; i < texts.size(); ++i) lines.push_back({texts[i], {texts[i]}});
        }
        if (lines.size() > 7) break;
    }
}

// The distinct summary lines, first occurrence kept, at most 8.
std::vector<Line> summary_lines(const Json& answer) {
    std::vector<Line> lines;
    if (auto id = json_text_at_path(answer, "batchRequestId"))
        lines.push_back({"batchRequestId=" + *id, {*id}});
    if (auto status = json_text_at_path(answer, "status")) lines.push_back({"status=" + *status, {*status}});
    parse_batch_result_items(answer, lines, 0);
    collect_error_texts(answer, lines, 0);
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
            .unconfirmed = signal == AnswerSignal::pending || signal == AnswerSignal::none};
        if (item.failed && item.reason.empty()) item.reason = scanned.answer.reason();
        if (item.failed) {
            ++scanned.failed_count;
            if (scanned.failed_names.size() < kNamedFailures &&
                std::find(scanned.failed_names.begin(), scanned.failed_names.end(), found.name) ==
                    scanned.failed_names.end())
                scanned.failed_names.push_back(found.name);
        }
        if ((item.barcode || item.sku) && scanned.items.size() < kKeptItems)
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
        if (!message) message = "Batch sonucu alındı: status=" + *status;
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

}  // namespace velmora::marketplace
