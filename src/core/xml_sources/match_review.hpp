#pragma once
// Review rows of the health report: a feed value without an approved catalogue match,
// with its closest local candidate, a severity and what the seller should do.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/catalog/catalog_score.hpp"
#include "core/import/health_texts.hpp"

namespace velmora {

enum class CatalogMatchKind { Brand, Category, Option };

//! The explanation sentence of a review row.
std::string explain_catalog_match(CatalogMatchKind kind, std::string_view source_value,
                                  const std::optional<std::string>& best_label, std::int64_t score);

//! One grouped feed value as a review row; categories score in leaf mode, a later
//! candidate wins a tie, a blank value is shown as "(boş)" without a candidate.
import::XmlMatchIssue review_catalog_match_row(std::string_view source_value, std::int64_t product_count,
                                               std::span<const catalog::CatalogLabel> candidates,
                                               CatalogMatchKind kind);

}  // namespace velmora
