#pragma once
// When two feed URLs name the same feed: the normal form used by the duplicate test of
// URL source creation.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::import {

//! Trimmed, scheme and host in ASCII lower case, trailing "/" removed; the path (with any
//! query after it) keeps its case. Text without "://" is only trimmed and stripped of
//! trailing "/".
std::string normalize_source_url(std::string_view url);

//! The first brief (in the given order) whose `source_url` normalises to `normalized_url`.
//! `Brief` has an optional text member `source_url`; briefs without one are skipped.
template <typename Brief>
std::optional<Brief> find_source_by_normalized_url(std::vector<Brief> briefs,
                                                   std::string_view normalized_url) {
    for (Brief& brief : briefs) {
        if (!brief.source_url) continue;
        if (normalize_source_url(*brief.source_url) == normalized_url) return std::move(brief);
    }
    return std::nullopt;
}

}  // namespace velmora::import
