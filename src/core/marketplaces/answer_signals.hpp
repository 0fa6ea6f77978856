#pragma once
// The one reader of what a marketplace's answer says of a send and of each of its items,
// for every marketplace and every kind of send (products, batch results, price/stock,
// invoice links). Keys are read by the words they are made of (answer_keys.hpp), values
// whatever their type: success flags and words (`success`, `isOk`, `basarili`: true, 1,
// "true", "evet", "SUCCESS"), failures (`hasError`, `errors`, `failureReasons`,
// `errorMessage`: a true flag, a text, a list), status codes (4xx and 5xx refuse), status
// words (`status`, `state`, `durum`, …, by verdict_words.hpp), failure counts
// (`failedItemCount` above 0), messages and warnings by their words. The same rules read
// the whole answer (the root and every object under it that is no item) and each item:
// an object that carries a barcode or stock code, or an object of a list that carries
// another code or a verdict of its own, at any depth up to 64; a text in a list is an item
// named by the codes it carries ("8690000000017: stok reddedildi"). Items under a failure
// key are refused, those under a success key ("accepted": [...]) taken.
//
// A refusal of the whole answer wins over everything; a "partial" status, a failure count
// or a list of errors that each name their item refuse only those items, and the others
// keep their own verdicts. What no signal decides is `none`: never a success.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/marketplaces/answer_keys.hpp"
#include "core/marketplaces/answer_readers.hpp"

namespace velmora::marketplace {

enum class AnswerSignal { none, accepted, pending, refused };

//! What the signals of one level say, and the marketplace's own texts at that level.
struct LevelSignals {
    AnswerSignal signal = AnswerSignal::none;
    //! Some items were refused without the level saying which: a failure count above zero,
    //! a "partial" status, errors that each name their item. The items decide.
    bool partial = false;
    //! Texts under failure keys that refused (`errors`, `failureReasons`, `errorMessage`, …).
    std::vector<std::string> error_texts;
    //! Other texts of the level (`message`, `note`, `description`, `detail`, `reason`, …).
    std::vector<std::string> said_texts;
    //! Texts the level names as meant for the seller (`userMessage`, …), beside its
    //! technical ones.
    std::vector<std::string> user_texts;

    //! The reason a seller reads: the error texts, else the texts meant for the seller,
    //! else the level's other texts, joined by " | "; empty when the level gives none.
    std::string reason() const;
};

//! One item of an answer.
struct AnswerItem {
    std::optional<std::string> barcode;
    std::optional<std::string> sku;
    //! Another code that names it (a product code, an id).
    std::optional<std::string> code;
    //! An item given as a text: it names the variants whose codes it carries.
    std::optional<std::string> text;
    //! Its barcode, else stock code, else another code, else its text, else "{n}. kalem".
    std::string name;
    //! The item's own signals only.
    LevelSignals own;
};

struct ReadAnswer {
    LevelSignals answer;
    std::vector<AnswerItem> items;
};

//! Reads `answer` by the rules. Walks are bounded in depth and count, so any answer costs
//! little; nothing here fails.
ReadAnswer read_answer(const Json& answer);

//! The first text of `object` under a key of `role` (answer_keys.hpp), else in the request
//! it echoes; trimmed, never blank.
std::optional<std::string> text_of_role(const Json& object, KeyRole role, int depth = 0);

//! The signals of one object as an item (`is_item`: a status no word decides leaves it
//! pending) or as an answer's level.
LevelSignals read_level_signals(const Json& object, bool is_item);

//! The signals of one member of an object alone; a refusal of some items counts as a
//! refusal. Decides which of two members of the same key stands.
AnswerSignal member_signal(std::string_view key, const Json& value);

//! What a body of plain text says: one word of success and nothing else accepts
//! ("OK", "true", "başarılı"), a refusal word refuses ("HATA: stok negatif"), the rest
//! says nothing.
AnswerSignal text_signal(std::string_view said);

//! The stronger of two signals: refused, then pending, then accepted, then none.
AnswerSignal stronger_signal(AnswerSignal a, AnswerSignal b);

//! The verdict of an item read beside its answer's: a refusal of the whole answer, else
//! its own, else (when the answer refused only some items) none, else the answer's
//! signal, else `transport` (what the HTTP status said: a 202 leaves it pending).
AnswerSignal item_signal(const AnswerItem& item, const LevelSignals& answer,
                         AnswerSignal transport = AnswerSignal::none);

}  // namespace velmora::marketplace
