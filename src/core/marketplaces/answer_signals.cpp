/*
 * Turns one parsed marketplace answer into a verdict for the whole answer and a list of items with
 * verdicts of their own. For an object two walks run over the same tree: one gathers the signals
 * of the answer's own level, the other finds the items in lists and in objects that name a
 * variant. Both decide by the role of each key, and neither reads echoes of the request as
 * results. Signals merge by rank, so the order of members does not change a verdict. A partial
 * failure is kept as a separate mark until the items are known, and only then may it become a
 * refusal. Callers weigh an item against its answer and the transport result afterwards.
 */
#include "core/marketplaces/answer_signals.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "core/collection_rules.hpp"
#include "core/marketplaces/answer_body.hpp"
#include "core/marketplaces/answer_keys.hpp"
#include "core/marketplaces/marketplace_http_client.hpp"
#include "core/marketplaces/verdict_words.hpp"
#include "platform/text.hpp"

namespace velmora::marketplace {

namespace {

using text::equals_ascii_ci;

// Shared by the error, level and item walks. Whatever lies deeper is passed over without an error.
constexpr int kMaxDepth = 64;
// Checked before each list element and on entry to each object, so the items found up to then are
// kept and the search just ends.
constexpr std::size_t kMaxItems = 5000;
// Counts for each text list by itself. Raising it can also change verdicts, because read_words_of
// sees only the texts that were stored.
constexpr std::size_t kTextsPerLevel = 3;
constexpr std::size_t kMaxErrorNodes = 10000;

// Any integer but 0 is true here, and a fraction is no flag. Texts are trimmed and folded before
// the comparison, so the words in both lists must be written in their folded form, as "hayir" is.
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

// Takes 404 as well as "404", since json_integer_value also converts texts. Numbers outside 100 to
// 599 are no code, which leaves 0 and 1 free to be read as flags by read_status.
std::optional<std::int64_t> code_value(const Json& value) {
    const auto number = json_integer_value(value);
    if (!number || *number < 100 || *number > 599) return std::nullopt;
    return number;
}

// Codes from 100 to 199 and from 300 to 399 decide nothing: 302 gives none.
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

// Blank texts do not use up a place, and once the list is full later texts are dropped, so the
// earliest ones explain the result. The text is shortened before it is handed to push_unique_text.
void add_text(std::string_view said, std::vector<std::string>& texts) {
    const std::string_view trimmed = text::trim(said);
    if (trimmed.empty() || texts.size() >= kTextsPerLevel) return;
    push_unique_text({truncate_error_body(trimmed)}, texts);
}

// A level's signal can only rise in rank through this, so a later success cannot undo an earlier
// refusal.
void raise(LevelSignals& level, AnswerSignal signal) { level.signal = stronger_signal(level.signal, signal); }

// An object that names one variant by itself, wherever it stands: it carries a barcode or
// a stock code.
bool names_variant(const Json& object) {
    // text_of_role also searches echo objects, so an object that repeats its barcode only inside
    // the echoed request counts too.
    return object.is_object() &&
           (text_of_role(object, KeyRole::barcode) || text_of_role(object, KeyRole::sku));
}

// What an error value means for the level it stands in. With names_items the error belongs to a
// single item, so the level becomes partial instead of refused.
enum class ErrorValue { none, refuses, names_items };

// A refusal outranks a named item, which outranks none. A list with one plain error text and one
// error that names a barcode therefore refuses the whole level.
ErrorValue stronger(ErrorValue a, ErrorValue b) {
    if (a == ErrorValue::refuses || b == ErrorValue::refuses) return ErrorValue::refuses;
    return a == ErrorValue::names_items || b == ErrorValue::names_items ? ErrorValue::names_items
                                                                        : ErrorValue::none;
}

// Declared ahead because objects and values call each other. Depth grows from an object to its
// member and from a list to its leaf, but not from a list to a list inside it.
ErrorValue read_error_value(const Json& value, std::vector<std::string>& texts, int depth);

// An error object: one that names its item is that item's refusal; else its own texts,
// else its whole form.
ErrorValue read_error_object(const Json& value, std::vector<std::string>& texts, int depth) {
    // An empty object is how an answer can say that there was no error.
    if (value.empty()) return ErrorValue::none;
    // A code of another kind is enough here, while names_variant asks for a barcode or a stock
    // code.
    if (text_of_role(value, KeyRole::barcode) || text_of_role(value, KeyRole::sku) ||
        text_of_role(value, KeyRole::other_code))
        return ErrorValue::names_items;
    ErrorValue said = ErrorValue::none;
    // Set by the presence of a text key, not by its content. An object whose only text is "" thus
    // reads as none and does not fall through to the refusal below.
    bool had_text = false;
    for (const auto& [key, member] : value.items()) {
        const KeyRole role = key_role(key);
        if (role != KeyRole::said_text && role != KeyRole::user_text && role != KeyRole::failure) continue;
        had_text = true;
        said = stronger(said, read_error_value(member, texts, depth + 1));
    }
    if (had_text) return said;
    // Without a text key the object still refuses, even when add_text has no place left for its
    // words.
    add_text(first_words_of(value), texts);
    return ErrorValue::refuses;
}

// The texts of an error value. `false`, 0, blanks and texts that say there is no error
// ("No error", "Hata yok") are what answers send for none.
ErrorValue read_error_value(const Json& value, std::vector<std::string>& texts, int depth) {
    if (depth > kMaxDepth) return ErrorValue::none;
    if (value.is_string()) {
        const std::string_view said = text::trim(value.get_ref<const std::string&>());
        // The order of these checks matters: words for nothing and words of success must be ruled
        // out before the rest is stored as an error text.
        if (said.empty() || equals_ascii_ci(said, "null") || equals_ascii_ci(said, "none"))
            return ErrorValue::none;
        if (verdict_of_words(said) == VerdictWord::accepted) return ErrorValue::none;
        // A flag word settles the matter without adding a text, as it would explain nothing: "0"
        // gives none and stores nothing.
        if (const auto flag = flag_value(value)) return *flag ? ErrorValue::refuses : ErrorValue::none;
        add_text(said, texts);
        return ErrorValue::refuses;
    }
    if (value.is_boolean()) return value.get<bool>() ? ErrorValue::refuses : ErrorValue::none;
    // Only a positive integer counts as an error number; 0, negative numbers and fractions do not.
    if (value.is_number())
        return value.is_number_integer() && value.get<std::int64_t>() > 0 ? ErrorValue::refuses
                                                                          : ErrorValue::none;
    if (value.is_object()) return read_error_object(value, texts, depth);
    if (!value.is_array()) return ErrorValue::none;
    // Lists of lists are walked with a stack of their own; only the leaves count against
    // the bound, so the walk is linear in the answer's size.
    ErrorValue read = ErrorValue::none;
    // Elements are pushed in reverse so that they pop in list order, which decides the texts that
    // fit under the cap. For [["a","b"],"c"] the leaves come out as a, b, c.
    std::vector<const Json*> stack;
    for (auto it = value.crbegin(); it != value.crend(); ++it) stack.push_back(&*it);
    for (std::size_t leaves = 0; !stack.empty() && leaves < kMaxErrorNodes;) {
        const Json* element = stack.back();
        stack.pop_back();
        if (element->is_array()) {
            for (auto it = element->crbegin(); it != element->crend(); ++it) stack.push_back(&*it);
            continue;
        }
        ++leaves;
        read = stronger(read, read_error_value(*element, texts, depth + 1));
    }
    return read;
}

// Texts of a said or warning value: a text, or a list of texts and objects of texts.
void read_said_value(const Json& value, std::vector<std::string>& texts, int depth = 0) {
    // The value itself is at depth 0, so a text inside three nested lists is still read and one
    // inside four is not.
    if (depth > 3) return;
    if (value.is_string()) {
        add_text(value.get_ref<const std::string&>(), texts);
    } else if (value.is_array()) {
        for (const Json& element : value) read_said_value(element, texts, depth + 1);
    } else if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            const KeyRole role = key_role(key);
            if (role == KeyRole::said_text || role == KeyRole::user_text || role == KeyRole::failure)
                read_said_value(member, texts, depth + 1);
        }
    }
}

// Said texts whose words refuse refuse the level; words of success are a signal too.
void read_words_of(const std::vector<std::string>& texts, std::size_t from, LevelSignals& level) {
    // Starts at `from` so that only newly added texts are judged. Words of waiting are ignored,
    // because a remark about a pending step must not outrank a success.
    for (std::size_t i = from; i < texts.size(); ++i) {
        const AnswerSignal said = signal_of_words(texts[i]);
        if (said != AnswerSignal::pending) raise(level, said);
    }
}

// Declared ahead because a level reads its members and a member that is an object is read as a
// level again.
void read_level(const Json& object, LevelSignals& level, bool is_item, int depth);

// A flag written as a boolean, 0 or 1, or a word of yes or no; not any other number.
std::optional<bool> strict_flag(const Json& value) {
    // Only integers need this extra check, as flag_value already limits texts to its words. 7 is
    // no flag here, although flag_value alone would call it true.
    if (value.is_number_integer() && value.get<std::int64_t>() != 0 && value.get<std::int64_t>() != 1)
        return std::nullopt;
    return flag_value(value);
}

// A status word, code or flag under a status key.
void read_status(const Json& value, LevelSignals& level, bool is_item) {
    // Code, flag and words are tried in this order, and the first that applies ends the reading:
    // 404 refuses, 1 accepts, and 302 stops here without a signal.
    if (const auto code = code_value(value)) return raise(level, signal_of_code(*code));
    if (const auto flag = strict_flag(value))
        return raise(level, *flag ? AnswerSignal::accepted : AnswerSignal::refused);
    const auto words = json_text_value(value);
    if (!words || text::trim(*words).empty()) return;
    // Asked before the verdict words, because a partial result is neither a success nor a refusal
    // of the whole. One item cannot be partial in this sense, so its words go on to the verdict.
    if (says_partial(*words) && !is_item) {
        level.partial = true;
        return;
    }
    const AnswerSignal said = signal_of_words(*words);
    // An item's status that no word decides leaves the item unknown, not taken.
    raise(level, said == AnswerSignal::none && is_item ? AnswerSignal::pending : said);
}

// A success flag or word.
void read_success(const Json& value, LevelSignals& level) {
    // Codes are not looked for under a success key: the number 200 is no flag and no text, so it
    // gives no signal.
    if (const auto flag = strict_flag(value))
        return raise(level, *flag ? AnswerSignal::accepted : AnswerSignal::refused);
    if (value.is_string()) raise(level, signal_of_words(value.get_ref<const std::string&>()));
}

// Error texts go straight into the level. An error that names its item only marks the level as
// partial, and read_answer settles later whether an item carries the refusal.
void read_failure(const Json& value, LevelSignals& level) {
    switch (read_error_value(value, level.error_texts, 0)) {
        case ErrorValue::refuses:
            return raise(level, AnswerSignal::refused);
        case ErrorValue::names_items:
            level.partial = true;
            return;
        case ErrorValue::none:
            return;
    }
}

void read_member(std::string_view key, const Json& value, LevelSignals& level, bool is_item, int depth) {
    const KeyRole role = key_role(key);
    // Echoed request data and identifiers say nothing about the outcome. They leave first so that
    // a word or number in them is not taken for a verdict.
    switch (role) {
        case KeyRole::echo:
        case KeyRole::barcode:
        case KeyRole::sku:
        case KeyRole::other_code:
            return;
        case KeyRole::failure:
            return read_failure(value, level);
        case KeyRole::failure_count:
            // A count may also come as a text such as "2". On an item it refuses that item; on the
            // answer it only says that some items failed. A count of 0 is no signal of success.
            if (const auto count = json_integer_value(value); count && *count > 0) {
                if (is_item) return raise(level, AnswerSignal::refused);
                level.partial = true;
            }
            return;
        case KeyRole::said_text:
        case KeyRole::user_text:
        case KeyRole::warning: {
            std::vector<std::string>& texts =
                role == KeyRole::user_text ? level.user_texts : level.said_texts;
            // Marks where the new texts begin, so that words already judged are not read twice.
            // Warnings share the said texts, and their words can refuse as well.
            const std::size_t before = texts.size();
            read_said_value(value, texts);
            read_words_of(texts, before, level);
            return;
        }
        default:
            break;
    }
    // An object is entered whatever its key, so a verdict wrapped in a plain container still
    // reaches this level.
    if (value.is_object()) {
        // A member that names its own variant is an item, read apart.
        if (!names_variant(value)) read_level(value, level, is_item, depth + 1);
        return;
    }
    // Lists under the remaining keys are left to find_items. Lists of errors and texts were
    // already handled by the cases above.
    if (value.is_array() || value.is_null()) return;
    // Only a real code counts under this role; 0 or 1 is ignored here, while read_status takes
    // them as flags.
    if (role == KeyRole::status_code) {
        if (const auto code = code_value(value)) raise(level, signal_of_code(*code));
    } else if (role == KeyRole::status_word) {
        read_status(value, level, is_item);
    } else if (role == KeyRole::success) {
        read_success(value, level);
    }
}

// The signals of one object and of the objects under it that are no echo of the request
// and no item. Arrays hold items, read apart.
void read_level(const Json& object, LevelSignals& level, bool is_item, int depth) {
    // Anything but an object is a no-op, so read_answer can call this for null or a number as
    // well.
    if (!object.is_object() || depth > kMaxDepth) return;
    for (const auto& [key, value] : object.items()) read_member(key, value, level, is_item, depth);
}

// Where a list stands says what its items are: under a failure key refused, under a
// success key taken, elsewhere as they say themselves.
AnswerSignal forced_by(std::string_view key, AnswerSignal forced) {
    // The nearest verdict key wins: a success list inside a failure object is taken as accepted.
    // Other keys hand down what they were given.
    switch (key_role(key)) {
        case KeyRole::failure:
            return AnswerSignal::refused;
        case KeyRole::success:
            return AnswerSignal::accepted;
        default:
            return forced;
    }
}

// Gives none for an object that is no item. `position` starts at 1 and serves only for the name of
// an item without any identifier.
std::optional<AnswerItem> item_of(const Json& object, std::size_t position, AnswerSignal forced) {
    AnswerItem item{.barcode = text_of_role(object, KeyRole::barcode),
                    .sku = text_of_role(object, KeyRole::sku),
                    .code = text_of_role(object, KeyRole::other_code)};
    read_level(object, item.own, true, 0);
    const bool named = item.barcode || item.sku || item.code;
    // An unnamed object counts only when no verdict key stands above it and it has a signal of its
    // own. Under a verdict key it could not be told which item it means.
    if (!named && (forced != AnswerSignal::none || item.own.signal == AnswerSignal::none))
        return std::nullopt;
    // A forced refusal overrides what the item says, but a forced success only fills a gap: an
    // item that calls itself pending in a success list stays pending.
    if (forced == AnswerSignal::refused) raise(item.own, AnswerSignal::refused);
    if (forced == AnswerSignal::accepted && item.own.signal == AnswerSignal::none)
        item.own.signal = AnswerSignal::accepted;
    // Barcode, then stock code, then other code, then the place in the list: the second element
    // without any of them becomes "2. kalem".
    item.name = item.barcode ? *item.barcode
                : item.sku   ? *item.sku
                : item.code  ? *item.code
                             : fmt::format("{}. kalem", position);
    return item;
}

// A verdict from the key above wins over the words of the text. A refused item keeps its text as
// the reason too, so that reason() has something to show.
AnswerItem text_item(std::string_view said, AnswerSignal forced) {
    AnswerItem item{.text = std::string(text::trim(said))};
    item.name = *item.text;
    item.own.signal = forced != AnswerSignal::none ? forced : signal_of_words(said);
    if (item.own.signal == AnswerSignal::refused) add_text(said, item.own.error_texts);
    return item;
}

void find_items(const Json& value, std::vector<AnswerItem>& items, int depth, AnswerSignal forced);

// `texts_are_items` is passed on to lists within this list, while an object among the elements
// sets it anew for each list it holds.
void find_in_list(const Json& list, std::vector<AnswerItem>& items, int depth, AnswerSignal forced,
                  bool texts_are_items) {
    if (depth > kMaxDepth) return;
    std::size_t position = 0;
    for (const Json& element : list) {
        // Counted before any element is skipped, so a number in a name matches the element's place
        // in the list.
        ++position;
        if (items.size() >= kMaxItems) return;
        if (forced != AnswerSignal::none && element.is_number_integer()) {
            // A list of codes under a verdict key: "accepted": [8690002].
            items.push_back(text_item(element.dump(), forced));
        } else if (element.is_string() && texts_are_items) {
            // A text names an item only where it says how the item came out.
            AnswerItem item = text_item(element.get_ref<const std::string&>(), forced);
            if (!item.text->empty() && item.own.signal != AnswerSignal::none)
                items.push_back(std::move(item));
        } else if (element.is_object()) {
            // The element is added before its contents are searched, so a parent item precedes the
            // items nested in it.
            if (auto item = item_of(element, position, forced)) items.push_back(std::move(*item));
            find_items(element, items, depth + 1, forced);
        } else if (element.is_array()) {
            find_in_list(element, items, depth + 1, forced, texts_are_items);
        }
    }
}

// Every item of the answer, at any depth, in answer order.
void find_items(const Json& value, std::vector<AnswerItem>& items, int depth, AnswerSignal forced) {
    if (depth > kMaxDepth || items.size() >= kMaxItems || !value.is_object()) return;
    for (const auto& [key, member] : value.items()) {
        const KeyRole role = key_role(key);
        // Echoes are left out so that the items sent are not reported as results. Said texts and
        // warnings belong to the level, where read_member takes them.
        if (role == KeyRole::echo || role == KeyRole::said_text || role == KeyRole::user_text ||
            role == KeyRole::warning)
            continue;
        const AnswerSignal under = forced_by(key, forced);
        if (member.is_array()) {
            // Texts under a failure key are its reasons; elsewhere texts in a list are items.
            find_in_list(member, items, depth + 1, under, role != KeyRole::failure);
        } else if (member.is_object()) {
            if (names_variant(member)) {
                // The position is never shown here, since names_variant has already found a
                // barcode or a stock code to name the item.
                if (auto item = item_of(member, 1, under)) items.push_back(std::move(*item));
            }
            find_items(member, items, depth + 1, under);
        }
    }
}

}  // namespace

// Own members come before echoed ones, at any number of keys with the role, and a blank value lets
// the next key try. Numbers serve as well: 8690002 is returned as "8690002".
std::optional<std::string> text_of_role(const Json& object, KeyRole role, int depth) {
    if (!object.is_object() || depth > 4) return std::nullopt;
    // The default nlohmann::json object keeps its keys sorted, so among several usable keys of one
    // role the first in key order wins, not the first one sent.
    for (const auto& [key, member] : object.items()) {
        if (key_role(key) != role) continue;
        if (auto found = json_text_value(member); found && !text::trim(*found).empty())
            return std::string(text::trim(*found));
    }
    for (const auto& [key, member] : object.items())
        if (member.is_object() && key_role(key) == KeyRole::echo)
            if (auto found = text_of_role(member, role, depth + 1)) return found;
    return std::nullopt;
}

// The partial mark is returned as it stands; it is for the caller to decide what it means without
// the items.
LevelSignals read_level_signals(const Json& object, bool is_item) {
    LevelSignals level;
    read_level(object, level, is_item, 0);
    return level;
}

// Judges one member as if it stood on the answer's own level. With no items at hand to carry a
// partial failure, it counts as a refusal, whatever other signal was found.
AnswerSignal member_signal(std::string_view key, const Json& value) {
    LevelSignals level;
    read_member(key, value, level, false, 0);
    return level.partial ? AnswerSignal::refused : level.signal;
}

std::string LevelSignals::reason() const {
    // Only one group is used, the most telling that is not empty: error texts "A" and "B" give "A
    // | B", and user texts are then left out. Without any text the result is empty.
    const std::vector<std::string>& texts = !error_texts.empty()  ? error_texts
                                            : !user_texts.empty() ? user_texts
                                                                  : said_texts;
    return fmt::format("{}", fmt::join(texts, " | "));
}

// Pending outranks accepted, so one part still waiting keeps the whole from counting as done. None
// ranks lowest and is replaced by any other signal.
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

// A refusal of the whole answer beats even an item that calls itself accepted. After a partial
// failure an item without a signal stays unknown: with an accepted transport the result is none,
// because the item may be among those that failed.
AnswerSignal item_signal(const AnswerItem& item, const LevelSignals& answer, AnswerSignal transport) {
    if (answer.signal == AnswerSignal::refused) return AnswerSignal::refused;
    if (item.own.signal != AnswerSignal::none) return item.own.signal;
    if (answer.partial) return AnswerSignal::none;
    return answer.signal != AnswerSignal::none ? answer.signal : transport;
}

// For an answer that is nothing but text. Success needs a bare success word, while any wording
// that refuses is enough for a refusal; pending words give none.
AnswerSignal text_signal(std::string_view said) {
    if (is_bare_success_word(said)) return AnswerSignal::accepted;
    return signal_of_words(said) == AnswerSignal::refused ? AnswerSignal::refused : AnswerSignal::none;
}

// Null and numbers reach the last branch, where both walks return at once, so they add neither
// signals nor items.
ReadAnswer read_answer(const Json& answer) {
    ReadAnswer read;
    if (answer.is_boolean()) {
        read.answer.signal = answer.get<bool>() ? AnswerSignal::accepted : AnswerSignal::refused;
    } else if (answer.is_string()) {
        const std::string& said = answer.get_ref<const std::string&>();
        read.answer.signal = text_signal(said);
        add_text(said, read.answer.signal == AnswerSignal::refused ? read.answer.error_texts
                                                                   : read.answer.said_texts);
    } else if (names_variant(answer)) {
        // An answer that is one item itself ({"barcode":…,"status":…}).
        if (auto item = item_of(answer, 1, AnswerSignal::none)) read.items.push_back(std::move(*item));
    } else if (answer.is_array()) {
        // Texts in a top-level list may be items, but with no key above them to force a verdict
        // their own words must give one.
        find_in_list(answer, read.items, 0, AnswerSignal::none, true);
    } else {
        read_level(answer, read.answer, false, 0);
        find_items(answer, read.items, 0, AnswerSignal::none);
    }
    // Some items refused: the items say which. Without any that says so, the whole is.
    if (read.answer.partial && std::none_of(read.items.begin(), read.items.end(), [](const AnswerItem& item) {
            // With a failure count of 2 and one refused item found, the answer keeps its own
            // signal and the item carries the refusal; with no refused item, the answer itself
            // becomes refused.
            return item.own.signal == AnswerSignal::refused;
        }))
        raise(read.answer, AnswerSignal::refused);
    return read;
}

}  // namespace velmora::marketplace
