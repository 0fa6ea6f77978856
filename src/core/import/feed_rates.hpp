#pragma once
// The one reader of a VAT rate a feed writes: the number reader's figure with a percent
// sign and the words of a rate on either side. What it cannot take for a rate is no rate,
// never a default of its own; a guess and a rate Turkey does not charge are named.

#include <optional>
#include <string>
#include <string_view>

namespace velmora::import {

//! A feed's VAT rate as read.
struct FeedRate {
    //! The rate in percent; absent when the text is no rate (unreadable, negative, above 100).
    std::optional<double> rate;
    //! The guess made ("0,18" taken for 18 %), a rate Turkey does not charge, or why the text
    //! is no rate; each quoting the text. Absent for a plain Turkish rate.
    std::optional<std::string> warning;
};

//! Reads "18", "%18", "18%", "% 18", "KDV %18", "KDV Oranı: 18", "18,00", "18.0" as 18. A
//! figure between 0 and 1 ("0,18", "0.18") is a fraction: 18 %, named as a guess. A rate
//! other than 0, 1, 8, 10, 18 or 20 is kept and named; a negative one, one above 100, one
//! with a currency and any text the number reader cannot read are no rate.
FeedRate read_feed_rate(std::string_view text);

//! The rates Turkey charges, in percent.
inline constexpr double kTurkishVatRates[] = {0, 1, 8, 10, 18, 20};

}  // namespace velmora::import
