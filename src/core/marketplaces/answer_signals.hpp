#pragma once
// The one reader of what a marketplace's answer says of a send and of each of its items,
// for every marketplace and every kind of send (products, batch results, price/stock,
// invoice links). An answer is read by a table of signals, each a set of keys and what
// its value says: success flags (`success`, `ok`, … in every written form), error flags
// (`hasError`, `failed`, …), error lists and texts (`errors`, `failureReasons`,
// `errorMessage`, …), status codes (`statusCode`, `code`, `httpStatus`: 4xx and 5xx
// refuse), status words (`status`, `state`, …, by verdict_words.hpp) and failure counts
// (`failedItemCount` above 0). The same table is read at the level of the whole answer
// (the root and every object under it that is no item) and of each item: any object of
// an array that carries an item key (barcode, stock code, SKU, id), at any depth. A
// refusal anywhere wins; a signal that the work still waits wins over one of success;
// what no signal decides is `none`. No row belongs to one marketplace's shape.

#include <optional>
#include <string>
#include <vector>

#include "core/marketplaces/answer_readers.hpp"

namespace velmora::marketplace {

enum class AnswerSignal { none, accepted, pending, refused };

//! What the signals of one level say, and the marketplace's own texts at that level.
struct LevelSignals {
    AnswerSignal signal = AnswerSignal::none;
    //! A failure count above zero: some item was refused, without saying which.
    bool counts_failures = false;
    //! Texts under error keys that refused (`errors`, `failureReasons`, `errorMessage`, …).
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
    //! Its barcode, else stock code, else another code, else "{n}. kalem".
    std::string name;
    //! The item's own signals only.
    LevelSignals own;
};

struct ReadAnswer {
    LevelSignals answer;
    std::vector<AnswerItem> items;
};

//! Reads `answer` by the table. Walks are bounded in depth and count, so any answer costs
//! little; nothing here fails.
ReadAnswer read_answer(const Json& answer);

//! The signals of one object as an item (`is_item`: a status no word decides leaves it
//! pending) or as an answer's level.
LevelSignals read_level_signals(const Json& object, bool is_item);

//! The stronger of two signals: refused, then pending, then accepted, then none.
AnswerSignal stronger_signal(AnswerSignal a, AnswerSignal b);

//! The verdict of an item read beside its answer's: a refusal of the whole answer, else
//! its own, else the answer's signal, else `transport` (what the HTTP status said: a 2xx
//! to a send is its acceptance).
AnswerSignal item_signal(const AnswerItem& item, const LevelSignals& answer,
                         AnswerSignal transport = AnswerSignal::none);

}  // namespace velmora::marketplace
