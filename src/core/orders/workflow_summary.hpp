#pragma once
// The short list of processed invoices that a workflow step appends to its job message.

#include <fmt/format.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::orders {

//! "{label}: #{invoice}/sipariş#{order}, ….": the first five results in list order, or the
//! empty text for none. Labels start with a blank (" Taslaklar", " Belgeler",
//! " Gönderimler") so the summary follows the job's own sentence directly.
template <typename Result>
std::string workflow_step_summary(std::string_view label, const std::vector<Result>& results) {
    if (results.empty()) return {};
    std::string joined;
    const std::size_t shown = results.size() < 5 ? results.size() : 5;
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) joined += ", ";
        joined += fmt::format("#{}/sipariş#{}", results[i].invoice_id, results[i].order_id);
    }
    return fmt::format("{}: {}.", label, joined);
}

}  // namespace velmora::orders
