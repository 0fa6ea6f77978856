#include "core/marketplaces/answer_signals.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "core/collection_rules.hpp"
#include "core/marketplaces/marketplace_http_client.hpp"
#include "core/marketplaces/verdict_words.hpp"
#include "platform/text.hpp"

namespace velmora::marketplace {

namespace {

using text::equals_ascii_ci;

// ---- the table: which keys carry which signal ----

const Keys kSuccessFlagKeys = {"success",      "succeeded", "isSuccess", "is_success", "successful",
                               "isSuccessful", "ok",        "isOk",      "is_ok"};
const Keys kErrorFlagKeys = {"hasError", "has_error", "hasErrors", "has_errors", "isError",
                             "is_error", "isFailed",  "is_failed", "failed"};
const Keys kErrorTextKeys = {"error",          "errors",           "errorMessage",      "error_message",
                             "errorMessages",  "errorDescription", "error_description", "errorDetail",
                             "failureReasons", "failureReason",    "failures",          "rejectReasons",
                             "rejectReason",   "validationErrors", "errorList",         "hata",
                             "hatalar"};
const Keys kStatusCodeKeys = {"statusCode", "status_code", "httpStatus",   "http_status",  "httpStatusCode",
                              "httpCode",   "code",        "responseCode", "response_code"};
const Keys kStatusWordKeys = {"status",     "state",        "result",         "requestStatus", "itemStatus",
                              "statusName", "resultStatus", "approvalStatus", "batchStatus",   "durum"};
const Keys kFailureCountKeys = {"failedItemCount", "failed_item_count", "failedCount",
                                "failed_count",    "errorCount",        "error_count",
                                "failureCount",    "failure_count",     "failed"};
const Keys kSaidTextKeys = {"message",        "messages",      "msg",         "note",     "notes",
                            "description",    "detail",        "details",     "reason",   "statusMessage",
                            "status_message", "resultMessage", "explanation", "aciklama", "userMessage"};
// Texts an answer names as meant for the seller: they stand for its technical ones.
const Keys kUserTextKeys = {"userMessage", "user_message", "displayMessage", "friendlyMessage"};
// Where an answer echoes what was sent: its words are the seller's, not the marketplace's.
const Keys kEchoKeys = {"requestItem", "request", "product", "payload", "input", "requestBody"};

const Keys kBarcodeKeys = {"barcode", "barCode", "gtin", "ean"};
const Keys kSkuKeys = {"stockCode", "stock_code", "sku", "merchantSku", "sellerSku", "seller_sku"};
const Keys kOtherItemKeys = {"productCode", "product_code", "productMainId", "modelCode", "id",
                             "productId",   "itemId",       "requestItemId", "variantId", "listingId"};

constexpr int kLevelDepth = 6;
constexpr int kItemDepth = 8;
constexpr std::size_t kMaxItems = 5000;
constexpr std::size_t kTextsPerLevel = 3;
constexpr std::size_t kMaxErrorNodes = 10000;

bool is_one_of_ci(std::string_view key, Keys keys) {
    return std::any_of(keys.begin(), keys.end(),
                       [key](std::string_view k) { return equals_ascii_ci(key, k); });
}

std::optional<bool> flag_value(const Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number_integer()) return value.get<std::int64_t>() != 0;
    if (!value.is_string()) return std::nullopt;
    const std::string word = text::fold_turkish(text::trim(value.get_ref<const std::string&>()));
    for (const std::string_view yes : {"true", "1", "yes", "y", "evet"})
        if (word == yes) return true;
    for (const std::string_view no : {"false", "0", "no", "n", "hayir"})
        if (word == no) return false;
    return std::nullopt;
}

std::optional<std::int64_t> code_value(const Json& value) {
    const auto number = json_integer_value(value);
    if (!number || *number < 100 || *number > 599) return std::nullopt;
    return number;
}

AnswerSignal signal_of_code(std::int64_t code) {
    if (code >= 400) return AnswerSignal::refused;
    if (code >= 200 && code <= 299) return AnswerSignal::accepted;
    return AnswerSignal::none;
}

AnswerSignal signal_of_words(std::string_view words) {
    switch (verdict_of_words(words)) {
        case VerdictWord::refused:
            return AnswerSignal::refused;
        case VerdictWord::accepted:
            return AnswerSignal::accepted;
        case VerdictWord::pending:
            return AnswerSignal::pending;
        case VerdictWord::none:
            break;
    }
    return AnswerSignal::none;
}

void add_text(std::string_view said, std::vector<std::string>& texts) {
    const std::string_view trimmed = text::trim(said);
    if (trimmed.empty() || texts.size() >= kTextsPerLevel) return;
    push_unique_text({truncate_error_body(trimmed)}, texts);
}

// The texts of an error value. `false`, 0, blanks and texts that say there is no error
// ("No error", "Hata yok") are what answers send for none. Answers true when the value
// refuses (a text, a non-zero count or `true` with no text).
bool read_error_value(const Json& value, std::vector<std::string>& texts, int depth) {
    if (depth > kLevelDepth) return false;
    if (value.is_string()) {
        const std::string_view said = text::trim(value.get_ref<const std::string&>());
        if (said.empty() || equals_ascii_ci(said, "null") || equals_ascii_ci(said, "none")) return false;
        const VerdictWord words = verdict_of_words(said);
        if (words == VerdictWord::accepted) return false;
        if (const auto flag = flag_value(value)) return *flag;
        add_text(said, texts);
        return true;
    }
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.is_number_integer() && value.get<std::int64_t>() > 0;
    if (value.is_array()) {
        // Lists of lists are walked with a stack of their own, so no depth exhausts ours.
        bool refused = false;
        std::vector<const Json*> stack;
        for (auto it = value.crbegin(); it != value.crend(); ++it) stack.push_back(&*it);
        // Only the leaves count against the bound: the walk is linear in the answer's size.
        for (std::size_t leaves = 0; !stack.empty() && leaves < kMaxErrorNodes;) {
            const Json* element = stack.back();
            stack.pop_back();
            if (element->is_array()) {
                for (auto it = element->crbegin(); it != element->crend(); ++it) stack.push_back(&*it);
                continue;
            }
            ++leaves;
            refused = read_error_value(*element, texts, depth + 1) || refused;
        }
        return refused;
    }
    if (!value.is_object() || value.empty()) return false;
    // An error object: its own texts, else its whole form.
    bool refused = false;
    bool had_text = false;
    for (const auto& [key, member] : value.items()) {
        if (!is_one_of_ci(key, kSaidTextKeys) && !is_one_of_ci(key, kErrorTextKeys)) continue;
        had_text = true;
        refused = read_error_value(member, texts, depth + 1) || refused;
    }
    if (had_text) return refused;
    add_text(value.dump(), texts);
    return true;
}

void read_said_value(const Json& value, std::vector<std::string>& texts) {
    if (value.is_string()) {
        add_text(value.get_ref<const std::string&>(), texts);
    } else if (value.is_array()) {
        for (const Json& element : value)
            if (element.is_string()) add_text(element.get_ref<const std::string&>(), texts);
    }
}

void raise(LevelSignals& level, AnswerSignal signal) { level.signal = stronger_signal(level.signal, signal); }

// The signals of one object and of the objects under it that are no echo of the request.
// Arrays under other keys hold items, read apart.
void read_level(const Json& object, LevelSignals& level, bool is_item, int depth) {
    if (!object.is_object() || depth > kLevelDepth) return;
    for (const auto& [key, value] : object.items()) {
        if (is_one_of_ci(key, kEchoKeys)) continue;
        if (is_one_of_ci(key, kErrorTextKeys)) {
            // A text, a list, `true` or a count above 0 refuses.
            if (read_error_value(value, level.error_texts, 0)) raise(level, AnswerSignal::refused);
            continue;
        }
        if (is_one_of_ci(key, kUserTextKeys)) {
            read_said_value(value, level.user_texts);
            continue;
        }
        if (is_one_of_ci(key, kSaidTextKeys)) {
            read_said_value(value, level.said_texts);
            continue;
        }
        if (value.is_object()) {
            read_level(value, level, is_item, depth + 1);
            continue;
        }
        if (value.is_array() || value.is_null()) continue;
        if (is_one_of_ci(key, kSuccessFlagKeys) || (equals_ascii_ci(key, "result") && value.is_boolean())) {
            if (const auto flag = flag_value(value))
                raise(level, *flag ? AnswerSignal::accepted : AnswerSignal::refused);
            continue;
        }
        if (is_one_of_ci(key, kFailureCountKeys) && value.is_number_integer()) {
            if (value.get<std::int64_t>() > 0) level.counts_failures = true;
            continue;
        }
        if (is_one_of_ci(key, kErrorFlagKeys) || equals_ascii_ci(key, "error")) {
            if (const auto flag = flag_value(value); flag && *flag) raise(level, AnswerSignal::refused);
            continue;
        }
        if (is_one_of_ci(key, kStatusCodeKeys)) {
            if (const auto code = code_value(value)) raise(level, signal_of_code(*code));
            continue;
        }
        if (is_one_of_ci(key, kStatusWordKeys)) {
            if (const auto code = code_value(value)) {
                raise(level, signal_of_code(*code));
                continue;
            }
            const auto words = json_text_value(value);
            if (!words || text::trim(*words).empty()) continue;
            const AnswerSignal said = signal_of_words(*words);
            // An item's status that no word decides leaves the item unknown, not taken.
            raise(level, said == AnswerSignal::none && is_item ? AnswerSignal::pending : said);
        }
    }
}

// The object and the request it echoes, where an item's codes are looked for.
std::vector<const Json*> code_levels(const Json& item) {
    std::vector<const Json*> levels{&item};
    for (std::size_t i = 0; i < levels.size() && levels.size() < 6; ++i)
        for (const auto& [key, member] : levels[i]->items())
            if (member.is_object() && is_one_of_ci(key, kEchoKeys)) levels.push_back(&member);
    return levels;
}

std::optional<std::string> first_code(const std::vector<const Json*>& levels, Keys keys) {
    for (const Json* level : levels)
        if (auto found = json_first_text(*level, keys)) return std::string(text::trim(*found));
    return std::nullopt;
}

// An object that carries an item key, or a signal of its own (an item named by its
// place in the list).
std::optional<AnswerItem> item_of(const Json& object, std::size_t position) {
    const std::vector<const Json*> levels = code_levels(object);
    AnswerItem item{.barcode = first_code(levels, kBarcodeKeys), .sku = first_code(levels, kSkuKeys)};
    const auto other = first_code(levels, kOtherItemKeys);
    read_level(object, item.own, true, 0);
    if (!item.barcode && !item.sku && !other && item.own.signal == AnswerSignal::none) return std::nullopt;
    item.name = item.barcode ? *item.barcode
                : item.sku   ? *item.sku
                : other      ? *other
                             : fmt::format("{}. kalem", position);
    return item;
}

// Every object of an array that carries an item key, at any depth, in answer order.
void find_items(const Json& value, std::vector<AnswerItem>& items, int depth) {
    if (depth > kItemDepth || items.size() >= kMaxItems) return;
    if (value.is_array()) {
        std::size_t position = 0;
        for (const Json& element : value) {
            ++position;
            if (items.size() >= kMaxItems) return;
            if (!element.is_object()) continue;
            if (auto item = item_of(element, position)) items.push_back(std::move(*item));
            find_items(element, items, depth + 1);
        }
        return;
    }
    if (!value.is_object()) return;
    for (const auto& [key, member] : value.items())
        if (!is_one_of_ci(key, kEchoKeys) && !is_one_of_ci(key, kErrorTextKeys) &&
            (member.is_array() || member.is_object()))
            find_items(member, items, depth + 1);
}

}  // namespace

LevelSignals read_level_signals(const Json& object, bool is_item) {
    LevelSignals level;
    read_level(object, level, is_item, 0);
    return level;
}

std::string LevelSignals::reason() const {
    const std::vector<std::string>& texts = !error_texts.empty()  ? error_texts
                                            : !user_texts.empty() ? user_texts
                                                                  : said_texts;
    return fmt::format("{}", fmt::join(texts, " | "));
}

AnswerSignal stronger_signal(AnswerSignal a, AnswerSignal b) {
    const auto rank = [](AnswerSignal s) {
        switch (s) {
            case AnswerSignal::refused:
                return 3;
            case AnswerSignal::pending:
                return 2;
            case AnswerSignal::accepted:
                return 1;
            case AnswerSignal::none:
                break;
        }
        return 0;
    };
    return rank(a) >= rank(b) ? a : b;
}

AnswerSignal item_signal(const AnswerItem& item, const LevelSignals& answer, AnswerSignal transport) {
    if (answer.signal == AnswerSignal::refused) return AnswerSignal::refused;
    if (item.own.signal != AnswerSignal::none) return item.own.signal;
    return answer.signal != AnswerSignal::none ? answer.signal : transport;
}

ReadAnswer read_answer(const Json& answer) {
    ReadAnswer read;
    read_level(answer, read.answer, false, 0);
    find_items(answer, read.items, 0);
    // An answer that is one item itself ({"barcode":…,"status":…}).
    if (answer.is_object() && read.items.empty())
        if (auto item = item_of(answer, 1); item && (item->barcode || item->sku)) read.items.push_back(*item);
    return read;
}

}  // namespace velmora::marketplace
