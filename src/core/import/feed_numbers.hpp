#pragma once
// The one reader of the numbers a feed writes: prices, stock counts and measures. A number
// may carry a currency sign or word before or after it, a sign, digits of any script,
// thousands groups and a decimal mark. What no rule reads is absent, never a guess of its
// own; a rule that had to guess says so in the answer, so that the import can name it.

#include <cstdint>
#include <optional>
#include <string_view>

namespace velmora::import {

//! What a number stands for: it decides a lone separator before exactly three digits.
enum class NumberKind {
    price,    // "1.249" and "1,249" are 1249: thousands, named as a guess
    count,    // a stock: likewise
    measure,  // a tax rate, desi, weight: "1.250" is 1.25
};

//! A number as read.
struct FeedNumber {
    double value = 0;                          // +inf when too large for a double
    std::int64_t whole = 0;                    // the whole units toward zero, saturating at the int64 bounds
    bool has_fraction = false;                 // a decimal mark was read ("12,5", "3.0")
    bool guessed_thousands = false;            // a lone separator before three digits read as thousands
    std::optional<std::string_view> currency;  // the code of a sign or word around it ("TRY")
};

//! Reads a whole text as one number: an optional currency sign or word ("₺", "TL", "TRY",
//! "$", "EUR", …) before or after it, a sign, then digits. Where both "." and "," stand,
//! the last is the decimal mark and the other groups thousands ("1,249.90", "1.249,90");
//! one kind standing more than once groups thousands ("1.234.567"); a lone one before
//! exactly three digits groups thousands in a price or count (a guess, flagged) and is the
//! decimal mark otherwise, as it is before any other count of digits. Spaces and "'" only
//! group thousands. Groups hold three digits behind a lead of one to three. Absent for
//! anything else, and for a value too large for a double.
std::optional<FeedNumber> read_feed_number(std::string_view text, NumberKind kind);

//! The unsigned number at the start of `text` (digits of ASCII only, no currency), by the
//! rules above; advances `text` past it. Absent, `text` untouched, when no rule reads it.
std::optional<FeedNumber> read_number_prefix(std::string_view& text, NumberKind kind);

}  // namespace velmora::import
