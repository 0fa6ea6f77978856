#pragma once
// What a key of a marketplace's answer stands for, read by the words it is made of, so
// that a key form is a rule rather than an entry: a key is folded (case, Turkish letters)
// and its separators dropped, so `Barcode`, `barcode`, `BAR_CODE` and `bar-code` are one
// key, and `IsSuccessful`, `is_success` and `basarili` all name a success flag. Failure
// words inside a key (`errorMessage`, `validationErrors`, `FAILED_ITEM_COUNT`) make it a
// failure key, a count word at its end (`failedItemCount`) a count of failures, a status
// word at its end (`itemStatus`, `approval_state`, `durum`) a status, and so on.

#include <string>
#include <string_view>

namespace velmora::marketplace {

enum class KeyRole {
    none,
    //! Where an answer echoes what was sent (`requestItem`, `request`).
    echo,
    //! An item's barcode, stock code or another code that names it.
    barcode,
    sku,
    other_code,
    //! A flag, word or list of success (`success`, `isOk`, `basarili`, `accepted`).
    success,
    //! Errors and refusals: flags, texts, codes and lists (`hasError`, `errors`,
    //! `failureReasons`, `rejectReason`, `hata`).
    failure,
    //! How many items failed (`failedItemCount`, `errorCount`, `hataSayisi`).
    failure_count,
    //! An HTTP-like status code (`statusCode`, `httpStatus`, `code`).
    status_code,
    //! A status word (`status`, `itemStatus`, `state`, `result`, `durum`).
    status_word,
    //! A text of the marketplace (`message`, `note`, `description`, `reason`, `mesaj`).
    said_text,
    //! A text meant for the seller (`userMessage`, `displayMessage`).
    user_text,
    //! Warnings, read by their words (`warnings`, `uyarilar`).
    warning,
};

//! The key folded: Turkish-folded lower case, only ASCII letters and digits kept.
std::string fold_key(std::string_view key);

//! What `key` stands for.
KeyRole key_role(std::string_view key);

}  // namespace velmora::marketplace
