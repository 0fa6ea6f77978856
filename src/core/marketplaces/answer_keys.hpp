#pragma once
// Keys of a marketplace's answer read by the words they are made of, so that a key form is a
// rule rather than an entry. A key is folded (case, Turkish letters) and its separators
// dropped, so `Barcode`, `barcode`, `BAR_CODE` and `bar-code` are one key, and
// `IsSuccessful`, `is_success` and `basarili` all name a success flag; "vatRate",
// "VAT_RATE" and "KdvOranı" fold to "vatrate" and "kdvorani". The words of a key
// ("vatBaseAmount" → vat, base, amount) tell what it holds: failure words inside a key
// (`errorMessage`, `validationErrors`, `FAILED_ITEM_COUNT`) make it a failure key, a count
// word at its end (`failedItemCount`) a count of failures, a status word at its end
// (`itemStatus`, `approval_state`, `durum`) a status, and so on.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/marketplaces/answer_readers.hpp"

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

//! A key folded: Turkish letters and case folded, everything but letters and digits set
//! aside ("Vat_Rate" → "vatrate").
std::string fold_key(std::string_view key);

//! The words of a key, each folded: split at separators, where a capital follows a small
//! letter or a digit, and before the last capital of a run followed by a small letter
//! ("KDVOrani" → kdv, orani; "tax_percent" → tax, percent).
std::vector<std::string> key_words(std::string_view key);

//! What `key` stands for.
KeyRole key_role(std::string_view key);

//! The members of one object by their folded keys, in the object's order. Null members
//! count as absent.
class FoldedMembers {
public:
    explicit FoldedMembers(const Json& object);

    //! The first of `keys` (each folded) that the object holds; null for none.
    const Json* find(Keys keys) const;
    //! Each member with its original key, in the object's order.
    template <typename Visit>
    void each(Visit&& visit) const {
        for (const auto& [folded, key, value] : members_) visit(key, *value);
    }

private:
    struct Member {
        std::string folded;
        std::string_view key;
        const Json* value;
    };
    std::vector<Member> members_;
};

}  // namespace velmora::marketplace
