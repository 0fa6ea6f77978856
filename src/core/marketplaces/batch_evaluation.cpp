#include "core/marketplaces/batch_evaluation.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "core/collection_rules.hpp"
#include "core/marketplaces/marketplace_http_client.hpp"
#include "core/marketplaces/verdict_words.hpp"
#include "platform/text.hpp"

namespace velmora::marketplace {

namespace {

using text::equals_ascii_ci;

// Where an item writes its verdict; a `result` that is an object is a container instead.
const Keys kItemStatusKeys = {"status", "state", "result", "requestStatus", "itemStatus"};
// A flag that says the item or the answer went through.
const Keys kSuccessFlagKeys = {"success", "isSuccess", "succeeded", "ok"};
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
            const auto status = json_first_text(element, kItemStatusKeys);
            if (!status) continue;
            switch (classify_batch_status(*status, "")) {
                case BatchStatusClass::Success:
                    ++success;
                    break;
                case BatchStatusClass::Failed:
                    ++failed;
                    break;
                case BatchStatusClass::Pending:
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
        // An item that succeeded carries its message as news, not as a reason it failed.
        const bool succeeded = status ? classify_batch_status(*status, "") == BatchStatusClass::Success
                                      : json_first_boolean(value, {"success"}).value_or(false);
        std::vector<std::string> messages;
        for (const auto& [key, member] : value.items()) {
            if (is_one_of_ci(key, kFailureKeys) && !(succeeded && is_one_of_ci(key, kPlainMessageKeys)))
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
            parts.push_back("hata=" + fmt::format("{}", fmt::join(unique, " | ")));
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

// The items of a batch: every item of the answer counts, so this scan walks all elements
// of every item list (the summary's walks stop early).
struct ScannedItems {
    std::size_t failed_count = 0;
    std::vector<std::string> failed_names;          // distinct, the first kNamedFailures
    std::vector<MarketplaceBatchItemResult> items;  // those with a barcode or stock code
};

constexpr std::size_t kNamedFailures = 20;
constexpr std::size_t kKeptItems = 1000;
constexpr std::size_t kReasonsPerItem = 3;
constexpr int kItemScanDepth = 6;
// Keys that hold the reasons of a refusal; a plain message or description does not fail an item.
const Keys kFailureReasonKeys = {"failureReasons", "failureReason", "failures",    "errors",
                                 "error",          "rejectReasons", "rejectReason"};

// The item's distinct failure texts, at most three.
std::vector<std::string> failure_reasons(const Json& item) {
    std::vector<std::string> texts;
    for (const auto& [key, member] : item.items()) {
        if (is_one_of_ci(key, kFailureReasonKeys)) collect_value_texts(member, texts);
    }
    std::vector<std::string> unique;
    push_unique_text(std::move(texts), unique);
    if (unique.size() > kReasonsPerItem) unique.resize(kReasonsPerItem);
    return unique;
}

// The item's distinct message texts, at most three.
std::vector<std::string> plain_reasons(const Json& item) {
    std::vector<std::string> texts;
    for (const auto& [key, member] : item.items()) {
        if (is_one_of_ci(key, kPlainMessageKeys)) collect_value_texts(member, texts);
    }
    std::vector<std::string> unique;
    push_unique_text(std::move(texts), unique);
    if (unique.size() > kReasonsPerItem) unique.resize(kReasonsPerItem);
    return unique;
}

// The item and the request item it echoes, where its codes are looked for.
std::vector<const Json*> item_levels(const Json& item) {
    std::vector<const Json*> levels{&item};
    for (const char* key : {"requestItem", "product"}) {
        if (item.contains(key) && item[key].is_object()) levels.push_back(&item[key]);
    }
    if (item.contains("requestItem") && item["requestItem"].is_object() &&
        item["requestItem"].contains("product") && item["requestItem"]["product"].is_object())
        levels.push_back(&item["requestItem"]["product"]);
    return levels;
}

std::optional<std::string> first_code(const std::vector<const Json*>& levels, Keys keys) {
    for (const Json* level : levels) {
        if (auto text = json_first_text(*level, keys)) return text;
    }
    return std::nullopt;
}

// The item's barcode, else its stock code, else its code; else its position in its list.
std::string item_name(const std::vector<const Json*>& levels, std::size_t position) {
    for (Keys keys : {kBarcodeKeys, kSkuKeys, kCodeKeys}) {
        if (auto text = first_code(levels, keys)) return *text;
    }
    return fmt::format("{}. kalem", position);
}

ScannedItems scan_items(const Json& answer) {
    ScannedItems scanned;
    const auto note_failed = [&scanned](std::string name) {
        ++scanned.failed_count;
        if (scanned.failed_names.size() < kNamedFailures &&
            std::find(scanned.failed_names.begin(), scanned.failed_names.end(), name) ==
                scanned.failed_names.end())
            scanned.failed_names.push_back(std::move(name));
    };
    struct Step {
        const Json* value;
        int depth;
        std::size_t position;  // 1-based place in its list, 0 outside one
    };
    std::vector<Step> stack;
    const auto push_containers = [&stack](const Json& object, int depth) {
        if (depth >= kItemScanDepth) return;
        for (const auto& [key, member] : object.items()) {
            if (is_one_of_ci(key, kItemContainers)) stack.push_back({&member, depth + 1, 0});
        }
    };
    if (answer.is_object()) push_containers(answer, 0);
    // A bare array is the item list itself.
    if (answer.is_array()) stack.push_back({&answer, 1, 0});
    while (!stack.empty()) {
        const Step step = stack.back();
        stack.pop_back();
        const Json& value = *step.value;
        if (value.is_array()) {
            std::size_t position = value.size();
            // Pushed in reverse, so the items are met in their order.
            for (auto it = value.crbegin(); it != value.crend(); ++it, --position)
                stack.push_back({&*it, step.depth, position});
            continue;
        }
        if (!value.is_object()) continue;
        const auto status = json_first_text(value, kItemStatusKeys);
        const bool is_item = status || has_any_key_ignore_case(value, kFailureKeys) ||
                             has_any_key_ignore_case(value, kIdentityKeys);
        if (is_item) {
            const std::vector<const Json*> levels = item_levels(value);
            MarketplaceBatchItemResult item{.barcode = first_code(levels, kBarcodeKeys),
                                            .sku = first_code(levels, kSkuKeys)};
            std::vector<std::string> reasons = failure_reasons(value);
            const std::optional<bool> went_through = json_first_boolean(value, kSuccessFlagKeys);
            item.failed = !reasons.empty() || (went_through && !*went_through) ||
                          (status && classify_batch_status(*status, "") == BatchStatusClass::Failed);
            // A refused item that gives no reasons of its own says why in its message.
            if (item.failed && reasons.empty()) reasons = plain_reasons(value);
            item.reason = fmt::format("{}", fmt::join(reasons, " | "));
            if (item.failed) note_failed(item_name(levels, step.position));
            if ((item.barcode || item.sku) && scanned.items.size() < kKeptItems)
                scanned.items.push_back(std::move(item));
        }
        push_containers(value, step.depth);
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
    // A completed batch with one rejected item is no success, whatever its own status says.
    ScannedItems scanned = scan_items(answer);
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
