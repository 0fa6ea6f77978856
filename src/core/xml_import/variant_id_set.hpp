#pragma once
// The variant ids one import run has claimed, as one bit per id: row ids are dense, so
// the set stays a bit per variant the profile ever held, whatever the feed's size,
// where a hash set of ids costs some forty bytes for each variant the run meets.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace velmora::xml_import {

class VariantIdSet {
public:
    //! Adds `id` (a row id, from 1); `.second` is true when it was not there yet.
    std::pair<std::int64_t, bool> insert(std::int64_t id) {
        const auto [word, bit] = place(id);
        if (word >= words_.size()) words_.resize(std::max(word + 1, words_.size() * 2), 0);
        const bool added = (words_[word] & bit) == 0;
        words_[word] |= bit;
        return {id, added};
    }
    void erase(std::int64_t id) {
        const auto [word, bit] = place(id);
        if (word < words_.size()) words_[word] &= ~bit;
    }
    bool contains(std::int64_t id) const {
        const auto [word, bit] = place(id);
        return word < words_.size() && (words_[word] & bit) != 0;
    }

private:
    static std::pair<std::size_t, std::uint64_t> place(std::int64_t id) {
        const auto at = static_cast<std::uint64_t>(id);
        return {static_cast<std::size_t>(at / 64), std::uint64_t{1} << (at % 64)};
    }
    std::vector<std::uint64_t> words_;
};

}  // namespace velmora::xml_import
