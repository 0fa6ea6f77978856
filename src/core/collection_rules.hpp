#pragma once
// Two small gathering rules that several command and answer-reading bodies share.

#include <algorithm>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace velmora {

//! Adds every id above 0 to `ids`; repeats collapse.
inline void collect_positive_ids(std::span<const std::int64_t> requested, std::set<std::int64_t>& ids) {
    for (const std::int64_t id : requested) {
        if (id > 0) ids.insert(id);
    }
}

//! Appends each text, in order, unless `out` already holds an equal one (byte for byte).
inline void push_unique_text(std::vector<std::string> texts, std::vector<std::string>& out) {
    for (std::string& text : texts) {
        if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(std::move(text));
    }
}

}  // namespace velmora
