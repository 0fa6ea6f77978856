#pragma once
// Keys of a marketplace answer matched by their words, not their spelling: "vatRate",
// "VAT_RATE", "vat-rate" and "KdvOranı" fold to the same key ("vatrate", "kdvorani"), so
// a key recased, rewritten with other separators or with Turkish letters names the same
// field. The words of a key ("vatBaseAmount" → vat, base, amount) tell what it holds.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/marketplaces/answer_readers.hpp"

namespace velmora::marketplace {

//! A key folded: Turkish letters and case folded, everything but letters and digits set
//! aside ("Vat_Rate" → "vatrate").
std::string fold_key(std::string_view key);

//! The words of a key, each folded: split at separators, where a capital follows a small
//! letter or a digit, and before the last capital of a run followed by a small letter
//! ("KDVOrani" → kdv, orani; "tax_percent" → tax, percent).
std::vector<std::string> key_words(std::string_view key);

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
